// Join finding on one thread: every read in id order is matched against the
// seed table by covered bases (default) or shared seeds (-fast), confirmed
// by edit distance under -real, and each accepted pair is merged into the
// union-find at once (single link) or kept with its similarity.
#pragma once

#include <cstdint>

#include "JoinFinder.h"
#include "JoinRecords.h"
#include "UnionFind.h"

class ClusterClassifier : public JoinFinder {
public:
    ClusterClassifier(SeqCache* seqCache, ClusterContext* context);

    // Runs the road the settings choose; -debug 3 and -debug 8 run the
    // bases or the seeds road and end the process without output.
    void doCluster();
    void clusterReads3() { _clusterReads(false); }
    void clusterReads8() { _clusterReads(true); }
    int setRoot(int read) const override { return (int)unionFind.rootOf((unsigned int)read); }

    UnionFind unionFind;
    Joins joins;
    CompleteJoins<float> completeJoins;  // between classes (ClassRecords.h)
    uint64_t recordedPairs = 0;          // the read pairs they stand for

private:
    void _clusterReads(bool countSeeds);
    void _progress(int i, size_t accepted, bool last);
};
