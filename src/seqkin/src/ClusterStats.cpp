// The statistics table's percent identities. Both paths compute a member's
// percent as 100 times the similarity of NonthreadedEditDist, so one input
// gives the same table on one CPU and on many.
#include <memory>

#include "ClusterContext.h"
#include "ClusterFile.h"
#include "EditDistance.h"
#include "Failure.h"
#include "Logger.h"
#include "NonthreadedEditDist.h"
#include "ThreadedEditDist.h"

// Each thread keeps its own EditDistance, created on its first call and then reused, so threads
// calling this at the same time never share its rows.
int ClusterFile::getEditDistance(const char* q, int qlen, const char* s, int slen) {
    thread_local EditDistance rows;
    return rows.distance(q, qlen, s, slen);
}

void ClusterFile::measureMatches(ClusterContext* context, SeqCache* seqCache,
                                 const std::vector<ClusterStruct>& clusters, std::map<unsigned int, float>& percent) {
    Logger* log = context->logger;
    // Fewer than 2 CPUs takes the serial path; with more, ThreadedEditDist fills the same map.
    if (context->numCPU < 2) {
        log->print("Measuring edit distance / percent of reads from cluster centers.\n");
        NonthreadedEditDist editDist(seqCache, context);
        for (size_t c = 0; c < clusters.size(); ++c) {
            if (c % 100 == 0) log->print("\r  -> %zu of %zu clusters", c, clusters.size());
            for (const unsigned int member : clusters[c].members) {
                bool empty = false;
                // getEditSimilarity sets empty; such a member is warned about but its percent is
                // still stored.
                const float similarity = editDist.getEditSimilarity(clusters[c].representative, member, &empty);
                if (empty) warn("Percent for member %d is zero.\n", (int)member);
                // Keyed by member id, so a read listed in two clusters keeps the percent from the
                // later cluster.
                percent[member] = similarity * 100.0f;
            }
        }
        log->print("\r  -> %zu of %zu clusters\n", clusters.size(), clusters.size());
        return;
    }

    log->print("Using multithreaded edit distance calculation.\n");
    ThreadedEditDist<EditMatch, std::vector<EditMatch> > calculator(seqCache, context, context->reverseMatches,
                                                                   seqCache->getNumSequences());
    std::vector<EditMatch> matches;
    // Each pair starts at similarity 0; calcMatchSimilarities fills the second field in place, and
    // the loop below reads it back.
    for (const ClusterStruct& cluster : clusters)
        for (const unsigned int member : cluster.members)
            matches.push_back(EditMatch({cluster.representative, member}, 0.0f));
    calculator.calcMatchSimilarities(matches);
    for (const EditMatch& match : matches) percent[match.first.second] = match.second * 100.0f;
}
