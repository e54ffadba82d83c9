// Pair distance statistics: the linear histograms of a library and the log
// statistics with the true-pair thresholds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "FileText.h"
#include "KernelEstimator.h"
#include "PairedEndInfo.h"
#include "PairedEndLogLibrary.h"

namespace {
struct Lib {
    PairedEndInfo info;
    Lib() { info.addLibrary("lib", PairedEndInfo::DEFAULT_LIB); }
    const PairedEndInfo::PairedEndLibrary& lib() const { return info.libraries[0]; }
    void add(int distance, int times = 1) {
        for (int i = 0; i < times; i++) info.addPairDistance(0, 0, distance);
    }
    std::string printed() const {
        return filetext::capture([&](FILE* out) { info.printDist(out); });
    }
};
}  // namespace

TEST(PairDistances, LinearStatisticsOfTheWorkedCases) {
    const struct {
        const char* what;
        int distance, times;
        float avg, median, dev;
        int rangeMin, rangeMax, used;
    } CASES[] = {
        {"first distance 1,234", 1234, 1, 1250, 1250, 625, 625, 2500, 1},
        {"first distance 800: range raised to 2,000", 800, 1, 850, 850, 425, 425, 2000, 1},
        {"eight of 3,000: deviation raised to a quarter", 3000, 8, 3050, 3050, 762.5f, 1525, 4575, 8},
        {"one long distance 50,000", 50000, 1, 50500, 50500, 25250, 25250, 101000, 1},
        {"500,000 is ignored", 500000, 3, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        Lib l;
        l.add(c.distance, c.times);
        EXPECT_EQ(l.lib().numPairsUsed, c.used);
        EXPECT_FLOAT_EQ(l.lib().avgDist, c.avg);
        EXPECT_FLOAT_EQ(l.lib().medianDist, c.median);
        EXPECT_FLOAT_EQ(l.lib().stdDev, c.dev);
        EXPECT_EQ(l.lib().rangeMin, c.rangeMin);
        EXPECT_EQ(l.lib().rangeMax, c.rangeMax);
    }
}

TEST(PairDistances, BinsAtTheirLimits) {
    Lib l;
    l.add(1234);
    EXPECT_EQ(l.lib().shortHist[12], 1);
    l.add(499999);
    EXPECT_EQ(l.lib().longHist[450], 1);
    l.add(50000);
    EXPECT_EQ(l.lib().longHist[0], 1);
    // 49,950 .. 49,999 would round to bin 500, one past the end.
    l.add(49999);
    l.add(49950);
    EXPECT_EQ(l.lib().shortHist[499], 2);
    EXPECT_EQ(l.lib().numShort, 3);
    EXPECT_EQ(l.lib().numLong, 2);
}

TEST(PairDistances, DensestWindowIgnoresOutliers) {
    Lib l;
    l.add(3000, 10);
    l.add(40000);
    // The window around bin 30 holds 10 of 11: the outlier stays out of the mean.
    EXPECT_FLOAT_EQ(l.lib().avgDist, 3050);
    EXPECT_EQ(l.lib().rangeMax, 4575);
    // With no window holding half of them, all bins count.
    Lib spread;
    spread.add(100);
    spread.add(2000);
    spread.add(49000);
    EXPECT_FLOAT_EQ(spread.lib().avgDist, (150.0f + 2050.0f + 49050.0f) / 3);
}

TEST(PairDistances, PrintDistHidesMeanAndDeviationBelowSixteen) {
    Lib l;
    l.add(1234, 14);
    l.add(52000);
    EXPECT_EQ(l.printed(),
              "Library lib:   0 pairs, 15 pairs used, 0.0 avgdist, 0.0 stddev, range 625..1875\n"
              "    1200:  14\n"
              "   52000:  1\n"
              "\n");
    Lib m;
    m.add(1234, 16);
    EXPECT_EQ(m.printed(),
              "Library lib:   0 pairs, 16 pairs used, 1250.0 avgdist, 312.5 stddev, range 625..1875\n"
              "    1200:  16\n"
              "\n");
    l.info.printDist(nullptr);
}

TEST(PairDistances, ClearKeepsNamesPairsAndLogRecords) {
    Lib l;
    l.info.libraries[0].numPairs = 7;
    l.add(1234, 3);
    l.info.logLibraries[0].addPairDistance(1234);
    l.info.clearLibraryDistances();
    EXPECT_EQ(l.lib().numPairsUsed, 0);
    EXPECT_EQ(l.lib().shortHist[12], 0);
    EXPECT_EQ(l.lib().rangeMax, 0);
    EXPECT_EQ(l.lib().avgDist, 0);
    EXPECT_EQ(l.lib().numPairs, 7);
    EXPECT_EQ(l.info.logLibraries[0].logDists.size(), 1u);
}

TEST(PairDistancesDeathTest, NegativeDistanceAndUnknownLibrary) {
    Lib l;
    EXPECT_DEATH(l.info.addPairDistance(0, 0, -1), "distance >= 0");
    EXPECT_DEATH(l.info.addPairDistance(0, 1, 10), "libraryId >= 0 && libraryId < \\(int\\) libraries.size\\(\\)");
}

TEST(PairLogStatistics, EmptyRecordsAnswerZeroWithoutNaN) {
    PairedEndLogLibrary fresh;
    EXPECT_TRUE(fresh.upToDate);
    EXPECT_EQ(fresh.minTruePairLogThresh, 0);
    EXPECT_EQ(fresh.maxTruePairLogThresh, 0);
    EXPECT_EQ(fresh.getMeanABBaseDist(), 1);
    // Computing over no values divides by nothing.
    fresh.calculateAll();
    EXPECT_EQ(fresh.abMean, 0);
    EXPECT_EQ(fresh.minTruePairLogThresh, 0);
    EXPECT_EQ(fresh.maxTruePairLogThresh, 0);
    // Distances without a logarithm are not taken.
    fresh.addPairDistance(0);
    fresh.addPairDistance(-5);
    EXPECT_TRUE(fresh.logDists.empty());
}

TEST(PairLogStatistics, TrimmedWindowSize) {
    for (int n : {19, 20, 40}) {
        SCOPED_TRACE(n);
        PairedEndLogLibrary r;
        for (int i = 0; i < n; i++) r.addPairDistance(1000 + 10 * ((i * 7) % n));
        EXPECT_FALSE(r.upToDate);
        r.calculateAll();
        EXPECT_EQ(r.trimStart, n / 20);
        EXPECT_EQ(r.trimEnd, n - n / 20);
        EXPECT_TRUE(std::is_sorted(r.logDists.begin(), r.logDists.end()));
    }
}

namespace {
std::vector<int> cluster() {
    std::vector<int> d;
    for (int i = 0; i < 40; i++) d.push_back(1900 + 5 * i);
    return d;
}
}  // namespace

TEST(PairLogStatistics, ThresholdsAroundTheDensityPeak) {
    PairedEndLogLibrary r;
    for (int d : cluster()) r.addPairDistance(d);
    int mean = r.getMeanABBaseDist();
    EXPECT_TRUE(r.upToDate);
    EXPECT_GE(r.peak, std::log(1900.0f));
    EXPECT_LE(r.peak, std::log(2100.0f));
    EXPECT_GE(mean, 1900);
    EXPECT_LE(mean, 2100);
    EXPECT_LT(r.minTruePairLogThresh, mean);
    EXPECT_GT(r.maxTruePairLogThresh, mean);
    EXPECT_EQ(r.minTruePairLogThresh, (int)std::exp((double)r.abMean - 2.0 * r.abStdDev));
    EXPECT_EQ(r.maxTruePairLogThresh, (int)std::exp((double)(float)((double)r.abMean + 2.0 * r.abStdDev)));
}

TEST(PairLogStatistics, ABWindowAroundThePeak) {
    // Outliers at both ends: the 5 % trim drops them from the deviation,
    // A is the value just before the first one above peak - 4 sd (the low
    // outlier), B the last value not above peak + 4 sd.
    PairedEndLogLibrary r;
    for (int d : cluster()) r.addPairDistance(d);
    r.addPairDistance(20);
    r.addPairDistance(200000);
    r.calculateAll();
    ASSERT_EQ(r.logDists.size(), 42u);
    EXPECT_EQ(r.trimStart, 2);
    EXPECT_EQ(r.trimEnd, 40);
    EXPECT_EQ(r.aPoint, 0);
    EXPECT_EQ(r.bPoint, 40);
    float sum = 0;
    for (int i = 0; i < 40; i++) sum += r.logDists[i];
    EXPECT_FLOAT_EQ(r.abMean, sum / 40);
}

TEST(KernelEstimator, SumsTheValuesWithinTheCutoff) {
    const std::vector<float> values = {0.0f, 1.0f, 2.0f, 10.0f};
    // Around x = 1 the window is 0.2 .. 1.8: the sum starts at the last
    // value not above 0.2 (0.0) and stops before the last value not above
    // 1.8 (1.0), so only 0.0 is summed.
    float d = KernelEstimator::estimate(1.0f, 0.2f, values, KernelEstimator::GaussianKernel<float>(4.0f));
    float expected = (float)(std::exp(-12.5) / 2.506628275) / (4 * 0.2f);
    EXPECT_FLOAT_EQ(d, expected);
    // Below every value nothing is summed.
    EXPECT_EQ(KernelEstimator::estimate(-5.0f, 0.2f, values, KernelEstimator::GaussianKernel<float>(4.0f)), 0.0f);
}
