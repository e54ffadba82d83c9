// Complete-link clustering over scored pairs: pairs are taken by similarity,
// largest first, and two groups merge once every pair of their members has
// been joined (with -merge, once -pct percent of those pairs have). Each
// pair of reads counts once, whichever orientations matched. A class of
// identical windows is one group from the start, and a record between two
// classes counts for every pair of their reads (ClassRecords.h), so no
// order or value of other records parts a class. With -large the sorted
// pairs wait in a temporary file instead of memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "IdenticalWindows.h"
#include "JoinRecords.h"
#include "UnionFind.h"

class ClusterContext;
class SeqCache;

class CompleteClusterer {
public:
    CompleteClusterer(ClusterContext* context, SeqCache* seqCache);

    // Sorts the joins and consumes them from the front: every join at or
    // above the -real threshold is processed and removed. Fills unionFind.
    // The records are between the classes' first reads.
    void cluster(CompleteJoins<float>& joins, const IdenticalWindows& classes);
    // The same where every read is a class of its own.
    void cluster(CompleteJoins<float>& joins);
    // Merges group a into group b (both group ids).
    void dojoin(unsigned int a, unsigned int b);

    // The groups: reads named by no processed join are absent.
    UnionFind unionFind;

private:
    static uint64_t _pairKey(unsigned int a, unsigned int b) {
        return a < b ? (uint64_t)a << 32 | b : (uint64_t)b << 32 | a;
    }
    unsigned int _sizeOf(unsigned int group) const;
    void _formClasses();
    void _processJoin(unsigned int a, unsigned int b);
    // Counts the record's read pairs, with a progress line on every
    // hundred-thousandth pair passed.
    void _count(const CompleteJoin<float>& join);
    // The -large road: the joins pass through an unnamed temporary file.
    void _clusterThroughFile(CompleteJoins<float>& joins, float threshold);

    std::unordered_map<unsigned int, unsigned int> groupSize;
    std::unordered_map<unsigned int, std::set<unsigned int> > neighbours;
    std::unordered_map<uint64_t, uint64_t> joinCount;  // read pairs by (smaller, larger) group id
    const IdenticalWindows* classes = nullptr;
    uint64_t counted = 0;  // read pairs of the records taken so far
    uint64_t total = 0;    // read pairs of every record
    ClusterContext* context;
    SeqCache* seqCache;
    bool largeMode;
    int mergePercent;
};
