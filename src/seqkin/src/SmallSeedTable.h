// The k-mer index over every read of a clustering run. Each entry is one
// sampled k-mer of a read: its 64-bit key (two bits per base, first base
// highest, codes of baseEncodedVal), the read index and the k-mer's 1-based
// position. Entries are appended read by read, sorted once by key, and then
// read as runs of equal keys or, after makeHash, through the span index
// (the [first, past-last) entry range of each key).
//
// States: filling -> sorted (buildTree) -> hashed (makeHash). The table is
// built on one thread; once hashed, many threads read it and the join
// finders move span starts forward through the references seedSpan gives.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "stringbuffer.h"

class ClusterContext;
class Logger;
class SeqCache;
class SeqGroups;

class SmallSeedTable {
public:
    // A key's entries [first, second). Join finders move first forward
    // while other threads read it, so it is one indivisible value; the
    // entries themselves no longer change once the table is hashed.
    struct Span {
        std::atomic<unsigned long long> first;
        unsigned long long second;
        Span(unsigned long long f = 0, unsigned long long s = 0) : first(f), second(s) {}
        Span(const Span& o) : first(o.first.load(std::memory_order_relaxed)), second(o.second) {}
        Span& operator=(const Span& o) {
            first.store(o.first.load(std::memory_order_relaxed), std::memory_order_relaxed);
            second = o.second;
            return *this;
        }
        bool operator==(const Span& o) const { return first.load() == o.first.load() && second == o.second; }
    };

    // numReads and maxReadLen are not used.
    SmallSeedTable(int numReads, int maxReadLen, int k, int step);
    // Mode 0 takes k, step and hit limit from the context; mode 1 is
    // k 14, step 8, limit 70; other modes k 10, step 1, limit 70. A non-zero
    // totalBases reserves room for the entries it implies.
    SmallSeedTable(int numReads, int maxReadLen, ClusterContext* context, int mode, bool unused,
                   unsigned long long totalBases);
    virtual ~SmallSeedTable();
    SmallSeedTable(const SmallSeedTable&) = delete;
    SmallSeedTable& operator=(const SmallSeedTable&) = delete;

    void resizeTable(unsigned long long n);

    // Appends the k-mers of seq[start, len) that hold no 'N' and whose
    // position (counted from firstPos) lies on the step grid (twice the step
    // with doubleStep). Returns the last position appended, or -2. regions
    // is not used.
    int addSeeds(int readId, const char* seq, int len, int firstPos, int start, bool doubleStep,
                 const std::vector<std::pair<int, int> >* regions);
    int addSeeds(int readId, const stringbuffer& seq) {
        return addSeeds(readId, seq.getText(), seq.getLen(), 1, 0, false, nullptr);
    }
    int addSeeds(int readId, const std::string& seq) {
        return addSeeds(readId, seq.data(), (int)seq.size(), 1, 0, false, nullptr);
    }
    int addSeeds(int readId, const std::string& seq, int firstPos, int start, bool doubleStep,
                 const std::vector<std::pair<int, int> >* regions) {
        return addSeeds(readId, seq.data(), (int)seq.size(), firstPos, start, doubleStep, regions);
    }
    // As addSeeds, but each distinct k-mer of one call is appended once, at
    // its first sampled occurrence. Returns the last sampled position
    // (appended or not), or -2.
    int addUniqueSeeds(int readId, const char* seq, int len, int firstPos, int start, bool doubleStep,
                       const std::vector<std::pair<int, int> >* regions);
    int addUniqueSeeds(int readId, const stringbuffer& seq) {
        return addUniqueSeeds(readId, seq.getText(), seq.getLen(), 1, 0, false, nullptr);
    }
    int addUniqueSeeds(int readId, const stringbuffer& seq, int firstPos, int start, bool doubleStep,
                       const std::vector<std::pair<int, int> >* regions) {
        return addUniqueSeeds(readId, seq.getText(), seq.getLen(), firstPos, start, doubleStep, regions);
    }

    // Each entry of read r counts weights[r] times in run lengths and entry
    // counts, as if that many reads with the same k-mers had been added:
    // reads with identical windows are seeded once. Empty: every entry once.
    void setReadWeights(std::vector<uint32_t> weights) { readWeights = std::move(weights); }
    // The entries, each counted with its read's weight.
    unsigned long long countedEntries() const;

    void buildTree();
    void makeHash() { _makeHash(nullptr); }
    // As makeHash, but no span holds an entry of a read marked in leftOut
    // (indexed by read id).
    void makeHash(const std::vector<unsigned char>& leftOut) { _makeHash(&leftOut); }
    void makeIndex() {}

    // The run of key; the empty span before makeHash or for an absent key.
    // Callers may move the start of a stored span forward. Inline: the join
    // finders look up every k-mer of every query.
    Span& seedSpan(unsigned long long key) {
        if (!hashed) return emptySpan;
        if (key == 0) return zeroSpan;
        for (uint64_t slot = _slotOf(key) & slotMask;; slot = (slot + 1) & slotMask) {
            SpanSlot& entry = spanSlots[slot];
            if (entry.key == key) return entry.span;
            if (entry.key == 0) return emptySpan;
        }
    }
    // Starts loading the slot of key, for a lookup soon after.
    void prefetchSpan(unsigned long long key) const {
        if (!spanSlots.empty()) __builtin_prefetch(&spanSlots[_slotOf(key) & slotMask]);
    }
    bool getSeedSpan(unsigned long long key, Span& out) {
        out = seedSpan(key);
        return true;
    }

    // Removes every run of n entries or fewer (nothing for n <= 0), counted
    // with read weights.
    void pruneRareHits(int n);
    // Removes every run of hitLimit entries or more.
    void pruneHits();

    // Sum of squared run lengths: the pairs an all-against-all seed
    // comparison would visit.
    size_t estimateDifficulty() const;
    // The smallest run length from which every occurring run length is
    // carried by a single seed; 0 when there is none.
    int autoSeedThresh() const;
    int printSeedDistribution(FILE* f, bool detail);

    // Groups reads by chains of high-count seeds; needs the sorted table
    // with valid positions (before makeHash).
    void findArtifacts2(ClusterContext* context, SeqCache* seqCache, SeqGroups& groups);

    void clear();
    bool isSorted() const { return sorted; }
    bool isHashed() const { return hashed; }

    static bool isprime(unsigned int x);
    static unsigned int findprime(unsigned int n);
    void _getSeedChars(unsigned long long key, char* buf) const;
    void _printSeed(unsigned long long key, FILE* f) const;

    int getSeedLen() const { return seedLen; }
    int getSeedStep() const { return seedStep; }
    unsigned long long getEntryCount() const { return entryCount; }
    unsigned long long getSeedMask() const { return seedMask; }

    int seedLen;
    int seedStep;
    int seedBits;
    unsigned long long seedMask;
    std::vector<uint64_t> seedKeys;
    std::vector<int32_t> seedReads;
    std::vector<int32_t> seedPositions;
    unsigned long long entryCount = 0;
    int hitLimit = 0;

private:
    // Appends the read's seeds from `start` on, every step-th position;
    // returns the last position appended, -2 for none.
    int _appendSeeds(int readId, const char* seq, int len, int firstPos, int start, bool doubleStep);
    void _init(int k, int step);
    void _makeHash(const std::vector<unsigned char>* leftOut);
    void _radixSort(unsigned long long lo, unsigned long long hi, int bits);
    void _swapEntries(unsigned long long a, unsigned long long b);
    // The length of the run [s, e), counted with read weights.
    unsigned long long _runLength(unsigned long long s, unsigned long long e) const;
    // Keeps the runs whose length satisfies keep, closing the gaps in order.
    template <typename Keep>
    void _compactRuns(Keep keep);
    // Run length -> number of runs of that length.
    std::vector<std::pair<unsigned long long, unsigned long long> > _runHistogram() const;

    bool sorted = false;
    bool hashed = false;
    // The span index: open addressing with linear probing over a power-of-2
    // number of slots, key 0 marking a free slot (key 0 has zeroSpan), so a
    // lookup usually touches one cache line.
    struct SpanSlot {
        uint64_t key = 0;
        Span span;
    };
    std::vector<SpanSlot> spanSlots;
    uint64_t slotMask = 0;
    static uint64_t _slotOf(uint64_t key) {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        return key ^ (key >> 33);
    }
    Span zeroSpan;
    Span emptySpan;

    ClusterContext* context = nullptr;
    int tableMode = 0;
    Logger* tableLogger = nullptr;

    std::vector<uint32_t> readWeights;
    // addUniqueSeeds scratch: (key, entry index) of one call's entries.
    std::vector<std::pair<uint64_t, uint64_t> > callKeys;
};
