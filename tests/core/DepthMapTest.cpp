/*
 * DepthMap keeps intervals for each subject as ordered entries, two per interval. It answers three
 * queries: the depth at one position, the mean depth of a region, and the list of thinly covered
 * segments. An interval covers its lower end up to, but not including, its upper end. Region means
 * count positions inclusively, and segments come back as inclusive pairs. The random test checks
 * all of this against a direct count per position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "DepthMap.h"

using Segments = std::vector<std::pair<int, int>>;

TEST(DepthMap, AddingOrdersRefusesAndRemembersLongest) {
    DepthMap m;
    EXPECT_TRUE(m.addDepthEntry(0, 20, 10, 7));
    EXPECT_EQ(m.maxEntryLength, 11);
    ASSERT_EQ(m.depthEntries.size(), 2u);
    EXPECT_EQ(m.depthEntries.begin()->pos, 10);
    EXPECT_EQ(m.depthEntries.begin()->otherPos, 20);
    EXPECT_EQ(m.depthEntries.begin()->tag, 7);
    EXPECT_EQ(m.subjDepthInfo.at(0).minPos, 10);
    EXPECT_EQ(m.subjDepthInfo.at(0).maxPos, 20);

    EXPECT_FALSE(m.addDepthEntry(0, 7, 7, 1));  // one position
    EXPECT_FALSE(m.addDepthEntry(0, 10, 20, 9));  // same interval, other tag
    EXPECT_EQ(m.depthEntries.size(), 2u);
    EXPECT_EQ(m.getDepthAtPos(0, 15), 1);

    EXPECT_TRUE(m.addDepthEntry(0, 5, 40, 0));
    EXPECT_EQ(m.maxEntryLength, 36);
    EXPECT_EQ(m.subjDepthInfo.at(0).minPos, 5);
    EXPECT_EQ(m.subjDepthInfo.at(0).maxLength, 36);
}

// The interval 10..20 covers 10 through 19, so the mean over 10..20 is 10 covered positions out of
// 11. Region bounds may come in either order, and the low end is raised to 1, so -9..10 spans
// 1..10 with only position 10 covered. A subject without entries gives -1.
TEST(DepthMap, SingleIntervalDepthsAndMeans) {
    DepthMap m;
    m.addDepthEntry(3, 10, 20, 0);
    const struct {
        int pos;
        int depth;
    } CASES[] = {{9, 0}, {10, 1}, {19, 1}, {20, 0}, {21, 0}, {-5, 0}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(m.getDepthAtPos(3, c.pos), c.depth);
    }
    EXPECT_EQ(m.getDepthAtPos(4, 15), 0);  // another subject
    EXPECT_FLOAT_EQ(m.getAvgDepthOfRegion(3, 10, 20), 10.0f / 11.0f);
    EXPECT_FLOAT_EQ(m.getAvgDepthOfRegion(3, 12, 15), 1.0f);
    EXPECT_FLOAT_EQ(m.getAvgDepthOfRegion(3, 15, 12), 1.0f);
    EXPECT_FLOAT_EQ(m.getAvgDepthOfRegion(3, -9, 10), 1.0f / 10.0f);  // counts from 1
    EXPECT_FLOAT_EQ(m.getAvgDepthOfRegion(8, 1, 100), -1.0f);
}

TEST(DepthMap, StartsAtOnePositionAddUpRightAway) {
    DepthMap m;
    m.addDepthEntry(0, 50, 60, 0);
    m.addDepthEntry(0, 50, 70, 0);
    m.addDepthEntry(0, 60, 80, 0);
    EXPECT_EQ(m.getDepthAtPos(0, 50), 2);
    EXPECT_EQ(m.getDepthAtPos(0, 60), 2);  // one ends, one starts
    EXPECT_EQ(m.getDepthAtPos(0, 75), 1);
    // A later interval marks the table stale; the next query rebuilds it.
    m.addDepthEntry(0, 55, 58, 0);
    // At 56 the intervals 50..60, 50..70 and 55..58 all count.
    EXPECT_EQ(m.getDepthAtPos(0, 56), 3);
}

TEST(DepthMap, CoverageListSegments) {
    DepthMap m;
    Segments seg{{1, 1}};
    EXPECT_FALSE(m.coverageList(0, 0, seg));
    EXPECT_TRUE(seg.empty());

    m.addDepthEntry(0, 1, 10, 0);
    m.addDepthEntry(0, 21, 30, 0);
    ASSERT_TRUE(m.coverageList(0, 0, seg));
    EXPECT_EQ(seg, (Segments{{11, 20}}));  // (0, 0) is a single position; nothing after 30

    m.addDepthEntry(0, 5, 25, 0);
    ASSERT_TRUE(m.coverageList(0, 1, seg));
    EXPECT_EQ(seg, (Segments{{0, 4}, {11, 20}}));
    ASSERT_TRUE(m.coverageList(0, 0, seg));
    EXPECT_TRUE(seg.empty());

    ASSERT_TRUE(m.coverageList(9, 0, seg));  // no entries
    EXPECT_TRUE(seg.empty());
}

// Ids are given from 0 in order of first sight, and a known accession gets its old id.
TEST(DepthMap, SubjectIdsFromAccessions) {
    DepthMap m;
    EXPECT_EQ(m.getSubjIdFromAccno("chr1"), 0);
    EXPECT_EQ(m.getSubjIdFromAccno("chr2"), 1);
    EXPECT_EQ(m.getSubjIdFromAccno("chr1"), 0);
    EXPECT_EQ(m.getSubjIdFromAccno("chrX"), 2);
}

// Depth queries on an empty map break the assertion that at least two entries exist, and a
// negative limit breaks another assertion.
TEST(DepthMapDeathTest, InternalErrors) {
    EXPECT_DEATH(
        {
            DepthMap m;
            m.getDepthAtPos(0, 1);
        },
        "depthEntries.size\\(\\) >= 2");
    EXPECT_DEATH(
        {
            DepthMap m;
            m.getAvgDepthOfRegion(0, 1, 5);
        },
        "depthEntries.size\\(\\) >= 2");
    EXPECT_DEATH(
        {
            DepthMap m;
            m.addDepthEntry(0, 1, 5, 0);
            Segments seg;
            m.coverageList(0, -1, seg);
        },
        "Assertion:  open");
}

// Depths and means of random intervals against a direct count per position.
TEST(DepthMap, RandomIntervalsAgainstDirectCount) {
    // The fixed seed repeats the same 200 intervals on every run. A repeat is detected with its
    // ends put in order, which matches the map's refusal of a stored interval given in either
    // direction.
    std::mt19937 rng(31);
    DepthMap m;
    const int SUBJECTS = 3, LENGTH = 300;
    std::vector<std::vector<int>> direct(SUBJECTS, std::vector<int>(LENGTH + 2, 0));
    std::set<std::tuple<int, int, int>> seen;
    for (int k = 0; k < 200; ++k) {
        int s = (int)(rng() % SUBJECTS);
        int a = 1 + (int)(rng() % LENGTH), b = 1 + (int)(rng() % LENGTH);
        bool fresh = a != b && seen.insert(std::make_tuple(s, std::min(a, b), std::max(a, b))).second;
        ASSERT_EQ(m.addDepthEntry(s, a, b, k), fresh);
        // The last position no longer counts the interval.
        if (fresh)
            for (int p = std::min(a, b); p < std::max(a, b); ++p) direct[s][p]++;
        // Every 50 additions, each position from 0 to LENGTH + 1 is compared, including positions
        // outside every interval.
        if (k % 50 == 49) {
            for (int s2 = 0; s2 < SUBJECTS; ++s2) {
                long sum = 0;
                for (int p = 0; p <= LENGTH + 1; ++p) {
                    ASSERT_EQ(m.getDepthAtPos(s2, p), direct[s2][p]) << "subject " << s2 << " pos " << p;
                    if (p >= 40 && p <= 260) sum += direct[s2][p];
                }
                // The bounds are given high end first, and 260 - 40 + 1 = 221 positions are
                // averaged.
                EXPECT_FLOAT_EQ(m.getAvgDepthOfRegion(s2, 260, 40), (float)sum / 221.0f);
                Segments seg;
                // With limit 2, each position in each listed segment must have a direct depth of
                // at most 2.
                ASSERT_TRUE(m.coverageList(s2, 2, seg));
                for (const auto& g : seg)
                    for (int p = std::max(g.first, 1); p <= g.second; ++p) ASSERT_LE(direct[s2][p], 2);
            }
        }
    }
}
