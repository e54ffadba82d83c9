/*
 * Checks MathUtils routines against hand-computed values and their warning paths: the normal
 * density, log-gamma, binomial and multinomial probabilities, the incomplete beta function and its
 * continued fraction, vector statistics, the one-sample t-test and binary search.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathUtils.h"

TEST(MathUtils, ReferenceValues) {
    // Each case carries its own tolerance, and SCOPED_TRACE names the case that fails.
    const struct {
        const char* what;
        double got;
        double want;
        double tolerance;
    } CASES[] = {
        {"normal density at the mean", MathUtils::normalDensity(0, 0, 1), 0.398942, 1e-6},
        {"normal density one sd out", MathUtils::normalDensity(1, 0, 1), 0.241971, 1e-6},
        {"lnfgamma(1)", MathUtils::lnfgamma(1), 0.0, 1e-9},
        {"lnfgamma(2)", MathUtils::lnfgamma(2), 0.0, 1e-9},
        {"lnfgamma(5)", MathUtils::lnfgamma(5), std::log(24.0), 1e-6},
        {"lnfgamma(0.5)", MathUtils::lnfgamma(0.5), 0.5723649429, 1e-8},
        {"binomial(2; 4, 0.5)", MathUtils::binomial(2, 4, 0.5), 0.375, 1e-9},
        {"binomial(0; 3, 0.1)", MathUtils::binomial(0, 3, 0.1), 0.729, 1e-9},
        {"lnBinomial(2; 4, 0.5)", MathUtils::lnBinomial(2, 4, 0.5), std::log(0.375), 1e-9},
        {"multinomial(1,1; .5,.5)", MathUtils::multinomial({1, 1}, {0.5, 0.5}), 0.5, 1e-9},
        {"multinomial(2,1,0; .5,.3,.2)", MathUtils::multinomial({2, 1, 0}, {0.5, 0.3, 0.2}), 0.225, 1e-9},
        {"betai at 0", MathUtils::betai(2, 3, 0), 0.0, 0},
        {"betai at 1", MathUtils::betai(2, 3, 1), 1.0, 1e-12},
        {"betai(1,1,x) = x", MathUtils::betai(1, 1, 0.3), 0.3, 1e-6},
        {"betai(2,3,0.4)", MathUtils::betai(2, 3, 0.4), 0.5248, 1e-6},
        {"betai(5,2,0.9) above the switch", MathUtils::betai(5, 2, 0.9), 0.885735, 1e-6},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.got, c.want, c.tolerance);
    }
}

TEST(MathUtils, BetaiOutOfBoundsWarnsAndGivesZero) {
    testing::internal::CaptureStderr();
    // An x outside [0,1] returns 0 and prints a warning that names cbetai.
    EXPECT_EQ(MathUtils::betai(2, 3, 1.5), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: x out of bounds in MathUtils::cbetai()\n");
}

TEST(MathUtils, BetacfWarnsWhenItDoesNotConverge) {
    testing::internal::CaptureStderr();
    // Huge a and b run out of iterations; the last estimate is still returned and is finite.
    EXPECT_TRUE(std::isfinite(MathUtils::betacf(1e6, 1e6, 0.5)));  // the last estimate
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: a or b too big, or BETACF_MAX_ITERS too small in MathUtils::betacf()\n");
}

// Population variance divides by n: the squared deviations 2.25+0.25+0.25+2.25 = 5, and 5/4 =
// 1.25. The standard deviation divides by n-1: sqrt(5/3) = 1.29099.
TEST(MathUtils, VectorStatsUsesPopulationVarianceAndSampleDeviation) {
    MathUtils::Stats<float> s;
    MathUtils::vectorStats({1, 2, 3, 4}, s);
    EXPECT_FLOAT_EQ(s.sum, 10);
    EXPECT_FLOAT_EQ(s.mean, 2.5);
    EXPECT_FLOAT_EQ(s.max, 4);
    EXPECT_EQ(s.maxIndex, 3);
    EXPECT_FLOAT_EQ(s.min, 1);
    EXPECT_EQ(s.minIndex, 0);
    EXPECT_FLOAT_EQ(s.variance, 1.25);
    EXPECT_NEAR(s.stdDev, 1.29099, 1e-5);

    MathUtils::vectorStats({7, 3, 3, 7}, s);
    // On ties, both the maximum and the minimum report their first index.
    EXPECT_EQ(s.maxIndex, 0);  // first occurrence
    EXPECT_EQ(s.minIndex, 1);

    // A single value gives zero variance and zero deviation, where n-1 would be zero.
    MathUtils::vectorStats({5}, s);
    EXPECT_FLOAT_EQ(s.mean, 5);
    EXPECT_EQ(s.variance, 0);
    EXPECT_EQ(s.stdDev, 0);
}

TEST(MathUtils, OneSampleTTest) {
    // With a zero third argument, t is 0 with p 1 when the mean equals the second argument;
    // otherwise t is plus or minus the largest float, with p 0.
    float p = -7;
    EXPECT_EQ(MathUtils::oneSampleTTest({2, 2, 2}, 2, 0, p), 0);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(MathUtils::oneSampleTTest({3, 3}, 2, 0, p), 3.4028235e38f);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(MathUtils::oneSampleTTest({1, 1}, 2, 0, p), -3.4028235e38f);

    // mean 3, sd 2, n 4: t = 1, df = 3, two-sided p = 0.3910
    const float t = MathUtils::oneSampleTTest({1, 2, 4, 5}, 2, 2, p);
    EXPECT_NEAR(t, 1.0, 1e-6);
    EXPECT_NEAR(p, 0.390962, 1e-4);

    p = -7;
    testing::internal::CaptureStderr();
    // An empty sample warns, returns -1 and leaves p at its sentinel -7.
    EXPECT_EQ(MathUtils::oneSampleTTest({}, 0, 1, p), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Both population must be non-empty for one sample t-test\n");
    EXPECT_EQ(p, -7);
}

TEST(MathUtils, BinarySearch) {
    const struct {
        float x;
        std::vector<float> v;
        int want;
    } CASES[] = {
        {2.5f, {1, 2, 3}, 1}, {5, {1, 2, 3}, 2}, {0.5f, {1, 2, 3}, -1}, {2, {1, 2, 2, 2, 3}, 1},
        {1, {1}, 0},          {3, {1, 2, 3}, 2}, {1, {1, 2, 3}, 0},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(MathUtils::binarySearch(c.x, c.v), c.want);
    }
}
