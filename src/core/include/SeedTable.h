// Sorted index of fixed-length k-mers ("seeds") of a set of sequences. Each
// entry is (packed seed, sequence id, position number); entries are packed
// into three parallel arrays whose widths follow the counts the owner
// declares. After buildTree the entries are sorted by seed and a
// 65,536-bucket index over the seeds' top 16 bits narrows every lookup to one
// bucket, so all occurrences of a seed form one contiguous span.
//
// Fill with addSeeds, sort once with buildTree, then look up from any number
// of threads; the lookups keep their scratch per thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "stringbuffer.h"

class Context;
class Logger;
class SeqCache;

// One query window whose seed occurs in the table: the span [first, end) of
// matching entries.
struct HitRegion {
    int queryPos;  // window number from 1, or with compression the 0-based index of its first base
    uint64_t first;
    uint64_t end;
};

// One seed match of a query window with a table entry.
struct Hit {
    int seqId;
    int queryPos;
    int subjPos;
    // subjPos - queryPos + 2000, plus the subject's offset in tables with the
    // mapping flag; compared as unsigned.
    uint64_t diag;
};

// A seed occurrence collected by the artifact search.
struct ARTSEED {
    uint64_t seed;
    uint64_t entry;
    int seqId;
    int seqPos;
};

// A read holding an artifact chain, with the chain's first and last seed.
struct RepeatSeqInfo {
    int seqId;
    int seqLen;
    int firstPos;
    int lastPos;
};

bool artSortFn(const ARTSEED& a, const ARTSEED& b);
bool seqInfoSortFn(std::pair<int, int> a, std::pair<int, int> b);
bool patternSortFn(const std::pair<std::string, int>& a, const std::pair<std::string, int>& b);
bool repSeqSortFn(const RepeatSeqInfo& a, const RepeatSeqInfo& b);

class SeedTable {
public:
    static const int LISTSIZE = 65536;    // buckets of the index
    static const int MAX_SEED_LENGTH = 32;  // bases a 64-bit key holds

    // The owners' constructor: settings from the Context, or a preset in the
    // trimming modes 1 (14-base seeds, step 8) and 2, 3 (10-base, step 1).
    // unused has no effect; totalBases presizes the table when nonzero.
    SeedTable(int numSeqs, int maxSeqLen, Context* context, int mode, bool unused, unsigned long long totalBases);
    // Explicit seed length and step; no Context, mode 0, hit limit 0.
    SeedTable(int numSeqs, int maxSeqLen, int seedLength, int seedStep);
    virtual ~SeedTable();
    SeedTable(const SeedTable&) = delete;
    SeedTable& operator=(const SeedTable&) = delete;

    // Adds the seeds of text[startOffset ..], numbering the first window
    // firstPos. halfStep doubles the step; compress seeds the text after
    // tandem-repeat compression. The region list is not consulted. Returns
    // the position number of the last seed stored, or -2 when none was.
    int addSeeds(int seqId, const char* text, int len, int firstPos, int startOffset, bool halfStep,
                 const std::vector<std::pair<int, int> >* regions, bool compress);
    int addSeeds(int seqId, const stringbuffer& text, int firstPos, int startOffset, bool halfStep,
                 const std::vector<std::pair<int, int> >* regions);
    int addSeeds(int seqId, const std::string& text, int firstPos, int startOffset, bool halfStep,
                 const std::vector<std::pair<int, int> >* regions);
    int addSeeds(int seqId, const stringbuffer& text, bool compress);

    // Sorts, checks the order and builds the index; once.
    void buildTree();
    void makeIndex();
    // Grows the arrays (0: by the default step); returns the capacity.
    uint64_t resizeTable(unsigned long long capacity);
    void clear();

    // Shortens runs of short tandem repeats (periods 1 to 5). map gets a
    // leading 0, then for each kept character its uncompressed 0-based index.
    static void compressSeq(const char* seq, int len, stringbuffer& out, std::vector<int>& map);

    bool read() { return false; }
    void write() {}
    void mask(SeqCache*) {}

    // --- Lookups (sorted table).
    // First entry whose key is not below key (the seed count when none).
    uint64_t searchSeedTable(unsigned long long key) const;
    bool getSeedSpan(unsigned long long key, std::pair<unsigned long long, unsigned long long>& span) const;
    // Regions of the query windows whose seeds occur, skipping seeds at or
    // above the hit limit (true when one was skipped). regionStart > 0 limits
    // the windows to [regionStart, regionEnd].
    bool newFindHits(const stringbuffer& query, int strand, int queryId, std::vector<HitRegion>& regions,
                     int regionStart, int regionEnd, bool compress) const;
    // One Hit per matching entry, from the pool (grown when too small),
    // appended to the list.
    void newAddHits(int queryId, std::vector<HitRegion>& regions, std::vector<Hit*>*& hitList, Hit*& pool,
                    int& poolSize) const;

    // --- Whole-table passes over runs of equal seeds (sorted table; run
    // makeIndex after pruning).
    void pruneHits();
    void pruneRareHits(int frequency);
    // Returns the suggested threshold run length, or 0.
    int printSeedDistribution(FILE* out, bool showPositions);
    // Asks for the threshold on standard input when it is a terminal, else
    // takes the suggested one.
    void findArtifacts(SeqCache* readStore, std::vector<int>& result);
    void findArtifacts(SeqCache* readStore, std::vector<int>& result, FILE* in);
    // The threshold prompt, repeated until a nonzero number is given; at the
    // end of the input the suggestion (or, without one, current) is taken.
    static int askThreshold(int current, int suggestion, FILE* in);
    void markRepeats(SeqCache* readStore);

    // --- Read-only settings.
    bool isSorted() const { return sorted; }
    uint64_t getNumSeeds() const { return numSeeds; }
    uint64_t getCapacity() const { return capacity; }
    int getSeedLength() const { return seedLength; }
    int getSeedStep() const { return seedStep; }
    int getHitLimit() const { return hitLimit; }
    int getMode() const { return mode; }
    bool isMapping() const { return mappingFlag; }
    bool isVectorTrim() const { return vectorTrimFlag; }
    bool isLargeGenome() const { return largeGenomeFlag; }
    Logger* getLogger() const { return logger; }
    Context* getContext() const { return context; }
    int getKeyWidth() const { return keyWidth; }
    int getIdWidth() const { return idWidth; }
    int getPosWidth() const { return posWidth; }
    // Offset of a sequence on the concatenated diagonal axis (after buildTree).
    uint64_t getSeqOffset(int seqId) const { return seqEnds[seqId]; }
    const std::vector<uint64_t>& getSeqOffsets() const { return seqEnds; }

    // Entry access.
    uint64_t _getSeed(uint64_t i) const {
        return keyWidth == 4 ? ((const uint32_t*)keys)[i] : ((const uint64_t*)keys)[i];
    }
    void _setSeed(uint64_t i, uint64_t key) {
        if (keyWidth == 4) ((uint32_t*)keys)[i] = (uint32_t)key;
        else ((uint64_t*)keys)[i] = key;
    }
    int _getSeqId(uint64_t i) const { return _getNarrow(ids, idWidth, i); }
    void _setSeqId(uint64_t i, int id) { _setNarrow(ids, idWidth, i, id); }
    int _getSeqPos(uint64_t i) const { return _getNarrow(positions, posWidth, i); }
    void _setSeqPos(uint64_t i, int pos) { _setNarrow(positions, posWidth, i, pos); }
    void _swapSeed(uint64_t i, uint64_t j);
    void _swapSeqId(uint64_t i, uint64_t j);
    void _swapSeqPos(uint64_t i, uint64_t j);
    // Seed-length letters and a NUL.
    void _getSeedChars(uint64_t key, char* out) const;
    void _printSeed(uint64_t key, FILE* out) const;
    uint64_t getIndexEntry(int bucket) const { return index[bucket]; }

private:
    // Ids and positions: unsigned in 1 or 2 bytes, signed in 4.
    static int _getNarrow(const void* a, int width, uint64_t i) {
        switch (width) {
            case 1: return ((const uint8_t*)a)[i];
            case 2: return ((const uint16_t*)a)[i];
            default: return ((const int32_t*)a)[i];
        }
    }
    static void _setNarrow(void* a, int width, uint64_t i, int v) {
        switch (width) {
            case 1: ((uint8_t*)a)[i] = (uint8_t)v; break;
            case 2: ((uint16_t*)a)[i] = (uint16_t)v; break;
            default: ((int32_t*)a)[i] = v; break;
        }
    }
    void _init(int numSeqs, int maxSeqLen);
    void _setWidths(int numSeqs, int maxSeqLen);
    void _keepRuns(bool (*keep)(uint64_t runLength, int limit), int limit);
    void _checkFits(int seqId, int pos) const;

    Context* context;
    uint64_t capacity;
    uint64_t numSeeds;
    int keyWidth;
    int idWidth;
    int posWidth;
    void* keys;
    void* ids;
    void* positions;
    int keyBits;
    uint64_t keyMask;
    bool indexFlag;
    uint64_t index[LISTSIZE + 1];
    uint64_t bucketShift;
    int mode;
    bool mappingFlag;
    bool vectorTrimFlag;
    bool largeGenomeFlag;
    bool sorted;
    int seedLength;
    int seedStep;
    int hitLimit;
    Logger* logger;
    std::vector<uint64_t> seqEnds;  // per-sequence ends; offsets after buildTree
};
