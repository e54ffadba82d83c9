// Seed table: layout, construction, seed extraction, sorting and the bucket
// index.
#include "SeedTable.h"

#include <climits>
#include <cstring>

#include "Context.h"
#include "Failure.h"
#include "Logger.h"
#include "SafeAlloc.h"
#include "SeqUtil.h"
#include "threadstatic.h"

namespace {

// Output switch of the Context that keeps the overlap log closed.
const int OVERLAP_LOG_SWITCH = 0;

// Bytes needed to store values below count: up to 255 fits one byte, up to 65535 two, and anything
// larger four; e.g. 300 sequences give 2-byte ids.
int widthFor(int count) { return count <= 255 ? 1 : count <= 65535 ? 2 : 4; }

// Calls f with the three entry arrays typed by their widths.
template <class F>
void withArrays(int kw, int iw, int pw, void* k, void* i, void* p, F&& f) {
    // The position type is chosen last, after the key and id types, so f is instantiated for all
    // 18 combinations of key (2), id (3) and position (3) widths.
    auto byPos = [&](auto* kk, auto* ii) {
        switch (pw) {
            case 1: f(kk, ii, (uint8_t*)p); break;
            case 2: f(kk, ii, (uint16_t*)p); break;
            default: f(kk, ii, (int32_t*)p); break;
        }
    };
    auto byId = [&](auto* kk) {
        switch (iw) {
            case 1: byPos(kk, (uint8_t*)i); break;
            case 2: byPos(kk, (uint16_t*)i); break;
            default: byPos(kk, (int32_t*)i); break;
        }
    };
    // A 4-byte key width means uint32_t keys; any other width means uint64_t.
    if (kw == 4)
        byId((uint32_t*)k);
    else
        byId((uint64_t*)k);
}

// In-place radix exchange, one key bit at a time from the top; the set-bit
// half of each partition is taken first.
template <class K, class I, class P>
void radixExchange(K* key, I* id, P* pos, int64_t count, int keyBits) {
    // A pending range [first, last] that is still to be split on bit.
    struct Item {
        int bit;
        int64_t first, last;
    };
    std::vector<Item> stack;
    stack.push_back(Item{keyBits - 1, 0, count - 1});
    while (!stack.empty()) {
        const Item it = stack.back();
        stack.pop_back();
        const K bit = (K)1 << it.bit;
        int64_t l = it.first, r = it.last;
        // Partitions around bit: l skips clear keys from the left and r skips set keys from the
        // right, and each swap moves ids and positions with their keys. At the end the clear range
        // ends at r and the set range starts at l.
        while (l <= r) {
            while (l <= r && !(key[l] & bit)) l++;
            while (l <= r && (key[r] & bit)) r--;
            if (l < r) {
                std::swap(key[l], key[r]);
                std::swap(id[l], id[r]);
                std::swap(pos[l], pos[r]);
                l++;
                r--;
            }
        }
        // Bit 0 is the last to split; ranges of one entry or none are not pushed. With count 0 the
        // first range is 0..-1 and nothing is done.
        if (it.bit > 0) {
            if (it.first < r) stack.push_back(Item{it.bit - 1, it.first, r});
            if (l < it.last) stack.push_back(Item{it.bit - 1, l, it.last});
        }
    }
}

}  // namespace

SeedTable::SeedTable(int numSeqs, int maxSeqLen, Context* ctx, int tableMode, bool, unsigned long long totalBases)
    : context(ctx), mode(tableMode) {
    // Mapping projects record sequence ends for buildTree.
    mappingFlag = ctx->projectKind == Context::MAPPING_PROJECT;
    vectorTrimFlag = tableMode != 0;
    largeGenomeFlag = tableMode == 0 && ctx->projectKind == Context::ASSEMBLY_PROJECT && ctx->largeGenome;
    seedLength = ctx->overlapSeedLength;
    seedStep = ctx->overlapSeedStep;
    hitLimit = ctx->overlapSeedHitLimit;
    logger = new Logger();
    // A non-zero mode overrides the context: mode 1 uses 14-letter seeds every 8 positions, and
    // any other non-zero mode uses 10-letter seeds at every position, both with a hit limit of 70.
    if (tableMode != 0) {
        mappingFlag = true;
        seedLength = tableMode == 1 ? 14 : 10;
        seedStep = tableMode == 1 ? 8 : 1;
        hitLimit = 70;
    }
    _init(numSeqs, maxSeqLen);
    // Sized for one seed per step plus 10000 spare; e.g. 1,000,000 bases at step 8 give 135,000
    // entries.
    if (totalBases != 0) resizeTable(totalBases / (unsigned long long)seedStep + 10000);
    else resizeTable(0);

    // The overlap log is opened only in mode 0 on one CPU when that output switch is off; failing
    // to open it ends the run.
    if (tableMode == 0 && ctx->numCPU == 1 && !ctx->outputSelection[OVERLAP_LOG_SWITCH]) {
        const std::string path = ctx->outputDir + "/overlaps" + ".log";
        if (!logger->add(path, Logger::KIND_FILE, "w")) die("Error:  Cannot open %s file.", path.c_str());
    }
}

// A standalone table with the given seed length and step, and no context, logger or mapping ends.
SeedTable::SeedTable(int numSeqs, int maxSeqLen, int length, int step)
    : context(nullptr),
      mode(0),
      mappingFlag(false),
      vectorTrimFlag(false),
      largeGenomeFlag(false),
      seedLength(length),
      seedStep(step),
      hitLimit(0),
      logger(nullptr) {
    _init(numSeqs, maxSeqLen);
    resizeTable(0);
}

void SeedTable::_init(int numSeqs, int maxSeqLen) {
    // Lengths beyond MAX_SEED_LENGTH, and non-positive lengths or steps, end the run.
    if (seedLength > MAX_SEED_LENGTH)
        die("Error:  Overlap seed length too long, maximum is %d bases:  %d\n", MAX_SEED_LENGTH, seedLength);
    if (seedLength < 1 || seedStep < 1)
        die("Error:  Invalid overlap seed length or step:  %d, %d\n", seedLength, seedStep);
    capacity = 0;
    numSeeds = 0;
    keys = ids = positions = nullptr;
    sorted = false;
    // Two bits per letter, so seeds of up to 16 letters fit 32-bit keys.
    keyWidth = seedLength <= 16 ? 4 : 8;
    _setWidths(numSeqs, maxSeqLen);
    keyBits = 2 * seedLength;
    // A 32-letter seed uses all 64 bits; shifting 1 by 64 would be undefined, so the full mask is
    // set directly.
    keyMask = keyBits == 64 ? ~0ull : ((1ull << keyBits) - 1);
    // Seeds of 8 letters or more (16 key bits or more) get a bucket index over the top 16 key
    // bits; e.g. 14 letters give 28 bits and a shift of 12.
    indexFlag = keyBits > 15;
    bucketShift = indexFlag ? (uint64_t)(keyBits - 16) : 0;
    memset(index, 0, sizeof index);
}

void SeedTable::_setWidths(int numSeqs, int maxSeqLen) {
    idWidth = widthFor(numSeqs);
    posWidth = widthFor(maxSeqLen);
}

SeedTable::~SeedTable() {
    safeFree(keys);
    safeFree(ids);
    safeFree(positions);
    delete logger;
}

// Grows the three arrays to the requested number of entries. With 0 requested, the step depends on
// capacity: below 10,000 it grows to 20,000, then it doubles, then adds 500,000, 3,000,000 and
// 5,000,000 as capacity grows. E.g. 50,000 becomes 100,000. The arrays never shrink.
uint64_t SeedTable::resizeTable(unsigned long long requested) {
    uint64_t target = requested;
    if (target == 0) {
        if (capacity >= 10000000) target = capacity + 5000000;
        else if (capacity >= 1000000) target = capacity + 3000000;
        else if (capacity >= 100000) target = capacity + 500000;
        else if (capacity >= 10000) target = capacity * 2;
        else target = 20000;
    }
    if (capacity >= target) return capacity;
    // The guarded allocator takes 32-bit sizes.
    if (target * (uint64_t)keyWidth > UINT_MAX)
        die("Error:  Seed table too large:  %llu entries\n", (unsigned long long)target);
    keys = safeRealloc(keys, (unsigned int)(target * keyWidth));
    ids = safeRealloc(ids, (unsigned int)(target * idWidth));
    positions = safeRealloc(positions, (unsigned int)(target * posWidth));
    capacity = target;
    return capacity;
}

// Capacity and seqEnds are kept; only the count and the sorted state reset.
void SeedTable::clear() {
    numSeeds = 0;
    sorted = false;
}

// --- Entry access.

namespace {
template <class T>
void swapAt(void* a, uint64_t i, uint64_t j) {
    std::swap(((T*)a)[i], ((T*)a)[j]);
}
// Widths 1, 2 and 4 use their own types; any other width is swapped as 8 bytes.
void swapNarrow(void* a, int width, uint64_t i, uint64_t j) {
    switch (width) {
        case 1: swapAt<uint8_t>(a, i, j); break;
        case 2: swapAt<uint16_t>(a, i, j); break;
        case 4: swapAt<int32_t>(a, i, j); break;
        default: swapAt<uint64_t>(a, i, j); break;
    }
}
// Width 4 takes any int; narrower widths take 0 up to 2^(8*width)-1.
bool fits(int width, int v) { return width == 4 || (v >= 0 && v < (1 << (8 * width))); }
}  // namespace

void SeedTable::_swapSeed(uint64_t i, uint64_t j) { swapNarrow(keys, keyWidth, i, j); }
void SeedTable::_swapSeqId(uint64_t i, uint64_t j) { swapNarrow(ids, idWidth, i, j); }
void SeedTable::_swapSeqPos(uint64_t i, uint64_t j) { swapNarrow(positions, posWidth, i, j); }

// The first letter comes from the most significant two bits of the key, the last from the lowest
// two.
void SeedTable::_getSeedChars(uint64_t key, char* out) const {
    static const char letters[4] = {'A', 'T', 'C', 'G'};
    for (int k = 0; k < seedLength; k++) out[k] = letters[(key >> (2 * (seedLength - 1 - k))) & 3];
    out[seedLength] = '\0';
}

void SeedTable::_printSeed(uint64_t key, FILE* out) const {
    char text[MAX_SEED_LENGTH + 1];
    _getSeedChars(key, text);
    fputs(text, out);
}

// The widths follow the counts the owner declared; an id or position past
// them would be stored truncated and silently point at the wrong sequence.
void SeedTable::_checkFits(int seqId, int pos) const {
    // Ids must be non-negative; a negative position passes only with 4-byte positions.
    if (seqId < 0 || !fits(idWidth, seqId))
        die("Error:  Sequence id %d does not fit the seed table's %d-byte id field.\n", seqId, idWidth);
    if (!fits(posWidth, pos))
        die("Error:  Position %d of sequence %d does not fit the seed table's %d-byte position field.\n", pos,
            seqId, posWidth);
}

// --- Compression.

void SeedTable::compressSeq(const char* seq, int len, stringbuffer& out, std::vector<int>& map) {
    // Copies of a period-j unit kept in a run (index j).
    static const int copyCntThresh[6] = {0, 4, 4, 4, 3, 3};
    // Copies the text and fills map with a leading 0 followed by each letter's index, so map[k+1]
    // starts as the original index of letter k. Below, runs with a period of 1 to 5 that hold more
    // copies than their threshold are shortened.
    out.clear();
    map.clear();
    map.push_back(0);
    for (int i = 0; i < len; i++) {
        out.append(seq[i]);
        map.push_back(i);
    }
    // Texts under six letters are left as they are.
    if (len < 6) return;
    int counter[6] = {0, 0, 0, 0, 0, 0};
    int i = 5;
    while (i < out.getLen()) {
        bool cut = false;
        const char* text = out.getText();
        for (int j = 1; j <= 5; j++) {
            // counter[j] counts consecutive letters equal to the letter j places back. At the last
            // letter the run counts as ended, so a trailing repeat is cut too.
            if (j <= i && text[i] == text[i - j] && i + 1 < out.getLen()) {
                counter[j]++;
                continue;
            }
            // Copies of the unit in the run; e.g. period 2 with counter 6 gives (6+2)/2 = 4, equal
            // to the threshold, so nothing is cut.
            const int copies = (counter[j] + j) / j;
            if (copies <= copyCntThresh[j]) {
                counter[j] = 0;
                continue;
            }
            // Drops the surplus copies before i so that the threshold number of copies remains,
            // then restarts the scan at the cut with all counters cleared.
            const int s = i - (copies - copyCntThresh[j]) * j;
            out.erase(s, i);
            map.erase(map.begin() + s, map.begin() + i);
            for (int& c : counter) c = 0;
            i = s;
            cut = true;
            break;
        }
        if (!cut) i++;
    }
}

// --- Filling.

int SeedTable::addSeeds(int seqId, const stringbuffer& text, int firstPos, int startOffset, bool halfStep,
                        const std::vector<std::pair<int, int> >* regions) {
    // The overloads forward to the char-array version; the compressing overload seeds from
    // position 1 with no offset.
    return addSeeds(seqId, text.getText(), text.getLen(), firstPos, startOffset, halfStep, regions, false);
}

int SeedTable::addSeeds(int seqId, const std::string& text, int firstPos, int startOffset, bool halfStep,
                        const std::vector<std::pair<int, int> >* regions) {
    return addSeeds(seqId, text.c_str(), (int)text.size(), firstPos, startOffset, halfStep, regions, false);
}

int SeedTable::addSeeds(int seqId, const stringbuffer& text, bool compress) {
    return addSeeds(seqId, text.getText(), text.getLen(), 1, 0, false, nullptr, compress);
}

int SeedTable::addSeeds(int seqId, const char* text, int len, int firstPos, int startOffset, bool halfStep,
                        const std::vector<std::pair<int, int> >*, bool compress) {
    SAFE_ASSERT(!isSorted());
    // A text too short for one seed after startOffset returns -2, as does a call that stores no
    // seed.
    if (len < startOffset + seedLength) return -2;
    _checkFits(seqId, 0);
    // Mapping tables keep each sequence's highest end, firstPos + len - 1, for buildTree.
    if (mappingFlag) {
        if (seqEnds.size() <= (size_t)seqId) seqEnds.resize((size_t)seqId + 1, 0);
        const int64_t end = (int64_t)firstPos + len - 1;
        if (end > (int64_t)seqEnds[seqId]) seqEnds[seqId] = (uint64_t)end;
    }
    const int step = halfStep ? 2 * seedStep : seedStep;

    // Per-thread buffers, so concurrent callers do not share compressed text.
    static threadstatic<stringbuffer> repeatseqbuf;
    static threadstatic<std::vector<int> > repeatposbuf;
    stringbuffer& cbuf = *repeatseqbuf;
    std::vector<int>& cmap = *repeatposbuf;
    cbuf.clear();
    cmap.clear();
    int n = len;
    if (compress) {
        compressSeq(text, len, cbuf, cmap);
        // The compressed text can be shorter than a seed.
        if (cbuf.getLen() < seedLength) return -2;
        text = cbuf.getText();
        n = cbuf.getLen();
    }

    uint64_t key = 0, nmask = 0;
    int i = startOffset;
    // Letters other than A, C, G, T count as N: their windows are never
    // stored, and keys stay inside the mask.
    auto update = [&](char c) {
        const unsigned code = baseEncodedVal[(unsigned char)c];
        if (code <= 3) {
            key = ((key << 2) & keyMask) + code;
            nmask = (nmask << 2) & keyMask;
        } else {
            key = (key << 2) & keyMask;
            nmask = ((nmask << 2) & keyMask) + 3;
        }
    };
    // Primes the key with the first seedLength-1 letters, so the first full window ends
    // seedLength-1 letters after startOffset.
    for (; i < startOffset + seedLength - 1 && i < n; i++) update(text[i]);
    int last = -2;
    // Window numbers count from firstPos; the seeded grid is anchored at 1.
    for (int w = firstPos; i < n; i++, w++) {
        update(text[i]);
        // Windows with any N are skipped, and only windows on the step grid, with w-1 divisible by
        // step, are kept. E.g. step 8 keeps windows 1, 9 and 17; with firstPos 5 the first kept
        // window is 9.
        if (nmask != 0 || (w - 1) % step != 0) continue;
        // Grows by the default step when the table is full.
        if (numSeeds == capacity) resizeTable(0);
        // With compression the position is read back from cmap at the window's compressed start,
        // shifted by one for the map's leading entry.
        const int pos = compress ? cmap[startOffset + (w - firstPos) + 1] : w;
        // The cheap test comes first; _checkFits reports the failure and ends the run.
        if (!fits(posWidth, pos)) _checkFits(seqId, pos);
        _setSeed(numSeeds, key);
        _setSeqId(numSeeds, seqId);
        _setSeqPos(numSeeds, pos);
        numSeeds++;
        last = pos;
    }
    // Position of the last stored seed, or -2 if none was stored.
    return last;
}

// --- Sorting.

void SeedTable::buildTree() {
    // After sorting, seqEnds holds start offsets: each sequence begins 100 past the end of the
    // previous one. E.g. ends 500 and 300 become 100 and 700.
    if (sorted || numSeeds == 0) return;
    // Each sequence gets its own stretch of the diagonal axis, 100 apart, so
    // that hit diagonals of different sequences never meet.
    uint64_t sum = 0;
    for (uint64_t& end : seqEnds) {
        const uint64_t oldEnd = end;
        end = sum + 100;
        sum += 100 + oldEnd;
    }
    withArrays(keyWidth, idWidth, posWidth, keys, ids, positions,
               [&](auto* k, auto* i, auto* p) { radixExchange(k, i, p, (int64_t)numSeeds, keyBits); });
    // Confirms that the keys ascend; an out-of-order pair is fatal.
    for (uint64_t i = 1; i < numSeeds; i++)
        if (_getSeed(i) < _getSeed(i - 1)) fatal("Error:  Incorrect sorting of seed list.\n");
    sorted = true;
    // The index needs the sorted keys.
    makeIndex();
}

// index[b] is the first entry of bucket b or above; buckets past the last key
// point at the seed count, so their lookups answer "past every entry".
void SeedTable::makeIndex() {
    // Short seeds get no index.
    if (!indexFlag) return;
    uint64_t e = 0;
    for (uint64_t b = 0; b <= (uint64_t)LISTSIZE; b++) {
        while (e < numSeeds && (_getSeed(e) >> bucketShift) < b) e++;
        index[b] = e;
    }
}
