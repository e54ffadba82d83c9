// Join finding with a pool: n workers each run their own seed-match counter
// on one read at a time, a skip thread trims the seed table's spans behind
// the finished reads (unless -faster), and one consumer applies the pairs.
// The consumer applies each read's pairs in read-id order, whatever order
// the workers finish in, so the union-find and the join list are those of
// the one-CPU road.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "JoinFinder.h"
#include "JoinRecords.h"
#include "UnionFind.h"

class stringbuffer;

class ThreadedClusterer : public JoinFinder {
public:
    // The pairs one worker found for one query read.
    struct FoundPairs {
        int query;
        Joins joins;
        std::vector<CompleteJoin<float> > completeJoins;
    };

    ThreadedClusterer(SeqCache* seqCache, ClusterContext* context);

    // The seed table and per-read values.
    void buildSeedTable();
    // Runs the pool; returns when every read is matched and every pair applied.
    void doCluster();
    // A counter of the road the settings choose (-fast: shared seeds).
    ClusterCounter* newCounter();

    // Consumer side: one read's pairs, in read-id order.
    void applyPairs(const FoundPairs& found);
    void doJoin(int a, int b);
    // Skip thread: moves the spans of a finished read's seeds past it.
    void skipSeeds(int seqId);
    // Workers: the root of the read's set among the pairs applied so far.
    int setRoot(int read) const override;

    bool useSkipThread;
    UnionFind unionFind;
    Joins joins;
    CompleteJoins<float> completeJoins;  // between classes (ClassRecords.h)
    // The read pairs they stand for, for the progress line of the watching thread.
    std::atomic<size_t> recordedPairs{0};

private:
    // The single-link sets once more, for the workers to read while the
    // consumer alone links and compresses them (single link with -real
    // only; null otherwise). A root's entry is its own id.
    std::unique_ptr<std::atomic<int32_t>[]> sharedSets;
    int32_t _linkRoot(int32_t x);

    std::vector<unsigned long long> skipKmers;
    std::vector<unsigned char> skipValid;
    stringbuffer* skipBases = nullptr;
};
