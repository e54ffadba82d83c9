// Group-average clustering (CAST): clusters grow one at a time around a
// seed read, taken in order of summed similarity. The read with the largest
// summed similarity to the members joins while that sum reaches t times the
// cluster size; then members below it are dropped again. A seed stays in
// its own cluster. A class of identical windows is one unit: it seeds,
// joins and leaves a cluster whole, and a record between two classes
// counts once for each read of the other class (ClassRecords.h).
#pragma once

#include <cstddef>
#include <set>
#include <vector>

#include "IdenticalWindows.h"
#include "JoinRecords.h"

class ClusterContext;
class SeqCache;

// For every read id, the positions of the joins that name it, ascending.
class JoinIndex {
public:
    explicit JoinIndex(const CompleteJoins<float>& joins);
    size_t numjoins(unsigned int read) const { return read < index.size() ? index[read].size() : 0; }
    const CompleteJoin<float>& joinnum(unsigned int read, size_t k) const { return joins[index[read][k]]; }

private:
    const CompleteJoins<float>& joins;
    std::vector<std::vector<unsigned int> > index;
};

class CASTClusterer {
public:
    CASTClusterer(ClusterContext* context, SeqCache* seqCache) : context(context), seqCache(seqCache) {}

    // Appends one ascending set of read ids per cluster, in the order the
    // clusters are finished. Reads named by no join are in no set. The
    // records are between the classes' first reads.
    void cluster(const CompleteJoins<float>& joins, const IdenticalWindows& classes, float t,
                 std::vector<std::set<unsigned int> >& sets);
    // The same where every read is a class of its own.
    void cluster(const CompleteJoins<float>& joins, float t, std::vector<std::set<unsigned int> >& sets);

private:
    ClusterContext* context;
    SeqCache* seqCache;
};
