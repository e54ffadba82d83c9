#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Alignment.h"
#include "AlignmentFixture.h"
#include "ConsensusFixture.h"
#include "Threshold.h"

using consfix::copies;
using consfix::Grid;
using consfix::join;

namespace {

using consfix::plainScale;

TEST(AlignmentConsensus, CellClassesOfEveryReadAtAGroup) {
    Grid g({"GTAA-CGT",    // 1: as long as the consensus
            "GTAA-CGT",    //
            "GTA--CGT",    // 4: shorter
            "GTAAACGT",    // 3: longer
            "GT---CGT",    // 2: no base
            "GTAN-CGT",    // 6: an N after a clean head
            "GT-AACGT",    // 5: first base after the group's first column
            "  AA-CGT",    // 7: starts at the group
            "GTAA-CGT",    // 7: untrusted end homopolymer
            "GTAA-CGT"},   // 5: second base in another flow
           false, 1);
    g.cell(8, 2).qual |= 1;
    g.cell(9, 3).flowIdx = 7;
    g.finish();
    ASSERT_EQ(g.groups(), "[0,0][1,1][2,4][5,5][6,6][7,7]");
    ASSERT_EQ(g.a.cols[2].consNmerLen, 2);
    const struct {
        int cls, bases;
        bool keepsFlow;
    } WANT[] = {{1, 2, true},  {1, 2, true},  {4, 1, true},  {3, 3, true},  {2, 0, false},
                {6, 2, true},  {5, 2, false}, {7, 2, false}, {7, 2, false}, {5, 2, true}};
    for (int r = 0; r < 10; ++r) {
        SCOPED_TRACE(r);
        const AlignCell& head = g.cell(r, 2);
        EXPECT_EQ(head.snpMode(), WANT[r].cls);
        EXPECT_EQ(head.refNmerLen, WANT[r].bases);
        EXPECT_EQ(head.flowIdx != 0, WANT[r].keepsFlow);
        EXPECT_EQ(head.expQuality(), 20);  // no read qualities
        EXPECT_EQ(head.cafieScore, WANT[r].bases);
    }
}

TEST(AlignmentConsensus, ModeZeroChangesNothing) {
    Grid g(copies("GTAACGT", 3), false, 0);
    g.finish();
    EXPECT_EQ(g.cell(0, 2).snpMode(), 0);
    const std::string before = g.consensus();
    g.a.newComputeConsensus(&plainScale());
    EXPECT_EQ(g.consensus(), before);
    EXPECT_EQ(g.a.cols[2].consScore, 0);
}

TEST(AlignmentConsensus, GroupCoveredOnlyByTheReferenceIsAGap) {
    Grid g({"GTACGT", "GT    ", "    GT"}, true, 2);
    g.finish();
    g.a.newComputeConsensus(&plainScale());
    EXPECT_EQ(g.consensus().substr(2, 2), "--");
    EXPECT_EQ(g.scores(2, 3), (std::vector<int>{0, 0}));
}

TEST(AlignmentConsensus, OneUsableReadIsCopiedWithItsBaseQualities) {
    // Row 1 starts inside the group (class 7) and row 2 ends before its end.
    Grid g({"GTAACGT", "  AACGT", "GTA    "}, false, 1);
    g.cell(0, 2).setQuality(33);
    g.cell(0, 3).setQuality(31);
    g.finish();
    ASSERT_EQ(g.groups(), "[0,0][1,1][2,3][4,4][5,5][6,6]");
    g.a.newComputeConsensus(&plainScale());
    EXPECT_EQ(g.consensus(), "GTAACGT");
    EXPECT_EQ(g.scores(2, 3), (std::vector<int>{33, 31}));
    EXPECT_EQ(g.a.cols[2].consSignalX100, 200);
    EXPECT_EQ(g.a.getNumSignal(3), 1);
    EXPECT_FLOAT_EQ(g.a.getSignal(3), 2.0f);
    EXPECT_EQ(g.cell(0, 2).nmerCall, 200);
    EXPECT_FLOAT_EQ(g.a.getSignalStddev(3), 2.0f);  // one signal: the signal itself
}

// Four reads over a 5-mer; the signals decide between the two signal modes.
TEST(AlignmentConsensus, QuickModeBelowFourFiftyFullModeFromIt) {
    const struct {
        const char* what;
        int fourth;
        int consensus;
    } CASES[] = {
        {"quick: 3.00 and 4.40 stay apart, 3.00 weighs more", 440, 300},
        {"full: without a reference, the weighted mean of all four", 460, 340},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        Grid g(copies("GTAAAAACGT", 4), false, 1);
        for (int r = 0; r < 3; ++r) g.cell(r, 2).signal = 300;
        g.cell(3, 2).signal = (uint16_t)c.fourth;
        g.finish();
        g.a.newComputeConsensus(&plainScale());
        EXPECT_EQ(g.a.cols[2].consSignalX100, c.consensus);
        EXPECT_EQ(g.a.cols[2].numSignal, 4);
        EXPECT_EQ(g.a.cols[2].consNmerLen, 3);  // 3.00 and 3.40 both call three bases
        EXPECT_EQ(g.consensus(), "GTAAA--CGT");
    }
}

TEST(AlignmentConsensus, WithoutThresholdOnlyTheSignalsAreSet) {
    Grid g(copies("GTAAAAACGT", 4), false, 1);
    for (int r = 0; r < 4; ++r) g.cell(r, 2).signal = 300;
    g.finish();
    g.a.computeConsensusSignals();
    EXPECT_EQ(g.a.cols[2].consSignalX100, 300);
    EXPECT_EQ(g.consensus(), "GTAAAAACGT");
    EXPECT_EQ(g.a.cols[2].consScore, 0);
    EXPECT_EQ(g.a.cols[2].sigCount, 0);
}

TEST(AlignmentConsensus, MultiflowReadsElectTheHeaviestString) {
    const struct {
        const char* what;
        std::vector<std::string> rows;
        std::vector<int> weights;
        std::string group;
        int score;
    } CASES[] = {
        {"weight 30 against a runner-up 10", {"GTAACGT", "GTAACGT", "GTA-CGT"}, {15, 15, 10}, "AA", 3},
        {"a lone string of weight 80", {"GTAACGT", "GTAACGT"}, {40, 40}, "AA", 64},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        Grid g(c.rows, false, 1);
        // The first two reads read their second A in a later flow.
        g.cell(0, 3).flowIdx = g.cell(1, 3).flowIdx = 9;
        g.finish();
        ASSERT_EQ(g.groups(), "[0,0][1,1][2,3][4,4][5,5][6,6]");
        for (int r = 0; r < (int)c.rows.size(); ++r) g.setWeight(r, 2, 3, c.weights[r]);
        g.a.newComputeConsensus(&plainScale());
        EXPECT_EQ(g.consensus().substr(2, 2), c.group);
        EXPECT_EQ(g.scores(2, 3), (std::vector<int>{c.score, c.score}));
        EXPECT_EQ(g.a.cols[2].consSignalX100, 0);
        EXPECT_EQ(g.a.cols[2].numSignal, 0);
    }
}

TEST(AlignmentConsensus, ScoresAreCappedWhereReadsSplitOverTheBase) {
    const struct {
        int withBase, without, score;
    } CASES[] = {{11, 9, 20}, {13, 7, 25}, {14, 6, 39}, {19, 1, 64}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.withBase << " of " << c.withBase + c.without);
        Grid g(join(copies("GTACGT", c.withBase), copies("GT-CGT", c.without)), false, 1);
        g.finish();
        g.a.newComputeConsensus(&plainScale());
        ASSERT_EQ(g.consensus(), "GTACGT");
        EXPECT_EQ(g.a.cols[2].consScore, c.score);
    }
}

TEST(AlignmentConsensus, UncalledReferenceBaseGetsTheUndercallScore) {
    Grid g({"GTAACGT", "GTA-CGT", "GTA-CGT", "GTA-CGT", "GTA-CGT"}, true, 2);
    const int signals[] = {60, 100, 100, 140};
    for (int r = 1; r <= 4; ++r) g.cell(r, 2).signal = (uint16_t)signals[r - 1];
    g.finish();
    ASSERT_EQ(g.groups(), "[0,0][1,1][2,3][4,4][5,5][6,6]");
    ASSERT_EQ(g.cell(0, 2).snpMode(), 3);  // the reference is longer than the consensus
    g.a.newComputeConsensus(&plainScale());
    EXPECT_EQ(g.consensus(), "GTA-CGT");
    EXPECT_EQ(g.a.cols[2].consSignalX100, 100);
    const int want = plainScale().getUndercallScore(1.0f, g.a.getSignalStddev(3), 4, 2);
    EXPECT_EQ(want, 30);  // 0.50 short of 1.50 at 3.06 standard errors
    EXPECT_EQ(g.a.cols[3].consScore, want);
    EXPECT_EQ(g.cell(0, 2).nmerCall, 200);  // no cluster within 4 bins of 2.00
}

TEST(AlignmentConsensus, NeighbourGroupsNoReadShowsAreRecalledFromTheCommonestPair) {
    // Each group alone calls 1 base, but every read shows 1+2 or 2+1.
    Grid g(join(copies("GTA-CCGT", 2), copies("GTAAC-GT", 2)), false, 1);
    g.finish();
    ASSERT_EQ(g.groups(), "[0,0][1,1][2,3][4,5][6,6][7,7]");
    for (int r = 0; r < 2; ++r) {
        g.setWeight(r, 2, 3, 30);
        g.setWeight(r, 4, 5, 10);
        g.setWeight(r + 2, 2, 3, 10);
        g.setWeight(r + 2, 4, 5, 30);
    }
    g.a.newComputeConsensus(nullptr);
    EXPECT_EQ(g.a.cols[2].consSignalX100, 100);
    EXPECT_EQ(g.a.cols[4].consSignalX100, 100);

    g.a.newComputeConsensus(&plainScale());
    EXPECT_EQ(g.consensus(), "GTA-CCGT");
    EXPECT_EQ(g.scores(2, 5), (std::vector<int>{15, 0, 15, 15}));
    EXPECT_EQ(g.a.cols[2].consNmerLen, 1);
    EXPECT_EQ(g.a.cols[4].consNmerLen, 2);
}

TEST(AlignmentConsensus, PlacementPrefersReferenceBasesThenTheFullestColumns) {
    Grid g({"GTAAACGT", "GTA-ACGT", "GT-AACGT", "GT--ACGT"}, true, 1);
    g.finish();
    // Two bases on the group 2..4: the reference's columns come first.
    g.a.setConsensusCols(2, 4, 2, {41, 42});
    EXPECT_EQ(g.consensus().substr(2, 3), "AA-");
    EXPECT_EQ(g.scores(2, 3), (std::vector<int>{41, 42}));
    EXPECT_EQ(g.a.cols[2].consNmerLen, 2);

    Grid n({"GTA-ACGT", "GT-AACGT", "GT--ACGT"}, false, 1);
    n.finish();
    n.a.setConsensusCols(2, 4, 2, {41, 42});  // column 4 holds 3 A's, columns 2 and 3 one each
    EXPECT_EQ(n.consensus().substr(2, 3), "A-A");
    n.a.setConsensusCols(2, 4, 9, std::vector<int>(9, 7));  // no more columns to take
    EXPECT_EQ(n.a.cols[2].consNmerLen, 3);
}

TEST(AlignmentConsensus, SignalQueriesCheckTheColumn) {
    Grid g(copies("GTACGT", 2), false, 1);
    g.finish();
    EXPECT_DEATH(g.a.getSignal(6), "col >= 0 && col < numCols");
    EXPECT_DEATH(g.a.getNumSignal(-1), "col >= 0 && col < numCols");
    EXPECT_DEATH(g.a.getSignalStddev(6), "col >= 0 && col < numCols");
}

}  // namespace

// The whole road: an alignment cut from the chord graph (mode 3: signals
// from the reads' homopolymer lengths), classified by set, then called.
TEST(AlignmentConsensus, ChordAlignmentIsCalledFromItsReads) {
    alignfix::Graph g(chordworld::ASSEMBLY);
    Alignment a;
    a.set(g.w.matrix, g.w.chord(0), true, 3);
    a.newComputeConsensus(&plainScale());
    std::string cons;
    std::vector<int> scores;
    for (int c = 0; c < a.numCols; ++c) {
        cons += a.cols[c].consBase;
        scores.push_back(a.cols[c].consScore);
    }
    // Reference only at 0..1; the reads' AA for the reference's AAA (the
    // third A undercalled at 64); T's and the A at 30 that 3 of 5 rows show
    // are capped at 20.
    EXPECT_EQ(cons, "--TTACAA-GCTTTTCGGATCTCAAGTTTGAAGGCATCGAAT");
    std::vector<int> want(42, 64);
    want[0] = want[1] = 0;
    want[14] = want[30] = 20;
    want[21] = 16;
    EXPECT_EQ(scores, want);
}
