/*
 * Clusters signal values and replaces each signal's group with the quality-weighted mean of its
 * cluster. Both paths, binned (groupQuickSignals) and per signal (groupFullSignals, up to
 * NUMSIG_THRESHOLD signals), count neighbours within signalWindow on each side and give each bin
 * or signal its own label. They then repeat merge passes that copy labels toward the denser side
 * until nothing changes. Runs of equal labels are then averaged, so afterwards group holds a
 * signal, not a label, which the reference-call functions compare with 100 times a reference
 * length.
 */
#include "SignalGrouping.h"

#include <algorithm>
#include <cstdlib>

#include "Failure.h"

namespace {

// Merging only copies existing labels toward denser neighbours and settles
// within a few passes; the bound keeps a pathological input from cycling.
const int MAX_MERGE_PASSES = 1000;
// Bin b holds values 10*b through 10*b+9.
const int QUICK_BIN_WIDTH = 10;
const int NEAR_CALL = 49;  // a group signal this close to 100 x length backs it

// Rounds half up: sums 3 and 1000 give 333.33 + 0.5, truncated to 333; a zero quality sum gives 0.
int weightedMean(long long qualitySum, long long weightedSum) {
    if (qualitySum == 0) return 0;
    return (int)((double)weightedSum / (double)qualitySum + 0.5);
}

// ---- Quick grouping: 45 bins ----

bool binEmpty(const QuickBin& b) { return b.count == 0; }

// Climbs from bin b toward the denser side above; true when labels changed.
// `next` receives the bin where the scan goes on.
bool climbUp(std::vector<QuickBin>& bins, int b, int& next) {
    const int n = QUICK_BIN_COUNT;
    // c passes empty bins and nonempty bins whose left count is positive and no larger than the
    // right, stopping at a peak or falling bin or at n.
    int c = b + 1;
    while (c < n && (binEmpty(bins[c]) || (0 < bins[c].leftCount && bins[c].leftCount <= bins[c].rightCount))) ++c;
    const QuickBin& below = bins[c - 1];
    const bool belowRising = binEmpty(below) || (0 < below.leftCount && below.leftCount < below.rightCount);
    // The target is c when the bin below still rises or is empty, else c - 1, which is the top bin
    // when c reached n.
    const int t = c < n && belowRising ? c : c - 1;
    const int label = bins[t].group;
    if (bins[b].group == label) return false;
    int i = b;
    while (i < n && (i <= t || bins[i].group == label)) bins[i++].group = label;
    next = i;
    return true;
}

// Mirror of climbUp toward lower bins.
bool climbDown(std::vector<QuickBin>& bins, int b, int& next) {
    int c = b - 1;
    while (c >= 0 && (binEmpty(bins[c]) || (0 < bins[c].rightCount && bins[c].rightCount <= bins[c].leftCount))) --c;
    const QuickBin& above = bins[c + 1];
    const bool aboveFalling = binEmpty(above) || (0 < above.rightCount && above.rightCount < above.leftCount);
    const int t = c >= 0 && aboveFalling ? c : c + 1;
    const int label = bins[t].group;
    if (bins[b].group == label) return false;
    int i = b;
    while (i >= 0 && (i >= t || bins[i].group == label)) bins[i--].group = label;
    next = i;
    return true;
}

// Climbs up from rising bins and down from falling ones, then joins a rising bin to a falling bin
// right above it, since the two straddle one peak; returns whether any label changed.
bool quickMergePass(std::vector<QuickBin>& bins) {
    const int n = QUICK_BIN_COUNT;
    bool changed = false;
    for (int b = 0; b < n;) {
        int next = b + 1;
        if (!binEmpty(bins[b]) && bins[b].leftCount < bins[b].rightCount && climbUp(bins, b, next)) changed = true;
        b = next;
    }
    for (int b = n - 1; b >= 0;) {
        int next = b - 1;
        if (!binEmpty(bins[b]) && bins[b].rightCount < bins[b].leftCount && climbDown(bins, b, next))
            changed = true;
        b = next;
    }
    for (int b = 0; b + 1 < n; ++b) {
        const QuickBin &lo = bins[b], &hi = bins[b + 1];
        if (binEmpty(lo) || binEmpty(hi) || lo.group == hi.group) continue;
        if (!(lo.rightCount > 0 && lo.leftCount < lo.rightCount && hi.rightCount < hi.leftCount)) continue;
        const int old = hi.group, label = lo.group;
        for (int i = b + 1; i < n && bins[i].group == old; ++i) bins[i].group = label;
        changed = true;
    }
    return changed;
}

// ---- Full grouping: signal by signal ----

bool climbUp(std::vector<CONS_SIGNAL>& s, int i, int& next) {
    const int n = (int)s.size();
    int c = i + 1;
    while (c < n && s[c].leftCount <= s[c].rightCount) ++c;
    const int t = c < n && s[c - 1].leftCount < s[c - 1].rightCount ? c : c - 1;
    const int label = s[t].group;
    if (s[i].group == label) return false;
    int j = i;
    while (j < n && (j <= t || s[j].group == label)) s[j++].group = label;
    next = j;
    return true;
}

bool climbDown(std::vector<CONS_SIGNAL>& s, int i, int& next) {
    int c = i - 1;
    while (c >= 0 && s[c].rightCount <= s[c].leftCount) --c;
    const int t = c >= 0 && s[c + 1].rightCount < s[c + 1].leftCount ? c : c + 1;
    const int label = s[t].group;
    if (s[i].group == label) return false;
    int j = i;
    while (j >= 0 && (j >= t || s[j].group == label)) s[j--].group = label;
    next = j;
    return true;
}

bool fullMergePass(std::vector<CONS_SIGNAL>& s) {
    const int n = (int)s.size();
    bool changed = false;
    for (int i = 0; i < n;) {
        int next = i + 1;
        if (s[i].leftCount < s[i].rightCount && climbUp(s, i, next)) changed = true;
        i = next;
    }
    for (int i = n - 1; i >= 0;) {
        int next = i - 1;
        if (s[i].rightCount < s[i].leftCount && climbDown(s, i, next)) changed = true;
        i = next;
    }
    for (int i = 0; i + 1 < n; ++i) {
        const CONS_SIGNAL &lo = s[i], &hi = s[i + 1];
        if (lo.group == hi.group) continue;
        // Signals with at most one neighbour in total are never joined this way.
        if (lo.leftCount + lo.rightCount <= 1 || hi.leftCount + hi.rightCount <= 1) continue;
        if (!(lo.leftCount < lo.rightCount && hi.rightCount < hi.leftCount)) continue;
        const int old = hi.group, label = lo.group;
        for (int j = i + 1; j < n && s[j].group == old; ++j) s[j].group = label;
        changed = true;
    }
    return changed;
}

// Replaces each run of equal labels by the run's quality-weighted mean.
void assignGroupSignals(std::vector<CONS_SIGNAL>& s) {
    const int n = (int)s.size();
    for (int start = 0; start < n;) {
        int end = start;
        long long q = 0, qv = 0;
        while (end < n && s[end].group == s[start].group) {
            q += s[end].quality;
            qv += (long long)s[end].quality * s[end].value;
            ++end;
        }
        const int signal = weightedMean(q, qv);
        for (int i = start; i < end; ++i) s[i].group = signal;
        start = end;
    }
}

}  // namespace

bool sigSortFn(const CONS_SIGNAL& a, const CONS_SIGNAL& b) {
    if (a.value != b.value) return a.value < b.value;
    return a.rowIdx < b.rowIdx;
}

// The window grows with the value: 0 gives 30, and 400 gives 60 + 30 = 90.
int signalWindow(int value) { return (int)(value * 0.01 * 15) + 30; }

void groupQuickSignals(std::vector<QuickBin>& bins, std::vector<CONS_SIGNAL>& signals) {
    const int n = QUICK_BIN_COUNT;
    // The zeroed bins each get their lower edge as binSignal and their index as label.
    bins.assign(n, QuickBin());  // zeroed
    for (int b = 0; b < n; ++b) {
        bins[b].binSignal = QUICK_BIN_WIDTH * b;
        bins[b].group = b;
    }
    for (const CONS_SIGNAL& s : signals) {
        // A value of 437 goes to bin 43, so every value must lie below 10 times QUICK_BIN_COUNT.
        const int b = s.value / QUICK_BIN_WIDTH;
        SAFE_ASSERT(b >= 0 && b < QUICK_BIN_COUNT);
        bins[b].qualSum += s.quality;
        bins[b].count += 1;
        bins[b].qualSignalSum += (long long)s.quality * s.value;
    }
    for (int b = 0; b < n; ++b) {
        QuickBin& bin = bins[b];
        // Bins without quality keep zero neighbour counts and never start a climb.
        if (bin.qualSum == 0) continue;
        const int w = signalWindow(bin.binSignal);
        // For bin 40 the window is 90, so bins whose lower edge lies within 310..490 are counted.
        for (int c = b - 1; c >= 0 && bins[c].binSignal >= bin.binSignal - w; --c) bin.leftCount += bins[c].count;
        for (int c = b + 1; c < n && bins[c].binSignal <= bin.binSignal + w; ++c) bin.rightCount += bins[c].count;
    }
    for (int pass = 0; pass < MAX_MERGE_PASSES && quickMergePass(bins); ++pass) {
    }
    // Empty bins inside a run add nothing to its sums.
    for (int start = 0; start < n;) {
        int end = start;
        long long q = 0, qv = 0;
        while (end < n && bins[end].group == bins[start].group) {
            q += bins[end].qualSum;
            qv += bins[end].qualSignalSum;
            ++end;
        }
        const int signal = weightedMean(q, qv);
        for (int b = start; b < end; ++b) bins[b].group = signal;
        start = end;
    }
    for (CONS_SIGNAL& s : signals) s.group = bins[s.value / QUICK_BIN_WIDTH].group;
}

// Bin b0 holds value 100 * refLen. Bins out to distance 4 are tried, the lower side first at each
// distance, and the first nonempty one decides: its group if within NEAR_CALL of the call, else
// the call. With refLen 3 and only bin 29 filled at group 310, the result is 310.
int quickReferenceCall(const std::vector<QuickBin>& bins, int refLen) {
    const int call = 100 * refLen;
    const int b0 = QUICK_BIN_WIDTH * refLen;
    for (int d = 0; d <= 4; ++d) {
        for (int b : {b0 - d, b0 + d}) {
            if (b < 0 || b >= QUICK_BIN_COUNT || bins[b].count == 0) continue;
            return std::abs(call - bins[b].group) <= NEAR_CALL ? bins[b].group : call;
        }
    }
    return call;
}

void groupFullSignals(std::vector<CONS_SIGNAL>& s, bool hasRef) {
    // Merging and averaging work on neighbours in value order.
    std::sort(s.begin(), s.end(), sigSortFn);
    const int n = (int)s.size();
    if (n == 0) return;
    if (n <= NUMSIG_THRESHOLD) {
        for (int i = 0; i < n; ++i) {
            const int w = signalWindow(s[i].value);
            s[i].leftCount = s[i].rightCount = 0;
            for (int j = i - 1; j >= 0 && s[j].value >= s[i].value - w; --j) ++s[i].leftCount;
            for (int j = i + 1; j < n && s[j].value <= s[i].value + w; ++j) ++s[i].rightCount;
            s[i].group = i;
        }
        for (int pass = 0; pass < MAX_MERGE_PASSES && fullMergePass(s); ++pass) {
        }
    } else {
        // Above the threshold no neighbours are counted: signals below, near and above the mean,
        // each judged by its own window, get labels 1, 2 and 3.
        long long total = 0;
        for (const CONS_SIGNAL& x : s) total += x.value;
        const long long mean = total / n;
        for (CONS_SIGNAL& x : s) {
            const int w = signalWindow(x.value);
            x.group = x.value < mean - w ? 1 : x.value > mean + w ? 3 : 2;
        }
    }
    int trim = 0;
    if (!hasRef) {
        // Without a reference the consensus is the weighted mean of the middle.
        trim = n > 6 ? (n - 2) / 5 : 0;
        for (int i = 0; i < n; ++i) s[i].group = i < trim ? 1 : i >= n - trim ? 3 : 2;
    }
    assignGroupSignals(s);
    if (!hasRef) {
        // s[trim] is the first middle signal, so every signal ends up with the middle mean.
        const int middle = s[trim].group;
        for (CONS_SIGNAL& x : s) x.group = middle;
    }
}

// Picks the group closest to 100 * refLen, the first on ties, and gives -1 when there are no
// signals or the closest is more than NEAR_CALL away.
int fullReferenceCall(const std::vector<CONS_SIGNAL>& signals, int refLen) {
    const int target = 100 * refLen;
    int best = -1, bestDistance = 0;
    for (const CONS_SIGNAL& s : signals) {
        const int d = std::abs(s.group - target);
        if (best < 0 || d < bestDistance) {
            best = s.group;
            bestDistance = d;
        }
    }
    return best >= 0 && bestDistance <= NEAR_CALL ? best : -1;
}
