// What both join finders share: the seed table over every eligible read's
// window, each read's window length, thresholds and flags, and the k-mer
// cutter. The one-CPU classifier and the threaded clusterer derive from it
// and run the same seed-match counters, so both roads accept the same pairs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "IdenticalWindows.h"

class ClusterContext;
class ClusterCounter;
class SeqCache;
class stringbuffer;
class SmallSeedTable;

class JoinFinder {
public:
    // A threshold no count reaches: such a read joins no other read of
    // which it is the longer one, but its identical copies.
    static const int NEVER_JOINS = 10000;

    JoinFinder(SeqCache* seqCache, ClusterContext* context);
    virtual ~JoinFinder();
    JoinFinder(const JoinFinder&) = delete;
    JoinFinder& operator=(const JoinFinder&) = delete;

    // Sets kmers to the k-mers of the first len bases starting at every
    // step-th position and appends one validity flag each to valid (0 when
    // the k-mer holds an 'N'; valid is not cleared). False, with kmers
    // empty and nothing appended, when len is below the k-mer length.
    bool getSeeds(std::vector<unsigned long long>& kmers, std::vector<unsigned char>& valid, const char* bases, int len,
                  int step) const;

    // The root of the read's single-link set as far as the pairs applied so
    // far tell: two reads with one root are in one set for good. Without
    // such knowledge every read is its own root.
    virtual int setRoot(int read) const { return read; }

    // A counter over this finder: counting shared seeds or covered bases.
    ClusterCounter* newCounter(bool countSeeds);
    void freeSeedTable();

    SeqCache* seqCache;
    ClusterContext* context;
    bool recordSimilarities;  // -complete or -ave: scored pairs, no union-find
    bool reverseMatches;
    bool faster;
    bool study = false;        // counters record every candidate with its ratio
    bool trimSpans = false;    // counters move span starts past their query
    bool markAccepted = false; // counters exclude accepted partners as queries
    int numSeqs;
    int kmerLen;
    int kmerStep;
    unsigned long long kmerMask;

    // Set when a read is never a query; workers set it under -faster.
    std::unique_ptr<std::atomic<unsigned char>[]> excluded;
    std::vector<unsigned char> seeded;
    std::vector<int32_t> seedThreshold;  // shared seeds needed when this read is the longer one
    std::vector<int32_t> baseThreshold;  // covered bases needed likewise
    std::vector<int32_t> seqLength;      // window length
    std::vector<int32_t> numSeeds;       // table seeds of the window
    SmallSeedTable* smallSeedTable = nullptr;
    // The classes of identical windows: only each class's first read is in
    // the seed table and a query; its copies follow it.
    IdenticalWindows windows;
    // -pct 100 without -real: no pair but identical windows joins.
    bool identicalOnly = false;

protected:
    // Builds the table and the per-read values; warns when not one seed was
    // added.
    void setUpSeedTable();

private:
    void _excludeRead(int id, int storedLength);
    // Marks the copies as never queried nor searched for; returns them by read id.
    std::vector<unsigned char> _leaveCopiesToTheirFirsts();
    // Seeds the first read of each group of identical window bytes, the
    // group's size its weight; buf is scratch.
    void _addSeeds(stringbuffer& buf);
};
