// Homopolymer calls from flow signals: learns where the 1-mer, 2-mer, ...
// signal populations peak and where the boundaries between neighbouring
// populations lie, then turns the signal statistics of one alignment column
// into a call with one confidence score per called base.
//
// Signals are floats in units of one incorporated base (a clean 1-mer reads
// about 1.0). Use: addSignal for every signal, computeDistribution once, then
// the queries. One thread at a time.
#pragma once

#include <cstdio>
#include <vector>

class Threshold {
public:
    Threshold();
    ~Threshold();

    // Negative signals are dropped.
    void addSignal(float signal);
    // Appends to the peak and threshold lists: call once on a new or reset object.
    void computeDistribution();

    // Appends one score (1..64) per called base; the call is the number of
    // scores appended. A negative `mean` stands for the consensus signal, a
    // negative `signal` for sum / numSignals.
    void getCallAndScores(int numSignals, float sum, float sumOfSquares, float mean, float signal,
                          std::vector<int>& scores) const;
    // How surely `signal` falls short of a homopolymer of `length`: 1..64.
    int getUndercallScore(float signal, float stddev, int numSignals, int length) const;
    // `signal` placed on the threshold scale, rounded to two decimals.
    float getNormalizedSignal(float signal) const;
    // The histogram, peaks and thresholds as a metrics block; flushes `out`.
    void outputMetrics(FILE* out) const;
    // Back to collecting: counts zeroed (histogram length kept), no peaks.
    void reset();

    int getNumPeaks() const { return numPeaks; }
    float getInterpolationAmount() const { return interpolationAmount; }
    const std::vector<float>& getPeaks() const { return peaks; }
    const std::vector<float>& getThresholds() const { return thresholds; }
    const std::vector<int>& getHistogram() const { return histogram; }

    // Phred value of the upper normal tail beyond z standard errors, 1..64;
    // 64 when the deviation is too small to measure.
    static int distanceScore(float sd, float z);

    // Calls and the threshold scale never walk past this many thresholds.
    static constexpr int MAX_THRESHOLDS = 1000;

private:
    int numPeaks;
    std::vector<int> histogram;  // bin b: signals with trunc(signal / 0.02 + 0.01) == b
    float interpolationAmount;   // spacing of thresholds beyond the last computed one
    std::vector<float> peaks;    // [0] = 0.0, then the 1-mer, 2-mer, ... peaks
    std::vector<float> thresholds;  // [i] separates i-mers from (i+1)-mers

    long long binCount(long long bin) const;
    void findPeaks();
    int thresholdBin(int m) const;
    // T(i): the computed thresholds, extended by interpolationAmount.
    float extendedThreshold(int i) const;
};
