/*
 * Tests how false pairs are ordered and how SVfalsePairCluster gathers them. add tests a pair's
 * orientations, references, span class and position window and returns 0 or a refusal code.
 * withinRange reports which end falls outside the window. mergeCluster joins clusters,
 * pruneSelfOutliers drops stray pairs, and setEffectiveCoords picks the cluster's reported
 * positions. A cluster is built with a window width and a flag that selects read-read mode over
 * pair mode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SVTestSupport.h"
#include "SVfalsePair.h"

namespace {
using Pairs = std::vector<SVfalsePair>;

// Builds a pair on the given references, positions and orientations. The name argument is a
// one-letter text, and the read id defaults to the first read of the store.
SVfalsePair mk(int ref1, int pos1, bool dir1, int ref2, int pos2, bool dir2, int seqId = svtest::FIRST_READ) {
    return SVfalsePair{ref1, ref2, pos1, pos2, seqId, dir1, dir2, svtest::text("r"), true, 0};
}

// A cluster fed with the given pairs (all must be accepted).
void feed(SVfalsePairCluster& c, const Pairs& pairs, SeqCache* store = nullptr) {
    // Each pair is added under its index into the list, because the cluster keeps indices into
    // that list.
    for (int i = 0; i < (int)pairs.size(); ++i) ASSERT_EQ(c.add(i, pairs[(size_t)i], pairs, store), 0) << i;
}
}  // namespace

// The order compares first reference, first position and first orientation, then second reference,
// second position and second orientation, then read id. In each orientation the set value sorts
// first.
TEST(SVfalsePair, SortOrder) {
    const struct {
        const char* what;
        SVfalsePair a, b;
    } CASES[] = {
        {"first reference", mk(0, 900, false, 1, 10, false), mk(1, 100, true, 1, 200, true)},
        {"first position", mk(1, 100, false, 1, 900, false), mk(1, 101, true, 1, 200, true)},
        {"set first orientation sorts first", mk(1, 100, true, 1, 900, false), mk(1, 100, false, 1, 200, true)},
        {"second reference", mk(1, 100, true, 1, 900, false), mk(1, 100, true, 2, 200, true)},
        {"second position", mk(1, 100, true, 2, 199, false), mk(1, 100, true, 2, 200, true)},
        {"set second orientation sorts first", mk(1, 100, true, 2, 200, true), mk(1, 100, true, 2, 200, false)},
        {"read id", mk(1, 100, true, 2, 200, true, 4), mk(1, 100, true, 2, 200, true, 5)},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(ltSVfalsePairFn(c.a, c.b));
        EXPECT_FALSE(ltSVfalsePairFn(c.b, c.a));
    }
}

// In pair mode each end must lie within the window of every pair already in the cluster. 1320
// fails because it is more than 300 above 1000, even though it is within 300 of 1250. Return 1
// flags the first end, 2 the second end, and an empty cluster accepts any pair.
TEST(SVfalsePairCluster, PairModeWindow) {
    Pairs pairs{mk(0, 1000, true, 1, 5000, true), mk(0, 1250, true, 1, 5100, true)};
    SVfalsePairCluster c(300, false);
    feed(c, pairs);
    EXPECT_EQ(c.withinRange(1320, 5050), 1);  // above 1000 + 300
    EXPECT_EQ(c.withinRange(1100, 5050), 0);
    EXPECT_EQ(c.withinRange(940, 5050), 1);   // below 1250 - 300
    EXPECT_EQ(c.withinRange(1100, 5301), 2);  // above 5000 + 300
    EXPECT_EQ(c.withinRange(1100, 4799), 2);  // below 5100 - 300
    EXPECT_EQ(SVfalsePairCluster(300, false).withinRange(1, 2), 0);

    // Across references too, a joining first end lies below the lowest second end.
    Pairs cross{mk(0, 1000, true, 1, 990, true)};
    SVfalsePairCluster x(300, false);
    feed(x, cross);
    // 1005 is within 300 of 1000 but lies above the only second end, 990, so it is refused. 985
    // lies below it and is accepted.
    EXPECT_EQ(x.withinRange(1005, 995), 1);
    EXPECT_EQ(x.withinRange(985, 995), 0);
}

// One pair at 100 accepts first ends from 90 to 110. Pairs at 100 and 108 accept 95 to 113, which
// is narrower than 10 beyond each member. With both second ends at 500, 489 and 511 fall outside.
TEST(SVfalsePairCluster, ReadReadWindowWidensInHalfSteps) {
    Pairs pairs{mk(0, 100, true, 1, 500, true), mk(0, 108, true, 1, 500, true)};
    SVfalsePairCluster c(10, true);
    feed(c, pairs);
    const struct {
        int p1, p2, want;
    } CASES[] = {{95, 500, 0}, {113, 500, 0}, {94, 500, 1}, {114, 500, 1}, {100, 489, 2}, {100, 511, 2}};
    for (const auto& k : CASES) {
        SCOPED_TRACE(k.p1 * 1000 + k.p2);
        EXPECT_EQ(c.withinRange(k.p1, k.p2), k.want);
    }
    SVfalsePairCluster one(10, true);
    feed(one, {mk(0, 100, true, 1, 500, true)});
    for (int p = 85; p <= 115; ++p) EXPECT_EQ(one.withinRange(p, 500), p >= 90 && p <= 110 ? 0 : 1) << p;
}

// The base pair runs forward on reference 0 and reverse on reference 1. A pair that differs in
// several ways gets the code of the earliest check: first orientation (4), second orientation (5),
// first reference (6), second reference (7), and only then the window (1).
TEST(SVfalsePairCluster, RefusalCodesInOrder) {
    Pairs base{mk(0, 1000, true, 1, 5000, false)};
    const struct {
        const char* what;
        SVfalsePair p;
        int want;
    } CASES[] = {
        {"first orientation before everything", mk(2, 9000, false, 2, 9900, true), 4},
        {"second orientation", mk(2, 9000, true, 2, 9900, true), 5},
        {"first reference", mk(2, 9000, true, 2, 9900, false), 6},
        {"second reference", mk(0, 9000, true, 2, 9900, false), 7},
        {"window", mk(0, 9000, true, 1, 5000, false), 1},
        {"accepted", mk(0, 1010, true, 1, 5010, false), 0},
    };
    for (const auto& k : CASES) {
        SCOPED_TRACE(k.what);
        SVfalsePairCluster c(300, false);
        feed(c, base);
        Pairs all = base;
        all.push_back(k.p);
        EXPECT_EQ(c.add(1, k.p, all, nullptr), k.want);
        // A refused pair is not kept: the cluster still holds only the base pair.
        EXPECT_EQ(c.size(), k.want == 0 ? 2 : 1);
    }
}

// With opposite orientations on one reference, the first pair sets whether the cluster is too
// short or too long against the library limits of 1500 and 2600. A later pair must share that
// class.
TEST(SVfalsePairCluster, SpanClassOfSameReferencePairs) {
    svtest::PairStore ps;
    // Opposite orientations on one reference: the spans are tested.
    Pairs shortPairs{mk(0, 1000, true, 0, 2000, false), mk(0, 1100, true, 0, 3200, false),
                     mk(0, 1050, true, 0, 2100, false)};
    SVfalsePairCluster s(3000, false);
    ASSERT_EQ(s.add(0, shortPairs[0], shortPairs, &ps.store), 0);
    EXPECT_TRUE(s.tooShort);
    // A gap of 2100 between the ends is within the limits, so it cannot join a cluster of short
    // spans. A gap of 1050 is short and joins.
    EXPECT_EQ(s.add(1, shortPairs[1], shortPairs, &ps.store), SVfalsePairCluster::notShortSpan);
    EXPECT_EQ(s.add(2, shortPairs[2], shortPairs, &ps.store), 0);

    Pairs longPairs{mk(0, 1000, true, 0, 4000, false), mk(0, 1100, true, 0, 3100, false),
                    mk(0, 1050, true, 0, 4100, false)};
    SVfalsePairCluster l(3000, false);
    ASSERT_EQ(l.add(0, longPairs[0], longPairs, &ps.store), 0);
    EXPECT_TRUE(l.tooLong);
    EXPECT_FALSE(l.tooShort);
    // A gap of 2000 is not long, while 3050 is long and joins.
    EXPECT_EQ(l.add(1, longPairs[1], longPairs, &ps.store), SVfalsePairCluster::notLongSpan);
    EXPECT_EQ(l.add(2, longPairs[2], longPairs, &ps.store), 0);

    // Same orientations: no span class, no store needed.
    Pairs same{mk(0, 1000, true, 0, 1200, true)};
    SVfalsePairCluster n(300, false);
    feed(n, same);
    EXPECT_FALSE(n.tooShort || n.tooLong);
}

// Cluster a holds only 1000/5000, and b holds the other three pairs, which a takes in during the
// merge.
TEST(SVfalsePairCluster, MergeDropsNearDuplicatesInPairMode) {
    Pairs pairs{mk(0, 1000, true, 1, 5000, true), mk(0, 1002, true, 1, 5002, true),
                mk(0, 1003, true, 1, 5000, true), mk(0, 1004, true, 1, 5001, true)};
    SVfalsePairCluster a(300, false), b(300, false);
    ASSERT_EQ(a.add(0, pairs[0], pairs, nullptr), 0);
    for (int i = 1; i < 4; ++i) ASSERT_EQ(b.add(i, pairs[(size_t)i], pairs, nullptr), 0);
    ASSERT_TRUE(a.mergeCluster(&b, pairs));
    // 1002/5002 lies within 2 of 1000/5000; 1003 is 3 off and joins; 1004/5001
    // then lies within 2 of the pair that joined in this merge.
    EXPECT_EQ(a.pairIdx, (std::set<int>{0, 2}));
    EXPECT_EQ(a.maxPos1, 1004);  // bounds take the other's
    EXPECT_EQ(a.maxPos2, 5002);
    EXPECT_EQ(a.posList1, (std::vector<int>{1000}));

    SVfalsePairCluster other(300, false);
    Pairs flipped{mk(0, 1000, false, 1, 5000, true)};
    feed(other, flipped);
    // Clusters whose orientations differ are not merged.
    EXPECT_FALSE(a.mergeCluster(&other, flipped));

    // The span classes must match: a too-short cluster refuses a cluster that is not too short,
    // and accepts one once both are marked.
    a.tooShort = true;
    EXPECT_FALSE(a.mergeCluster(&b, pairs));
    b.tooShort = true;
    EXPECT_TRUE(a.mergeCluster(&b, pairs));
}

// In read-read mode a merge takes every pair of the other cluster, with no near-duplicate check.
TEST(SVfalsePairCluster, ReadReadMergeIsAUnion) {
    Pairs pairs{mk(0, 100, true, 1, 500, true), mk(0, 101, true, 1, 501, true)};
    SVfalsePairCluster a(10, true), b(10, true);
    ASSERT_EQ(a.add(0, pairs[0], pairs, nullptr), 0);
    ASSERT_EQ(b.add(1, pairs[1], pairs, nullptr), 0);
    ASSERT_TRUE(a.mergeCluster(&b, pairs));
    EXPECT_EQ(a.pairIdx, (std::set<int>{0, 1}));
    // Kept as reports were made: the merged pair does not enter the mode.
    a.setEffectiveCoords();
    EXPECT_EQ(a.effPos1, 100);
    EXPECT_EQ(a.effPos2, 500);
}

// Pruning measures each pair's distance from the cluster mean against a deviation, drops the pairs
// beyond it, and reports whether any were dropped.
TEST(SVfalsePairCluster, PruningOutliers) {
    {
        Pairs pairs{mk(0, 1000, true, 1, 5000, true), mk(0, 1000, true, 1, 5000, true),
                    mk(0, 1001, true, 1, 5001, true)};
        SVfalsePairCluster c(300, false);
        feed(c, pairs);
        EXPECT_TRUE(c.pruneSelfOutliers(pairs));  // both deviations truncate to 0
        EXPECT_EQ(c.pairIdx, (std::set<int>{0, 1}));
        EXPECT_EQ(c.maxPos1, 1000);
        EXPECT_EQ(c.maxPos2, 5000);
        // The bounds are recomputed from the pairs that remain, but the position list keeps all
        // three entries.
        EXPECT_EQ(c.posList1.size(), 3u);
    }
    {
        Pairs pairs(6, mk(0, 100, true, 1, 4100, true));
        pairs.push_back(mk(0, 400, true, 1, 4400, true));
        SVfalsePairCluster c(400, false);
        feed(c, pairs);
        EXPECT_TRUE(c.pruneSelfOutliers(pairs));  // mean 142, deviation 104
        EXPECT_EQ(c.size(), 6);
        // The pair at 400 lies far beyond the mean of 142 and is dropped, so both first-end bounds
        // shrink to 100.
        EXPECT_EQ(c.pairIdx.count(6), 0u);
        EXPECT_EQ(c.maxPos1, 100);
        EXPECT_EQ(c.minPos1, 100);
    }
    {
        Pairs pairs{mk(0, 100, true, 1, 4100, true), mk(0, 300, true, 1, 4300, true)};
        SVfalsePairCluster c(400, false);
        feed(c, pairs);
        EXPECT_FALSE(c.pruneSelfOutliers(pairs));  // two pairs are left alone
        Pairs same(4, mk(0, 100, true, 1, 4100, true));
        SVfalsePairCluster s(400, false);
        feed(s, same);
        // Four identical pairs have no deviation and no outlier, so nothing is removed and the
        // call returns false.
        EXPECT_FALSE(s.pruneSelfOutliers(same));
    }
}

TEST(SVfalsePairCluster, EffectivePositionsQueryJumpsAndReadIds) {
    Pairs pairs{mk(0, 100, true, 1, 4200, false, 7), mk(0, 150, true, 1, 4100, false, 5)};
    pairs[0].queryJump = 3;
    pairs[1].queryJump = 6;
    SVfalsePairCluster c(400, false);
    feed(c, pairs);
    c.setEffectiveCoords();
    // The effective position of an end is the innermost one for its orientation: the highest
    // position for a forward end and the lowest for a reverse one.
    EXPECT_EQ(c.effPos1, 150);   // forward first end: its highest position
    EXPECT_EQ(c.effPos2, 4100);  // reverse second end: its lowest
    c.dir1 = false;
    c.dir2 = true;
    c.setEffectiveCoords();
    EXPECT_EQ(c.effPos1, 100);
    EXPECT_EQ(c.effPos2, 4200);
    // The average of query jumps 3 and 6 is 4.5.
    c.setAvgQueryJump(pairs);
    EXPECT_FLOAT_EQ(c.avgQueryJump, 4.5f);
    std::vector<int> ids{1};
    // The read ids of the cluster's pairs are appended in index order (7 then 5) after what the
    // vector already holds.
    c.getSectionSeqIds(0, 0, ids, pairs);
    EXPECT_EQ(ids, (std::vector<int>{1, 7, 5}));

    // In read-read mode the effective positions are the most frequent ones: 104 appears twice
    // among the first ends, and 500 twice among the second ends.
    Pairs rr{mk(0, 100, true, 1, 500, true), mk(0, 104, true, 1, 503, true), mk(0, 104, true, 1, 500, true)};
    SVfalsePairCluster m(10, true);
    feed(m, rr);
    m.setEffectiveCoords();
    EXPECT_EQ(m.effPos1, 104);
    EXPECT_EQ(m.effPos2, 500);
}
