// Grouping of the flow signals of one homopolymer group of an alignment.
// The reads' signals form a cluster at the true length and maybe another at
// an over- or under-call; every signal (or histogram bin) is drawn toward
// the denser side of its window, so flank signals join their peak's
// cluster, and each signal ends up with its cluster's quality-weighted mean.
//
// Signals are integers in hundredths of a base (100 = one base).
#pragma once

#include <vector>

// One usable read signal of a homopolymer group.
struct CONS_SIGNAL {
    int rowIdx;
    int value;    // hundredths
    int quality;  // weight, 0..127
    int rightCount, leftCount;  // signals within the window above and below
    int group;    // cluster label while grouping, then the group signal
};

// By value, then row.
bool sigSortFn(const CONS_SIGNAL& a, const CONS_SIGNAL& b);

// One of the 45 bins (10 hundredths each) of the quick grouping.
struct QuickBin {
    int binSignal;
    int qualSum;
    int count;
    long long qualSignalSum;  // quality x value; 64 bits so deep columns cannot overflow
    int rightCount, leftCount;
    int group;
};

// The quick grouping covers signals below 450 hundredths in 45 bins.
const int QUICK_BIN_COUNT = 45;
// Above this many signals the full grouping falls back to three bands
// around the mean, since its neighbour counting is quadratic on dense data.
const int NUMSIG_THRESHOLD = 10000;

// Window of a signal: 15% of it plus 0.30, in hundredths.
int signalWindow(int value);

// Gives every signal the group signal of its bin's cluster. All values must
// lie below 450. `bins` is scratch, resized to 45 and left holding the bins.
void groupQuickSignals(std::vector<QuickBin>& bins, std::vector<CONS_SIGNAL>& signals);
// The reference's call for a reference length of refLen bases: the group
// signal of the first non-empty bin within 4 bins of 100 x refLen, when it
// lies within 0.49 of it; 100 x refLen otherwise.
int quickReferenceCall(const std::vector<QuickBin>& bins, int refLen);

// Sorts the signals with sigSortFn and gives each its group signal. Without
// a reference the groups are replaced by a trimmed middle, so every signal
// carries the quality-weighted mean of the middle part.
void groupFullSignals(std::vector<CONS_SIGNAL>& signals, bool hasRef);
// The group signal nearest to 100 x refLen (the first in sorted order on
// ties) when within 0.49 of it, else -1.
int fullReferenceCall(const std::vector<CONS_SIGNAL>& signals, int refLen);
