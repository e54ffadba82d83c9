// Distributions, cutoffs, overlap scores and the small numeric helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "EvaluateFlow.h"
#include "QualUtil.h"

namespace {

// Sets mean and spread directly so each case below can build its distributions inline.
normal_distribution nd(float mu, float sigma)
{
    normal_distribution d;
    d.mu_ = mu;
    d.sigma_ = sigma;
    return d;
}

TEST(EvaluateFlow, SignalsGoToTheFirstCutoffAboveThem)
{
    const struct {
        const char* what;
        std::vector<uint16_t> signals;
        float mu0, sd0, mu1, sd1;
    } cases[] = {
        {"49 below the first cutoff, 50 in the second, 150 ignored", {49, 50, 150}, 49, 0, 50, 0},
        {"two per distribution", {0, 10, 100, 120, 400}, 5, 5, 110, 10},
        {"no data gives zeros", {200, 300}, 0, 0, 0, 0},
    };
    // With cutoffs 50 and 150, a signal goes to the first distribution whose cutoff is strictly
    // greater. 49 goes to the first; 50, equal to its cutoff, goes to the second; 150 is past the
    // last cutoff and is dropped. The spread is the population one: {0, 10} has mean 5 and
    // deviations of 5, so sigma 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<normal_distribution> d;
        // One distribution comes back per cutoff even when no signal lands in it, and an empty one
        // has mean and spread 0.
        EvaluateFlow::CalcDistributions(c.signals.begin(), c.signals.end(), d, std::vector<double>{50.0, 150.0});
        ASSERT_EQ(d.size(), 2u);
        EXPECT_FLOAT_EQ(d[0].mu_, c.mu0);
        EXPECT_FLOAT_EQ(d[0].sigma_, c.sd0);
        EXPECT_FLOAT_EQ(d[1].mu_, c.mu1);
        EXPECT_FLOAT_EQ(d[1].sigma_, c.sd1);
    }
}

TEST(EvaluateFlow, OptimalCutoffRules)
{
    const struct {
        const char* what;
        normal_distribution a, b;
        double ratio, expect;
    } cases[] = {
        {"equal spreads meet halfway", nd(0, 10), nd(100, 10), 1.0, 50.0},
        {"a wider first distribution pushes the cut right", nd(0, 30), nd(100, 10), 1.0, 75.0},
        {"a zero spread takes the weighted mean", nd(0, 0), nd(100, 10), 1.0, 50.0},
        {"zero spread with ratio 3", nd(20, 5), nd(100, 0), 3.0, 40.0},
        {"unequal spreads with ratio 1", nd(10, 10), nd(110, 40), 1.0, 30.0},
    };
    // The expected cuts fit two rules. With ratio 1 and both spreads nonzero the cut sits at equal
    // z-scores: (t - 10)/10 = (110 - t)/40 gives t = 30. With a zero spread it is (ratio*mu0 +
    // mu1)/(ratio + 1): (3*20 + 100)/4 = 40.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(OptimalCutoff(c.a, c.b, c.ratio), c.expect, 1e-9);
    }
    // Ratio other than 1: where the two densities, weighted, cross.
    double t = OptimalCutoff(nd(0, 10), nd(100, 20), 2.0);
    // k is sigma0^2/sigma1^2 = 0.25. The check is that t is a root of this quadratic, whose
    // constant term carries ln(ratio)*sigma0^2, and that t lies between the two means.
    double k = 100.0 / 400.0;
    EXPECT_NEAR((1 - k) * t * t - 2 * (0 - k * 100) * t + (0 - k * 10000 - std::log(2.0) * 100), 0.0, 1e-6);
    EXPECT_GE(t, 0.0);
    EXPECT_LE(t, 100.0);
}

TEST(EvaluateFlow, ComputeCutoffsMirrorsTheLastOne)
{
    // The first cut is at equal z-scores, t/20 = (100 - t)/30, so 40. The last is mirrored about
    // the last mean: 100 + (100 - 40) = 160.
    std::vector<double> cutoffs{50, 150};
    EvaluateFlow::ComputeCutoffs({nd(0, 20), nd(100, 30)}, cutoffs);
    ASSERT_EQ(cutoffs.size(), 2u);
    EXPECT_DOUBLE_EQ(cutoffs[0], 40.0);
    EXPECT_DOUBLE_EQ(cutoffs[1], 160.0);
}

TEST(EvaluateFlow, OverlapScore)
{
    const struct {
        normal_distribution a, b;
        float expect;
    } cases[] = {
        {nd(5, 5), nd(100, 10), 0.8f},
        {nd(40, 30), nd(80, 30), -0.25f},
        {nd(0, 0), nd(0, 0), 0.0f},
    };
    // Both nonzero cases fit ((mu1 - sigma1) - (mu0 + sigma0))/mu1: (90 - 10)/100 = 0.8 and (50 -
    // 70)/80 = -0.25. The all-zero pair gives 0.
    for (const auto& c : cases) {
        std::vector<normal_distribution> d{c.a, c.b};
        EXPECT_FLOAT_EQ(EvaluateFlow::OverlapScore(d), c.expect);
    }
}

TEST(EvaluateFlow, QuadraticRoots)
{
    const struct {
        double a, b, c, r1, r2;
        bool nan;
    } cases[] = {
        {1, -3, 2, 1, 2, false},
        {1, 0, 1, 0, 0, true},
        {0, 2, -4, 2, 2, false},
        {0, 0, 1, 0, 0, true},
        {0, 0, 0, 0, 0, false},
    };
    // Roots come smaller first. A negative discriminant, or a = b = 0 with c nonzero, gives two
    // NaNs. a = 0 gives the linear root -c/b twice, and all zeros give 0, 0.
    for (const auto& c : cases) {
        std::pair<double, double> r = QuadraticFunction(c.a, c.b, c.c).solutions();
        if (c.nan) {
            EXPECT_TRUE(std::isnan(r.first) && std::isnan(r.second));
        } else {
            EXPECT_DOUBLE_EQ(r.first, c.r1);
            EXPECT_DOUBLE_EQ(r.second, c.r2);
        }
    }
    std::vector<double> out;
    // Distances are in standard deviations: |130 - 100|/10 = 3 and |200 - 130|/35 = 2.
    GetDistances(130, {nd(100, 10), nd(200, 35)}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_DOUBLE_EQ(out[0], 3.0);
    EXPECT_DOUBLE_EQ(out[1], 2.0);
}

TEST(QualUtil, PhredValuesAndEquality)
{
    // With a second argument of 0, inputs 9 and 99 give 10 and 20, consistent with 10*log10(x +
    // 1). An empty list counts as all equal.
    EXPECT_FLOAT_EQ(QualScoreFloat(9, 0), 10.0f);
    EXPECT_FLOAT_EQ(QualScoreFloat(99, 0), 20.0f);
    EXPECT_FLOAT_EQ(QualScoreFloat(0, 5), 0.0f);
    EXPECT_TRUE(AllEqual({}));
    EXPECT_TRUE(AllEqual({7}));
    EXPECT_TRUE(AllEqual({3, 3, 3}));
    EXPECT_FALSE(AllEqual({3, 3, 4}));
}

TEST(QualUtil, BigEndianReaders)
{
    const unsigned char b[] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFE, 0xFE, 0xFE, 0xFE};
    // Readers are big-endian: bytes 00 00 01 00 read as 256, and 0 0 0 1 0 0 0 0 as 2^32.
    EXPECT_EQ(getuint8QV(b + 2), 1u);
    const unsigned char b16[] = {0x01, 0x02};
    EXPECT_EQ(getuint16QV(b16), 258u);
    EXPECT_EQ(getuint32QV(b), 256u);
    EXPECT_EQ(getuint4_255QV(b), 255u);
    EXPECT_EQ(getuint4_255QV(b + 8), 4228250624u);
    const unsigned char b64[] = {0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(getuint64QV(b64), 4294967296ull);
    // Odd addresses read the same.
    const unsigned char odd[] = {0xAA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(getuint64QV(odd + 1), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(getuint32QV(odd + 1), 0xFFFFFFFFu);
}

TEST(QualUtilDeath, SafeExitEndsWithTheStatusModulo256)
{
    // -1 comes out as exit code 255 because a process status keeps only its low eight bits.
    EXPECT_EXIT(safeExitQV(-1), ::testing::ExitedWithCode(255), "");
    EXPECT_EXIT(safeExitQV(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
