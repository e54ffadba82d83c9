/*
 * Tests for StitchAligner, which judges whether two alignment pieces of one read against one
 * subject form a split, trims an overlap between them, and stitches them into one record. Each
 * test builds pieces with setMatch or setAlign, which score a record as 2 × identities − 3 ×
 * differences. isSplit must come first: it fills `first`, `subjGap`, `queryGap`, `piecesOverlap`
 * and `queryGapLarger`, which trim, checkTrimmed and stitch then read. Bases lying between the
 * pieces come either from the read text passed to stitch or from a filled SeqRegions window of the
 * subject. isValid ends the process on inconsistent records, and two further predicates classify
 * pairs that are not splits.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "Context.h"
#include "SeqCache.h"
#include "SeqRegions.h"
#include "SeqUtil.h"
#include "StitchAligner.h"
#include "StitchTestSupport.h"
#include "TestSupport.h"

namespace {

using stitchtest::coords;
using stitchtest::origQ;
using stitchtest::origS;
using stitchtest::setAlign;
using stitchtest::setMatch;

// Used as both rows of a gap-free match, so every column is an identity.
const std::string A20(20, 'A');

// Two 20-base pieces with the given subject and query gaps: forward, the
// first at query 1..20 and subject 101..120; reverse, the first at query
// 200..181.
void makePair(DiffAlign& first, DiffAlign& second, int strand, int sg, int qg) {
    // The gaps are measured from the first piece's end to the second's start, so sg = qg = 1 makes
    // the pieces touch and 0 or less makes them share 1 − gap bases. Example: qg = −3 starts the
    // second piece at query 17, inside 1..20.
    if (strand == 0) {
        setMatch(first, 0, 1, 20, 101, 120, A20);
        setMatch(second, 0, 20 + qg, 39 + qg, 120 + sg, 139 + sg, A20);
    } else {
        // On strand 1 the query runs downward, so the second piece starts at 181 − qg. The same qg
        // then means the same gap as on strand 0.
        setMatch(first, 1, 200, 181, 101, 120, A20);
        setMatch(second, 1, 181 - qg, 162 - qg, 120 + sg, 139 + sg, A20);
    }
}

// The table expects a split for gaps up to 100 and none at 101. When both gaps are 2 or more it
// expects none. Overlaps of either kind are allowed, but pieces with equal query starts ({1, −19})
// or equal subject starts ({−19, 1}) are refused. queryGapLarger holds only when qg exceeds sg, so
// {0, 0} leaves it false.
TEST(StitchAlignerTest, SplitTestTable) {
    const struct {
        int sg, qg;
        bool split, overlap, queryGapLarger;
    } cases[] = {
        {1, 1, true, false, false},    {1, 5, true, false, true},     {5, 1, true, false, false},
        {100, 1, true, false, false},  {1, 100, true, false, true},   {7, 7, false, false, false},
        {2, 2, false, false, false},   {101, 1, false, false, false}, {1, 101, false, false, false},
        {-3, 1, true, true, true},     {1, 0, true, true, false},     {0, 0, true, true, false},
        {-3, -5, true, true, false},   {101, -2, false, false, false}, {1, -19, false, false, false},
        {-19, 1, false, false, false},  // equal subject starts
    };
    for (int strand = 0; strand < 2; strand++) {
        for (const auto& c : cases) {
            SCOPED_TRACE("strand " + std::to_string(strand) + " sg " + std::to_string(c.sg) + " qg " +
                         std::to_string(c.qg));
            DiffAlign first, second;
            makePair(first, second, strand, c.sg, c.qg);
            // The constructor's thresholds leave no cut refused, so only the geometry of the pair
            // decides.
            StitchAligner st(0, 0.0);
            // The order of the arguments does not matter.
            EXPECT_EQ(c.split, st.isSplit(second, first));
            // When the pair is refused the remaining fields are not checked.
            if (!c.split) continue;
            // `first` points at the piece that comes first, even though it was passed as the
            // second argument.
            EXPECT_EQ(&first, st.first);
            EXPECT_EQ(c.overlap, st.piecesOverlap);
            EXPECT_EQ(c.queryGapLarger, st.queryGapLarger);
            // The gaps come back with the table's sign on both strands, so on strand 1 the query
            // gap is measured downward.
            EXPECT_EQ(c.sg, st.subjGap);
            EXPECT_EQ(c.qg, st.queryGap);
        }
    }
}

TEST(StitchAlignerTest, OtherStrandSubjectOrReadIsNoSplit) {
    DiffAlign first, second;
    StitchAligner st(0, 0.0);
    makePair(first, second, 0, 1, 1);
    second.strand = 1;
    EXPECT_FALSE(st.isSplit(first, second));
    // A refused pair leaves no first piece behind.
    EXPECT_EQ(nullptr, st.first);
    makePair(first, second, 0, 1, 1);
    second.subjId = 2;
    EXPECT_FALSE(st.isSplit(first, second));
    makePair(first, second, 0, 1, 1);
    second.queryId = 2;
    EXPECT_FALSE(st.isSplit(first, second));
}

// Read  ACGTACGTAC GGGG TTCAGTTCAG, subject ACGTACGTAC TTCAGTTCAG: the
// subject is primary, four read bases stand against subject gaps.
const std::string LEFT = "ACGTACGTAC", RIGHT = "TTCAGTTCAG", INSERT = "GGGG";

// Read positions 11..14 hold INSERT and no subject base stands against them. The query gap is 15 −
// 10 = 5 and the subject gap is 11 − 10 = 1, so the query gap is the larger.
TEST(StitchAlignerTest, StitchWithReadBasesBetweenPieces) {
    const std::string read = LEFT + INSERT + RIGHT;
    SeqRegions noRegions;
    for (int strand = 0; strand < 2; strand++) {
        SCOPED_TRACE(strand);
        DiffAlign first, second, out;
        std::string opposite;  // the read in the orientation opposite to the pair
        if (strand == 0) {
            setMatch(first, 0, 1, 10, 1, 10, LEFT);
            setMatch(second, 0, 15, 24, 11, 20, RIGHT);
            // The pieces hold only their own bases, so the four inserted read bases can come only
            // from this string.
            opposite = SeqUtil::reverseComplement(read);
        } else {
            // The read itself is the reverse complement; the rows stay.
            setMatch(first, 1, 24, 15, 1, 10, LEFT);
            setMatch(second, 1, 10, 1, 11, 20, RIGHT);
            opposite = SeqUtil::reverseComplement(read);
        }
        StitchAligner st(0, 0.0);
        ASSERT_TRUE(st.isSplit(first, second));
        EXPECT_TRUE(st.queryGapLarger);
        ASSERT_TRUE(st.stitch(out, noRegions, false, nullptr, opposite));
        EXPECT_EQ(LEFT + INSERT + RIGHT, out.getQalign());
        EXPECT_EQ(LEFT + "----" + RIGHT, out.getSalign());
        EXPECT_EQ(LEFT + INSERT + RIGHT, out.getOrigQalign());
        EXPECT_EQ(LEFT + "----" + RIGHT, out.getOrigSalign());
        // The stitched record spans both pieces: read 1..24, or 24..1 on strand 1, against subject
        // 1..20.
        EXPECT_EQ(strand == 0 ? "1..24/1..20" : "24..1/1..20", coords(out));
        EXPECT_EQ(strand, out.strand);
        EXPECT_TRUE(out.isStitched);
        // All 20 base pairs of the two pieces are identities. The four inserted bases count as
        // four gap columns, so diff and origdiff are both 4.
        EXPECT_EQ(20, out.ident);
        EXPECT_EQ(4, out.diff);
        EXPECT_EQ(4, out.origdiff);
        EXPECT_EQ(0, out.sub);
        // 2 × 20 − 3 × 4 = 28.
        EXPECT_EQ(2 * 20 - 3 * 4, out.score);
        // The pieces keep their content.
        EXPECT_EQ(LEFT, origQ(first));
        EXPECT_EQ(RIGHT, origS(second));
    }
}

// The subject gap is 15 − 10 = 5 and the query gap is 11 − 10 = 1, so the stitch must fill subject
// 11..14 (CCCC) with gaps on the read row.
TEST(StitchAlignerTest, StitchWithSubjectBasesBetweenPieces) {
    // Read LEFT RIGHT, subject LEFT CCCC RIGHT: the read is primary.
    const std::string subject = LEFT + "CCCC" + RIGHT;
    testsupport::TempDir dir;
    Context ctx(dir.path(), "mapping", false, true, false);
    SeqCache store(&ctx, false);
    // The subject is held in the store as sequence 0 as well, so the run with the flag set has a
    // second source for the gap bases.
    store.setRefBases(0, (int)subject.size(), subject.c_str(), false);
    // The stitch is run with its fourth argument off and on, and the same result is expected both
    // times.
    for (int useRef = 0; useRef < 2; useRef++) {
        SCOPED_TRACE(useRef);
        SeqRegions regions;
        // One window over subject 1..24 on sequence 0, with its buffer loaded from the subject
        // text and marked filled.
        regions.addWindow(0, 1, 24);
        regions.giveBuffer(regions.chunks[0])->append(subject.c_str(), 24);
        regions.chunks[0].filled = true;
        DiffAlign first, second, out;
        setMatch(first, 0, 1, 10, 1, 10, LEFT);
        setMatch(second, 0, 11, 20, 15, 24, RIGHT);
        StitchAligner st(0, 0.0);
        ASSERT_TRUE(st.isSplit(second, first));
        EXPECT_FALSE(st.queryGapLarger);
        ASSERT_TRUE(st.stitch(out, regions, useRef == 1, &store, ""));
        EXPECT_EQ(LEFT + "----" + RIGHT, out.getQalign());
        EXPECT_EQ(subject, out.getSalign());
        EXPECT_EQ(subject, out.getOrigSalign());
        EXPECT_EQ("1..20/1..24", coords(out));
        // 20 identities and 4 gap columns: 40 − 12 = 28.
        EXPECT_EQ(2 * 20 - 3 * 4, out.score);
    }
}

// Without a filled window holding the subject bases between the pieces the
// stitch is refused (the pieces stay as they are) instead of ending the run.
TEST(StitchAlignerTest, StitchWithoutTheGapsBasesIsRefused) {
    // The gap bases are subject 11..14, and no case has a filled window covering all of them.
    const std::string subject = LEFT + "CCCC" + RIGHT;
    const struct {
        const char* name;
        int lBound, uBound;
        bool filled;
    } cases[] = {{"no window", 0, 0, true},
                 {"window ends inside the gap", 1, 12, true},
                 {"window starts inside the gap", 13, 24, true},
                 {"the window holds the text but was never filled", 1, 24, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeqRegions regions;
        // lBound 0 stands for the case without any window.
        if (c.lBound) {
            regions.addWindow(0, c.lBound, c.uBound);
            // Coordinates are 1-based, so subject position lBound sits at offset lBound − 1 of the
            // text.
            regions.giveBuffer(regions.chunks[0])->append(subject.c_str() + c.lBound - 1, c.uBound - c.lBound + 1);
            regions.chunks[0].filled = c.filled;
        }
        DiffAlign first, second, out;
        setMatch(first, 0, 1, 10, 1, 10, LEFT);
        setMatch(second, 0, 11, 20, 15, 24, RIGHT);
        StitchAligner st(0, 0.0);
        ASSERT_TRUE(st.isSplit(second, first));
        EXPECT_FALSE(st.stitch(out, regions, false, nullptr, ""));
        // After the refusal both pieces still hold their coordinates from before the stitch.
        EXPECT_EQ("1..10/1..10", coords(first));
        EXPECT_EQ("11..20/15..24", coords(second));
    }
}

TEST(StitchAlignerTest, AdjacentPiecesJoinPlainly) {
    DiffAlign first, second, out;
    // The first piece has one subject-only column, so 10 read bases span subject 1..11. Query gap
    // 11 − 10 and subject gap 12 − 11 are both 1, so no bases lie between the pieces.
    setAlign(first, 0, 1, 10, 1, 11, "ACGTA-CGTAC", "ACGTAGCGTAC");
    setAlign(second, 0, 11, 20, 12, 21, "TTCAGTTCAG", "TTCTGTTCAG");  // one substitution
    StitchAligner st(0, 0.0);
    SeqRegions none;
    ASSERT_TRUE(st.isSplit(first, second));
    ASSERT_TRUE(st.stitch(out, none, false, nullptr, ""));
    // The orig rows are simply the two pieces' rows joined: 11 + 10 = 21 columns.
    EXPECT_EQ("ACGTA-CGTACTTCAGTTCAG", out.getOrigQalign());
    EXPECT_EQ("ACGTAGCGTACTTCTGTTCAG", out.getOrigSalign());
    EXPECT_EQ("1..20/1..21", coords(out));
    // Indel form: the substitution is a gap on each row.
    EXPECT_EQ(22, (int)out.getQalign().size());
    // 10 identities from the first piece plus 9 from the second.
    EXPECT_EQ(19, out.ident);
    // The first piece's gap column plus the two columns the substitution becomes.
    EXPECT_EQ(3, out.diff);
    EXPECT_EQ(1, out.sub);
    EXPECT_EQ(1, out.errors);
    EXPECT_EQ(1, out.origdiff);  // gap columns only
    // 38 − 9 = 29.
    EXPECT_EQ(2 * 19 - 3 * 3, out.score);
}

TEST(StitchAlignerTest, ScoreOfTenIdentitiesAndTwoGaps) {
    // Five and five bases with two read bases between them.
    const std::string read = "ACGTA" "GG" "CCATG";
    DiffAlign first, second, out;
    setMatch(first, 0, 1, 5, 1, 5, "ACGTA");
    // Query gap 8 − 5 = 3 leaves read positions 6 and 7 (GG) between the pieces. Subject gap 6 − 5
    // = 1 leaves no subject bases.
    setMatch(second, 0, 8, 12, 6, 10, "CCATG");
    StitchAligner st(0, 0.0);
    SeqRegions none;
    ASSERT_TRUE(st.isSplit(first, second));
    ASSERT_TRUE(st.stitch(out, none, false, nullptr, SeqUtil::reverseComplement(read)));
    EXPECT_EQ(read, out.getQalign());
    EXPECT_EQ(10, out.ident);
    EXPECT_EQ(2, out.diff);
    // 2 × 10 − 3 × 2 = 14.
    EXPECT_EQ(14, out.score);
}

TEST(StitchAlignerTest, OneBaseOverlapCutsTheFirstPieceOnly) {
    // Read positions 1..20 and 20..39 against subject 1..20 and 21..40.
    std::mt19937 rng(7);
    std::string read;
    for (int i = 0; i < 39; i++) read += "ACGT"[rng() % 4];
    // The subject repeats read base 20 (index 19), so it is 40 bases long: the first piece ends on
    // that base and the second piece starts on it.
    const std::string subject = read.substr(0, 20) + read.substr(19);
    DiffAlign first, second, out;
    setMatch(first, 0, 1, 20, 1, 20, read.substr(0, 20));
    setMatch(second, 0, 20, 39, 21, 40, read.substr(19));
    StitchAligner st(0, 0.0);
    ASSERT_TRUE(st.isSplit(first, second));
    ASSERT_TRUE(st.piecesOverlap);
    ASSERT_TRUE(st.trim());
    // The cut falls at read position 20, so the first piece loses its last column and the second
    // keeps the shared base.
    EXPECT_EQ(20, st.splitPos);
    EXPECT_EQ("1..19/1..19", coords(first));
    EXPECT_EQ("20..39/21..40", coords(second));
    EXPECT_EQ(read.substr(0, 19), origQ(first));
    EXPECT_EQ(read.substr(19), origQ(second));
    EXPECT_FALSE(st.piecesOverlap);

    SeqRegions regions;
    regions.addWindow(0, 1, 40);
    regions.giveBuffer(regions.chunks[0])->append(subject.c_str(), 40);
    regions.chunks[0].filled = true;
    ASSERT_TRUE(st.stitch(out, regions, false, nullptr, ""));
    // After the trim, subject 20 has no read base left against it. The stitch therefore fills it
    // from the window and puts a gap on the read row.
    EXPECT_EQ(read.substr(0, 19) + "-" + read.substr(19), out.getQalign());
    EXPECT_EQ(subject, out.getSalign());
    EXPECT_EQ("1..39/1..40", coords(out));
}

TEST(StitchAlignerTest, EqualCostsGiveTheOverlapToTheSecondPiece) {
    DiffAlign first, second;
    setMatch(first, 0, 1, 20, 1, 20, std::string(20, 'C'));
    // Read positions 16..20 belong to both pieces, and the subject gap is 22 − 20 = 2.
    setMatch(second, 0, 16, 35, 22, 41, std::string(20, 'G'));  // five read bases shared
    StitchAligner st(0, 0.0);
    ASSERT_TRUE(st.isSplit(first, second));
    ASSERT_TRUE(st.trim());
    // Both pieces are identical rows along the shared bases, so every cut costs the same. The tie
    // puts the cut at 16, which hands all five shared bases to the second piece.
    EXPECT_EQ(16, st.splitPos);
    EXPECT_EQ("1..15/1..15", coords(first));
    EXPECT_EQ("16..35/22..41", coords(second));
}

TEST(StitchAlignerTest, GapCostChoosesTheCut) {
    // The first piece's last read bases G C - T (a subject-only base before
    // the last one) overlap the second piece's G C T: giving the second
    // piece two of the three shared bases costs least.
    DiffAlign first, second, out;
    // Read positions 10..12 (G, C, T) belong to both pieces. The subject gap is 15 − 13 = 2.
    setAlign(first, 0, 1, 12, 1, 13, "ACGTACGTAGC-T", "ACGTACGTAGCAT");
    setMatch(second, 0, 10, 21, 15, 26, "GCTTGCATGCAA");
    StitchAligner st(0, 0.0);
    ASSERT_TRUE(st.isSplit(first, second));
    ASSERT_TRUE(st.piecesOverlap);
    EXPECT_FALSE(st.queryGapLarger);
    ASSERT_TRUE(st.trim());
    // The cut at read position 12 leaves the first piece at query 1..11, still ending on its
    // subject-only column at subject 12. The second piece loses its G and C and starts on the T at
    // subject 17.
    EXPECT_EQ(12, st.splitPos);
    EXPECT_EQ("1..11/1..12", coords(first));
    EXPECT_EQ("ACGTACGTAGC-", first.getQalign());
    EXPECT_EQ("ACGTACGTAGCA", first.getSalign());
    EXPECT_EQ("ACGTACGTAGC-", origQ(first));
    EXPECT_EQ("12..21/17..26", coords(second));
    EXPECT_EQ("TTGCATGCAA", second.getQalign());
    EXPECT_EQ("TTGCATGCAA", origS(second));
    // The subject gap is 17 − 12 = 5 and the query gap is 12 − 11 = 1. The stitch must supply
    // subject 13..16 from the window.
    EXPECT_EQ(5, st.subjGap);
    EXPECT_EQ(1, st.queryGap);

    const std::string subject = "ACGTACGTAGCAT" "C" "GCTTGCATGCAA";
    SeqRegions regions;
    regions.addWindow(0, 1, 26);
    regions.giveBuffer(regions.chunks[0])->append(subject.c_str(), 26);
    regions.chunks[0].filled = true;
    ASSERT_TRUE(st.stitch(out, regions, false, nullptr, ""));
    // The first piece's own gap column plus four for subject 13..16 give the five gaps between
    // read bases 11 and 12.
    EXPECT_EQ("ACGTACGTAGC-----TTGCATGCAA", out.getQalign());
    EXPECT_EQ(subject, out.getSalign());
    EXPECT_EQ("1..21/1..26", coords(out));
}

TEST(StitchAlignerTest, CheckTrimmedThresholds) {
    DiffAlign first, second;
    StitchAligner st(0, 0.0);
    // Two 50-column matches: the constructor's thresholds pass every cut, a
    // mapping run's 40 columns refuse a first piece left with 39.
    setMatch(first, 0, 1, 50, 1, 50, std::string(50, 'A'));
    setMatch(second, 0, 51, 100, 51, 100, std::string(50, 'C'));
    ASSERT_TRUE(st.isSplit(first, second));
    // The arguments are the columns cut from the first and from the second piece. Here 45 columns
    // are cut from each and the check still passes.
    EXPECT_TRUE(st.checkTrimmed(45, 45));
    st.minKeptLength = 40;
    st.minKeptIdentity = 90.0;
    // 50 − 10 = 40 columns remain in each piece, which meets the minimum exactly, so the minimum
    // is inclusive.
    EXPECT_TRUE(st.checkTrimmed(10, 10));
    EXPECT_FALSE(st.checkTrimmed(11, 0));
    EXPECT_FALSE(st.checkTrimmed(0, 11));

    // A second piece with 4 of its 10 columns identical (40 %) is refused
    // at 50 % although the first piece would pass.
    setAlign(second, 0, 51, 60, 51, 54, "CCCCGGGGGG", "CCCC------");
    ASSERT_TRUE(st.isSplit(first, second));
    st.minKeptLength = 0;
    st.minKeptIdentity = 50.0;
    EXPECT_FALSE(st.checkTrimmed(0, 0));
    st.minKeptIdentity = 40.0;
    // Identity exactly at the threshold passes.
    EXPECT_TRUE(st.checkTrimmed(0, 0));
}

// The first piece's last ten subject bases hold only two read bases, so
// cutting the subject overlap leaves a read overlap for a second pass.
void makeTwoPassPair(DiffAlign& first, DiffAlign& second) {
    // 30 read bases over 38 columns, ending in eight subject-only columns and TT. The second piece
    // starts at read 26 and subject 29, so the pieces share subject 29..38 and read 26..30.
    const std::string q1 = std::string(28, 'T') + std::string(8, '-') + "TT";
    setAlign(first, 0, 1, 30, 1, 38, q1, std::string(38, 'T'));
    setMatch(second, 0, 26, 65, 29, 68, std::string(40, 'T'));
}

TEST(StitchAlignerTest, SecondPassCutsTheOtherSide) {
    DiffAlign first, second;
    makeTwoPassPair(first, second);
    StitchAligner st(0, 0.0);
    ASSERT_TRUE(st.isSplit(first, second));
    // The query gap is 26 − 30 = −4 and the subject gap is 29 − 38 = −9, so the query gap is the
    // larger.
    EXPECT_TRUE(st.queryGapLarger);
    ASSERT_TRUE(st.trim());
    EXPECT_FALSE(st.piecesOverlap);
    EXPECT_LT(first.subjEnd, second.subjStart);
    EXPECT_LT(first.queryEnd, second.queryStart);
    // The first pass drops the first piece's last 10 columns for subject 29..38, leaving query
    // 1..28. Read 26..28 is still shared, and the second pass cuts the first piece back to 1..25.
    EXPECT_EQ("1..25/1..25", coords(first));
    EXPECT_EQ("26..65/29..68", coords(second));
    EXPECT_EQ(std::string(25, 'T'), first.getQalign());
}

TEST(StitchAlignerTest, RefusedSecondPassLeavesThePiecesWhole) {
    DiffAlign first, second;
    makeTwoPassPair(first, second);
    const std::string q1 = origQ(first), s1 = origS(first);
    StitchAligner st(0, 0.0);
    ASSERT_TRUE(st.isSplit(first, second));
    // The first pass keeps 28 columns of the first piece, the second pass
    // only 25.
    st.minKeptLength = 27;
    // Both passes cut the first piece: the first leaves 28 columns and passes, the second leaves
    // 25 and fails. The checks below expect the first pass's cut to be undone as well.
    EXPECT_FALSE(st.trim());
    EXPECT_EQ("1..30/1..38", coords(first));
    EXPECT_EQ("26..65/29..68", coords(second));
    EXPECT_EQ(q1, first.getQalign());
    EXPECT_EQ(s1, first.getSalign());
    EXPECT_EQ(q1, origQ(first));
    EXPECT_EQ(40, (int)second.getQalign().size());
    EXPECT_TRUE(st.piecesOverlap);
    EXPECT_EQ(&first, st.first);
}

TEST(StitchAlignerTest, PairPredicates) {
    DiffAlign a, b;
    StitchAligner st(0, 0.0);
    setMatch(a, 0, 1, 100, 1, 100, std::string(100, 'A'));
    setMatch(b, 0, 5, 50, 300, 345, std::string(46, 'A'));
    EXPECT_TRUE(st.isRepeat(a, b));  // query starts within 10
    setMatch(b, 0, 30, 60, 300, 330, std::string(31, 'A'));
    EXPECT_TRUE(st.isRepeat(a, b));  // inside with room at both ends
    // b starts 94 bases after a and runs past a's end, so the pair is not counted as a repeat.
    setMatch(b, 0, 95, 200, 400, 505, std::string(106, 'A'));
    EXPECT_FALSE(st.isRepeat(a, b));

    setMatch(b, 0, 120, 160, 20, 60, std::string(41, 'A'));  // inside a on the subject
    EXPECT_TRUE(st.isIntersectButNotSplit(a, b));
    setMatch(b, 0, 101, 150, 101, 150, std::string(50, 'A'));  // a split
    EXPECT_FALSE(st.isIntersectButNotSplit(a, b));
    setMatch(b, 0, 150, 200, 300, 350, std::string(51, 'A'));  // apart on both
    EXPECT_FALSE(st.isIntersectButNotSplit(a, b));
}

TEST(StitchAlignerDeathTest, BrokenRecordsEndTheRun) {
    StitchAligner st(0, 0.0);
    DiffAlign a;
    // Each record below breaks one rule, and the death message is the text of the failed check.
    // Here 12 query positions are given with only 10 bases.
    setMatch(a, 0, 1, 12, 1, 10, std::string(10, 'A'));
    EXPECT_DEATH(st.isValid(a), "SeqUtil::countBases\\(qa\\) == abs\\(aln.getQueryStart\\(\\)-aln.getQueryEnd\\(\\)\\) \\+1");
    setMatch(a, 0, 1, 10, 1, 11, std::string(10, 'A'));
    EXPECT_DEATH(st.isValid(a), "SeqUtil::countBases\\(sa\\) == aln.getSubjEnd\\(\\) - aln.getSubjStart\\(\\)\\+1");
    // Switches the record to the string rows set below, where the two rows differ in length.
    a.initOldStorage();
    a.origQalign = a.origSalign = a.qalign = std::string(10, 'A');
    a.salign = std::string(9, 'A');
    EXPECT_DEATH(st.isValid(a), "qa.size\\(\\) == sa.size\\(\\)");
}

// Random pieces with substitutions and gaps, at random gaps of either sign,
// on both strands: every trim and stitch leaves consistent records.
std::string randomRows(std::mt19937& rng, int columns, std::string& sRow) {
    std::string qRow;
    sRow.clear();
    for (int c = 0; c < columns; c++) {
        const char base = "ACGT"[rng() % 4];
        // The first and last columns are always identities, so every piece starts and ends on an
        // identical pair. Every other column is a query-only base, a subject-only base or a
        // substitution with one chance in ten each, and otherwise an identity.
        const int kind = (c == 0 || c == columns - 1) ? 0 : (int)(rng() % 10);
        if (kind == 1) {
            qRow += base;
            sRow += '-';
        } else if (kind == 2) {
            qRow += '-';
            sRow += base;
        } else if (kind == 3) {
            qRow += base;
            // Takes the next letter in the order ACGT, so a substitution always differs from the
            // query base.
            sRow += "ACGT"[(std::string("ACGT").find(base) + 1) % 4];
        } else {
            qRow += base;
            sRow += base;
        }
    }
    return qRow;
}

TEST(StitchAlignerTest, RandomPairsStayValid) {
    // The fixed seed makes every round reproducible, so the lower bounds checked at the end hold
    // on every run.
    std::mt19937 rng(20261212);
    const int readLen = 400;
    std::string read, subject;
    for (int i = 0; i < readLen; i++) read += "ACGT"[rng() % 4];
    for (int i = 0; i < 600; i++) subject += "ACGT"[rng() % 4];
    int stitched = 0, trimmed = 0;
    for (int round = 0; round < 400; round++) {
        const int strand = (int)(rng() % 2);
        std::string s1, s2;
        const std::string q1 = randomRows(rng, 30 + (int)(rng() % 40), s1);
        const std::string q2 = randomRows(rng, 30 + (int)(rng() % 40), s2);
        const int nq1 = SeqUtil::countBases(q1), ns1 = SeqUtil::countBases(s1);
        const int nq2 = SeqUtil::countBases(q2), ns2 = SeqUtil::countBases(s2);
        // Both gaps lie in −20..19, so overlaps of either kind and split refusals both occur.
        const int sg = (int)(rng() % 40) - 20, qg = (int)(rng() % 40) - 20;
        DiffAlign first, second, out;
        // The rows are random and need not match the read or the subject. Only each record's
        // internal consistency is checked.
        const int sStart1 = 100, sStart2 = sStart1 + ns1 - 1 + sg;
        if (strand == 0) {
            setAlign(first, 0, 100, 100 + nq1 - 1, sStart1, sStart1 + ns1 - 1, q1, s1);
            const int qStart2 = 100 + nq1 - 1 + qg;
            setAlign(second, 0, qStart2, qStart2 + nq2 - 1, sStart2, sStart2 + ns2 - 1, q2, s2);
        } else {
            setAlign(first, 1, 300, 300 - nq1 + 1, sStart1, sStart1 + ns1 - 1, q1, s1);
            const int qStart2 = 300 - nq1 + 1 - qg;
            setAlign(second, 1, qStart2, qStart2 - nq2 + 1, sStart2, sStart2 + ns2 - 1, q2, s2);
        }
        StitchAligner st(0, 0.0);
        if (!st.isSplit(first, second)) continue;
        if (st.piecesOverlap) {
            // A random minimum kept length of 0..29 makes some trims fail. Those rounds are
            // skipped.
            st.minKeptLength = (int)(rng() % 30);
            if (!st.trim()) continue;
            trimmed++;
            EXPECT_TRUE(st.isValid(first));
            EXPECT_TRUE(st.isValid(second));
            if (!st.detection()) continue;
        }
        SeqRegions regions;
        regions.addWindow(0, 1, 600);
        regions.giveBuffer(regions.chunks[0])->append(subject.c_str(), 600);
        regions.chunks[0].filled = true;
        // Strand 0 pairs get the read reverse-complemented and strand 1 pairs get it as is.
        const std::string opposite = strand == 0 ? SeqUtil::reverseComplement(read) : read;
        if (!st.stitch(out, regions, false, nullptr, opposite)) continue;
        stitched++;
        EXPECT_TRUE(st.isValid(out));
        EXPECT_EQ(out.getOrigQalign().size(), out.getOrigSalign().size());
        // The query bases in the stitched rows must equal the span of its coordinates, whichever
        // way they run.
        EXPECT_EQ(SeqUtil::countBases(out.getOrigQalign()), std::abs(out.queryStart - out.queryEnd) + 1);
    }
    // These lower bounds make sure the rounds exercised both the trim and the stitch.
    EXPECT_GT(trimmed, 20);
    EXPECT_GT(stitched, 40);
}

}  // namespace
