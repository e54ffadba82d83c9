// Linear pair distance statistics of the paired-end libraries: 100-base
// bins below 50,000 and 1,000-base bins above, and from them a mean,
// median, deviation and accepted distance range after every distance.
#include <algorithm>
#include <cmath>

#include "Failure.h"
#include "PairedEndInfo.h"

namespace {
constexpr int SHORT_BIN = 100;
constexpr int LONG_BIN = 1000;
// Fewer distances than this give a deviation of half the mean.
constexpr int MIN_SPREAD_COUNT = 8;
// printDist shows mean and deviation from this many distances on.
constexpr int MIN_PRINTED_COUNT = 16;
// Floor of rangeMax while fewer than MIN_SPREAD_COUNT distances lie in the counted bins.
constexpr int MIN_RANGE_MAX = 2000;

float shortBinValue(int bin) { return (float)(SHORT_BIN * bin + SHORT_BIN / 2); }
// Example: long bin 1 stands for LONG_DIST + 1,500, and shortBinValue(3) is 350.
float longBinValue(int bin) { return (float)(PairedEndInfo::LONG_DIST + LONG_BIN / 2 + LONG_BIN * bin); }
}  // namespace

// The first argument is ignored, and distances of MAX_DIST or more are dropped without being
// counted. Example: 249 goes to short bin (249 + 50) / 100 = 2 and 250 to bin 3; LONG_DIST + 700
// goes to long bin 1,200 / 1,000 = 1. The statistics are recomputed after each counted distance.
void PairedEndInfo::addPairDistance(int, int libraryId, int distance) {
    SAFE_ASSERT(distance >= 0);
    if (distance >= MAX_DIST) return;
    SAFE_ASSERT(libraryId >= 0 && libraryId < (int) libraries.size());
    PairedEndLibrary& lib = libraries[libraryId];
    lib.numPairsUsed++;
    if (distance < LONG_DIST) {
        // 49,950 .. 49,999 round up to bin 500, past the last bin: keep
        // them in the last one.
        int bin = std::min((distance + SHORT_BIN / 2) / SHORT_BIN, NUM_SHORT_BINS - 1);
        lib.shortHist[bin]++;
        lib.numShort++;
    } else {
        lib.longHist[(distance - (LONG_DIST - LONG_BIN / 2)) / LONG_BIN]++;
        lib.numLong++;
    }
    _updateLinearStats(lib);
}

void PairedEndInfo::_updateLinearStats(PairedEndLibrary& lib) {
    // Only the histogram holding more distances is measured; a tie picks the short one.
    const bool shortMode = lib.numShort >= lib.numLong;
    const int32_t* hist = shortMode ? lib.shortHist : lib.longHist;
    const int bins = shortMode ? NUM_SHORT_BINS : NUM_LONG_BINS;
    const int modeCount = shortMode ? lib.numShort : lib.numLong;
    auto binValue = shortMode ? shortBinValue : longBinValue;

    int lo = 0, hi = bins;
    if (shortMode) {
        // The densest window [i / 2, 2i): prefix sums keep it one pass.
        int64_t prefix[NUM_SHORT_BINS + 1];
        prefix[0] = 0;
        for (int b = 0; b < NUM_SHORT_BINS; ++b) prefix[b + 1] = prefix[b] + hist[b];
        int64_t bestSum = -1;
        for (int i = 0; i < NUM_SHORT_BINS; ++i) {
            // Example: i = 10 gives bins 5..19, and i = 0 gives an empty window. Only a strictly
            // larger sum replaces the best, so the first of equally dense windows wins.
            int from = i / 2, to = std::min(2 * i, NUM_SHORT_BINS);
            int64_t sum = to > from ? prefix[to] - prefix[from] : 0;
            if (sum > bestSum) {
                bestSum = sum;
                lo = from;
                hi = to;
            }
        }
        // If even the densest window holds under half of the short distances, the mean and
        // deviation use every short bin.
        if (2 * bestSum < lib.numShort) {
            lo = 0;
            hi = NUM_SHORT_BINS;
        }
    }

    int64_t count = 0;
    double weighted = 0;
    for (int b = lo; b < hi; ++b) {
        count += hist[b];
        weighted += (double)hist[b] * binValue(b);
    }
    const float mean = count > 0 ? (float)(weighted / (double)count) : 0.0f;
    double spread = 0;
    for (int b = lo; b < hi; ++b) {
        double diff = (double)mean - binValue(b);
        spread += (double)hist[b] * diff * diff;
    }

    // The median comes from every bin of the chosen histogram, not just the window: it is the
    // first bin whose running count reaches half of modeCount.
    int64_t running = 0;
    for (int b = 0; b < bins; ++b) {
        running += hist[b];
        if (2 * running >= modeCount) {
            lib.medianDist = binValue(b);
            break;
        }
    }

    lib.avgDist = mean;
    // Example: a mean of 300 from 5 distances gives stdDev 150 and range 150..2000.
    if (count < MIN_SPREAD_COUNT) {
        lib.stdDev = 0.5f * mean;
        lib.rangeMin = (int32_t)(0.5f * mean);
        lib.rangeMax = std::max(2 * (int32_t)mean, MIN_RANGE_MAX);
    } else {
        float dev = (float)std::sqrt(spread / (double)count);
        // The deviation is kept between a quarter of the mean and the mean: a mean of 400 with a
        // measured 50 becomes 100, which gives range 200..600.
        if (dev < 0.25f * mean) dev = 0.25f * mean;
        if (dev > mean) dev = mean;
        lib.stdDev = dev;
        lib.rangeMin = (int32_t)(0.5f * mean);
        lib.rangeMax = (int32_t)(mean + 2 * dev);
    }
}

// Clears only the distance counts and statistics; numPairs, names and types remain.
void PairedEndInfo::clearLibraryDistances() {
    for (PairedEndLibrary& lib : libraries) {
        lib.numPairsUsed = lib.numShort = lib.numLong = 0;
        std::fill(std::begin(lib.shortHist), std::end(lib.shortHist), 0);
        std::fill(std::begin(lib.longHist), std::end(lib.longHist), 0);
        lib.rangeMin = lib.rangeMax = 0;
        lib.avgDist = lib.medianDist = lib.stdDev = 0;
    }
}

// Average and deviation print as zero below MIN_PRINTED_COUNT used pairs. Only nonzero bins are
// listed, labelled b * SHORT_BIN or LONG_DIST + b * LONG_BIN.
void PairedEndInfo::printDist(FILE* out) const {
    if (!out) return;
    for (const PairedEndLibrary& lib : libraries) {
        bool enough = lib.numPairsUsed >= MIN_PRINTED_COUNT;
        fprintf(out, "Library %s:   %d pairs, %d pairs used, %.1f avgdist, %.1f stddev, range %d..%d\n",
                lib.name.c_str(), lib.numPairs, lib.numPairsUsed, enough ? lib.avgDist : 0.0,
                enough ? lib.stdDev : 0.0, lib.rangeMin, lib.rangeMax);
        for (int b = 0; b < NUM_SHORT_BINS; ++b)
            if (lib.shortHist[b] > 0) fprintf(out, "   %5d:  %d\n", b * SHORT_BIN, lib.shortHist[b]);
        for (int b = 0; b < NUM_LONG_BINS; ++b)
            if (lib.longHist[b] > 0) fprintf(out, "   %5d:  %d\n", LONG_DIST + b * LONG_BIN, lib.longHist[b]);
        fputs("\n", out);
    }
}
