/*
 * Exercises DiffUtil's whole-sequence aligners through table cases: align with end-gap,
 * case-weighting and mismatch switches, align2 with an optional diagonal band, realign starting
 * from rows that already hold gaps, and expand for the matrix size. One DiffUtil serves every case
 * of a test, so no result may depend on what an earlier call left behind in it. Each aligner
 * returns its column count, and that count must equal the length of the first output row.
 */
#include <gtest/gtest.h>

#include <string>

#include "AlignTestSupport.h"
#include "DiffUtil.h"

namespace {

using namespace aligntest;

TEST(DiffUtilGlobalTest, AlignRows) {
    // Each case gives the two inputs, the three switches passed to align in this order, and the
    // two expected rows with '-' for gaps.
    const struct {
        const char* name;
        const char *s1, *s2;
        bool endGapFree, caseWeighted, allowMismatch;
        const char *row1, *row2;
    } cases[] = {
        {"two empty sequences", "", "", false, false, true, "", ""},
        {"one extra base", "AC", "AGC", false, false, true, "A-C", "AGC"},
        {"free leading end gaps", "ACGT", "GT", true, false, true, "ACGT", "--GT"},
        {"counted end gaps would rather mismatch", "ACGT", "GT", false, false, true, "ACGT", "--GT"},
        {"no mismatches: each base against a gap", "AC", "AG", false, false, false, "AC-", "A-G"},
        {"mismatch allowed", "AC", "AG", false, false, true, "AC", "AG"},
        // a/a scores 4 and A/a 6 under case weighting, so the lower-case base
        // pairs with the upper-case one.
        {"case weighted: a/A beats a/a", "Aa", "a", false, true, true, "Aa", "a-"},
        {"unweighted: A and a differ", "Aa", "a", false, false, true, "Aa", "-a"},
        {"case weighted: A/A beats a/A", "aA", "A", false, true, true, "aA", "-A"},
        // A gap inside a run of equal bases costs 6, beside it 4; on equal
        // scores the traceback prefers the diagonal, so the gap goes first.
        {"gap beside a run, not inside it", "ACCCG", "ACCG", false, false, true, "ACCCG", "A-CCG"},
        {"the 1-point term orders gap places", "ANNA", "ANA", false, false, true, "ANNA", "A-NA"},
    };
    // Reused across cases of different sizes, from empty inputs to five bases.
    DiffUtil util;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stringbuffer out1, out2;
        int cols = util.align(buf(c.s1), buf(c.s2), out1, out2, c.endGapFree, c.caseWeighted, c.allowMismatch);
        EXPECT_EQ(str(out1), c.row1);
        EXPECT_EQ(str(out2), c.row2);
        EXPECT_EQ(cols, out1.getLen());
    }
}

TEST(DiffUtilGlobalTest, Align2Rows) {
    const struct {
        const char* name;
        const char *s1, *s2;
        bool endGapFree;
        // mind and maxd bound the diagonals searched; the cases named "no band" pass 0 for both.
        int mind, maxd;
        const char *row1, *row2;
    } cases[] = {
        {"no band, no mismatches", "AC", "AG", false, 0, 0, "AC-", "A-G"},
        {"no band, identical", "ACGT", "ACGT", false, 0, 0, "ACGT", "ACGT"},
        {"free end gaps", "ACGT", "AACGT", true, 0, 0, "-ACGT", "AACGT"},
        {"band around the path", "ACGT", "AACGT", true, -6, 7, "-ACGT", "AACGT"},
        {"narrow band holding only the main diagonal", "ACGT", "ACGT", false, -2, 2, "ACGT", "ACGT"},
    };
    DiffUtil util;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stringbuffer out1, out2;
        // The row is preloaded so that the expected rows show align2 replaces its outputs instead
        // of appending to them.
        out1.append("stale", 5);
        int cols = util.align2(buf(c.s1), buf(c.s2), out1, out2, c.endGapFree, c.mind, c.maxd);
        EXPECT_EQ(str(out1), c.row1);
        EXPECT_EQ(str(out2), c.row2);
        EXPECT_EQ(cols, out1.getLen());
    }
}

TEST(DiffUtilGlobalTest, RealignUsesBandAroundOldPath) {
    DiffUtil util;
    stringbuffer out1, out2, want1, want2;
    // realign gets rows that already hold a gap, and its result must match align2 on the same
    // bases without gaps, with free end gaps and the band -6..7.
    int cols = util.realign(buf("A-CGT"), buf("AACGT"), out1, out2);
    util.align2(buf("ACGT"), buf("AACGT"), want1, want2, true, -6, 7);
    EXPECT_EQ(cols, 5);
    EXPECT_EQ(str(out1), str(want1));
    EXPECT_EQ(str(out2), str(want2));
    EXPECT_EQ(str(out1), "-ACGT");
}

// Each dimension becomes the smallest multiple of 100 above the request and never shrinks: 250
// gives 300, 299 gives 300, 300 gives 400, and a later request for 10 rows keeps 400.
TEST(DiffUtilGlobalTest, ExpandGrowsInStepsOfHundred) {
    const struct {
        int rows, cols, wantRows, wantCols;
    } steps[] = {{250, 10, 300, 100}, {299, 99, 300, 100}, {300, 10, 400, 100}, {10, 100, 400, 200}};
    DiffUtil util;
    EXPECT_EQ(util.getRowCount(), 0);
    EXPECT_EQ(util.getColCount(), 0);
    for (const auto& s : steps) {
        // The key tells steps apart, e.g. 250 rows and 10 columns trace as 250010.
        SCOPED_TRACE(s.rows * 1000 + s.cols);
        util.expand(s.rows, s.cols);
        EXPECT_EQ(util.getRowCount(), s.wantRows);
        EXPECT_EQ(util.getColCount(), s.wantCols);
    }
}

// Long, wholly different sequences push path scores far below -10000; the
// alignment must still come out (all gaps when mismatches are barred).
TEST(DiffUtilGlobalTest, LongDissimilarSequencesStillAlign) {
    const std::string a(3000, 'A'), c(2500, 'C');
    DiffUtil util;
    stringbuffer out1, out2;
    // With mismatches barred, every base faces a gap: 3000 + 2500 = 5500 columns.
    int cols = util.align(buf(a), buf(c), out1, out2, false, false, false);
    EXPECT_EQ(cols, 5500);
    EXPECT_EQ(str(out1), a + std::string(2500, '-'));
    EXPECT_EQ(str(out2), std::string(3000, '-') + c);

    // The rows are not cleared first, so this relies on align2 replacing its outputs, as in
    // Align2Rows.
    cols = util.align2(buf(a), buf(c), out1, out2, false, 0, 0);
    EXPECT_EQ(cols, 5500);
    out1.clear();
    out2.clear();
    cols = util.align(buf(a), buf(c), out1, out2, false, false, true);
    // With mismatches allowed, the count drops to the length of the longer input.
    EXPECT_EQ(cols, 3000) << "mismatches allowed: 2500 substitutions and 500 gaps";
}

}  // namespace
