/*
 * Writes scored class records as tab-separated lines, one per read pair: forEachReadPair expands
 * each record into its read pairs, and each line holds both ids, the similarity and both accession
 * names.
 */
#include "JoinRecordFile.h"

#include <cstdio>
#include <string>

#include "ClassRecords.h"
#include "OutputEnd.h"
#include "SeqCache.h"

void writeJoinRecords(const char* path, const CompleteJoins<float>& records, const IdenticalWindows& classes,
                      SeqCache* seqCache) {
    FILE* fp = openOutput(path, "Error:  Unable to open file:  " + std::string(path) + "\n");
    for (const CompleteJoin<float>& r : records)
        forEachReadPair(classes, r, [&](unsigned int a, unsigned int b) {
            fprintf(fp, "%d\t%d\t%f\t%s\t%s\n", (int)a, (int)b, (double)r.similarity, seqCache->getAccno((int)a),
                    seqCache->getAccno((int)b));
        });
    // Checking here makes a failed or short write end the run instead of leaving a cut file.
    finishOutput(fp, path);
}
