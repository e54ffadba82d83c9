#include "Threshold.h"

#include <cmath>
#include <algorithm>
#include <cstdint>

#include "Failure.h"

namespace {

const double BIN_WIDTH = 0.02;       // signal units per histogram bin
const int GROWTH_BINS = 1000;        // the histogram grows this far past an overflowing bin
const long long MIN_PEAK_SIGNALS = 500;  // a peak window needs this many signals
const int MAX_SMOOTHING_PASSES = 100;
const long long EMPTY_VALLEY_SUM = 5;    // six-bin sums at most this are an empty stretch
// Single precision on purpose: the scores are pinned to this constant.
const float INV_SQRT2 = 0.70710678118654752440f;

int hundredths(float x) { return (int)(x * 100 + 0.5); }

}  // namespace

Threshold::Threshold() : numPeaks(0), interpolationAmount(1.0f) {}

Threshold::~Threshold() = default;

void Threshold::addSignal(float signal) {
    if (signal < 0) return;
    const int bin = (int)(float)(signal / BIN_WIDTH + 0.01);
    if (bin >= (int)histogram.size()) histogram.resize((size_t)bin + GROWTH_BINS, 0);
    ++histogram[bin];
}

long long Threshold::binCount(long long bin) const {
    if (bin < 0 || bin >= (long long)histogram.size()) return 0;
    return histogram[bin];
}

void Threshold::computeDistribution() {
    findPeaks();
    if (numPeaks == 0) {
        // Nothing to learn from: a plain 1-mer scale.
        numPeaks = 1;
        peaks.push_back(1.0f);
        thresholds.push_back(0.5f);
        interpolationAmount = 1.0f;
        return;
    }
    for (int m = 1; m <= numPeaks; ++m) thresholds.push_back((float)(thresholdBin(m) * BIN_WIDTH));
    if (numPeaks >= 2) {
        float sum = 0;
        for (int j = 1; j < numPeaks; ++j) sum += thresholds[j] - thresholds[j - 1];
        interpolationAmount = sum / (float)(numPeaks - 1);
    } else {
        interpolationAmount = 1.0f;
    }
}

// Each window spans 0.5 to 1.5 signal units above the previous peak; its
// peak is the bin with the smallest summed distance to the window's signals
// (a weighted median), pulled to the window's middle when it sits in an
// outer fifth.
void Threshold::findPeaks() {
    peaks.push_back(0.0f);
    float p = 0.0f;
    int k = 0;
    for (;;) {
        const int lo = (int)((p + 0.5) / BIN_WIDTH);
        const int hi = (int)((p + 1.5) / BIN_WIDTH);
        long long total = 0;
        for (int b = lo; b <= hi; ++b) total += binCount(b);
        if (total < MIN_PEAK_SIGNALS) break;

        int peak = -1;
        long long bestScore = 0;
        for (int j = lo + 1; j < hi; ++j) {
            long long score = 0;
            for (int b = lo; b <= hi; ++b) score += (long long)std::abs(b - j) * binCount(b);
            if (peak < 0 || score < bestScore) {
                peak = j;
                bestScore = score;
            }
        }
        const int d = (hi - lo) / 5;
        if (peak < 0 || peak < lo + d || peak > hi - d) peak = (lo + hi) / 2;
        ++k;
        p = (float)(peak * BIN_WIDTH);
        peaks.push_back(p);
    }
    numPeaks = k;
}

// The bin that separates (m-1)-mers from m-mers: the lowest stretch of the
// smoothed histogram between the two peaks, or the middle when there is no
// clear valley.
int Threshold::thresholdBin(int m) const {
    const int lo0 = m == 1 ? 0 : (int)(peaks[m - 1] / BIN_WIDTH);
    const int hi = (int)(peaks[m] / BIN_WIDTH);
    const int w0 = hi - lo0;
    const int middle = (lo0 + hi) / 2;

    int lo = lo0;
    while (lo < hi && binCount(lo) > binCount(hi)) ++lo;
    if (lo > hi - w0 / 5) return middle;

    std::vector<long long> v;
    v.reserve((size_t)(hi - lo + 1));
    for (int b = lo; b <= hi; ++b) v.push_back(binCount(b));

    // Flatten strict local maxima one count at a time, toward the lower
    // neighbour first, so that noise does not pose as a valley wall.
    const int n = (int)v.size();
    bool changed = true;
    for (int pass = 0; changed && pass < MAX_SMOOTHING_PASSES; ++pass) {
        changed = false;
        for (int i = 1; i + 1 < n; ++i) {
            if (!(v[i - 1] < v[i] && v[i] > v[i + 1])) continue;
            changed = true;
            const int first = v[i - 1] >= v[i + 1] ? i + 1 : i - 1;
            const int second = first == i + 1 ? i - 1 : i + 1;
            --v[i];
            ++v[first];
            if (v[i - 1] < v[i] && v[i] > v[i + 1]) {
                --v[i];
                ++v[second];
            }
        }
    }

    auto smoothed = [&](int bin) {
        if (bin < lo) bin = lo;
        if (bin > hi) bin = hi;
        return v[bin - lo];
    };
    int valley = lo;
    long long valleySum = -1;
    int runStart = -1, bestFirst = -1, bestLast = -1, bestLen = -1;
    for (int j = lo; j <= hi; ++j) {
        long long s = 0;
        for (int b = j - 3; b <= j + 2; ++b) s += smoothed(b);
        if (valleySum < 0 || s < valleySum) {
            valley = j;
            valleySum = s;
        }
        if (s <= EMPTY_VALLEY_SUM) {
            if (runStart < 0) runStart = j;
        } else if (runStart >= 0) {
            // A run counts only once a fuller bin closes it.
            if (j - 1 - runStart > bestLen) {
                bestFirst = runStart;
                bestLast = j - 1;
                bestLen = j - 1 - runStart;
            }
            runStart = -1;
        }
    }

    const int d = (hi - lo) / 5;
    if (valley < lo0 + d || valley > hi - d) return middle;
    if (bestLen >= 0 && bestFirst <= valley && valley <= bestLast) return (bestFirst + bestLast) / 2;
    if (hi == lo) return middle;  // no width to scale the shift by

    // Shift up to 5 bins away from the middle of lo..hi, then off an empty
    // bin toward the upper peak.
    int bin = valley - (int)(5.0 - 10.0 * (valley - lo) / (hi - lo));
    if (binCount(bin) == 0)
        while (bin + 1 < hi - d && binCount(bin + 1) == 0) ++bin;
    return bin;
}

float Threshold::extendedThreshold(int i) const {
    if (i < numPeaks) return thresholds[i];
    float t = thresholds[numPeaks - 1];
    for (int j = numPeaks; j <= i; ++j) t += interpolationAmount;
    return t;
}

int Threshold::distanceScore(float sd, float z) {
    if (sd <= 0.001 || z > 7) return 64;
    const double tail = 0.5 * std::erfc((double)(z * INV_SQRT2));
    const int score = (int)(-10.0 * std::log10(tail) + 0.5);
    if (score < 1) return 1;
    if (score > 64) return 64;
    return score;
}

void Threshold::getCallAndScores(int numSignals, float sum, float sumOfSquares, float mean, float signal,
                                 std::vector<int>& scores) const {
    SAFE_ASSERT(numPeaks > 0);
    if (numSignals <= 0 || sum <= 0) return;
    const float m = signal >= 0 ? signal : sum / (float)numSignals;
    const int mHundredths = hundredths(m);

    float sd;
    if (numSignals == 1) {
        sd = m;
    } else {
        const float mu = mean >= 0 ? mean : m;
        const float variance = (sumOfSquares - sum * mu) / (float)(numSignals - 1);
        sd = variance > 0 ? std::sqrt(variance) : 0.0f;
    }
    const float se = sd / std::sqrt((float)numSignals);

    float t = 0;
    for (int i = 0; i < MAX_THRESHOLDS; ++i) {
        t = i < numPeaks ? thresholds[i] : t + interpolationAmount;
        if (hundredths(t) > mHundredths) break;
        const float reference = i == 0 ? peaks[1] - 0.5f : t;
        // sd above the floor keeps se positive.
        const float z = sd <= 0.001 ? 0.0f : (m - reference) / se;
        scores.push_back(distanceScore(sd, z));
    }
}

int Threshold::getUndercallScore(float signal, float stddev, int numSignals, int length) const {
    SAFE_ASSERT(numPeaks > 0);
    if (numSignals <= 0) return 1;
    if (numSignals == 1 && thresholds[0] > signal) return 1;
    const float t = extendedThreshold(length <= 1 ? 0 : length - 1);
    if (signal > t) return 1;
    if (stddev <= 0.001) return 64;
    const float z = (t - signal) / (stddev / std::sqrt((float)numSignals));
    return distanceScore(stddev, z);
}

float Threshold::getNormalizedSignal(float signal) const {
    SAFE_ASSERT(numPeaks > 0);
    if (signal <= 0.001) return 0.0f;
    float lower = 0, upper = 0;
    int c = 0;
    for (;; ++c) {
        if (c >= MAX_THRESHOLDS) return (float)MAX_THRESHOLDS;  // beyond the scale
        upper = c < numPeaks ? thresholds[c] : upper + interpolationAmount;
        if (signal <= upper) break;
        lower = upper;
    }
    // upper > lower here: the signal lies above T(c-1) and at or below T(c).
    const float v = upper > lower ? (float)c + (upper - signal) / (upper - lower) : (float)c;
    return (float)((int)(v * 100 + 0.5) / 100.0);
}

void Threshold::outputMetrics(FILE* out) const {
    fputs("/*\n** Consensus distribution information.\n*/\nconsensusDistribution\n{\n\tfullDistribution\n\t{\n", out);
    for (size_t t = 0; t + 5 < histogram.size(); t += 5) {
        long long sum = 0;
        for (size_t b = t; b < t + 5; ++b) sum += histogram[b];
        if (sum > 0) fprintf(out, "\t\tsignalBin = %4.1f, %lld;\n", t * BIN_WIDTH, sum);
    }
    fputs("\t}\n\n\tdistributionPeaks\n\t{\n", out);
    for (int i = 1; i <= numPeaks; ++i) fprintf(out, "\t\tsignalPeak = %d, %.2f;\n", i, peaks[i]);
    fputs("\t}\n\n\tthresholdsUsed\n\t{\n", out);
    for (int i = 1; i <= numPeaks; ++i) fprintf(out, "\t\tthreshold = %d, %d, %.2f;\n", i - 1, i, thresholds[i - 1]);
    fprintf(out, "\n\t\tinterpolationAmount = %.2f;\n\t}\n}\n\n", interpolationAmount);
    fflush(out);
}

void Threshold::reset() {
    std::fill(histogram.begin(), histogram.end(), 0);
    numPeaks = 0;
    interpolationAmount = 1.0f;
    peaks.clear();
    thresholds.clear();
}
