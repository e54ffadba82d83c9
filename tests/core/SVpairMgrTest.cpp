/*
 * Tests the false-pair manager from addFP through prep: how each pair's ends are ordered,
 * pair-mode and read-read clustering, merging, pruning, the high-confidence p-value cut, the merge
 * test, coverage taken from depth maps, and forward lookup through getSectionClusters. In pair
 * mode the depth map's longest interval sets both the window and the merge distance, so windowOf
 * adds a single interval on reference 99, which no pair uses, to control them without changing
 * coverage. After prep the cluster list may keep null slots, and present skips them. The last test
 * runs random data through the whole pipeline and recounts each cluster by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "DepthMap.h"
#include "SVTestSupport.h"
#include "SVpairMgr.h"

namespace {
// One accno shared by pairs whose name no assertion reads.
const stringbuffer NAME = svtest::text("read");

// A depth map whose longest interval is `length`, on a reference no test uses.
void windowOf(DepthMap& d, int length) { d.addDepthEntry(99, 1, length, 0); }

// Keeps list order, which after prep is the sorted reporting order.
std::vector<SVfalsePairCluster*> present(const SVfalsePairMgr& m) {
    std::vector<SVfalsePairCluster*> out;
    for (SVfalsePairCluster* c : m.clusters)
        if (c) out.push_back(c);
    return out;
}
}  // namespace

TEST(SVfalsePairMgr, AddingPutsTheLowerEndFirst) {
    SVfalsePairMgr pm(false, 4);
    // Arguments run end by end, then seqId, accno, sameOrder and query jump; (3,500) lies above
    // (1,900), so the ends are swapped.
    pm.addFP(3, 500, true, 1, 900, false, 11, svtest::text("r11"), true, 42);
    pm.addFP(1, 700, false, 1, 800, true, 12, svtest::text("r12"), false, 42);
    // Equal positions are dropped even though the references differ.
    pm.addFP(1, 300, true, 2, 300, true, 13, NAME, true, 0);  // equal positions: ignored
    ASSERT_EQ(pm.pairList.size(), 2u);
    const SVfalsePair& a = pm.pairList[0];
    EXPECT_EQ(std::make_tuple(a.refId1, a.pos1, a.dir1, a.refId2, a.pos2, a.dir2, a.sameOrder, a.queryJump),
              std::make_tuple(1, 900, false, 3, 500, true, false, 0));
    EXPECT_STREQ(a.accno.c_str(), "r11");
    EXPECT_TRUE(pm.pairList[1].sameOrder);

    SVfalsePairMgr rr(true, 4);
    rr.addFP(3, 500, true, 1, 900, false, 11, NAME, true, 42);
    // In read-read mode the caller's sameOrder flag and query jump 42 are stored as given.
    EXPECT_TRUE(rr.pairList[0].sameOrder);  // the caller's flag
    EXPECT_EQ(rr.pairList[0].queryJump, 42);
}

TEST(SVfalsePairMgr, PairModeClustersOncePerPlacementAndDropsSingles) {
    DepthMap depth;
    windowOf(depth, 100);
    SVfalsePairMgr pm(false, 3);
    pm.addFP(0, 1000, true, 1, 5000, true, 3, NAME, true, 0);
    pm.addFP(0, 1000, true, 1, 5000, true, 4, NAME, true, 0);  // same placement, other read
    pm.addFP(0, 1020, true, 1, 5010, true, 5, NAME, true, 0);
    pm.addFP(0, 9000, true, 1, 5010, true, 6, NAME, true, 0);  // alone
    // Window and merge distance both take the depth map's longest interval, 100.
    pm.prep(nullptr, &depth, 0);
    EXPECT_EQ(pm.window, 100);
    EXPECT_EQ(pm.mergeDistance, 100);
    auto cs = present(pm);
    ASSERT_EQ(cs.size(), 1u);
    // Two reads at the same placement count once, so three nearby pairs make a cluster of 2; the
    // pair at 9000 alone is dropped.
    EXPECT_EQ(cs[0]->size(), 2);
    EXPECT_FALSE(cs[0]->isOpen);
    // With a single cluster hcPval stays at 0.05, and the reference maps are emptied by the end of
    // prep.
    EXPECT_FLOAT_EQ(pm.hcPval, 0.05f);
    EXPECT_TRUE(pm.refMaps.empty());

    // Without a depth map pair mode has no window: nothing is kept.
    SVfalsePairMgr none(false, 3);
    none.addFP(0, 1000, true, 1, 5000, true, 3, NAME, true, 0);
    none.addFP(0, 1001, true, 1, 5001, true, 4, NAME, true, 0);
    none.prep(nullptr, nullptr, 0);
    EXPECT_EQ(none.window, 0);
    EXPECT_TRUE(present(none).empty());
}

TEST(SVfalsePairMgr, PairTakenByTwoClustersMergesThem) {
    SVfalsePairMgr rr(true, 3);
    rr.addFP(0, 100, true, 1, 500, true, 3, NAME, true, 2);
    // 520 lies outside the first cluster; the third pair fits both clusters, so they merge into
    // one with all three pairs.
    rr.addFP(0, 101, true, 1, 520, true, 4, NAME, true, 4);  // second end out of the first cluster
    rr.addFP(0, 105, true, 1, 510, true, 5, NAME, true, 6);  // both take it
    rr.prep(nullptr, nullptr, 0);
    auto cs = present(rr);
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_EQ(cs[0]->pairIdx, (std::set<int>{0, 1, 2}));
    // The merged cluster's average query jump is (2 + 4 + 6) / 3 = 4, and the null slot left by
    // the merge is removed from the list.
    EXPECT_FLOAT_EQ(cs[0]->avgQueryJump, 4.0f);
    EXPECT_EQ(rr.clusters.size(), 1u);
}

TEST(SVfalsePairMgr, HighConfidenceThresholdOverFortyClusters) {
    DepthMap depth;
    windowOf(depth, 100);
    SVfalsePairMgr pm(false, 3);
    for (int k = 0; k < 40; ++k) {
        // Each k gives a separate cluster of two pairs, 5 apart at both ends.
        pm.addFP(0, 10000 * (k + 1), false, 1, 20000 * (k + 1), true, 3, NAME, true, 0);
        pm.addFP(0, 10000 * (k + 1) + 5, false, 1, 20000 * (k + 1) + 5, true, 4, NAME, true, 0);
    }
    pm.prep(nullptr, &depth, 0);
    EXPECT_EQ(present(pm).size(), 40u);
    // Equals 0.05 divided by the 40 clusters, where one cluster above kept 0.05.
    EXPECT_FLOAT_EQ(pm.hcPval, 0.00125f);
}

TEST(SVfalsePairMgr, PrunedClusterTakesInOneNeighbour) {
    DepthMap depth;
    windowOf(depth, 100);
    SVfalsePairMgr pm(false, 3);
    const int A[][2] = {{1000, 5000}, {1001, 5090}, {1002, 5000}, {1003, 5000}, {1004, 5000}, {1005, 5000}, {1090, 5090}};
    const int B[][2] = {{1010, 4985}, {1030, 4986}};
    int id = 3;
    for (const auto& p : A) pm.addFP(0, p[0], true, 1, p[1], false, id++, NAME, true, 0);
    for (const auto& p : B) pm.addFP(0, p[0], true, 1, p[1], false, id++, NAME, true, 0);
    // The expected indices match the pair list sorted by first position: 1 (1001/5090) and 8
    // (1090/5090) leave, and 6 and 7 (1010 and 1030) come from the neighbour.
    pm.prep(nullptr, &depth, 0);
    auto cs = present(pm);
    ASSERT_EQ(cs.size(), 1u);
    // 1090 and the span outlier 1001/5090 leave; the neighbour's pairs join.
    EXPECT_EQ(cs[0]->pairIdx, (std::set<int>{0, 2, 3, 4, 5, 6, 7}));
    // Forward first ends report their largest position and reverse second ends their smallest:
    // 1030 and min(4985, 4986, 5000) = 4985.
    EXPECT_EQ(std::make_tuple(cs[0]->effPos1, cs[0]->effPos2), std::make_tuple(1030, 4985));
    EXPECT_EQ(cs[0]->coverage1, 7);  // no true pairs at either end
    EXPECT_FLOAT_EQ(cs[0]->frequency, 100.0f);
}

TEST(SVfalsePairMgr, MergeTestNeedsCloseOverlappingEnds) {
    SVfalsePairMgr pm(false, 3);
    // Ends count as close when they are at most 50 apart: 140 - 100 = 40 passes, while 151 or 451
    // is 51 away and fails.
    pm.mergeDistance = 50;
    pm.pairList.push_back(SVfalsePair{0, 0, 100, 400, 3, true, false, NAME, true, 0});
    pm.pairList.push_back(SVfalsePair{0, 0, 140, 420, 4, true, false, NAME, true, 0});
    auto make = [&](int idx, int e1, int e2) {
        // Each hand-made cluster indexes one pair of pm.pairList, which mergeTest can read through
        // pairIdx.
        auto* c = new SVfalsePairCluster(100, false);
        c->pairIdx.insert(idx);
        c->dir1 = true;
        c->effPos1 = e1;
        c->effPos2 = e2;
        return std::unique_ptr<SVfalsePairCluster>(c);
    };
    const struct {
        const char* what;
        int a1, a2, b1, b2;
        bool want;
    } CASES[] = {
        {"close ends", 100, 400, 140, 420, true},
        {"first ends too far", 100, 400, 151, 420, false},
        {"second ends too far", 100, 400, 140, 451, false},
        {"spans do not overlap", 100, 120, 140, 160, false},
    };
    for (const auto& k : CASES) {
        SCOPED_TRACE(k.what);
        auto a = make(0, k.a1, k.a2), b = make(1, k.b1, k.b2);
        EXPECT_EQ(pm.mergeTest(a.get(), b.get()), k.want);
    }
    auto a = make(0, 100, 400), b = make(1, 140, 420);
    // A differing second direction refuses a merge, as does a null partner.
    b->dir2 = true;
    EXPECT_FALSE(pm.mergeTest(a.get(), b.get()));
    EXPECT_FALSE(pm.mergeTest(a.get(), nullptr));
}

TEST(SVfalsePairMgr, CoverageFromDepthsAndForwardLookup) {
    DepthMap depth;
    // Reference 0 gets depth 3 over 50..150 and reference 1 depth 1 over 400..600.
    for (int k = 0; k < 3; ++k) depth.addDepthEntry(0, 50 + k, 150, 0);
    depth.addDepthEntry(1, 400, 600, 0);
    SVfalsePairMgr rr(true, 3);
    rr.addFP(0, 100, true, 1, 500, true, 7, NAME, true, 0);
    rr.addFP(0, 104, true, 1, 500, true, 8, NAME, true, 0);
    rr.prep(nullptr, &depth, 0);
    auto cs = present(rr);
    ASSERT_EQ(cs.size(), 1u);
    SVfalsePairCluster* c = cs[0];
    EXPECT_EQ(std::make_tuple(c->effPos1, c->effPos2), std::make_tuple(100, 500));
    // Coverage is members plus depth: 2 + 3 = 5 and 2 + 1 = 3; the better end, 2/3, gives
    // frequency 66.67% and coverage 3.
    EXPECT_EQ(std::make_tuple(c->coverage1, c->coverage2, c->coverage, c->pairs), std::make_tuple(5, 3, 3, 2));
    EXPECT_FLOAT_EQ(c->frequency, 200.0f / 3.0f);

    int end = 0;
    bool first = false;
    std::vector<int> ids;
    // Position 50 comes before the cluster's start at 100, so nothing is found.
    EXPECT_EQ(rr.getSectionClusters(0, 50, end, first, ids), nullptr);
    EXPECT_EQ(rr.getSectionClusters(0, 100, end, first, ids), c);
    // end is the largest position of the matched end, first says which end matched, and ids holds
    // the members' seqIds.
    EXPECT_EQ(end, 104);
    EXPECT_TRUE(first);
    EXPECT_EQ(ids, (std::vector<int>{7, 8}));
    EXPECT_EQ(rr.getSectionClusters(0, 90, end, first, ids), nullptr);  // only forward
    EXPECT_EQ(rr.getSectionClusters(1, 500, end, first, ids), c);
    EXPECT_FALSE(first);
    EXPECT_EQ(end, 500);
    // Once found, an end is not returned again by the same query.
    EXPECT_EQ(rr.getSectionClusters(1, 500, end, first, ids), nullptr);
}

// Random observations and true-pair spans through the whole pipeline; every
// cluster is checked against a recount from the observations and intervals.
TEST(SVfalsePairMgr, RandomPipelineAgainstRecount) {
    for (bool readRead : {false, true}) {
        SCOPED_TRACE(readRead ? "read-read mode" : "pair mode");
        std::mt19937 rng(readRead ? 7 : 31);
        svtest::PairStore ps(40);
        DepthMap depth;
        std::vector<std::tuple<int, int, int>> intervals;
        for (int k = 0; k < 300; ++k) {
            int r = (int)(rng() % 3), a = 1 + (int)(rng() % 20000), len = 200 + (int)(rng() % 300);
            // Only intervals the map accepts go into the recount list.
            if (depth.addDepthEntry(r, a, a + len, k)) intervals.emplace_back(r, a, a + len);
        }
        SVfalsePairMgr m(readRead, 3);
        for (int g = 0; g < 60; ++g) {
            int r1 = (int)(rng() % 3), r2 = (int)(rng() % 3);
            int p1 = 1 + (int)(rng() % 20000), p2 = 1 + (int)(rng() % 20000);
            bool d1 = rng() & 1, d2 = rng() & 1;
            int members = 1 + (int)(rng() % 6);
            for (int k = 0; k < members; ++k) {
                // Jitter is smaller in read-read mode, 8 against 150 in pair mode.
                int jitter = readRead ? 8 : 150;
                int q1 = p1 + (int)(rng() % (unsigned)jitter), q2 = p2 + (int)(rng() % (unsigned)jitter);
                int seqId = svtest::FIRST_READ + (int)(rng() % 40);
                m.addFP(r1, q1, d1, r2, q2, d2, seqId, svtest::text("p" + std::to_string(seqId)), rng() & 1,
                        (int)(rng() % 50));
            }
        }
        m.prep(&ps.store, &depth, 0);

        // Counts recorded intervals that cover p, start included and end excluded.
        auto depthAt = [&](int r, int p) {
            int d = 0;
            for (const auto& iv : intervals)
                if (std::get<0>(iv) == r && std::get<1>(iv) <= p && p < std::get<2>(iv)) ++d;
            return d;
        };
        bool seenNull = false;
        int found = 0;
        const SVfalsePairCluster* prev = nullptr;
        for (const SVfalsePairCluster* c : m.clusters) {
            if (c == nullptr) {
                seenNull = true;
                continue;
            }
            // Present clusters precede every null slot.
            ASSERT_FALSE(seenNull) << "present clusters come first";
            ++found;
            const int n = c->size();
            ASSERT_GE(n, 2);
            std::set<std::pair<int, int>> places;
            for (int i : c->pairIdx) {
                const SVfalsePair& p = m.pairList[(size_t)i];
                EXPECT_EQ(std::make_tuple(p.refId1, p.refId2, p.dir1, p.dir2),
                          std::make_tuple(c->refId1, c->refId2, c->dir1, c->dir2));
                EXPECT_TRUE(p.pos1 >= c->minPos1 && p.pos1 <= c->maxPos1);
                EXPECT_TRUE(p.pos2 >= c->minPos2 && p.pos2 <= c->maxPos2);
                // Each stored pair has its lower end first, as addFP arranges.
                EXPECT_TRUE(p.refId1 < p.refId2 || p.pos1 < p.pos2);
                bool fresh = places.emplace(p.pos1, p.pos2).second;
                if (!readRead) {
                    // In pair mode two members never share both positions.
                    EXPECT_TRUE(fresh) << "a placement counts once";
                }
            }
            if (!readRead) {
                EXPECT_EQ(c->effPos1, c->dir1 ? c->maxPos1 : c->minPos1);
                EXPECT_EQ(c->effPos2, c->dir2 ? c->maxPos2 : c->minPos2);
            }
            // Coverage at each end is the member count plus the true-pair depth at its effective
            // position.
            const int cov1 = n + depthAt(c->refId1, c->effPos1), cov2 = n + depthAt(c->refId2, c->effPos2);
            EXPECT_EQ(std::make_tuple(c->pairs1, c->pairs2, c->coverage1, c->coverage2), std::make_tuple(n, n, cov1, cov2));
            const float f1 = (float)n / (float)cov1 * 100, f2 = (float)n / (float)cov2 * 100;
            EXPECT_FLOAT_EQ(c->frequency, std::max(f1, f2));
            // Coverage comes from end 2 only when its frequency is strictly higher; ties keep end
            // 1.
            EXPECT_EQ(c->coverage, f1 < f2 ? cov2 : cov1);
            if (prev) {
                // Clusters are ordered by first reference and position, then by the second.
                EXPECT_LE(std::make_tuple(prev->refId1, prev->effPos1, prev->refId2, prev->effPos2),
                          std::make_tuple(c->refId1, c->effPos1, c->refId2, c->effPos2));
            }
            prev = c;
        }
        EXPECT_GT(found, 5);
        if (!readRead) continue;

        // Each end of each cluster is found again by a forward walk.
        std::set<std::pair<int, int>> starts;
        for (const SVfalsePairCluster* c : present(m)) {
            // Each end's smallest position; the set walks them in ascending order, as the forward
            // lookup needs.
            starts.emplace(c->refId1, c->minPos1);
            starts.emplace(c->refId2, c->minPos2);
        }
        int hits = 0;
        for (const auto& s : starts) {
            int end = 0;
            bool first = false;
            std::vector<int> ids;
            SVfalsePairCluster* c = m.getSectionClusters(s.first, s.second, end, first, ids);
            ASSERT_NE(c, nullptr);
            ++hits;
            std::vector<int> want;
            for (int i : c->pairIdx) want.push_back(m.pairList[(size_t)i].seqId);
            // seqIds come back in pairIdx order.
            EXPECT_EQ(ids, want);
            EXPECT_EQ(end, first ? c->maxPos1 : c->maxPos2);
        }
        EXPECT_EQ(hits, (int)starts.size());
    }
}
