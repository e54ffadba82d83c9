// Overlapper: seed hits on both strands and the hit windows built from them.
#include <algorithm>

#include "Failure.h"
#include "Overlapper.h"
#include "Timer.h"

// Orders hits by subject, then diagonal, then query position, so that hits of one subject on
// nearby diagonals sit next to each other; MakeWindows cuts its runs from this order.
bool sortHitsFn(const Hit* a, const Hit* b) {
    if (a->seqId != b->seqId) return a->seqId < b->seqId;
    if (a->diag != b->diag) return a->diag < b->diag;
    return a->queryPos < b->queryPos;
}

// Leaves out seqId, so hits of different subjects on the same diagonal can interleave, and
// MakeWindows then ends a window wherever the subject changes.
bool newSortHitsFn(const Hit* a, const Hit* b) {
    if (a->diag != b->diag) return a->diag < b->diag;
    return a->queryPos < b->queryPos;
}

// Puts the most hits first and breaks ties by firstHit, so equal counts lie together for
// GetSeqRegions and the first window of each list holds the largest count.
bool sortWindowsFn(const HitWindow& a, const HitWindow& b) {
    if (a.numHits != b.numHits) return a.numHits > b.numHits;
    return a.firstHit < b.firstHit;
}

bool asmSortWindowsFn(const HitWindow& a, const HitWindow& b) {
    if (a.subjId != b.subjId) return a.subjId < b.subjId;
    return a.numHits > b.numHits;
}

// Strand 0 selects the forward lists and any other value the reverse lists. The window bound
// methods read curHits, so they must run only after the strand that owns the windows has been
// selected.
void Overlapper::_selectStrand(int strand) {
    curHits = strand == 0 ? &fwdHits : &revHits;
    curWindows = strand == 0 ? &fwdWindows : &revWindows;
}

// Searches the forward query, and the reverse query unless forwardOnly, over the given ranges.
// Both strands' regions are gathered first and then turned into hits from each strand's pool. The
// method always returns true, and hitLimitReached is set only in mapping or vector trimming.
bool Overlapper::newMakeHits(int fwdStart, int fwdEnd, int revStart, int revEnd, bool compress) {
    _timerStart("Overlapping-FindHits");
    fwdHits.clear();
    revHits.clear();
    hitLimitReached = false;
    // Only a single seed table is handled.
    SAFE_ASSERT(seedTableList.size() == 1);
    const SeedTable* table = seedTableList[0];
    fwdHitRegions.clear();
    revHitRegions.clear();
    const size_t queryLen = (size_t)forwardQuery.getLen();
    // For example, a query of length 1000 with a capacity of 800 reserves room for 1500 regions.
    if (fwdHitRegions.capacity() <= queryLen) fwdHitRegions.reserve(queryLen + 500);
    if (revHitRegions.capacity() <= queryLen) revHitRegions.reserve(queryLen + 500);

    bool repeat = table->newFindHits(forwardQuery, 0, queryId, fwdHitRegions, fwdStart, fwdEnd, compress);
    if (!forwardOnly)
        repeat = table->newFindHits(reverseQuery, 1, queryId, revHitRegions, revStart, revEnd, compress) || repeat;
    std::vector<Hit*>* list = &fwdHits;
    table->newAddHits(queryId, fwdHitRegions, list, fwdHitPool, fwdHitPoolSize);
    if (!forwardOnly) {
        list = &revHits;
        table->newAddHits(queryId, revHitRegions, list, revHitPool, revHitPoolSize);
    }
    if ((isMapping || isVectorTrim) && repeat) hitLimitReached = true;
    _timerStop("Overlapping-FindHits");

    _timerStart("Overlapping-SortHits");
    auto order = isMapping ? newSortHitsFn : sortHitsFn;
    std::sort(fwdHits.begin(), fwdHits.end(), order);
    std::sort(revHits.begin(), revHits.end(), order);
    _timerStop("Overlapping-SortHits");
    return true;
}

// Cuts the strand's sorted hits into runs. A run ends where the subject changes or the diagonal
// jumps; each kept run becomes a window holding its start index, count and subject.
void Overlapper::MakeWindows(int strand) {
    _selectStrand(strand);
    std::vector<Hit*>& hits = *curHits;
    std::vector<HitWindow>& windows = *curWindows;
    windows.clear();
    const int n = (int)hits.size();
    auto close = [&](int s, int i) {
        const int count = i - s;
        // Runs shorter than minSeedCount are dropped. In a large genome a single hit is dropped
        // even when minSeedCount would allow it.
        if (count < minSeedCount) return;
        if (isLargeGenome && count == 1) return;
        windows.push_back(HitWindow{s, count, hits[s]->seqId});
    };
    int s = 0;
    for (int i = 1; i < n; i++) {
        // A band of diagonals: each hit may drift 10 from the one before.
        if (hits[i]->seqId == hits[s]->seqId && hits[i]->diag <= hits[i - 1]->diag + 10) continue;
        close(s, i);
        s = i;
    }
    // The last run is closed after the loop; with no hits there are no windows.
    if (n > 0) close(s, n);

    if (!isMapping) {
        // Windows on the query itself come first, then by subject.
        size_t self = 0;
        for (size_t i = 0; i < windows.size(); i++)
            if (windows[i].subjId == queryId) std::swap(windows[i], windows[self++]);
        std::sort(windows.begin() + self, windows.end(), asmSortWindowsFn);
    } else {
        std::sort(windows.begin(), windows.end(), sortWindowsFn);
    }
}

// Builds windows on both strands. In mapping without vector trimming, it then finds the largest
// hit count shared by at least hitPositionLimit windows across both strands and keeps only windows
// with more hits. A cutoff of -2 means nothing was cut.
void Overlapper::newMakeWindows() {
    MakeWindows(0);
    MakeWindows(1);
    windowCountCutoff = -2;
    if (!isMapping || isVectorTrim) return;

    // Many equally supported windows are a repeat: that strength and every
    // weaker one is dropped.
    int top = 0;
    if (!fwdWindows.empty()) top = std::max(top, fwdWindows[0].numHits);
    if (!revWindows.empty()) top = std::max(top, revWindows[0].numHits);
    // Each strand's largest count is its first window, because sortWindowsFn orders by falling hit
    // count.
    windowCounts.assign((size_t)top + 1, 0);
    for (const HitWindow& w : fwdWindows) windowCounts[w.numHits]++;
    for (const HitWindow& w : revWindows) windowCounts[w.numHits]++;
    // For example, with hitPositionLimit 3 and counts of 2 windows at 5 hits and 3 windows at 4
    // hits, the cutoff is 4: the 5-hit windows stay and all others go.
    for (int c = top; c >= 0; c--) {
        if (windowCounts[c] >= hitPositionLimit) {
            windowCountCutoff = c;
            break;
        }
    }
    if (windowCountCutoff == -2) return;
    for (std::vector<HitWindow>* list : {&fwdWindows, &revWindows}) {
        size_t k = 0;
        while (k < list->size() && (*list)[k].numHits > windowCountCutoff) k++;
        list->resize(k);
    }
}

// For example, a hit with subjPos 300 and queryPos 120 gives 300 - 120 - 50 = 130, and the result
// is never below 1.
int Overlapper::GetLowerBound(const Hit* hit) const { return std::max(1, hit->subjPos - hit->queryPos - 50); }

int Overlapper::GetUpperBound(const Hit* hit) const {
    // The window is the query length plus 50. With a query of length 5000 and the same hit, the
    // cap gives 180 + 2050 = 2230.
    int w = forwardQuery.getLen() + 50;
    // Outside vector trimming a subject range reaches at most this far.
    if (!isVectorTrim && w > 2050) w = 2050;
    return hit->subjPos - hit->queryPos + w;
}

int Overlapper::GetLowerBound(const HitWindow& window) const {
    // Takes the smallest lower bound over the window's hits.
    int lower = INT32_MAX;
    for (int k = window.firstHit; k < window.firstHit + window.numHits; k++)
        lower = std::min(lower, GetLowerBound((*curHits)[k]));
    return std::max(1, lower);
}

int Overlapper::GetUpperBound(const HitWindow& window) const {
    // Takes the largest upper bound over the hits; a window with no hits gives 0.
    int upper = 0;
    for (int k = window.firstHit; k < window.firstHit + window.numHits; k++)
        upper = std::max(upper, GetUpperBound((*curHits)[k]));
    return upper;
}

// Walks each strand enabled by useFwdWindows or useRevWindows, in groups of windows with equal hit
// counts. Each window's subject range is added to regionSet. In mapping, a group larger than
// hitPositionLimit ends that strand's walk, dropping the group and every weaker one. Sub-sequences
// are merged only when some strand was walked, and that is also the return value.
bool Overlapper::GetSeqRegions(SeqRegions& regionSet) {
    bool walked = false;
    for (int strand = 0; strand < 2; strand++) {
        if (!(strand == 0 ? useFwdWindows : useRevWindows)) continue;
        walked = true;
        _selectStrand(strand);
        const std::vector<HitWindow>& windows = *curWindows;
        size_t g = 0;
        while (g < windows.size()) {
            size_t end = g;
            while (end < windows.size() && windows[end].numHits == windows[g].numHits) end++;
            if (isMapping && (int)(end - g) > hitPositionLimit) break;
            for (size_t k = g; k < end; k++) {
                const HitWindow& w = windows[k];
                // All hits of a window share one subject, so the last hit gives the subject id.
                const Hit* last = (*curHits)[w.firstHit + w.numHits - 1];
                regionSet.addWindow(last->seqId, GetLowerBound(w), GetUpperBound(w));
            }
            g = end;
        }
    }
    if (walked) regionSet.MergeSubSeqs();
    return walked;
}

// Clears only the strand's windows; its hits stay.
void Overlapper::deleteHits(int strand) { (strand == 0 ? fwdWindows : revWindows).clear(); }
