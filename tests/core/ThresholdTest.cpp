/*
 * Tests Threshold, which counts flow signals into a histogram, finds one peak per homopolymer
 * length, places thresholds between peaks and turns signals into base counts and quality scores.
 * Each test adds signals with addSignal, calls computeDistribution and then reads back peaks,
 * thresholds, the metrics text or scores. The helpers build synthetic populations and capture the
 * outputMetrics text as a string.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Threshold.h"

namespace {

// open_memstream allocates the buffer itself; fclose flushes it and sets size, and free releases
// it after the copy.
std::string metrics(const Threshold& t) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    t.outputMetrics(out);
    fclose(out);
    std::string s(text, size);
    free(text);
    return s;
}

// A signal that lands in the middle of histogram bin b.
float inBin(int b) { return (float)(b * 0.02 + 0.005); }

// Adds the same signal count times; a count of 0 or less adds nothing.
void addMany(Threshold& t, float signal, int count) {
    for (int i = 0; i < count; ++i) t.addSignal(signal);
}

// Triangular 1- to 4-mer populations that widen and thin with length, with a
// thin background between the 3-mers and the 4-mers so that one valley is
// never empty.
void addSyntheticFlowSignals(Threshold& t) {
    // Population k has its centre at bin 50k, half-width 6+3k and height 400/k, falling linearly
    // to zero at the edges; for k = 2 that is 200 signals in bin 100, 100 in bins 94 and 106, and
    // none in bins 88 and 112.
    for (int k = 1; k <= 4; ++k) {
        const int height = 400 / k, halfWidth = 6 + 3 * k, centre = 50 * k;
        for (int o = -halfWidth; o <= halfWidth; ++o)
            addMany(t, inBin(centre + o), height - std::abs(o) * height / halfWidth);
    }
    // One signal in each of bins 160–189. These fill the gap between the 3-mer tail (up to bin
    // 165) and the 4-mer tail (from bin 182); they appear as the counts of 5 at 3.3–3.5 in the
    // golden block.
    for (int b = 160; b < 190; ++b) t.addSignal(inBin(b));
}

std::vector<int> call(const Threshold& t, int n, float sum, float sumSq, float mean, float signal) {
    std::vector<int> scores;
    t.getCallAndScores(n, sum, sumSq, mean, signal, scores);
    return scores;
}

// With no signals, computeDistribution still yields one peak at 1.0 and a single threshold at 0.5.
TEST(Threshold, EmptyHistogramGivesOnePlainPeak) {
    Threshold t;
    t.computeDistribution();
    EXPECT_EQ(t.getNumPeaks(), 1);
    EXPECT_EQ(t.getPeaks(), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(t.getThresholds(), (std::vector<float>{0.5f}));
    EXPECT_EQ(t.getInterpolationAmount(), 1.0f);
}

// Bins are 0.02 wide, so 0.019 stays in bin 0 and 0.02 starts bin 1. A negative signal is not
// counted and leaves the histogram empty.
TEST(Threshold, SignalsFallIntoTwoHundredthBins) {
    const struct {
        float signal;
        int bin;  // -1: dropped
    } CASES[] = {{0.0f, 0}, {0.019f, 0}, {0.02f, 1}, {1.0f, 50}, {0.999f, 49}, {0.9998f, 50}, {-0.01f, -1}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.signal);
        Threshold t;
        t.addSignal(c.signal);
        const std::vector<int>& h = t.getHistogram();
        if (c.bin < 0) {
            EXPECT_TRUE(h.empty());
            continue;
        }
        ASSERT_EQ(h.size(), (size_t)c.bin + 1000);  // grows 1000 bins past the overflowing one
        EXPECT_EQ(h[c.bin], 1);
    }
}

// Below 500 signals, peak 1 keeps its value of 1.0. Signals at bin 55 move it to 1.10. A peak in
// bin 27 goes back to 1.0, while one in bin 35 stays at 0.70.
TEST(Threshold, PeakSearchNeedsFiveHundredSignalsAndAvoidsTheWindowEdges) {
    const struct {
        const char* what;
        float signal;
        int count;
        int numPeaks;
        float peak1;
    } CASES[] = {
        {"499 signals end the search", inBin(55), 499, 1, 1.0f},
        {"500 signals make a peak", inBin(55), 500, 1, 1.10f},
        {"median in the lower fifth moves to the middle", inBin(27), 500, 1, 1.0f},
        {"median just inside the fifth stays", inBin(35), 500, 1, 0.70f},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        Threshold t;
        addMany(t, c.signal, c.count);
        t.computeDistribution();
        EXPECT_EQ(t.getNumPeaks(), c.numPeaks);
        EXPECT_FLOAT_EQ(t.getPeaks().at(1), c.peak1);
    }
}

TEST(Threshold, SyntheticOneToFourMersGiveTheGoldenMetricsBlock) {
    Threshold t;
    addSyntheticFlowSignals(t);
    t.computeDistribution();
    ASSERT_EQ(t.getNumPeaks(), 4);
    // Each peak may sit at most 0.05 from its length.
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(t.getPeaks()[k], k, 0.05) << k;
    EXPECT_EQ(metrics(t),
              "/*\n** Consensus distribution information.\n*/\nconsensusDistribution\n{\n"
              "\tfullDistribution\n\t{\n"
              "\t\tsignalBin =  0.8, 268;\n\t\tsignalBin =  0.9, 1336;\n\t\tsignalBin =  1.0, 1558;\n"
              "\t\tsignalBin =  1.1, 446;\n\t\tsignalBin =  1.7, 17;\n\t\tsignalBin =  1.8, 335;\n"
              "\t\tsignalBin =  1.9, 752;\n\t\tsignalBin =  2.0, 835;\n\t\tsignalBin =  2.1, 418;\n"
              "\t\tsignalBin =  2.2, 51;\n\t\tsignalBin =  2.7, 90;\n\t\tsignalBin =  2.8, 313;\n"
              "\t\tsignalBin =  2.9, 535;\n\t\tsignalBin =  3.0, 579;\n\t\tsignalBin =  3.1, 357;\n"
              "\t\tsignalBin =  3.2, 140;\n\t\tsignalBin =  3.3, 5;\n\t\tsignalBin =  3.4, 5;\n"
              "\t\tsignalBin =  3.5, 5;\n\t\tsignalBin =  3.6, 23;\n\t\tsignalBin =  3.7, 146;\n"
              "\t\tsignalBin =  3.8, 280;\n\t\tsignalBin =  3.9, 419;\n\t\tsignalBin =  4.0, 446;\n"
              "\t\tsignalBin =  4.1, 308;\n\t\tsignalBin =  4.2, 169;\n\t\tsignalBin =  4.3, 35;\n"
              "\t}\n\n\tdistributionPeaks\n\t{\n"
              "\t\tsignalPeak = 1, 1.00;\n\t\tsignalPeak = 2, 2.00;\n"
              "\t\tsignalPeak = 3, 3.00;\n\t\tsignalPeak = 4, 4.00;\n"
              "\t}\n\n\tthresholdsUsed\n\t{\n"
              "\t\tthreshold = 0, 1, 0.50;\n\t\tthreshold = 1, 2, 1.48;\n"
              "\t\tthreshold = 2, 3, 2.48;\n\t\tthreshold = 3, 4, 3.34;\n"
              "\n\t\tinterpolationAmount = 0.95;\n\t}\n}\n\n");
}

// Reset zeroes the counts but keeps the grown length, and it clears peaks and thresholds, so a
// later computeDistribution matches the empty case.
TEST(Threshold, ResetKeepsTheHistogramLengthAndForgetsThePeaks) {
    Threshold t;
    addSyntheticFlowSignals(t);
    t.computeDistribution();
    const size_t bins = t.getHistogram().size();
    t.reset();
    EXPECT_EQ(t.getHistogram().size(), bins);
    for (int count : t.getHistogram()) ASSERT_EQ(count, 0);
    EXPECT_EQ(t.getNumPeaks(), 0);
    EXPECT_TRUE(t.getPeaks().empty());
    EXPECT_TRUE(t.getThresholds().empty());
    t.computeDistribution();  // as if empty
    EXPECT_EQ(t.getThresholds(), (std::vector<float>{0.5f}));
}

// For z = 1 the upper normal tail is 0.1587, and −10·log10(0.1587) = 7.99 rounds to 8. A zero or
// tiny sd gives the cap of 64.
TEST(Threshold, DistanceScoreIsThePhredValueOfTheNormalTail) {
    const struct {
        float sd, z;
        int score;
    } CASES[] = {
        {1, 0, 3}, {1, 1, 8}, {1, 2, 16}, {1, 3, 29}, {1, -5, 1},  // a deep negative z clamps to 1
        {1, 6, 64},                                                // 90 clamps to 64
        {1, 7.5f, 64}, {0.0009f, 1, 64}, {0, 0, 64},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(testing::Message() << "sd " << c.sd << " z " << c.z);
        EXPECT_EQ(Threshold::distanceScore(c.sd, c.z), c.score);
    }
}

// Calls on the plain scale of an empty histogram: T = 0.5, 1.5, 2.5, ...
TEST(Threshold, CallsCountReachedThresholdsAndScoreEachBase) {
    Threshold t;
    t.computeDistribution();
    // Each threshold the signal reaches adds one base with its own score. In "spread signals" the
    // sample variance is (12.04 − 6.8²/4)/3 = 0.16, so the standard error is 0.4/√4 = 0.2. The
    // mean 1.7 then sits six errors above 0.5 (64) and one above 1.5 (8). With the mean at 3.7,
    // the thresholds go on at 2.5 and 3.5, past the single computed one, so four bases are called.
    const struct {
        const char* what;
        int n;
        float sum, sumSq, mean, signal;
        std::vector<int> scores;
    } CASES[] = {
        {"no signals", 0, 1, 1, 1, 1, {}},
        {"no positive sum", 3, 0, 0, -1, -1, {}},
        {"below the first threshold", 1, 0.49f, 0.2401f, -1, -1, {}},
        {"equal to the hundredth reaches it", 1, 1.5f, 2.25f, -1, -1, {6, 3}},
        {"one signal is its own sd", 1, 1.0f, 1.0f, -1, -1, {5}},
        {"zero variance scores 64", 3, 6, 12, 2, -1, {64, 64}},
        {"spread signals", 4, 6.8f, 12.04f, 1.7f, -1, {64, 8}},
        {"consensus signal overrides the mean", 4, 6.8f, 12.04f, -1, 1.7f, {64, 8}},
        {"beyond the computed thresholds", 3, 11.1f, 41.07f, -1, -1, {64, 64, 64, 64}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(call(t, c.n, c.sum, c.sumSq, c.mean, c.signal), c.scores);
    }
}

// Length 2 is compared against 1.5 and length 4 against 3.5. For example, 1.2 lies 0.3 short of
// 1.5: with one signal that is one standard error (8), and with four signals (error 0.15) it is
// two (16).
TEST(Threshold, UndercallScoresHowSurelyASignalFallsShort) {
    Threshold t;
    t.computeDistribution();
    const struct {
        const char* what;
        float signal, stddev;
        int n, length, score;
    } CASES[] = {
        {"no signals", 1.2f, 0.3f, 0, 2, 1},
        {"one signal below the first threshold", 0.4f, 0.3f, 1, 2, 1},
        {"above the threshold of the length", 1.6f, 0.3f, 4, 2, 1},
        {"one standard error short", 1.2f, 0.3f, 1, 2, 8},
        {"two standard errors short", 1.2f, 0.3f, 4, 2, 16},
        {"no spread", 1.2f, 0.0f, 4, 2, 64},
        {"length 0 uses the first threshold", 0.5f, 0.3f, 4, 0, 3},
        {"extended threshold", 2.9f, 0.6f, 1, 4, 8},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(t.getUndercallScore(c.signal, c.stddev, c.n, c.length), c.score);
    }
}

// Within one band the result falls as the signal rises: 1.0 gives 1.5 and 1.4 gives 1.1.
TEST(Threshold, NormalizedSignalCountsDownWithinEachBand) {
    Threshold t;
    t.computeDistribution();
    const struct {
        float signal, normalized;
    } CASES[] = {{0.0f, 0.0f}, {0.0009f, 0.0f}, {0.25f, 0.5f}, {0.5f, 0.0f},
                 {1.0f, 1.5f}, {1.4f, 1.1f},  {3.0f, 3.5f}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.signal);
        EXPECT_FLOAT_EQ(t.getNormalizedSignal(c.signal), c.normalized);
    }
}

}  // namespace
