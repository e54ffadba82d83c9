/*
 * Tests how Alignment lists variants against a reference held in row 0 of a small hand-built
 * alignment. It covers per-read Diff records with allele numbers, matching rows against a base
 * pattern, rows left for a variant after excluded molecules are dropped, base choice by fewest
 * differences, and widening a variant range over neighbouring groups. SnpGrid builds the shared
 * single-base-change alignment, marks a duplicate, sets per-read difference counts and then runs
 * the consensus. Every getter in these tests reads the state that consensus leaves behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Alignment.h"
#include "ConsensusFixture.h"
#include "Threshold.h"

using consfix::copies;
using consfix::Grid;
using consfix::join;
using consfix::plainScale;

namespace {

// Reference used as row 0 and as a plain read; its column 6 is T and its column 7 is G.
const char* const REF = "ACGTCGTGCATGC";

// A base change at column 6 (reference T): reads 1, 3, 5 and 6 read A,
// read 2 reads C. Read 5 duplicates read 1; read 6 starts too close.
struct SnpGrid : Grid {
    // Row 6 begins two columns late, at column 2.
    SnpGrid()
        : Grid({REF, "ACGTCGAGCATGC", "ACGTCGCGCATGC", "ACGTCGAGCATGC", REF, "ACGTCGAGCATGC", "  GTCGAGCATGC", REF},
               true, 2) {
        finish();
        // Set after finish() and before the consensus, so the consensus and the listings see row 5
        // as a copy of row 1.
        a.rows[5].dupIdx = 1;
        // Per-row difference counts; computeACEBS picks bases by these, and rows 3 and 5 tie at 2.
        const int diffs[] = {0, 5, 0, 2, 0, 2, 3, 0};
        for (int r = 0; r < 8; ++r) a.rows[r].numDiffs = diffs[r];
        a.newComputeConsensus(&plainScale());
    }
};

// Four reads read A against three T, so the consensus takes A, yet the diffs are measured against
// the reference in row 0. Rows 1 and 3 share allele 0 (A) and row 2 gets allele 1 (C). Row 5 is
// skipped as row 1's duplicate, and row 6 is skipped too. Column 6 is reference and read position
// 7 in 1-based terms.
TEST(AlignmentVariants, BaseChangesAreNumberedByAlleleOncePerMolecule) {
    SnpGrid g;
    ASSERT_EQ(g.consensus(), "ACGTCGAGCATGC");
    std::vector<Diff> diffs;
    g.a.newGetDifferences(0, g.a.numCols, diffs);
    ASSERT_EQ(diffs.size(), 3u);
    const struct {
        int row, allele;
    } WANT[] = {{1, 0}, {2, 1}, {3, 0}};
    for (size_t i = 0; i < diffs.size(); ++i) {
        SCOPED_TRACE(i);
        const Diff& d = diffs[i];
        EXPECT_EQ(d.type, 1);
        EXPECT_EQ(d.row, WANT[i].row);
        EXPECT_EQ(d.allele, WANT[i].allele);
        EXPECT_EQ(d.startCol, 6);
        EXPECT_EQ(d.endCol, 7);
        EXPECT_EQ(d.quality, 20);
        EXPECT_EQ(d.cafie, 1);
        EXPECT_EQ(d.refStartPos, 7);
        EXPECT_EQ(d.refEndPos, 7);
        EXPECT_EQ(d.seqFirst, 7);
        EXPECT_EQ(d.seqLast, 7);
        EXPECT_FALSE(d.marked);
        EXPECT_TRUE(g.cell(d.row, 6).diffFlag());
    }
    EXPECT_FALSE(g.cell(5, 6).diffFlag());
    // A second listing clears the flags it does not set again.
    g.a.newGetDifferences(7, g.a.numCols, diffs);
    // The vector held three diffs before this call, so the listing replaces the contents rather
    // than appending to them.
    EXPECT_TRUE(diffs.empty());
}

// Four reads call a 1-mer where the reference has TT.
TEST(AlignmentVariants, LengthDifferencesAreConfidentWhenTheCallIsSure) {
    const struct {
        const char* what;
        std::vector<int> signals;
        int type;
        std::vector<int> alleles;
    } CASES[] = {
        {"clean 1-mer signals", {100, 100, 100, 100}, 3, {100, 100, 100, 100}},
        {"spread signals", {40, 100, 100, 140}, 2, {40, 113, 113, 113}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        // Row 0 is the reference; the four reads have T at column 6 and a gap at column 7, so each
        // diff spans columns 6..8 with 8 exclusive.
        Grid g(join({"ACGTCATTGCATGC"}, copies("ACGTCAT-GCATGC", 4)), true, 2);
        // Only the T at column 6 gets the case's signal; the other cells keep the fixture's
        // values.
        for (int r = 1; r <= 4; ++r) g.cell(r, 6).signal = (uint16_t)c.signals[r - 1];
        g.finish();
        g.a.newComputeConsensus(&plainScale());
        std::vector<Diff> diffs;
        g.a.newGetDifferences(0, g.a.numCols, diffs);
        ASSERT_EQ(diffs.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(diffs[i].type, c.type);
            EXPECT_EQ(diffs[i].startCol, 6);
            EXPECT_EQ(diffs[i].endCol, 8);
            // With spread signals the outlier keeps 40, and the other three share 113, which
            // equals (100 + 100 + 140) / 3 rounded down.
            EXPECT_EQ(diffs[i].allele, c.alleles[i]);
            EXPECT_EQ(diffs[i].seqFirst, 7);
            EXPECT_EQ(diffs[i].seqLast, 7);
        }
    }
}

// A row matches when it agrees with most pattern columns. In the three-column case, rows 1, 3 and
// 5 agree at columns 5 and 6 but not at 7, where every read has G. That is 2 of 3, while rows 2, 4
// and 7 agree only at column 5. Column 20 is past every read, so no row lands in either list. Rows
// 0 and 6 never appear in the expected lists.
TEST(AlignmentVariants, MatchingRowsNeedMostOfThePattern) {
    SnpGrid g;
    const struct {
        const char* what;
        std::vector<std::pair<int, char> > pattern;
        std::vector<int> matching, nonMatching;
    } CASES[] = {
        {"one column", {{6, 'A'}}, {1, 3, 5}, {2, 4, 7}},
        {"two of three columns", {{5, 'G'}, {6, 'A'}, {7, 'T'}}, {1, 3, 5}, {2, 4, 7}},
        {"a column beyond the reads", {{6, 'A'}, {20, 'A'}}, {}, {}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        std::vector<int> matching, nonMatching;
        stringbuffer a, b;
        // The two string buffers are filled by the call but not checked here.
        g.a.getMatchingRows(6, 7, c.pattern, a, b, matching, nonMatching, false);
        EXPECT_EQ(matching, c.matching);
        EXPECT_EQ(nonMatching, c.nonMatching);
    }
}

// Excluding molecule 1 removes row 1 and its duplicate row 5. Row 6, the late-starting read, and
// row 0, the reference, are missing as well, leaving 2, 3, 4 and 7.
TEST(AlignmentVariants, VarRowsLeaveOutExcludedMoleculesAndShortReads) {
    SnpGrid g;
    std::vector<int> out;
    g.a.newGetVarRows(6, 7, {1}, out);  // read 5 is read 1's duplicate
    EXPECT_EQ(out, (std::vector<int>{2, 3, 4, 7}));
}

TEST(AlignmentVariants, ConsensusBasesComeFromTheReadWithFewestDifferences) {
    SnpGrid g;
    std::vector<std::pair<int, int> > out;
    // Asks for columns 5..8, around the changed column 6; the expected pairs follow from the
    // numDiffs values SnpGrid assigns.
    g.a.computeACEBS(5, 8, out);
    // Column 6 (A): reads 3 and 5 have 2 differences; the first stays.
    EXPECT_EQ(out, (std::vector<std::pair<int, int> >{{102, 6}, {103, 7}, {102, 8}}));
}

TEST(AlignmentVariants, ExpandingOverNeighbourGroupsWhereTheSameReadsDiffer) {
    // Reads 1..4 lose the G at column 5 and read A at column 6.
    Grid g(join(join({REF}, copies("ACGTC-AGCATGC", 4)), {REF}), true, 2);
    g.finish();
    // Precondition: the reference's snpMode at column 5 is 3, and the printed trace below shows it
    // as refSnpMode.
    ASSERT_EQ(g.cell(0, 5).snpMode(), 3);
    // With its last argument true, expandMatchingRows prints its steps, so stdout is captured and
    // compared in full.
    testing::internal::CaptureStdout();
    // Every listed read differs at column 5, so the start moves to 5. At column 4 none of them
    // differ, so the start stops there, and column 7 adds nothing at the end, giving the range (5,
    // 7).
    EXPECT_EQ(g.a.expandMatchingRows(6, 7, {1, 2, 3, 4}, {}, true), std::make_pair(5, 7));
    std::string rowsAt5, rowsAt4, rowsAt7;
    for (int r = 1; r <= 4; ++r) {
        const std::string head = "   " + std::to_string(r) + "(" + std::to_string(100 + r) + "):  ";
        rowsAt5 += head + "snpMode=2, diffFlag=false, isDiff=true\n";
        rowsAt4 += head + "snpMode=1, diffFlag=false, isDiff=false\n";
        rowsAt7 += head + "snpMode=1, diffFlag=false, isDiff=false\n";
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ExpandMatchingRows from 6..7:\n  Checking start of 5, refSnpMode=3\n" + rowsAt5 +
                  "   -> Changed start col to 5.\n  Checking start of 4, refSnpMode=1\n" + rowsAt4 +
                  "  Checking end of 7, refSnpMode=1\n" + rowsAt7);

    // Without a reference row and with printing off, the range 6..7 comes back unchanged.
    Grid noRef(copies("ACGTC-AGCATGC", 4), false, 2);
    noRef.finish();
    EXPECT_EQ(noRef.a.expandMatchingRows(6, 7, {0, 1, 2, 3}, {}, false), std::make_pair(6, 7));
}

}  // namespace
