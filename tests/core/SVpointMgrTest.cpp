/*
 * Tests single-end point clusters: grouping by makeClusters, the result codes of add, the low- and
 * high-confidence rules, summary, metadata and point lines, forward lookup, and a recount over
 * random points. Points are pushed straight into pointList, and makeClusters sorts and groups them
 * and drops any point left alone. Clusters hold indices into that sorted list, which
 * getSectionClusters and getSectionSeqIds read back. Unlike pair clusters, a point cluster's
 * repeated summary appends a second metadata line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Context.h"
#include "SVTestSupport.h"
#include "SVpointMgr.h"

namespace {
// The aggregate takes refId, pos, dir, then the duplicate flag before seqId.
SVpoint pt(int refId, int pos, bool dir, int seqId = svtest::FIRST_READ, bool dup = false) {
    return SVpoint{refId, pos, dir, dup, seqId};
}

// Member positions of each cluster, in pointIdx order.
std::vector<std::vector<int>> positionsOf(const SVpointMgr& m) {
    std::vector<std::vector<int>> out;
    for (const SVpointCluster* c : m.clusters) {
        std::vector<int> p;
        for (int i : c->pointIdx) p.push_back(m.pointList[(size_t)i].pos);
        out.push_back(p);
    }
    return out;
}
}  // namespace

TEST(SVpointMgr, NearbyPointsClusterAndALateOneStartsAnew) {
    SVpointMgr m(3);
    // Points are pushed unsorted; the clusters below come out ascending, so makeClusters sorts
    // them first.
    for (int pos : {116, 104, 100, 109, 118, 300}) m.pointList.push_back(pt(1, pos, true));
    m.pointList.push_back(pt(1, 100, false));  // other orientation, alone
    m.pointList.push_back(pt(2, 101, false));
    m.pointList.push_back(pt(2, 105, false));
    m.makeClusters();
    // 116 lies above 100 + 10 and above 109 + 5.
    EXPECT_EQ(positionsOf(m), (std::vector<std::vector<int>>{{100, 104, 109}, {116, 118}, {101, 105}}));
    const SVpointCluster* c = m.clusters[0];
    // Each position appears once, so the effective position is the lowest, 100.
    EXPECT_EQ(std::make_tuple(c->refId, c->dir, c->minPos, c->maxPos, c->effPos), std::make_tuple(1, true, 100, 109, 100));
    // Only clustered points are counted: 3 + 2 + 2 = 7 over 3 clusters; the lone points at 300 and
    // at 100 in the other orientation are dropped.
    EXPECT_EQ(m.totalPoints, 7);
    EXPECT_FLOAT_EQ(m.avgClusterSize, 7.0f / 3.0f);
    ASSERT_EQ(m.clusterInfos.size(), 3u);
    EXPECT_EQ(std::make_tuple(m.clusterInfos[0].refId, m.clusterInfos[0].start, m.clusterInfos[0].end), std::make_tuple(1, 100, 109));
}

TEST(SVpointMgr, AddResults) {
    SVpointCluster c;
    // The first point fixes reference, orientation and bounds; from 100, 111 and 89 are rejected
    // while 90 is accepted.
    EXPECT_EQ(c.add(pt(0, 100, true), 0), SVpointCluster::addOkay);
    EXPECT_EQ(c.add(pt(1, 100, true), 1), SVpointCluster::refMismatch);
    EXPECT_EQ(c.add(pt(0, 100, false), 1), SVpointCluster::dirMismatch);
    EXPECT_EQ(c.add(pt(0, 111, true), 1), SVpointCluster::posOutOfRange);
    EXPECT_EQ(c.add(pt(0, 89, true), 1), SVpointCluster::posOutOfRange);
    EXPECT_EQ(c.add(pt(0, 90, true, 3, true), 1), SVpointCluster::addOkay);
    // A known index is counted again but reported as a duplicate.
    EXPECT_EQ(c.add(pt(0, 95, true, 3, true), 1), SVpointCluster::duplicate);
    EXPECT_EQ(c.size(), 2);
    EXPECT_EQ(c.dups, 2);
    EXPECT_EQ(c.posList, (std::vector<int>{100, 90, 95}));
    EXPECT_EQ(std::make_pair(c.minPos, c.maxPos), std::make_pair(90, 100));
}

TEST(SVpointMgr, ConfidenceRules) {
    SVpointMgr m(1);
    const struct {
        int points, coverage, dups, ev0, ev1;
        bool lc, hc;
    } CASES[] = {
        {6, 20, 2, 1, 1, true, false},  // 3 x 2 is not below 6
        {6, 20, 1, 1, 1, true, true},
        {6, 20, 1, 0, 1, true, false},
        {6, 20, 3, 1, 1, false, false},
        {2, 20, 0, 1, 1, true, false},
        {6, 0, 0, 1, 1, false, false},  // no coverage: frequency 0
        {2, 21, 0, 1, 1, false, false},
    };
    for (const auto& k : CASES) {
        SVpointCluster c;
        c.points = k.points;
        c.coverage = k.coverage;
        c.dups = k.dups;
        c.evidenceCounts[0] = k.ev0;
        c.evidenceCounts[1] = k.ev1;
        SCOPED_TRACE(std::to_string(k.points) + "/" + std::to_string(k.coverage) + " dups " + std::to_string(k.dups));
        EXPECT_EQ(m.isAtLeastLCcluster(&c), k.lc);
        EXPECT_EQ(m.isHCcluster(&c), k.hc);
    }
}

TEST(SVpointMgr, SummaryLinesAppendAndPointLines) {
    SVpointCluster c;
    c.add(pt(1, 104, false), 0);
    c.add(pt(1, 100, false), 1);
    c.add(pt(1, 100, false), 2);
    c.setEffectivePos();
    c.region = "geneX";
    c.points = 3;
    c.coverage = 12;
    for (int i = 0; i < 4; ++i) c.evidenceCounts[i] = 1 + i;
    for (int i = 0; i < 4; ++i) c.extraCounts[i] = 5 + i;
    // Frequency 3/12 = 25%; second-end columns print ?, and the metadata adds 4 evidence counts, 4
    // extra counts, 8 ? fields and a final 1.
    c.summary(nullptr);
    const std::string meta = "1\t104\t<--\tgeneX\t?\t?\t?\t\t12\t25.00\t-\tPoint\t1\t2\t3\t4\t5\t6\t7\t8\t?\t?\t?\t?\t?\t?\t?\t?\t1";
    EXPECT_EQ(c.metaText->c_str(), meta);
    EXPECT_STREQ(c.summaryText->c_str(), ">1\t104\t<--\tgeneX\t?\t?\t?\t\t12\t25.00\t-\tPoint");
    // A second summary appends another copy of the metadata.
    c.summary(nullptr);
    EXPECT_EQ(c.metaText->c_str(), meta + meta);

    testsupport::TempDir dir;
    Context ctx(dir.path(), "mapping", false, true, false);
    svtest::PairStore ps(10, &ctx);
    SVpointCluster s;
    s.add(pt(1, 104, false), 0);
    s.add(pt(1, 100, false), 1);
    s.add(pt(1, 100, false), 2);
    s.setEffectivePos();
    s.summary(&ps.store);
    EXPECT_STREQ(s.summaryText->c_str(), ">chrB\t100\t<--\t\t?\t?\t?\t\t0\t0.00\t-\tPoint");
    ctx.extendedReportColumns = true;
    // Cleared so that the next summary's line can be compared on its own.
    s.summaryText.reset();
    s.summary(&ps.store);
    EXPECT_STREQ(s.summaryText->c_str(), ">chrB\t100\t<--\t\t?\t?\t?\t\t0\t0.00\t-\tPoint\t0\t0\t0\t0");

    stringbuffer out;
    // Point lines right-align the accno to width 20 and the position to width 10, then show + or
    // -.
    pt(1, 1234, true, svtest::FIRST_READ + 2).display(out, &ps.store);
    pt(1, 5, false, svtest::FIRST_READ).display(out, &ps.store);
    EXPECT_STREQ(out.c_str(),
                 "                  p2      1234     +\n"
                 "                  p0         5     -\n");
}

TEST(SVpointMgr, ForwardLookupListsReadsWithinTheCluster) {
    SVpointMgr m(2);
    m.pointList = {pt(0, 100, true, 10), pt(0, 103, true, 11), pt(0, 108, true, 12), pt(0, 100, true, 13),
                   pt(1, 50, false, 14), pt(1, 52, false, 15)};
    m.makeClusters();
    ASSERT_EQ(m.clusters.size(), 2u);
    int end = 0;
    std::vector<int> ids;
    EXPECT_EQ(m.getSectionClusters(0, 90, end, ids), nullptr);
    // Position 100 holds two of the four points; end is the largest position, 108.
    EXPECT_EQ(m.getSectionClusters(0, 100, end, ids), m.clusters[0]);  // effective position 100
    EXPECT_EQ(end, 108);
    EXPECT_EQ(ids, (std::vector<int>{10, 13, 11, 12}));  // members in sorted-list order
    // A cluster already returned is not found again.
    EXPECT_EQ(m.getSectionClusters(0, 100, end, ids), nullptr);
    ids.clear();
    EXPECT_EQ(m.getSectionClusters(1, 50, end, ids), m.clusters[1]);
    EXPECT_EQ(ids, (std::vector<int>{14, 15}));
    EXPECT_EQ(m.getSectionClusters(1, 60, end, ids), nullptr);

    std::vector<int> part;
    // Only members inside 101..108 are listed.
    m.clusters[0]->getSectionSeqIds(0, 101, 108, part, m.pointList);
    EXPECT_EQ(part, (std::vector<int>{11, 12}));
}

// Random points: every cluster against a recount of its members.
TEST(SVpointMgr, RandomPointsAgainstRecount) {
    std::mt19937 rng(113);
    SVpointMgr m(3);
    for (int k = 0; k < 400; ++k)
        m.pointList.push_back(pt((int)(rng() % 3), 1 + (int)(rng() % 3000), rng() & 1, (int)(rng() % 100), rng() % 5 == 0));
    m.makeClusters();
    int total = 0;
    for (size_t k = 0; k < m.clusters.size(); ++k) {
        const SVpointCluster* c = m.clusters[k];
        ASSERT_GE(c->size(), 2);
        total += c->size();
        int dups = 0, lo = 2147483647, hi = 0;
        std::map<int, int> counts;
        std::vector<int> order;
        for (int i : c->pointIdx) {
            const SVpoint& p = m.pointList[(size_t)i];
            EXPECT_EQ(std::make_pair(p.refId, p.dir), std::make_pair(c->refId, c->dir));
            dups += p.isDuplicate;
            lo = std::min(lo, p.pos);
            hi = std::max(hi, p.pos);
            if (counts[p.pos]++ == 0) order.push_back(p.pos);
        }
        EXPECT_EQ(std::make_tuple(c->dups, c->minPos, c->maxPos), std::make_tuple(dups, lo, hi));
        int best = order[0];
        // The most frequent position wins, and a tie keeps the first one met in pointIdx order.
        for (int p : order)
            if (counts[p] > counts[best]) best = p;
        EXPECT_EQ(c->effPos, best);
        if (k > 0) {
            const SVpointCluster* b = m.clusters[k - 1];
            // Clusters are ordered by reference, then by effective position.
            EXPECT_LE(std::make_pair(b->refId, b->effPos), std::make_pair(c->refId, c->effPos));
        }
    }
    EXPECT_EQ(m.totalPoints, total);
    EXPECT_GT(m.clusters.size(), 20u);
}

TEST(SVpointMgrDeathTest, PointLinesNeedAStore) {
    stringbuffer out;
    // Printing a point line stops on an assertion when no store is given.
    EXPECT_DEATH(pt(0, 1, true).display(out, nullptr), "readStore != nullptr");
}
