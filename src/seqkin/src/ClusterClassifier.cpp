#include "ClusterClassifier.h"

#include <memory>

#include "ClassRecords.h"
#include "ClusterContext.h"
#include "ClusterCounter.h"
#include "Failure.h"
#include "Logger.h"

ClusterClassifier::ClusterClassifier(SeqCache* seqCache, ClusterContext* context) : JoinFinder(seqCache, context) {}

void ClusterClassifier::doCluster() {
    if (context->debugMode == 3 || context->debugMode == 8) {
        _clusterReads(context->debugMode == 8);
        safeExit(0);
        exit(255);  // safeExit returns while another thread is already ending the process
    }
    _clusterReads(context->fast);
}

void ClusterClassifier::_progress(int i, size_t accepted, bool last) {
    const char* end = last ? "\n" : "";
    if (recordSimilarities)
        context->logger->print("\r  -> %d of %d reads, %zu joins%s", i, numSeqs, (size_t)recordedPairs, end);
    else
        context->logger->print("\r  -> %d of %d reads, %zu joins, %d clusters%s", i, numSeqs, accepted,
                               unionFind.getCount(), end);
}

void ClusterClassifier::_clusterReads(bool countSeeds) {
    setUpSeedTable();
    context->logger->print("Starting read clustering...\n");
    // Spans lose the entries of finished queries; absorbed reads (-faster)
    // are never queries, and spans then stay whole.
    trimSpans = !faster;
    // The seeds road absorbs a partner only when the pair merged two sets.
    markAccepted = faster && !countSeeds;
    std::unique_ptr<ClusterCounter> counter(newCounter(countSeeds));

    size_t accepted = 0;
    for (int i = 0; i < numSeqs; ++i) {
        if (i % 1000 == 0) _progress(i, accepted, false);
        counter->doCluster(i);
        for (const Join& join : counter->joins) {
            ++accepted;
            if (unionFind.unite(join.first, join.second)) {
                joins.push_back(join);
                if (faster && countSeeds) excluded[join.second].store(1, std::memory_order_relaxed);
            }
        }
        const uint64_t pairs = recordedReadPairs(windows, counter->completeJoins);
        accepted += pairs;
        recordedPairs += pairs;
        completeJoins.insert(completeJoins.end(), counter->completeJoins.begin(), counter->completeJoins.end());
    }
    _progress(numSeqs, accepted, true);
    freeSeedTable();
}
