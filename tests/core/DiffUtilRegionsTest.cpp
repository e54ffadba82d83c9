/*
 * Checks DiffUtil::findDiffRegion, which walks forward and backward from a seed position in both
 * sequences and fills a DiffAlign with 1-based ascending ranges, identity and difference counts
 * and, when asked, the joined rows. The cases cover a reverse-complement query, substitutions
 * trimmed from the ends, inner and seed differences, a minimum length that fails, and regions long
 * enough to grow the row storage.
 */
#include <gtest/gtest.h>

#include <string>

#include "AlignTestSupport.h"
#include "DiffUtil.h"
#include "SeqUtil.h"

namespace {

using namespace aligntest;

// 20 bases, so position 10 lies mid-sequence with 11 bases from it forward and 10 backward.
const std::string SEQ = "ACGTTGCAAGTCCGATAGCT";

TEST(DiffUtilRegionsTest, JoinedRegions) {
    const std::string rc = SeqUtil::reverseComplement(SEQ);
    const struct {
        const char* name;
        std::string q;
        int qpos, qdir;
        std::string s;
        int spos, sdir;
        int qs, qe, ss, se, ident, diff;
        const char *orig1, *orig2;
    } cases[] = {
        // Forward walk 11 columns, reverse walk 10: the seed is in both.
        {"identical, seed inside", SEQ, 10, 0, SEQ, 10, 0, 1, 20, 1, 20, 20, 0, SEQ.c_str(), SEQ.c_str()},
        {"query read as reverse complement: ranges still ascend", rc, 11, 1, SEQ, 10, 0, 1, 20, 1, 20, 20, 0,
         SEQ.c_str(), SEQ.c_str()},
        // The outer substitutions are cut off and the ranges move inward.
        {"substitutions at both ends are cut", "T" + SEQ + "A", 11, 0, "G" + SEQ + "C", 11, 0, 2, 21, 2, 21, 20, 0,
         SEQ.c_str(), SEQ.c_str()},
        // The walks' rows are joined in their Align form, so a substitution
        // arrives as two gap columns.
        {"inner substitution stays, split", "ACGTTGCAAGTCAGATAGCT", 5, 0, SEQ, 5, 0, 1, 20, 1, 20, 19, 2,
         "ACGTTGCAAGTC-AGATAGCT", "ACGTTGCAAGTCC-GATAGCT"},
        // Different seed bases take two columns in each walk: the joined rows
        // still hold each base once.
        {"seed bases differ", SEQ, 12, 0, "ACGTTGCAAGTACGATAGCT", 12, 0, 1, 20, 1, 20, 19, 2, "ACGTTGCAAGTC-CGATAGCT",
         "ACGTTGCAAGT-ACGATAGCT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiffAlign a;
        // The seventh argument is the minimum length (0 here) and the ninth asks for rows; with
        // rows made, oldStorageFlag is set and origQalign and origSalign hold the joined rows.
        ASSERT_TRUE(DiffUtil::findDiffRegion(buf(c.q), c.qpos, c.qdir, buf(c.s), c.spos, c.sdir, 0, 5, true, true, a));
        EXPECT_EQ(a.queryStart, c.qs);
        EXPECT_EQ(a.queryEnd, c.qe);
        EXPECT_EQ(a.subjStart, c.ss);
        EXPECT_EQ(a.subjEnd, c.se);
        EXPECT_EQ(a.ident, c.ident);
        EXPECT_EQ(a.diff, c.diff);
        EXPECT_TRUE(a.oldStorageFlag);
        EXPECT_EQ(a.origQalign, c.orig1);
        EXPECT_EQ(a.origSalign, c.orig2);
    }
}

// Without rows, only counts and ranges are written: sub keeps its preset 7 and neither storage
// flag is set.
TEST(DiffUtilRegionsTest, WithoutRowsOnlyCountsAndRanges) {
    DiffAlign a;
    a.sub = 7;
    ASSERT_TRUE(DiffUtil::findDiffRegion(buf(SEQ), 10, 0, buf(SEQ), 10, 0, 0, 5, false, true, a));
    EXPECT_EQ(a.ident, 20) << "11 + 10 walked, the seed counted once";
    EXPECT_EQ(a.diff, 0);
    EXPECT_EQ(a.queryStart, 1);
    EXPECT_EQ(a.queryEnd, 20);
    EXPECT_EQ(a.sub, 7);
    EXPECT_FALSE(a.oldStorageFlag);
    EXPECT_FALSE(a.newStorageFlag);
}

// A region passes only when its columns exceed minLen: 21 columns pass at 20 and fail at 21.
TEST(DiffUtilRegionsTest, MinLenCountsBothWalks) {
    // 11 + 10 = 21 columns.
    const struct {
        int minLen;
        bool ok;
    } cases[] = {{20, true}, {21, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minLen);
        DiffAlign a;
        a.queryStart = -3;
        EXPECT_EQ(DiffUtil::findDiffRegion(buf(SEQ), 10, 0, buf(SEQ), 10, 0, c.minLen, 5, true, true, a), c.ok);
        if (!c.ok) {
            // A failed call leaves the DiffAlign as it was, so the preset -3 survives.
            EXPECT_EQ(a.queryStart, -3);
        }
    }
}

// 12000 random bases with the seed at 6000, aligned to themselves, so the region spans the whole
// sequence with no differences.
TEST(DiffUtilRegionsTest, LongRegionsGrowTheRows) {
    const std::string q = randomBases(12000, 5);
    DiffAlign a;
    ASSERT_TRUE(DiffUtil::findDiffRegion(buf(q), 6000, 0, buf(q), 6000, 0, 0, 5, true, true, a));
    EXPECT_EQ(a.queryStart, 1);
    EXPECT_EQ(a.queryEnd, 12000);
    EXPECT_EQ(a.origQalign, q);
    // The subject row is checked through salign here, beside origQalign for the query.
    EXPECT_EQ(a.salign, q);
    EXPECT_EQ(a.ident, 12000);
}

}  // namespace
