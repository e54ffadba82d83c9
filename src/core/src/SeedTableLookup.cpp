// Seed table lookups: the span of a seed, a query's hit regions and hits.
#include <vector>

#include "Failure.h"
#include "SeedScan.h"
#include "SeedTable.h"
#include "SeqUtil.h"

// Returns the first entry whose seed is not below key, or numSeeds if none is. An absent key
// therefore gives the slot where it would sit.
uint64_t SeedTable::searchSeedTable(unsigned long long key) const {
    uint64_t low = 0, high = numSeeds;
    if (indexFlag) {
        // With indexFlag set, the key's high bits pick a bucket whose index entries bound the
        // search. A bucket past LISTSIZE is reported and treated as no match.
        const uint64_t ind = key >> bucketShift;
        if (!(ind + 1 <= (uint64_t)LISTSIZE)) {
            safeAssert("ind+1 <= LISTSIZE", __FILE__, __LINE__, __PRETTY_FUNCTION__);
            return numSeeds;
        }
        low = index[ind];
        high = index[ind + 1];
    }
    // Halve down to 32 entries, then step two at a time: the scan may run
    // past high and stops at the first entry not below the key.
    while (high > low && high - low > 32) {
        const uint64_t mid = (low + high) / 2;
        const uint64_t k = _getSeed(mid);
        if (k < key) low = mid + 1;
        else if (k == key) high = mid;
        else high = mid - 1;
    }
    while (low + 1 < numSeeds && _getSeed(low + 1) < key) low += 2;
    if (low < numSeeds && _getSeed(low) < key) low++;
    return low;
}

// On success span holds the half-open range [first, end) of entries equal to key; otherwise span
// is left as it was.
bool SeedTable::getSeedSpan(unsigned long long key, std::pair<unsigned long long, unsigned long long>& span) const {
    const uint64_t first = searchSeedTable(key);
    if (first >= numSeeds || _getSeed(first) != key) return false;
    uint64_t end = first + 1;
    while (end < numSeeds && _getSeed(end) == key) end++;
    span = std::make_pair(first, end);
    return true;
}

// Turns each full query window into a HitRegion of query start and table range, and returns
// whether any window was skipped as a repeat. regions is cleared only when the query is long
// enough to seed.
bool SeedTable::newFindHits(const stringbuffer& query, int, int, std::vector<HitRegion>& regions, int regionStart,
                            int regionEnd, bool compress) const {
    SAFE_ASSERT(isSorted());
    const SeedText seeded = seedText(query.getText(), query.getLen(), compress);
    const char* text = seeded.text;
    const int n = seeded.len;
    const std::vector<int>& cmap = seeded.map;
    if (n < seedLength) return false;

    SeedKeyWindow window(keyMask);
    // Priming with seedLength - 1 bases lets the first loop pass finish the window that starts at
    // text[0], whose w is 1.
    for (int i = 0; i < seedLength - 1; i++) window.push(text[i]);
    regions.clear();

    bool repeatSkipped = false;
    for (int w = 1, e = seedLength - 1; e < n; w++, e++) {
        window.push(text[e]);
        const int startValue = compress ? cmap[w] : w;
        const int lastValue = compress ? cmap[e + 1] : e;
        if (window.nmask != 0) continue;
        // A positive regionStart keeps only windows lying within regionStart..regionEnd.
        if (regionStart > 0 && (startValue < regionStart || lastValue > regionEnd)) continue;

        const uint64_t first = searchSeedTable(window.key);
        uint64_t end = first;
        if (mappingFlag) {
            // One probe at the hit limit tells a repeat seed without a scan.
            const uint64_t probe = first + (uint64_t)hitLimit;
            if (probe < numSeeds && _getSeed(probe) == window.key) {
                repeatSkipped = true;
                continue;
            }
            while (end < numSeeds && _getSeed(end) == window.key) end++;
            // A run of exactly hitLimit entries passes the probe yet is dropped here. With
            // hitLimit 100, runs of 100 or more are skipped.
            if (end - first >= (uint64_t)hitLimit) {
                repeatSkipped = true;
                continue;
            }
        } else {
            while (end < numSeeds && _getSeed(end) == window.key) end++;
            // Large-genome runs of 1000 or more are dropped without setting repeatSkipped.
            if (largeGenomeFlag && end - first >= 1000) continue;
        }
        if (first < end) regions.push_back(HitRegion{startValue, first, end});
    }
    return repeatSkipped;
}

void SeedTable::newAddHits(int, std::vector<HitRegion>& regions, std::vector<Hit*>*& hitList, Hit*& pool,
                           int& poolSize) const {
    uint64_t total64 = 0;
    for (const HitRegion& r : regions) total64 += r.end - r.first;
    // The pool is sized in ints; more hits than that for one query is no
    // sensible input.
    if (total64 > (uint64_t)(INT32_MAX - 5000))
        die("Error:  Too many seed hits for one query:  %llu\n", (unsigned long long)total64);
    const int total = (int)total64;
    // The pool is replaced only when too small, and then gets 5000 spare slots. Slots are filled
    // from slot 0 on every call.
    if (poolSize < total) {
        delete[] pool;
        poolSize = total + 5000;
        pool = new Hit[poolSize];
        for (int k = 0; k < poolSize; k++) pool[k] = Hit{-1, -1, -1, 0};
    }
    if ((int)hitList->capacity() < total) hitList->reserve((size_t)total + 5000);
    int next = 0;
    for (const HitRegion& r : regions) {
        for (uint64_t k = r.first; k < r.end; k++) {
            Hit& h = pool[next++];
            h.seqId = _getSeqId(k);
            h.subjPos = _getSeqPos(k);
            h.queryPos = r.queryPos;
            // The 2000 offset keeps the diagonal positive while queryPos exceeds subjPos by under
            // 2000. For example, subjPos 500 and queryPos 120 give 2380.
            int64_t diag = (int64_t)h.subjPos - h.queryPos + 2000;
            if (mappingFlag) diag += (int64_t)seqEnds[h.seqId];
            h.diag = (uint64_t)diag;
            hitList->push_back(&h);
        }
    }
}
