// The artifact search of the small seed table: chains of consecutive
// high-count seeds within a read, grouped by the sequence they spell.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "ClusterContext.h"
#include "SeqCache.h"
#include "ReadWindow.h"
#include "SeqGroups.h"
#include "SmallSeedTable.h"
#include "stringbuffer.h"

namespace {

// One occurrence of a high-count seed.
struct ARTSEED {
    uint64_t seed;
    uint64_t index;  // entry in the sorted table
    int32_t read;
    int32_t pos;     // 1-based, in the read's window
};

bool artSortFn(const ARTSEED& a, const ARTSEED& b) { return a.read < b.read || (a.read == b.read && a.pos < b.pos); }

}  // namespace

void SmallSeedTable::findArtifacts2(ClusterContext* context, SeqCache* seqCache, SeqGroups& groups) {
    const int k = seedLen;
    const int step = seedStep;
    const int threshold = context->minSeedFrequency != 0 ? context->minSeedFrequency : autoSeedThresh();
    // In 64 bits: -minartlen is taken as given and may be any int.
    const long long links = ((long long)context->minArtifactLength - k + step - 1) / step + 1;
    const int minLinks = (int)std::min<long long>(std::max(2LL, links), INT_MAX);
    // Diagnostics go to standard error: standard output may carry the FASTA.
    fprintf(stderr, "Finding artifacts using seed count threshold %d:\n", threshold);
    fflush(stderr);

    std::vector<ARTSEED> records;
    records.reserve(100000);
    for (unsigned long long s = 0; s < entryCount;) {
        unsigned long long e = s + 1;
        while (e < entryCount && seedKeys[e] == seedKeys[s]) ++e;
        if (e - s >= (unsigned long long)std::max(threshold, 0))
            for (unsigned long long i = s; i < e; ++i) records.push_back({seedKeys[i], i, seedReads[i], seedPositions[i]});
        s = e;
    }
    std::sort(records.begin(), records.end(), artSortFn);

    const int maxLen = maxConsideredLength(context);
    const int letters = std::min(step, k);
    char seed[33];
    std::string chain;
    stringbuffer bases;
    for (size_t g = 0; g < records.size();) {
        size_t p = g + 1;
        while (p < records.size() && records[p].read == records[g].read) ++p;
        const int read = records[g].read;
        seqCache->getSeqBases(read, bases);
        const bool usable = bases.getLen() >= context->minimumReadLength && bases.getLen() <= maxLen;
        if (usable && p - g >= 3) {
            size_t c = g;
            while (c + 2 < p) {
                size_t q = c;
                chain.clear();
                while (q + 1 < p && records[q + 1].pos == records[q].pos + step) {
                    ++q;
                    // A step beyond k leaves the bases between seeds unknown:
                    // the text then ends with the chain's second seed.
                    if (step <= k || q == c + 1) {
                        _getSeedChars(records[q].seed, seed);
                        chain.append(seed, (size_t)letters);
                    }
                }
                if (q - c >= (size_t)minLinks) {
                    _getSeedChars(records[q].seed, seed);
                    if (step < k) chain.append(seed + step, (size_t)(k - step));
                    groups.add(chain, (unsigned int)read);
                }
                c = q + 1;
            }
        }
        g = p;
    }
}
