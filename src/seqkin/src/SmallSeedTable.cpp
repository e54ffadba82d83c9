/*
 * Holds sampled k-mers in three parallel vectors (key, read, position) with one index per entry.
 * It sorts them by key with an in-place radix sort, then serves either runs of equal keys or,
 * after hashing, a probe table from key to span. Calls must come in order: addSeeds or
 * addUniqueSeeds while unsorted, then buildTree, then pruning, statistics or _makeHash, all of
 * which rely on equal keys being adjacent. Pruning and counting honour optional per-read weights;
 * the histogram and difficulty use raw entry counts.
 */
#include "SmallSeedTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "ClusterContext.h"
#include "Failure.h"
#include "Logger.h"
#include "SeqUtil.h"

namespace {

// A 64-bit key holds two bits per base, so 32 bases fill it.
const int MAX_SEED_LEN = 32;

// Bases without a two-bit code are treated like 'N': no k-mer spans them.
inline bool rollBase(unsigned char c, uint64_t mask, uint64_t& key, uint64_t& nMarker) {
    // nMarker puts 3 in the slot of each uncoded base and shifts it along with the key. The mask
    // drops it after k shifts. For k 3, an 'N' blocks the k-mers ending at it and at the next two
    // bases, exactly the three that contain it.
    key = (key << 2) & mask;
    nMarker = (nMarker << 2) & mask;
    const unsigned char code = baseEncodedVal[c];
    if (code > 3)
        nMarker += 3;
    else
        key += code;
    return nMarker == 0;
}

// Orders by magnitude, so a negated read id sorts next to the same id unnegated.
bool absIsLess(int32_t a, int32_t b) { return std::abs(a) < std::abs(b); }

}  // namespace

SmallSeedTable::SmallSeedTable(int, int, int k, int step) { _init(k, step); }

SmallSeedTable::SmallSeedTable(int, int, ClusterContext* ctx, int mode, bool, unsigned long long totalBases)
    : context(ctx), tableMode(mode), tableLogger(new Logger()) {
    // These defaults apply to any mode other than 0 and 1.
    int k = 10, step = 1;
    hitLimit = 70;
    if (mode == 0) {
        k = ctx->overlapSeedLength;
        step = ctx->overlapSeedStep;
        hitLimit = ctx->overlapSeedHitLimit;
    } else if (mode == 1) {
        k = 14;
        step = 8;
    }
    _init(k, step);
    // The extra 10000 entries leave headroom over totalBases / step.
    if (totalBases != 0) resizeTable(totalBases / (unsigned long long)seedStep + 10000);
}

void SmallSeedTable::_init(int k, int step) {
    seedLen = k;
    seedStep = step;
    zeroSpan = emptySpan = Span(0, 0);
    // An overlong k is clamped to 32 with a warning; it is not rejected.
    if (seedLen > MAX_SEED_LEN) {
        warn("Error:  Overlap seed length too long, maximum is %d bases:  %d\n", MAX_SEED_LEN, seedLen);
        seedLen = MAX_SEED_LEN;
    }
    seedBits = 2 * seedLen;
    seedMask = 0;
    // Setting bits one at a time avoids the undefined shift by 64 when k is 32.
    for (int i = 0; i < seedBits; ++i) seedMask = (seedMask << 1) | 1;
    resizeTable(0);
}

SmallSeedTable::~SmallSeedTable() { delete tableLogger; }

void SmallSeedTable::resizeTable(unsigned long long n) {
    seedKeys.reserve(n);
    seedReads.reserve(n);
    seedPositions.reserve(n);
}

int SmallSeedTable::addSeeds(int readId, const char* seq, int len, int firstPos, int start, bool doubleStep,
                             const std::vector<std::pair<int, int> >*) {
    // Appending after buildTree would break the sorted order, so it is refused.
    SAFE_ASSERT(!isSorted());
    return _appendSeeds(readId, seq, len, firstPos, start, doubleStep);
}

int SmallSeedTable::_appendSeeds(int readId, const char* seq, int len, int firstPos, int start, bool doubleStep) {
    // Returns -2 when fewer than k bases remain after start.
    if (start + seedLen > len) return -2;
    uint64_t key = 0, nMarker = 0;
    // Preloads k - 1 bases, so the first full k-mer completes on the loop's first base.
    for (int p = start; p < start + seedLen - 1; ++p) rollBase((unsigned char)seq[p], seedMask, key, nMarker);
    const int step = doubleStep ? 2 * seedStep : seedStep;
    int last = -2;
    int d = firstPos;
    for (int p = start + seedLen - 1; p < len; ++p, ++d) {
        // d is the position of the k-mer's first base, counted from firstPos. The grid is anchored
        // at position 1: with step 4, positions 1, 5, 9, and so on are sampled. A grid k-mer
        // containing 'N' is skipped, not replaced by a neighbouring one.
        if (rollBase((unsigned char)seq[p], seedMask, key, nMarker) && (d - 1) % step == 0) {
            seedKeys.push_back(key);
            seedReads.push_back(readId);
            seedPositions.push_back(d);
            ++entryCount;
            last = d;
        }
    }
    return last;
}

int SmallSeedTable::addUniqueSeeds(int readId, const char* seq, int len, int firstPos, int start, bool doubleStep,
                                   const std::vector<std::pair<int, int> >*) {
    // This call's entries start at this index.
    const unsigned long long first = entryCount;
    const int last = _appendSeeds(readId, seq, len, firstPos, start, doubleStep);
    // Drop the later repeats of this call's keys: sorting (key, index) pairs
    // finds them without a per-read set.
    callKeys.clear();
    // Sorting by (key, index) puts each key's earliest entry first, so that first occurrence is
    // the one kept.
    for (unsigned long long i = first; i < entryCount; ++i) callKeys.emplace_back(seedKeys[i], i);
    std::sort(callKeys.begin(), callKeys.end());
    bool repeats = false;
    for (size_t i = 1; i < callKeys.size(); ++i) {
        if (callKeys[i].first == callKeys[i - 1].first) {
            seedReads[callKeys[i].second] = -1;  // marks a repeat; read ids are never negative
            repeats = true;
        }
    }
    // The survivors are compacted in place and keep their order.
    if (repeats) {
        unsigned long long out = first;
        for (unsigned long long i = first; i < entryCount; ++i) {
            if (seedReads[i] == -1) continue;
            seedKeys[out] = seedKeys[i];
            seedReads[out] = seedReads[i];
            seedPositions[out] = seedPositions[i];
            ++out;
        }
        entryCount = out;
        seedKeys.resize(out);
        seedReads.resize(out);
        seedPositions.resize(out);
    }
    // last comes from _appendSeeds, so it may be the position of a dropped repeat.
    return last;
}

void SmallSeedTable::buildTree() {
    // An empty table counts as sorted, so later stages accept it.
    if (entryCount == 0 || sorted) {
        sorted = true;
        return;
    }
    // The top level sorts on the highest 8 of the key's 2k bits.
    _radixSort(0, entryCount, seedBits);
    // A full verification pass: an unsorted result is fatal.
    for (unsigned long long e = 1; e < entryCount; ++e)
        if (seedKeys[e] < seedKeys[e - 1]) fatal("Error:  Incorrect sorting of seed list.\n");
    sorted = true;
}

void SmallSeedTable::_swapEntries(unsigned long long a, unsigned long long b) {
    std::swap(seedKeys[a], seedKeys[b]);
    std::swap(seedReads[a], seedReads[b]);
    std::swap(seedPositions[a], seedPositions[b]);
}

// In-place radix sort on 8 key bits per level, most significant first: one
// pass per level moves every entry straight to its bucket, and small buckets
// finish by insertion. Levels are at most 8 deep.
void SmallSeedTable::_radixSort(unsigned long long lo, unsigned long long hi, int bits) {
    // Insertion sort finishes ranges under 32 entries and ranges whose bits are used up.
    if (hi - lo < 32 || bits <= 0) {
        for (unsigned long long i = lo + 1; i < hi; ++i)
            for (unsigned long long j = i; j > lo && seedKeys[j] < seedKeys[j - 1]; --j) _swapEntries(j, j - 1);
        return;
    }
    // For example, k 10 gives 20 bits: this level sorts bits 12-19, the next level bits 4-11, and
    // the last level uses shift 0. Its higher digit bits are already equal within a bucket.
    const int shift = bits > 8 ? bits - 8 : 0;
    auto digit = [&](unsigned long long i) { return (unsigned int)(seedKeys[i] >> shift) & 0xff; };
    // next holds each bucket's write cursor and end its limit.
    unsigned long long count[256] = {0}, next[256], end[256];
    for (unsigned long long i = lo; i < hi; ++i) ++count[digit(i)];
    unsigned long long at = lo;
    for (int b = 0; b < 256; ++b) {
        next[b] = at;
        at += count[b];
        end[b] = at;
    }
    // Each swap sends the entry at bucket b's cursor to its own bucket's cursor, which then
    // advances. Bucket b is done when all its slots hold digit b. Entries with equal keys end up
    // in no particular order.
    for (int b = 0; b < 256; ++b) {
        while (next[b] < end[b]) {
            const unsigned int d = digit(next[b]);
            if (d == (unsigned int)b)
                ++next[b];
            else
                _swapEntries(next[b], next[d]++);
        }
    }
    // At shift 0 the last digit has been placed, so the key is fully sorted.
    if (shift == 0) return;
    unsigned long long from = lo;
    for (int b = 0; b < 256; ++b) {
        // Recurses into buckets of two or more entries; from tracks where each bucket starts.
        if (end[b] - from > 1) _radixSort(from, end[b], shift);
        from = end[b];
    }
}

// Sizes the table to a power of 2, at least 16 and at least twice the distinct key count; for
// example, 100 keys give 256 slots. Keeping it at most half full keeps probes short and ensures a
// free slot ends every probe.
void SmallSeedTable::_makeHash(const std::vector<unsigned char>* leftOut) {
    const unsigned char* out = leftOut != nullptr ? leftOut->data() : nullptr;
    zeroSpan = emptySpan = Span(0, 0);
    unsigned long long distinct = 0;
    for (unsigned long long e = 0; e < entryCount; ++e) distinct += e == 0 || seedKeys[e] != seedKeys[e - 1];
    uint64_t slots = 16;
    while (slots < 2 * distinct) slots <<= 1;
    spanSlots.assign(slots, SpanSlot());
    slotMask = slots - 1;
    for (unsigned long long s = 0; s < entryCount;) {
        unsigned long long e = s + 1;
        while (e < entryCount && seedKeys[e] == seedKeys[s]) ++e;
        // Only seedReads is reordered within the run.
        std::sort(seedReads.begin() + s, seedReads.begin() + e, absIsLess);
        // The span ends before the left-out entries; the others keep their order.
        unsigned long long end = e;
        if (out != nullptr) {
            int32_t* const reads = seedReads.data();
            end = s;
            for (unsigned long long i = s; i < e; ++i)
                if (!out[reads[i]]) reads[end++] = reads[i];
        }
        // Key 0 is also the free-slot marker, so its run is kept outside the table.
        if (seedKeys[s] == 0) {
            zeroSpan = Span(s, end);
        } else {
            // Each distinct key is inserted once, at the first free slot along its probe path.
            uint64_t slot = _slotOf(seedKeys[s]) & slotMask;
            while (spanSlots[slot].key != 0) slot = (slot + 1) & slotMask;
            spanSlots[slot].key = seedKeys[s];
            spanSlots[slot].span = Span(s, end);
        }
        s = e;
    }
    // From now on seedSpan answers lookups.
    hashed = true;
}

unsigned long long SmallSeedTable::_runLength(unsigned long long s, unsigned long long e) const {
    // Without weights, a run's length is its entry count. With weights {3, 1} and entries from
    // reads 0 and 1, the length is 4.
    if (readWeights.empty()) return e - s;
    unsigned long long length = 0;
    for (unsigned long long i = s; i < e; ++i) length += readWeights[(size_t)seedReads[i]];
    return length;
}

unsigned long long SmallSeedTable::countedEntries() const { return _runLength(0, entryCount); }

template <typename Keep>
void SmallSeedTable::_compactRuns(Keep keep) {
    // out never passes s, so copying entries forward cannot overwrite a run not yet read.
    unsigned long long out = 0;
    for (unsigned long long s = 0; s < entryCount;) {
        unsigned long long e = s + 1;
        while (e < entryCount && seedKeys[e] == seedKeys[s]) ++e;
        // The keep decision uses the weighted length, not the raw entry count.
        if (keep(_runLength(s, e))) {
            for (unsigned long long i = s; i < e; ++i, ++out) {
                seedKeys[out] = seedKeys[i];
                seedReads[out] = seedReads[i];
                seedPositions[out] = seedPositions[i];
            }
        }
        s = e;
    }
    // Storage stays reserved: the lists only shrink.
    entryCount = out;
    seedKeys.resize(out);
    seedReads.resize(out);
    seedPositions.resize(out);
}

void SmallSeedTable::pruneRareHits(int n) {
    if (n <= 0) return;
    // Diagnostics go to standard error: standard output may carry the FASTA.
    fprintf(stderr, "Pruning rare seeds (with frequency <= %d)...\n", n);
    const size_t before = countedEntries();
    // Keeps only runs longer than n: with n 2, runs of weighted length 1 or 2 are removed.
    _compactRuns([n](unsigned long long length) { return length > (unsigned long long)n; });
    fprintf(stderr, "Number of seeds: %zu (before), %zu (after) pruning\n", before, (size_t)countedEntries());
}

void SmallSeedTable::pruneHits() {
    const int limit = hitLimit;
    // Strict comparison: with a limit of 70, a run of exactly 70 is removed.
    _compactRuns([limit](unsigned long long length) { return length < (unsigned long long)limit; });
}

std::vector<std::pair<unsigned long long, unsigned long long> > SmallSeedTable::_runHistogram() const {
    // The map orders lengths ascending, so the returned vector is sorted by run length.
    std::map<unsigned long long, unsigned long long> histogram;
    for (unsigned long long s = 0; s < entryCount;) {
        unsigned long long e = s + 1;
        while (e < entryCount && seedKeys[e] == seedKeys[s]) ++e;
        ++histogram[e - s];
        s = e;
    }
    return std::vector<std::pair<unsigned long long, unsigned long long> >(histogram.begin(), histogram.end());
}

size_t SmallSeedTable::estimateDifficulty() const {
    size_t sum = 0;
    for (unsigned long long s = 0; s < entryCount;) {
        unsigned long long e = s + 1;
        while (e < entryCount && seedKeys[e] == seedKeys[s]) ++e;
        // For example, runs of 3 and 2 give 9 + 4 = 13.
        sum += (size_t)(e - s) * (size_t)(e - s);
        s = e;
    }
    return sum;
}

int SmallSeedTable::autoSeedThresh() const {
    const auto lengths = _runHistogram();
    const int distinct = (int)lengths.size();
    if (distinct == 0) return 0;
    // single(i) means exactly one seed has run length lengths[i].first.
    auto single = [&lengths](int i) { return lengths[i].second == 1; };
    int singletons = 0;
    for (int i = 0; i < distinct; ++i) singletons += single(i) ? 1 : 0;

    // Walk down from the longest runs until every singleton length has been
    // passed or 5% of the lengths were shared by several seeds.
    int stop = distinct - 1;
    // Each shared length adds 100, so the stop at penalty >= 5 * distinct happens once shared
    // lengths reach 5% of all lengths.
    int seen = 0, penalty = 0;
    for (int i = distinct - 1; i >= 0; --i) {
        if (single(i))
            ++seen;
        else
            penalty += 100;
        stop = i;
        if (seen == singletons || penalty >= 5 * distinct) break;
    }
    // From there up, the first three singleton lengths in a row.
    int third = distinct - 1;
    // If no three consecutive singleton lengths are found, third stays at the longest length.
    for (int i = stop; i + 2 < distinct; ++i) {
        if (single(i) && single(i + 1) && single(i + 2)) {
            third = i + 2;
            break;
        }
    }
    // For example, lengths 1 (500 runs), 2 (80 runs), 3, 5 and 9 (one run each): the downward walk
    // stops at index 2, third becomes 4, stepping back reaches index 2, and the result is 3.
    if (!single(third)) return 0;
    while (third > 0 && single(third - 1)) --third;
    return (int)lengths[third].first;
}

int SmallSeedTable::printSeedDistribution(FILE* f, bool detail) {
    // Falls back to the logger's stream. With no stream at all, it returns 0 without computing the
    // threshold.
    if (f == nullptr && tableLogger != nullptr) f = tableLogger->getFP();
    if (f == nullptr) return 0;
    // Records, per run length, how many runs have that length and the range of the last such run,
    // whose seed is printed as the example.
    struct LengthInfo {
        unsigned long long runs = 0;
        unsigned long long lastStart = 0, lastEnd = 0;
    };
    std::map<unsigned long long, LengthInfo> byLength;
    for (unsigned long long s = 0; s < entryCount;) {
        unsigned long long e = s + 1;
        while (e < entryCount && seedKeys[e] == seedKeys[s]) ++e;
        LengthInfo& info = byLength[e - s];
        ++info.runs;
        info.lastStart = s;
        info.lastEnd = e;
        s = e;
    }
    fprintf(f, "Seed Count Distribution:\n");
    char seed[MAX_SEED_LEN + 1];
    for (const auto& entry : byLength) {
        const LengthInfo& info = entry.second;
        _getSeedChars(seedKeys[info.lastStart], seed);
        fprintf(f, " %5d:  %d   %s", (int)entry.first, (int)info.runs, seed);
        // For lengths carried by a single seed, detail adds that run's position histogram, printed
        // as position/count.
        if (info.runs == 1 && detail) {
            std::map<int, int> positions;
            for (unsigned long long i = info.lastStart; i < info.lastEnd; ++i) ++positions[seedPositions[i]];
            fprintf(f, "   ");
            for (const auto& p : positions) fprintf(f, "  %d/%d", p.first, p.second);
        }
        fprintf(f, "\n");
    }
    fflush(f);
    // The printed distribution also yields the automatic threshold.
    return autoSeedThresh();
}

// The vectors keep their capacity, so the table can be refilled without reallocating.
void SmallSeedTable::clear() {
    entryCount = 0;
    seedKeys.clear();
    seedReads.clear();
    seedPositions.clear();
    sorted = false;
}

bool SmallSeedTable::isprime(unsigned int x) {
    // Trial division up to the square root of x.
    const unsigned int root = (unsigned int)std::sqrt((long double)x);
    for (unsigned int d = 2; d <= root; ++d)
        if (x % d == 0) return false;
    return true;
}

// Returns the smallest value at or above n that isprime accepts.
unsigned int SmallSeedTable::findprime(unsigned int n) {
    while (!isprime(n)) ++n;
    return n;
}

void SmallSeedTable::_getSeedChars(unsigned long long key, char* buf) const {
    static const char LETTERS[4] = {'A', 'T', 'C', 'G'};
    // Writes bases from the low two bits backward, so the first base, held in the highest bits,
    // lands at buf[0]. buf needs room for seedLen + 1 characters.
    for (int i = 0; i < seedLen; ++i) {
        buf[seedLen - 1 - i] = LETTERS[key & 3];
        key >>= 2;
    }
    buf[seedLen] = '\0';
}

void SmallSeedTable::_printSeed(unsigned long long key, FILE* f) const {
    // Sized for the largest k, which _init's clamp enforces.
    char buf[MAX_SEED_LEN + 1];
    _getSeedChars(key, buf);
    fputs(buf, f);
}
