/*
 * Collects paired-read distances as natural logs and derives from them, on demand, a window of
 * typical distances and its mean in bases. addPairDistance stores a log and marks the results
 * stale. calculateAll sorts the logs, then setTrimPoints finds the mean and deviation of roughly
 * the middle 90% and the density peak, and setABPoints builds its window and thresholds from that
 * peak and deviation, so the two must run in that order. getMeanABBaseDist recalculates only when
 * a distance was added since the last run.
 */
#include "PairedEndLogLibrary.h"

#include <algorithm>
#include <cmath>

#include "KernelEstimator.h"
#include "Util.h"

namespace {
constexpr float BANDWIDTH = 0.2f;
constexpr int PEAK_GRID = 40;

// Mean of values [from, to); an empty window gives 0, never 0 / 0.
float windowMean(const std::vector<float>& values, int from, int to) {
    if (to <= from) return 0;
    float sum = 0;
    for (int i = from; i < to; ++i) sum += values[i];
    return sum / (float)(to - from);
}

// Population deviation of values [from, to); 0 for an empty window.
float windowStdDev(const std::vector<float>& values, int from, int to) {
    if (to <= from) return 0;
    return getStdDev(values, from, to);
}

// Distances are whole bases: a log statistic that is not finite must not
// reach the conversion to int.
int truncatedExp(double x) {
    double v = std::exp(x);
    // NaN and +inf fail isfinite, so they give INT_MAX, like any value at or above it; a very
    // negative x gives 0.
    if (!std::isfinite(v) || v >= 2147483647.0) return 2147483647;
    return (int)v;
}
}  // namespace

void PairedEndLogLibrary::addPairDistance(int distance) {
    // Only positive distances have a logarithm; a NaN would also break the sort.
    if (distance <= 0) return;
    logDists.push_back((float)std::log((double)distance));
    upToDate = false;
}

void PairedEndLogLibrary::setTrimPoints() {
    std::sort(logDists.begin(), logDists.end());
    const int n = (int)logDists.size();
    // Drops n / 20 values at each end: for n = 100 the window is [5, 95), and below 20 values
    // nothing is dropped.
    trimStart = n / 20;
    trimEnd = n - trimStart;
    if (n == 0) {
        trimMean = trimStdDev = 0;
        return;
    }
    trimMean = windowMean(logDists, trimStart, trimEnd);
    trimStdDev = windowStdDev(logDists, trimStart, std::min(trimEnd + 1, n));

    const float lo = trimMean - trimStdDev;
    const float hi = trimMean + trimStdDev;
    // Forty evenly spaced points from lo up to one step short of hi; a zero deviation puts them
    // all at the mean, and peak keeps its earlier value if no point has a positive density.
    const float step = (hi - lo) / (float)PEAK_GRID;
    float best = 0;
    for (int i = 0; i < PEAK_GRID; ++i) {
        const float x = lo + (float)i * step;
        const float d = KernelEstimator::estimate(x, BANDWIDTH, logDists, KernelEstimator::GaussianKernel<float>(4.0f));
        if (d > best) {
            best = d;
            peak = x;
        }
    }
}

void PairedEndLogLibrary::setABPoints() {
    const int n = (int)logDists.size();
    if (n == 0) {
        aPoint = bPoint = 0;
        abMean = abStdDev = 0;
        minTruePairLogThresh = maxTruePairLogThresh = 0;
        return;
    }
    const float lo = peak - 4 * trimStdDev;
    const float hi = peak + 4 * trimStdDev;
    aPoint = trimStart;
    // aPoint is the index just before the first value above lo, so one value at or below lo stays
    // in the window: sorted values 1 2 3 4 with lo 2.5 give aPoint 1. bPoint is found the same way
    // with hi, and either keeps its trim bound when no value lies above.
    for (int i = 0; i + 1 < n; ++i) {
        if (logDists[i + 1] > lo) {
            aPoint = i;
            break;
        }
    }
    bPoint = trimEnd;
    for (int i = 0; i + 1 < n; ++i) {
        if (logDists[i + 1] > hi) {
            bPoint = i;
            break;
        }
    }
    abMean = windowMean(logDists, aPoint, bPoint);
    abStdDev = windowStdDev(logDists, aPoint, std::min(bPoint + 1, n));
    // The thresholds are back in bases: abMean ln 300 with abStdDev 0.1 gives exp(5.50) = 245 and
    // exp(5.90) = 366.
    minTruePairLogThresh = truncatedExp((double)abMean - 2.0 * (double)abStdDev);
    const float upper = (float)((double)abMean + 2.0 * (double)abStdDev);
    maxTruePairLogThresh = truncatedExp((double)upper);
}

void PairedEndLogLibrary::calculateAll() {
    setTrimPoints();
    setABPoints();
    upToDate = true;
}

int PairedEndLogLibrary::getMeanABBaseDist() {
    // With no distances abMean is 0, so this returns 1.
    if (!upToDate) calculateAll();
    return truncatedExp((double)abMean);
}
