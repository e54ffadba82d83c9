/*
 * Tests how clusters of false pairs are reported: which end's frequency wins, the low- and
 * high-confidence rules, the same-reference span p-value, skipping deep regions, summary and
 * metadata lines, distance and kind columns, pair and cluster display, manager display and span
 * histograms. The helpers build pairs and closed clusters by hand rather than through the
 * manager's clustering, so each test sets only the fields it checks. Each cluster's indices point
 * into the same Pairs vector that is later passed to getPval, display or showHistogram, so that
 * vector must stay the one the cluster was built from. The death tests show that a pair cluster's
 * summary may run only once, and that distance needs a store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Context.h"
#include "DepthMap.h"
#include "OutputFile.h"
#include "SVTestSupport.h"
#include "SVpairMgr.h"

namespace {
using Pairs = std::vector<SVfalsePair>;

// Arguments come end by end, but the aggregate takes both references first, then both positions,
// then seqId and the two directions, so this reordering must follow the struct's field order;
// every pair gets accno p0 and the trailing true and 0.
SVfalsePair mk(int ref1, int pos1, bool dir1, int ref2, int pos2, bool dir2, int seqId = svtest::FIRST_READ) {
    return SVfalsePair{ref1, ref2, pos1, pos2, seqId, dir1, dir2, svtest::text("p0"), true, 0};
}

// A closed cluster holding every pair of the list, positions set as given.
std::unique_ptr<SVfalsePairCluster> clusterOf(const Pairs& pairs, bool readRead = false) {
    std::unique_ptr<SVfalsePairCluster> c(new SVfalsePairCluster(1000000, readRead));
    // Needs a non-empty list: references and orientations come from the first pair only, and later
    // pairs are assumed to match them.
    const SVfalsePair& p = pairs[0];
    c->refId1 = p.refId1;
    c->refId2 = p.refId2;
    c->dir1 = p.dir1;
    c->dir2 = p.dir2;
    for (int i = 0; i < (int)pairs.size(); ++i) {
        // Indices are 0..n-1 into this same list, which is why callers pass the same Pairs to the
        // methods that read members.
        c->pairIdx.insert(i);
        c->minPos1 = std::min(c->minPos1, pairs[(size_t)i].pos1);
        c->maxPos1 = std::max(c->maxPos1, pairs[(size_t)i].pos1);
        c->minPos2 = std::min(c->minPos2, pairs[(size_t)i].pos2);
        c->maxPos2 = std::max(c->maxPos2, pairs[(size_t)i].pos2);
        c->posList1.push_back(pairs[(size_t)i].pos1);
        c->posList2.push_back(pairs[(size_t)i].pos2);
    }
    // Runs last because it reads the bounds gathered above; in the summary test, forward first
    // ends report 1000 (their largest position) and reverse second ends report 5000 (their
    // smallest).
    c->setEffectiveCoords();
    return c;
}

// A deletion: first end forward, second reverse, spans beyond the library's mean.
Pairs deletion(const std::vector<int>& excess) {
    // Pair i starts at 1000 + i and its second end lies MEAN_DIST + excess[i] further on, with its
    // own seqId, so excess 0 gives exactly the library's mean span and excess 3000 gives a span
    // 3000 longer.
    Pairs pairs;
    for (int i = 0; i < (int)excess.size(); ++i)
        pairs.push_back(mk(0, 1000 + i, true, 0, 1000 + i + svtest::MEAN_DIST + excess[(size_t)i], false,
                           svtest::FIRST_READ + i));
    return pairs;
}

// The histogram is written to a file that dies on error, and the file is closed before it is read
// back so that all the text is on disk.
std::string histogram(SVfalsePairCluster& c, svtest::PairStore& ps, const Pairs& pairs) {
    testsupport::TempDir dir;
    OutputFile out;
    out.open(dir.file("hist.txt").c_str(), OutputFile::WRITE_MODE, OutputFile::DIE_ON_ERROR);
    c.showHistogram(&ps.store, &out, pairs);
    out.close();
    return testsupport::readFile(dir.file("hist.txt"));
}
}  // namespace

// The end with the higher pairs-to-coverage percentage supplies frequency and coverage, e.g. 4/20
// = 20% against 4/16 = 25% picks end 2 with coverage 16; ties keep end 1, and zero coverage scores
// 0%.
TEST(SVfalsePairReport, FinalFrequencyTakesTheBetterEnd) {
    const struct {
        int pairs1, cov1, pairs2, cov2;
        float freq;
        int cov, side;
    } CASES[] = {
        {4, 20, 4, 16, 25.0f, 16, 2},
        {4, 16, 4, 16, 25.0f, 16, 1},  // equal: end 1
        {3, 10, 1, 10, 30.0f, 10, 1},
        {2, 0, 2, 8, 25.0f, 8, 2},  // no coverage counts 0
        {0, 0, 0, 0, 0.0f, 0, 1},
    };
    for (const auto& k : CASES) {
        // A fresh cluster for each case, so no result carries over to the next one.
        SVfalsePairCluster c(10, true);
        c.pairs1 = k.pairs1;
        c.coverage1 = k.cov1;
        c.pairs2 = k.pairs2;
        c.coverage2 = k.cov2;
        c.computeFinalFrequency();
        EXPECT_FLOAT_EQ(c.frequency, k.freq);
        EXPECT_EQ(c.coverage, k.cov);
        EXPECT_EQ(c.finalSide, k.side);
    }
}

// The cases put the LC frequency bound between 9.99 and 25 and the HC bound between 24.9 and 25,
// with HC also needing 3 pairs; the two ends lie on different references.
TEST(SVfalsePairReport, ConfidenceRules) {
    SVfalsePairMgr pm(false, 3);
    SVfalsePairCluster c(100, false);
    c.refId1 = 0;
    c.refId2 = 1;
    const struct {
        int pairs;
        float freq;
        bool lc, hc;
    } CASES[] = {{3, 25.0f, true, true}, {2, 25.0f, true, false}, {3, 9.99f, false, false}, {3, 24.9f, true, false}};
    for (const auto& k : CASES) {
        c.pairs = k.pairs;
        c.frequency = k.freq;
        EXPECT_EQ(pm.isAtLeastLCcluster(&c), k.lc) << k.pairs << " " << k.freq;
        EXPECT_EQ(pm.isHCcluster(&c, nullptr), k.hc) << k.pairs << " " << k.freq;
    }

    // In read-read mode, 3 pairs at 30% are not enough for HC until evidenceCounts[0] and
    // detailCounts[1] are set, and even then 2 pairs fail.
    SVfalsePairMgr rr(true, 3);
    SVfalsePairCluster r(10, true);
    r.pairs = 3;
    r.frequency = 30.0f;
    EXPECT_FALSE(rr.isHCcluster(&r, nullptr));
    r.evidenceCounts[0] = 1;
    r.detailCounts[1] = 1;
    EXPECT_TRUE(rr.isHCcluster(&r, nullptr));
    r.pairs = 2;
    EXPECT_FALSE(rr.isHCcluster(&r, nullptr));
}

TEST(SVfalsePairReport, SameReferenceSpansNeedASmallPValue) {
    svtest::PairStore ps;
    SVfalsePairMgr pm(false, 3);
    pm.hcPval = 0.05f;
    Pairs normal = deletion({0, 0, 0});
    auto n = clusterOf(normal);
    EXPECT_GT(n->getPval(&ps.store, normal), 0.99f);
    // isHCcluster reads member pairs through the manager's pairList, so that list must hold the
    // same pairs the cluster indexes.
    pm.pairList = normal;
    n->pairs = 3;
    n->frequency = 50.0f;
    EXPECT_FALSE(pm.isHCcluster(n.get(), &ps.store));
    // Spans right at the mean give a p-value near 1, so the store-backed check refuses HC; spans
    // about 3000 longer fall below hcPval and pass.
    EXPECT_TRUE(pm.isHCcluster(n.get(), nullptr));  // no store: no span test

    Pairs longer = deletion({3000, 3010, 3020});
    auto l = clusterOf(longer);
    pm.pairList = longer;
    l->pairs = 3;
    l->frequency = 50.0f;
    EXPECT_LT(l->getPval(&ps.store, longer), 0.05f);
    EXPECT_TRUE(pm.isHCcluster(l.get(), &ps.store));
}

TEST(SVfalsePairReport, DeepRegionsAreSkipped) {
    DepthMap depth;
    // Twenty-five true-pair intervals on reference 0 cover 500..9000, so both cluster ends sit at
    // depth 25.
    for (int k = 0; k < 25; ++k) depth.addDepthEntry(0, 500 + k, 9000, 0);
    Pairs pairs{mk(0, 1000, true, 0, 4000, false), mk(0, 1010, true, 0, 4010, false)};
    auto c = clusterOf(pairs);
    EXPECT_TRUE(c->skipCluster(&depth));  // mean depth 25 > 10 x 2
    EXPECT_FALSE(c->skipCluster(nullptr));
    Pairs other{mk(2, 1000, true, 2, 4000, false), mk(2, 1010, true, 2, 4010, false)};
    // A null map, a reference absent from the map, a read-read cluster and a cluster across two
    // deep references are all kept.
    EXPECT_FALSE(clusterOf(other)->skipCluster(&depth));  // not in the map: -1
    EXPECT_FALSE(clusterOf(pairs, true)->skipCluster(&depth));
    for (int k = 0; k < 25; ++k) depth.addDepthEntry(1, 500 + k, 9000, 0);
    Pairs cross{mk(0, 1000, true, 1, 4000, false), mk(0, 1010, true, 1, 4010, false)};
    EXPECT_FALSE(clusterOf(cross)->skipCluster(&depth));
}

// Metadata columns are: first reference, position, arrow, region, the same for the second end,
// coverage, frequency to two decimals, distance (- here), kind, then the 4 evidence, 4 extra and 8
// detail counts, and a final field.
TEST(SVfalsePairReport, SummaryAndMetadataLines) {
    Pairs cross{mk(0, 1000, true, 1, 5000, false), mk(0, 990, true, 1, 5010, false)};
    auto c = clusterOf(cross);
    c->region1 = "geneA";
    c->coverage = 16;
    c->frequency = 25.0f;
    for (int i = 0; i < 4; ++i) c->evidenceCounts[i] = 1 + i;
    for (int i = 0; i < 4; ++i) c->extraCounts[i] = 5 + i;
    for (int i = 0; i < 8; ++i) c->detailCounts[i] = 9 + i;
    // Without a store, references print as their ids and the summary line is the metadata line
    // with a leading > and without the counts.
    c->summary(nullptr, nullptr, nullptr);
    EXPECT_STREQ(c->metaText->c_str(),
                 "0\t1000\t-->\tgeneA\t1\t5000\t<--\t\t16\t25.00\t-\tRegion\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t"
                 "14\t15\t16\t0");
    EXPECT_STREQ(c->summaryText->c_str(), ">0\t1000\t-->\tgeneA\t1\t5000\t<--\t\t16\t25.00\t-\tRegion");

    testsupport::TempDir dir;
    Context ctx(dir.path(), "mapping", false, true, false);
    ctx.extendedReportColumns = true;
    svtest::PairStore ps(10, &ctx);
    auto s = clusterOf(cross);
    s->evidenceCounts[3] = 7;
    // With a store and extendedReportColumns, reference names come from the store and only the
    // four evidence counts are appended.
    s->summary(&ps.store, nullptr, nullptr);
    EXPECT_STREQ(s->summaryText->c_str(), ">chrA\t1000\t-->\t\tchrB\t5000\t<--\t\t0\t0.00\t-\tRegion\t0\t0\t0\t7");
}

// The excesses 1400, 1500 and 1600 over the mean give a reported distance of 1500; ends on
// different references give INT_MAX, and a summary made without the pair list prints - for the
// distance.
TEST(SVfalsePairReport, DistanceTextAndKind) {
    svtest::PairStore ps;
    Pairs del = deletion({1400, 1500, 1600});
    auto d = clusterOf(del);
    d->summary(&ps.store, nullptr, &del);
    EXPECT_EQ(d->distance, 1500);
    EXPECT_NE(std::string(d->summaryText->c_str()).find("\t1500\tRegion"), std::string::npos);
    Pairs cross{mk(0, 1, true, 1, 2, false)};
    EXPECT_EQ(clusterOf(cross)->determineDistance(&ps.store, cross), 2147483647);
    auto noList = clusterOf(del);
    noList->summary(&ps.store, nullptr, nullptr);
    EXPECT_NE(std::string(noList->metaText->c_str()).find("\t-\tRegion"), std::string::npos);

    const struct {
        const char* what;
        SVfalsePair p;
        bool readRead;
        const char* tail;
    } CASES[] = {
        {"pair mode, other orientations", mk(0, 1000, false, 0, 4000, true), false, "\t2999\tRegion"},
        {"read-read, forward then reverse", mk(0, 1000, true, 0, 4000, false), true, "\t2999\tPoint"},
        {"read-read, other orientations", mk(0, 1000, true, 0, 4000, true), true, "\t3001\tPoint"},
        {"read-read across references", mk(0, 1000, true, 1, 4000, true), true, "\t-\tPoint"},
    };
    for (const auto& k : CASES) {
        SCOPED_TRACE(k.what);
        auto c = clusterOf(Pairs{k.p}, k.readRead);
        c->summary(nullptr, nullptr, nullptr);
        std::string line = c->summaryText->c_str();
        // Guards the substr below against a line shorter than the expected tail.
        ASSERT_GE(line.size(), strlen(k.tail));
        EXPECT_EQ(line.substr(line.size() - strlen(k.tail)), k.tail);
    }
}

// A pair line is a tab, the accno, + or - for sameOrder, ref_N names when no store is given, and
// positions right-aligned to width 10; the span 3500 - 1000 = 2500 is added only when both ends
// share a reference.
TEST(SVfalsePairReport, PairLinesAndClusterDisplay) {
    svtest::PairStore ps;
    SVfalsePair p = mk(2, 1000, true, 2, 3500, false);
    stringbuffer out;
    p.display(out, nullptr);
    EXPECT_STREQ(out.c_str(), "\tp0\t+\tref_2\t      1000\t-->\tref_2\t      3500\t<--\t2500\n");
    out.clear();
    p.sameOrder = false;
    // With refId1 changed to 1 the ends lie on different references (shown as chrB and chrC), so
    // no span is printed.
    p.refId1 = 1;
    p.display(out, &ps.store);
    EXPECT_STREQ(out.c_str(), "\tp0\t-\tchrB\t      1000\t-->\tchrC\t      3500\t<--\n");

    Pairs pairs{mk(0, 10, false, 1, 20, false), mk(0, 30, false, 1, 40, false)};
    auto c = clusterOf(pairs);
    out.clear();
    // A cluster prints one line per member, then a blank line.
    c->display(out, nullptr, pairs);
    EXPECT_STREQ(out.c_str(),
                 "\tp0\t+\tref_0\t        10\t<--\tref_1\t        20\t<--\n"
                 "\tp0\t+\tref_0\t        30\t<--\tref_1\t        40\t<--\n\n");
}

TEST(SVfalsePairReport, ManagerDisplayFillsTextsOfReportedClusters) {
    SVfalsePairMgr pm(false, 3);
    pm.pairList = {mk(0, 10, false, 1, 20, false), mk(0, 30, false, 1, 40, false)};
    // release() leaves the raw pointer to the manager's cluster list; the null slot checks that
    // display passes over empty entries.
    pm.clusters.push_back(clusterOf(pm.pairList).release());
    pm.clusters.push_back(clusterOf(pm.pairList).release());
    pm.clusters.push_back(nullptr);
    pm.clusters[0]->frequency = 10.0f;
    // Only the cluster at 10% gets summary and pair-list text; 9.9% gets neither, and a read-read
    // manager fills no text even at 50%.
    pm.clusters[1]->frequency = 9.9f;
    pm.display(nullptr, nullptr);
    ASSERT_NE(pm.clusters[0]->summaryText, nullptr);
    EXPECT_STREQ(pm.clusters[0]->pairListText->c_str(),
                 "\tp0\t+\tref_0\t        10\t<--\tref_1\t        20\t<--\n"
                 "\tp0\t+\tref_0\t        30\t<--\tref_1\t        40\t<--\n\n");
    EXPECT_EQ(pm.clusters[1]->summaryText, nullptr);
    EXPECT_EQ(pm.clusters[1]->pairListText, nullptr);

    SVfalsePairMgr rr(true, 3);
    rr.pairList = pm.pairList;
    rr.clusters.push_back(clusterOf(rr.pairList, true).release());
    rr.clusters[0]->frequency = 50.0f;
    rr.display(nullptr, nullptr);
    EXPECT_EQ(rr.clusters[0]->summaryText, nullptr);
}

TEST(SVfalsePairReport, SpanHistograms) {
    svtest::PairStore ps;
    // Spans run from -40 to 65 over the mean, so the ten bins step by 11 from -40; -40 and -30
    // fall in the first bin, and 59 and 65 fall in the last.
    std::vector<int> excess{65, -40, 0, 10, 20, 30, -30, -20, -10, 40, 50, 59};
    Pairs big = deletion(excess);
    auto c = clusterOf(big);
    c->pairs = 12;
    c->frequency = 33.333f;
    EXPECT_EQ(histogram(*c, ps, big),
              "\n12 mate pairs forward, 5' to 3', coverage = 12, frequency = 33.33\n"
              "From position 1011 to position 2961\n"
              "-40\t2\n-29\t1\n-18\t1\n-7\t1\n+4\t1\n+15\t1\n+26\t1\n+37\t1\n+48\t1\n+59\t2\n\n");
    // A largest value on the last bound of bin 10 counts in bin 9.
    Pairs even = deletion({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    std::string evenText = histogram(*clusterOf(even), ps, even);
    EXPECT_EQ(evenText.substr(evenText.find("+0\t")), "+0\t1\n+10\t1\n+20\t1\n+30\t1\n+40\t1\n+50\t1\n+60\t1\n+70\t1\n+80\t1\n+90\t2\n\n");

    // With only three pairs each span is listed on its own line, sorted, instead of in bins; equal
    // regions at both ends are named once.
    Pairs few = deletion({5, -3, 0});
    auto f = clusterOf(few);
    f->region1 = "g1";
    f->region2 = "g1";
    EXPECT_EQ(histogram(*f, ps, few),
              "\n3 mate pairs forward, 5' to 3', coverage = 0, frequency = 0.00\n"
              "From region g1, position 1002 to position 2998\n-3\n+0\n+5\n");

    // Reverse first ends read 3' to 5', and ends on different references give each end's reference
    // name; a read-read cluster writes nothing.
    Pairs cross{mk(0, 100, false, 1, 200, true), mk(0, 110, false, 1, 210, true)};
    auto x = clusterOf(cross);
    x->region2 = "g2";
    EXPECT_EQ(histogram(*x, ps, cross),
              "\n2 mate pairs reverse, 3' to 5', coverage = 0, frequency = 0.00\n"
              "From refAccno chrA, position 100 to refAccno chrB, region g2, position 210\n");
    EXPECT_EQ(histogram(*clusterOf(cross, true), ps, cross), "");
}

// A pair cluster's second summary call stops on an assertion, unlike point clusters, which append.
TEST(SVfalsePairReportDeathTest, SummaryOnceAndDistanceNeedsAStore) {
    Pairs cross{mk(0, 1000, true, 1, 5000, false)};
    EXPECT_DEATH(
        {
            auto c = clusterOf(cross);
            c->summary(nullptr, nullptr, nullptr);
            c->summary(nullptr, nullptr, nullptr);
        },
        "Assertion:  false");
    EXPECT_DEATH(clusterOf(cross)->determineDistance(nullptr, cross), "sc != __null");
}
