/*
 * Checks the grouping of flow signal values, given in hundredths, into consensus calls. Each
 * signal's group is set to the value it is assigned to. Full mode sorts the signals, then either
 * takes one trimmed, quality-weighted mean or splits them into clusters against a reference. Above
 * NUMSIG_THRESHOLD signals it switches to mean bands. Quick mode counts signals in bins of one
 * tenth and answers reference calls from those bins.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SignalGrouping.h"

namespace {

// Signals of rows 0, 1, ... with the given values and qualities.
std::vector<CONS_SIGNAL> signalsOf(const std::vector<int>& values, const std::vector<int>& qualities) {
    std::vector<CONS_SIGNAL> s;
    for (size_t i = 0; i < values.size(); ++i)
        s.push_back(CONS_SIGNAL{(int)i, values[i], qualities.empty() ? 20 : qualities[i], 0, 0, -1});
    return s;
}

std::vector<int> groupsOf(const std::vector<CONS_SIGNAL>& s) {
    std::vector<int> g;
    for (const CONS_SIGNAL& x : s) g.push_back(x.group);
    return g;
}

// The window is 30 plus 15% of the value, truncated: 449 gives 67.35, so 67+30 = 97.
TEST(SignalGrouping, WindowIsFifteenPercentPlusThirtyHundredths) {
    const struct {
        int value, window;
    } CASES[] = {{0, 30}, {20, 33}, {100, 45}, {200, 60}, {300, 75}, {449, 97}};
    for (const auto& c : CASES) EXPECT_EQ(signalWindow(c.value), c.window) << c.value;
}

// Ties on value are ordered by row: b (row 1) comes before a (row 2).
TEST(SignalGrouping, SortsByValueThenRow) {
    CONS_SIGNAL a{2, 100, 0, 0, 0, 0}, b{1, 100, 0, 0, 0, 0}, c{0, 150, 0, 0, 0, 0};
    EXPECT_TRUE(sigSortFn(b, a));
    EXPECT_FALSE(sigSortFn(a, b));
    EXPECT_TRUE(sigSortFn(a, c));
}

// The trim count is (n-2)/5 per end. The 7-signal case keeps 95,100,100,105,110 with qualities
// 10,30,10,10,20, giving 8200/80 = 102.5, rounded to 103. The 6-signal case gives 10700/90,
// rounded to 119.
TEST(SignalGrouping, FullModeWithoutReferenceTakesTheTrimmedMiddle) {
    const struct {
        const char* what;
        std::vector<int> values, qualities;
        int signal;
    } CASES[] = {
        // trim (7 - 2) / 5 = 1: 50 and 300 are left out.
        {"7 signals trim one at each end", {300, 95, 100, 50, 105, 110, 100}, {10, 10, 30, 10, 10, 20, 10}, 103},
        {"6 signals trim none", {300, 95, 100, 50, 105, 110}, {10, 10, 30, 10, 10, 20}, 119},
        {"all qualities 0", {100, 110}, {0, 0}, 0},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        std::vector<CONS_SIGNAL> s = signalsOf(c.values, c.qualities);
        groupFullSignals(s, false);
        // Grouping leaves the signals sorted by value.
        for (size_t i = 1; i < s.size(); ++i) ASSERT_LE(s[i - 1].value, s[i].value);
        EXPECT_EQ(groupsOf(s), std::vector<int>(s.size(), c.signal));
    }
}

// The lower cluster with 130 gives 830/8 = 103.75, rounded to 104; the upper gives 1580/8 = 197.5,
// rounded to 198. fullReferenceCall returns the group near k hundred, or -1.
TEST(SignalGrouping, FullModeFlankSignalsJoinTheNearerDenserCluster) {
    std::vector<CONS_SIGNAL> s =
        signalsOf({90, 95, 100, 100, 100, 105, 110, 130, 180, 190, 195, 200, 200, 200, 205, 210}, {});
    groupFullSignals(s, true);
    EXPECT_EQ(groupsOf(s), (std::vector<int>{104, 104, 104, 104, 104, 104, 104, 104, 198, 198, 198, 198, 198, 198,
                                             198, 198}));
    EXPECT_EQ(fullReferenceCall(s, 1), 104);
    EXPECT_EQ(fullReferenceCall(s, 2), 198);
    EXPECT_EQ(fullReferenceCall(s, 3), -1);  // no cluster within 0.49 of 3.00
}

TEST(SignalGrouping, FullModeBeyondTheLimitUsesThreeMeanBands) {
    std::vector<int> values;
    values.insert(values.end(), 3000, 100);
    values.insert(values.end(), 4001, 200);
    values.insert(values.end(), 3000, 300);
    // One signal above the threshold forces the mean-band path.
    ASSERT_EQ((int)values.size(), NUMSIG_THRESHOLD + 1);
    std::vector<CONS_SIGNAL> s = signalsOf(values, {});
    groupFullSignals(s, true);  // mean 200: 100 is below 200 - 0.45, 300 above 200 + 0.75
    EXPECT_EQ(s.front().group, 100);
    EXPECT_EQ(s[5000].group, 200);
    EXPECT_EQ(s.back().group, 300);
}

// Bins hold value/10, so 95 is in bin 9 and 100,100,105 are in bin 10. The group means are 400/4 =
// 100 and 405/2, rounded to 203. A reference with no nearby bin returns k times 100.
TEST(SignalGrouping, QuickModeGroupsBinsAndCallsTheReference) {
    std::vector<QuickBin> bins;
    std::vector<CONS_SIGNAL> s = signalsOf({95, 100, 100, 105, 200, 205}, {});
    groupQuickSignals(bins, s);
    ASSERT_EQ(bins.size(), 45u);
    EXPECT_EQ(groupsOf(s), (std::vector<int>{100, 100, 100, 100, 203, 203}));
    EXPECT_EQ(bins[10].count, 3);
    EXPECT_EQ(bins[10].leftCount, 1);  // bin 9 lies within 0.45 below
    EXPECT_EQ(bins[10].rightCount, 0);
    EXPECT_EQ(quickReferenceCall(bins, 1), 100);
    EXPECT_EQ(quickReferenceCall(bins, 2), 203);
    EXPECT_EQ(quickReferenceCall(bins, 4), 400);  // no bin near 4.00
}

TEST(SignalGrouping, QuickModeLoneSignalBetweenClustersBridgesThem) {
    std::vector<QuickBin> bins;
    // 1.40 has no neighbour above, so 2.00 climbs down to it and 1.00 up to it.
    std::vector<CONS_SIGNAL> s = signalsOf({95, 100, 100, 105, 140, 200, 205}, {});
    groupQuickSignals(bins, s);
    // All seven join one group: 945/7 = 135.
    EXPECT_EQ(groupsOf(s), std::vector<int>(7, 135));
}

// The zero-quality 1.20 sits alone in bin 12 and gets no window counts, yet bin 10 still counts it
// on its right.
TEST(SignalGrouping, QuickModeBinOfZeroQualitiesHasNoWindowCounts) {
    std::vector<QuickBin> bins;
    std::vector<CONS_SIGNAL> s = signalsOf({100, 100, 120}, {10, 10, 0});
    groupQuickSignals(bins, s);
    EXPECT_EQ(bins[12].leftCount, 0);
    EXPECT_EQ(bins[12].rightCount, 0);
    EXPECT_EQ(bins[10].rightCount, 1);
}

TEST(SignalGrouping, QuickReferenceCallIgnoresADistantCluster) {
    std::vector<QuickBin> bins;
    std::vector<CONS_SIGNAL> s = signalsOf({150, 150, 150}, {});
    groupQuickSignals(bins, s);
    // Bin 15 is within 4 bins of 1.00 but its group (1.50) is 0.50 away.
    EXPECT_EQ(quickReferenceCall(bins, 1), 100);
}

}  // namespace
