#include "JoinRecordFile.h"

#include <cstdio>

#include "ClusterFile.h"
#include "Failure.h"
#include "SeqCache.h"

void writeJoinRecords(const char* path, const CompleteJoins<float>& records, SeqCache* seqCache) {
    FILE* fp = fopen(path, "w");
    if (fp == nullptr) {
        warn("Error:  Unable to open file:  %s\n", path);
        return;
    }
    for (const CompleteJoin<float>& r : records)
        fprintf(fp, "%d\t%d\t%f\t%s\t%s\n", (int)r.first, (int)r.second, (double)r.similarity,
                seqCache->getAccno((int)r.first), seqCache->getAccno((int)r.second));
    ClusterFile::closeStream(fp, path);
}
