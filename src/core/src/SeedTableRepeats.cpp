// Whole-table passes of the seed table over runs of equal seeds: pruning, the
// occurrence distribution, the artifact search and repeat marking.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "Context.h"
#include "Failure.h"
#include "Logger.h"
#include "SeedTable.h"
#include "SeqCache.h"
#include "Util.h"

// Orders artifact seeds by read, then by position, so each read's seeds form one group in
// ascending position.
bool artSortFn(const ARTSEED& a, const ARTSEED& b) {
    if (a.seqId != b.seqId) return a.seqId < b.seqId;
    return a.seqPos < b.seqPos;
}

bool seqInfoSortFn(std::pair<int, int> a, std::pair<int, int> b) { return a < b; }

// Shortest first; under stable_sort, equal lengths keep the order they were found in.
bool patternSortFn(const std::pair<std::string, int>& a, const std::pair<std::string, int>& b) {
    return a.first.size() < b.first.size();
}

namespace {
// A flank under 20 bases counts as none.
int leftFlank(const RepeatSeqInfo& r) { return r.firstPos >= 20 ? r.firstPos : 0; }
int rightFlank(const RepeatSeqInfo& r) { return r.seqLen - r.lastPos >= 20 ? r.seqLen - r.lastPos : 0; }
}  // namespace

// Flanked on both sides first, then by decreasing total flank.
bool repSeqSortFn(const RepeatSeqInfo& a, const RepeatSeqInfo& b) {
    // Example: flanks of 30 and 25 outrank flanks of 0 and 100, because only the first pair flanks
    // both sides.
    const bool fa = leftFlank(a) && rightFlank(a), fb = leftFlank(b) && rightFlank(b);
    if (fa != fb) return fa;
    return leftFlank(a) + rightFlank(a) > leftFlank(b) + rightFlank(b);
}

// Compacts the sorted table in place, keeping in order the runs of equal seeds that keep accepts.
// out never passes k, so no unread entry is overwritten.
void SeedTable::_keepRuns(bool (*keep)(uint64_t runLength, int limit), int limit) {
    uint64_t out = 0;
    for (uint64_t i = 0; i < numSeeds;) {
        uint64_t end = i + 1;
        const uint64_t key = _getSeed(i);
        while (end < numSeeds && _getSeed(end) == key) end++;
        if (keep(end - i, limit)) {
            for (uint64_t k = i; k < end; k++, out++) {
                if (out == k) continue;
                _setSeed(out, _getSeed(k));
                _setSeqId(out, _getSeqId(k));
                _setSeqPos(out, _getSeqPos(k));
            }
        }
        i = end;
    }
    numSeeds = out;
}

void SeedTable::pruneHits() {
    // With hitLimit 50, runs of 49 stay and runs of 50 go; a negative limit drops every run.
    _keepRuns([](uint64_t run, int limit) { return run < (uint64_t)std::max(limit, 0); }, hitLimit);
}

// Frequency 2 drops seeds seen once or twice; zero or below leaves the table unchanged.
void SeedTable::pruneRareHits(int frequency) {
    if (frequency <= 0) return;
    printf("Pruning rare seeds (with frequency <= %d)...\n", frequency);
    const uint64_t before = numSeeds;
    _keepRuns([](uint64_t run, int limit) { return run > (uint64_t)limit; }, frequency);
    printf("Number of seeds: %s (before), %s (after) pruning\n", uint64tos(before).c_str(),
           uint64tos(numSeeds).c_str());
}

// Returns a suggested threshold, or 0 when there is no output, no run or no fitting length.
int SeedTable::printSeedDistribution(FILE* out, bool showPositions) {
    if (!out) out = logger ? logger->getFP() : nullptr;
    if (!out) return 0;
    // Run length -> (number of runs, first entry of the last such run).
    std::map<uint64_t, std::pair<uint64_t, uint64_t> > runs;
    for (uint64_t i = 0; i < numSeeds;) {
        uint64_t end = i + 1;
        while (end < numSeeds && _getSeed(end) == _getSeed(i)) end++;
        std::pair<uint64_t, uint64_t>& r = runs[end - i];
        r.first++;
        r.second = i;
        i = end;
    }
    fprintf(out, "Seed Count Distribution:\n");
    std::vector<uint64_t> lengths, counts;
    uint64_t singles = 0;
    char seed[MAX_SEED_LENGTH + 1];
    for (const auto& r : runs) {
        _getSeedChars(_getSeed(r.second.second), seed);
        fprintf(out, " %5d:  %d   %s", (int)r.first, (int)r.second.first, seed);
        if (r.second.first == 1) {
            singles++;
            // For a length held by one seed, showPositions lists each position in its run with how
            // many entries share it, whatever sequence they are in.
            if (showPositions) {
                std::map<int, int> at;
                for (uint64_t k = r.second.second; k < r.second.second + r.first; k++) at[_getSeqPos(k)]++;
                fprintf(out, "   ");
                for (const auto& p : at) fprintf(out, "  %d/%d", p.first, p.second);
            }
        }
        fprintf(out, "\n");
        lengths.push_back(r.first);
        counts.push_back(r.second.first);
    }
    fflush(out);

    // The suggestion: the shortest length of the block of lengths held by a
    // single seed each, found near the top of the distribution.
    const int m = (int)lengths.size();
    if (m == 0) return 0;
    // c(p) is the seed count of the p-th shortest length, counting from 1.
    auto c = [&](int p) { return counts[p - 1]; };
    int p = m;
    uint64_t ones = 0;
    int penalty = 0;
    // Walking down from the longest length, single-seed lengths add to ones and other lengths add
    // 100 to penalty. The walk stops once all single-seed lengths are seen or penalty reaches 5 *
    // m.
    while (p >= 1) {
        if (c(p) == 1) ones++;
        else penalty += 100;
        if (ones == singles || penalty >= 5 * m) break;
        p--;
    }
    int run = 0;
    // It then climbs to the third single-seed length in a row, drops back below that block and
    // steps up one. Counts 5, 3, 1, 2, 1, 1, 1 for lengths 1 to 7 give 5.
    while (p < m) {
        if (c(p) == 1) {
            if (++run > 2) break;
        } else {
            run = 0;
        }
        p++;
    }
    while (p >= 1 && c(p) == 1) p--;
    if (p < m) p++;
    return p >= 1 && c(p) == 1 ? (int)lengths[p - 1] : 0;
}

// Prompts until a nonzero number is read, asking again on non-numbers and on 0. At end of input it
// uses the suggestion if positive, else current.
int SeedTable::askThreshold(int current, int suggestion, FILE* in) {
    char line[1000];
    for (;;) {
        printf("Threshold? (current: %d, autodetect: %d)", current, suggestion);
        fflush(stdout);
        if (!fgets(line, sizeof line, in)) break;
        int value = 0;
        if (sscanf(line, "%d", &value) != 1) {
            printf("Error:  Invalid number:  %s\n", line);
            value = 0;
        }
        if (value != 0) return value;
    }
    const int chosen = suggestion > 0 ? suggestion : current;
    warn("\nNo threshold given; using %d.\n", chosen);
    return chosen;
}

void SeedTable::findArtifacts(SeqCache* readStore, std::vector<int>& result) {
    findArtifacts(readStore, result, stdin);
}

// Finds reads holding a chain of high-count seeds and appends their ids to result, best-flanked
// first. It then stores the threshold as overlapSeedHitLimit for markRepeats.
void SeedTable::findArtifacts(SeqCache* readStore, std::vector<int>& result, FILE* in) {
    SAFE_ASSERT(context != nullptr);
    const int current = context->overlapSeedHitLimit;
    const int suggestion = printSeedDistribution(stdout, true);
    printf("Finding artifacts:\n");
    fflush(stdout);
    // Batch runs must not block on a prompt nobody answers.
    const bool interactive = isatty(fileno(in));
    int threshold;
    if (interactive) {
        threshold = askThreshold(current, suggestion, in);
    } else {
        threshold = suggestion > 0 ? suggestion : current;
        warn("Input is not a terminal; using the %s threshold %d.\n", suggestion > 0 ? "autodetected" : "current",
             threshold);
    }

    std::vector<ARTSEED> seeds;
    for (uint64_t i = 0; i < numSeeds;) {
        uint64_t end = i + 1;
        while (end < numSeeds && _getSeed(end) == _getSeed(i)) end++;
        if (end - i >= (uint64_t)std::max(threshold, 0))
            for (uint64_t k = i; k < end; k++) seeds.push_back(ARTSEED{_getSeed(k), k, _getSeqId(k), _getSeqPos(k)});
        i = end;
    }
    std::sort(seeds.begin(), seeds.end(), artSortFn);

    std::vector<std::pair<std::string, int> > patterns;
    std::vector<RepeatSeqInfo> records;
    char seed[MAX_SEED_LENGTH + 1];
    for (size_t g = 0; g < seeds.size();) {
        size_t end = g + 1;
        while (end < seeds.size() && seeds[end].seqId == seeds[g].seqId) end++;
        // A read qualifies only with at least 3 such seeds, each exactly seedStep after the one
        // before; one gap rules out the whole read.
        bool chain = end - g >= 3;
        for (size_t k = g + 1; chain && k < end; k++)
            if (seeds[k].seqPos - seeds[k - 1].seqPos != seedStep) chain = false;
        if (chain) {
            // The bases the chain covers.
            std::string pattern;
            for (size_t k = g; k < end; k++) {
                _getSeedChars(seeds[k].seed, seed);
                // All seeds but the last add min(seedStep, seedLength) bases, and the last adds
                // its whole text. seedLength 12, seedStep 4 and 3 seeds give 4 + 4 + 12 = 20.
                pattern.append(seed, k + 1 < end ? (size_t)std::min(seedStep, seedLength) : strlen(seed));
            }
            int match = -1;
            // The new pattern joins the longest stored pattern that contains it or lies within it.
            // That entry keeps the longer text, and its count rises.
            for (size_t t = 0; t < patterns.size(); t++) {
                const std::string& text = patterns[t].first;
                const bool inside = text.size() >= pattern.size() ? text.find(pattern) != std::string::npos
                                                                  : pattern.find(text) != std::string::npos;
                if (inside && (match < 0 || text.size() > patterns[match].first.size())) match = (int)t;
            }
            if (match < 0) {
                patterns.emplace_back(pattern, 1);
            } else {
                if (pattern.size() > patterns[match].first.size()) patterns[match].first = pattern;
                patterns[match].second++;
            }
            const int id = seeds[g].seqId;
            const int length = (int)readStore->scmList.at(id).length;
            const int firstPos = seeds[g].seqPos, lastPos = seeds[end - 1].seqPos;
            // Reads with under 20 bases both before the first seed and from the last seed's start
            // to the end are not reported.
            if (firstPos >= 20 || length - lastPos >= 20) records.push_back(RepeatSeqInfo{id, length, firstPos, lastPos});
        }
        g = end;
    }
    std::stable_sort(records.begin(), records.end(), repSeqSortFn);
    for (const RepeatSeqInfo& r : records) result.push_back(r.seqId);
    context->overlapSeedHitLimit = threshold;

    if (!patterns.empty()) {
        std::stable_sort(patterns.begin(), patterns.end(), patternSortFn);
        printf("High copy count patterns:\n");
        for (const auto& p : patterns)
            if (p.second > 9) printf(" %3d: %s\n", p.second, p.first.c_str());
    }
    fflush(stdout);
    if (interactive) ask(stdout);
}

// Flags as REPEAT each read whose bases covered by seeds from runs at least overlapSeedHitLimit
// long exceed 70% of its length. It also marks the read and counts it in numMarkedReads once.
void SeedTable::markRepeats(SeqCache* readStore) {
    SAFE_ASSERT(context != nullptr);
    const int threshold = context->overlapSeedHitLimit;
    std::vector<std::pair<int, int> > seeds;
    for (uint64_t i = 0; i < numSeeds;) {
        uint64_t end = i + 1;
        while (end < numSeeds && _getSeed(end) == _getSeed(i)) end++;
        if (end - i >= (uint64_t)std::max(threshold, 0))
            for (uint64_t k = i; k < end; k++) seeds.emplace_back(_getSeqId(k), _getSeqPos(k));
        i = end;
    }
    std::sort(seeds.begin(), seeds.end(), seqInfoSortFn);
    for (size_t g = 0; g < seeds.size();) {
        const int id = seeds[g].first;
        int start = 0, end = 0, total = 0;
        size_t k = g;
        for (; k < seeds.size() && seeds[k].first == id; k++) {
            const int f = seeds[k].second;
            // Overlapping seeds merge. Example: seedLength 10 at 0, 4 and 30 covers [0, 14) and
            // [30, 40), 24 bases, which is above 30 * 7 / 10 = 21 for a 30-base read.
            if (f < end && f + seedLength > end) {
                end = f + seedLength;
            } else {
                total += end - start;
                start = f;
                end = f + seedLength;
            }
        }
        const int covered = total + end - start;
        SeqCacheMetadata& record = readStore->scmList.at(id);
        if ((int)(record.length * 7 / 10) < covered) {
            if (!record.hasFlag(SeqCacheMetadata::MARKED)) {
                record.addFlags(SeqCacheMetadata::MARKED);
                readStore->numMarkedReads++;
            }
            record.addFlags(SeqCacheMetadata::REPEAT);
        }
        g = k;
    }
}
