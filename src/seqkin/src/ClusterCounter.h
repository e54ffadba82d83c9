// Seed-match counters: match one query read against every read with a
// larger id through the join finder's seed table and keep the accepted
// pairs. ClusterCounter3 counts the query bases covered by shared seeds,
// ClusterCounter8 the shared seeds. Each thread owns its counter, whose
// per-read arrays are reset only for the candidates it touched.
#pragma once

#include <vector>

#include "JoinRecords.h"
#include "NonthreadedEditDist.h"
#include "SmallSeedTable.h"
#include "stringbuffer.h"

class JoinFinder;

class ClusterCounter {
public:
    explicit ClusterCounter(JoinFinder* finder);
    virtual ~ClusterCounter() {}
    ClusterCounter(const ClusterCounter&) = delete;
    ClusterCounter& operator=(const ClusterCounter&) = delete;

    // Matches read seqId; the accepted pairs (seqId, partner), forward pass
    // first, each in the order its partner was first hit, are left in joins
    // (single link) or completeJoins (scored pairs, or every candidate
    // with its count ratio under study). Both lists are emptied first. When
    // seqId is the first read of a class of identical windows, its copies'
    // pairs come first. Records are between classes (ClassRecords.h).
    virtual void doCluster(int seqId) = 0;

    Joins joins;
    std::vector<CompleteJoin<float> > completeJoins;

protected:
    // The rule is taken by value: its pointers stay in registers.
    template <class Rule>
    void matchQuery(int q, Rule rule);
    // The pairs of q's class when q is its first read; called only for a
    // query that has a copy.
    void _addCopyPairs(int q);
    // The one record that stands for every read pair of the classes of the
    // first reads q and r.
    void _addRecordBetweenClasses(int q, int r, float similarity);

    JoinFinder* finder;
    int numSeqs;
    int kmerLen;
    std::vector<int> candidates;
    std::vector<unsigned long long> readKmers;
    std::vector<unsigned char> kmerValid;
    std::vector<SmallSeedTable::Span*> querySpans;  // null for a k-mer holding 'N'
    stringbuffer bases{128};
    stringbuffer reversed{128};
    NonthreadedEditDist editDist;
    int editPct;
    // Single link with -real: the set roots the query has joined so far, an
    // open-addressing set (-1 empty) sized to the most any query joined,
    // with the slots in use.
    std::vector<int> rootSlots;
    std::vector<size_t> usedSlots;
    bool _rootJoined(int root) const;
    void _addJoinedRoot(int root);
    void _clearJoinedRoots();
};

class ClusterCounter3 : public ClusterCounter {
public:
    explicit ClusterCounter3(JoinFinder* finder);
    void doCluster(int seqId) override;

private:
    struct Rule;
    // Per partner, side by side so that a hit touches one cache line.
    struct Tally {
        int count;    // covered query bases
        int lastPos;  // query position of the last seed shared with it
    };
    std::vector<Tally> tallies;
};

class ClusterCounter8 : public ClusterCounter {
public:
    explicit ClusterCounter8(JoinFinder* finder);
    void doCluster(int seqId) override;

private:
    struct Rule;
    std::vector<int> counts;  // shared seeds per partner
};
