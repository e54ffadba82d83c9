/*
 * Tests ChimeraMgr, which decides whether two alignment pieces of one read overlap and, if they
 * do, cuts the shared part from one or both. needsTrim classifies the pair and fills the public
 * flags and counts that trim then acts on. Every call to trim here follows a needsTrim on the same
 * pair. The tests cover the classification table, where the cut falls on each strand, refused cuts
 * that must leave both pieces as they were, the ten-column rule in checkTrimmed, the column-level
 * helpers, and a seeded random run whose results must stay valid.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "ChimeraMgr.h"
#include "Context.h"
#include "SeqUtil.h"
#include "StitchTestSupport.h"

namespace {

using stitchtest::coords;
using stitchtest::origQ;
using stitchtest::origS;
using stitchtest::setAlign;
using stitchtest::setMatch;

// A gap-free piece; only its coordinates matter to the classification.
void piece(DiffAlign& a, int strand, int qStart, int qEnd, int sStart, int sEnd, int subjId = 0) {
    // The subject row is all 'A's, one per subject base, so its length follows sEnd - sStart + 1.
    setMatch(a, strand, qStart, qEnd, sStart, sEnd, std::string((size_t)(sEnd - sStart + 1), 'A'), subjId);
}

// Each row gives the two pieces, then the expected result and flags, then the shared base count
// and which piece is cut at its alignment end (1) rather than its start (0).
TEST(ChimeraMgrTest, ClassificationTable) {
    const struct {
        const char* name;
        bool queryOnly;
        int strand1, q1s, q1e, s1s, s1e, subj1;
        int strand2, q2s, q2e, s2s, s2e, subj2;
        bool result, identical, contained, queryOverlap, subjOverlap;
        int shared, trim1, trim2;
    } cases[] = {
        {"identical", true, 0, 1, 50, 101, 150, 0, 0, 1, 50, 101, 150, 0, false, true, false, false, false, 0, 0, 0},
        {"query inside", true, 0, 1, 50, 101, 150, 0, 0, 10, 40, 500, 530, 1, false, false, true, false, false, 0, 0, 0},
        {"subject inside", false, 0, 1, 50, 101, 150, 0, 0, 40, 80, 110, 150, 0, false, false, true, false, false, 0, 0, 0},
        {"subject inside, query only", true, 0, 1, 50, 101, 150, 0, 0, 40, 80, 110, 150, 0, true, false, false, true, false, 11, 1, 0},
        {"query 5 ties subject 5", false, 0, 1, 50, 101, 150, 0, 0, 46, 95, 146, 195, 0, true, false, false, true, false, 5, 1, 0},
        {"subject 8 beats query 3", false, 0, 1, 50, 101, 150, 0, 0, 48, 97, 143, 192, 0, true, false, false, false, true, 8, 1, 0},
        {"subject overlap, d2 first", false, 0, 48, 97, 143, 192, 0, 0, 1, 50, 101, 150, 0, true, false, false, false, true, 8, 0, 1},
        {"reverse, d2 starts in d1", true, 1, 50, 1, 101, 150, 0, 1, 95, 46, 300, 349, 1, true, false, false, true, false, 5, 0, 1},
        {"forward, d2 ends in d1", true, 0, 46, 95, 101, 150, 0, 0, 1, 50, 300, 349, 1, true, false, false, true, false, 5, 0, 1},
        {"apart", true, 0, 1, 50, 101, 150, 0, 0, 51, 100, 151, 200, 0, false, false, false, false, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiffAlign d1, d2;
        piece(d1, c.strand1, c.q1s, c.q1e, c.s1s, c.s1e, c.subj1);
        piece(d2, c.strand2, c.q2s, c.q2e, c.s2s, c.s2e, c.subj2);
        // A new manager for each row, so no flag carries over from the last case.
        ChimeraMgr mgr(0, 0.0);
        mgr.queryOnly = c.queryOnly;
        EXPECT_EQ(c.result, mgr.needsTrim(&d1, &d2));
        EXPECT_EQ(c.identical, mgr.isIdentical);
        EXPECT_EQ(c.contained, mgr.isContained);
        EXPECT_EQ(c.queryOverlap, mgr.queryOverlap);
        EXPECT_EQ(c.subjOverlap, mgr.subjOverlap);
        EXPECT_EQ(c.shared, mgr.sharedBases);
        // The trim sides are only checked when a trim is needed.
        if (!c.result) continue;
        EXPECT_EQ(c.trim1, mgr.d1TrimAtEnd);
        EXPECT_EQ(c.trim2, mgr.d2TrimAtEnd);
    }
}

// d1 ends with two substitutions inside the five read bases it shares with
// d2: the cut gives d1's differing bases to d2.
TEST(ChimeraMgrTest, LeastDifferenceCutOnBothStrands) {
    const std::string clean(30, 'T');
    for (int strand = 0; strand < 2; strand++) {
        SCOPED_TRACE(strand);
        DiffAlign d1, d2;
        if (strand == 0) {
            // Read bases 29 and 30 are the two substitutions, inside the shared read bases 26..30.
            setAlign(d1, 0, 1, 30, 101, 130, std::string(28, 'G') + "AA", std::string(28, 'G') + "CC");
            setMatch(d2, 0, 26, 55, 201, 230, clean);
        } else {
            // Column 0 holds read position 30.
            setAlign(d1, 1, 30, 1, 101, 130, "AA" + std::string(28, 'G'), "CC" + std::string(28, 'G'));
            setMatch(d2, 1, 55, 26, 201, 230, clean);
        }
        ChimeraMgr mgr(0, 0.0);
        ASSERT_TRUE(mgr.needsTrim(&d1, &d2));
        EXPECT_EQ(5, mgr.sharedBases);
        // d1 keeps read 1..28 and d2 starts at 29, so d2 loses three read and three subject bases
        // (201..203) and keeps 27, as checked below.
        ASSERT_TRUE(mgr.trim(false, false));
        if (strand == 0) {
            EXPECT_EQ("1..28/101..128", coords(d1));
            EXPECT_EQ("29..55/204..230", coords(d2));
            EXPECT_TRUE(d1.isRightTrimmed);
            EXPECT_TRUE(d2.isLeftTrimmed);
            EXPECT_EQ(std::string(28, 'G'), origQ(d1));
        } else {
            // On the reverse strand the same two bases are cut from the start of d1's alignment,
            // so d1 loses subject 101..102 and gets isLeftTrimmed.
            EXPECT_EQ("28..1/103..130", coords(d1));
            EXPECT_EQ("55..29/201..227", coords(d2));
            EXPECT_TRUE(d1.isLeftTrimmed);
            EXPECT_TRUE(d2.isRightTrimmed);
        }
        EXPECT_EQ(27, (int)origQ(d2).size());
        // After the cut d1 holds 28 identical columns and no differences.
        EXPECT_EQ(28, d1.ident);
        EXPECT_EQ(0, d1.diff);
    }
}

TEST(ChimeraMgrTest, EqualCostsFollowTheSubjectOrder) {
    const std::string clean(30, 'T');
    DiffAlign d1, d2;
    // One manager is reused for both pairs; each needsTrim call classifies the pair it is given
    // anew.
    ChimeraMgr mgr(0, 0.0);
    // d1's cut end lies above d2's on the subject: d1 gives up all five.
    setMatch(d1, 0, 1, 30, 301, 330, clean);
    setMatch(d2, 0, 26, 55, 201, 230, clean);
    ASSERT_TRUE(mgr.needsTrim(&d1, &d2));
    ASSERT_TRUE(mgr.trim(false, false));
    EXPECT_EQ("1..25/301..325", coords(d1));
    EXPECT_EQ("26..55/201..230", coords(d2));
    // Below: d2 gives up all five.
    setMatch(d1, 0, 1, 30, 101, 130, clean);
    setMatch(d2, 0, 26, 55, 201, 230, clean);
    ASSERT_TRUE(mgr.needsTrim(&d1, &d2));
    ASSERT_TRUE(mgr.trim(false, false));
    EXPECT_EQ("1..30/101..130", coords(d1));
    // The mark is set on d1's end even though d2 takes the whole five-base cut.
    EXPECT_TRUE(d1.isRightTrimmed);  // marked although nothing was cut
    EXPECT_EQ("31..55/206..230", coords(d2));
}

TEST(ChimeraMgrTest, SubjectOverlapIsCutOnTheSubject) {
    DiffAlign d1, d2;
    setMatch(d1, 0, 1, 30, 101, 130, std::string(30, 'C'));
    // The reads are far apart, but subject 126..130 is shared, so the cut removes those five bases
    // from d1.
    setMatch(d2, 0, 101, 130, 126, 155, std::string(30, 'G'));
    ChimeraMgr mgr(0, 0.0);
    mgr.queryOnly = false;
    ASSERT_TRUE(mgr.needsTrim(&d1, &d2));
    EXPECT_TRUE(mgr.subjOverlap);
    ASSERT_TRUE(mgr.trim(false, false));
    EXPECT_EQ("1..25/101..125", coords(d1));
    EXPECT_EQ("101..130/126..155", coords(d2));
}

TEST(ChimeraMgrTest, ImpossibleCutChangesNothing) {
    // Twelve columns each, five shared: one piece would keep fewer than 10.
    DiffAlign d1, d2;
    setMatch(d1, 0, 1, 12, 101, 112, std::string(12, 'C'));
    // Read bases 8..12 are shared; keeping 10 columns in each of two 12-column pieces would need
    // 20 of the 19 bases they cover together.
    setMatch(d2, 0, 8, 19, 201, 212, std::string(12, 'G'));
    ChimeraMgr mgr(0, 0.0);
    ASSERT_TRUE(mgr.needsTrim(&d1, &d2));
    EXPECT_FALSE(mgr.trim(false, false));
    EXPECT_EQ("1..12/101..112", coords(d1));
    EXPECT_EQ("8..19/201..212", coords(d2));
    // Refusing the cut also leaves d2's alignment rows as they were.
    EXPECT_EQ(std::string(12, 'G'), origQ(d2));
    EXPECT_FALSE(d1.isRightTrimmed);
}

TEST(ChimeraMgrTest, RefusedNestedCutRestoresBothPieces) {
    // The read cut leaves d1 three subject bases into d2 (its last three
    // read bases stand against subject gaps); no cut of those keeps 10
    // columns in both pieces.
    DiffAlign d1, d2;
    // d1 covers 15 read bases but only 12 subject bases (119..130); its read bases 28..30 stand
    // against gaps.
    const std::string q1 = std::string(12, 'C') + "AAA", s1 = std::string(12, 'C') + "---";
    setAlign(d1, 0, 16, 30, 119, 130, q1, s1);
    setMatch(d2, 0, 26, 37, 126, 137, std::string(12, 'G'));
    ChimeraMgr mgr(0, 0.0);
    mgr.queryOnly = false;
    ASSERT_TRUE(mgr.needsTrim(&d1, &d2));
    EXPECT_TRUE(mgr.queryOverlap);
    EXPECT_FALSE(mgr.trim(false, false));
    EXPECT_EQ("16..30/119..130", coords(d1));
    EXPECT_EQ(q1, origQ(d1));
    EXPECT_EQ(s1, origS(d1));
    EXPECT_FALSE(d1.isRightTrimmed);
    EXPECT_EQ("26..37/126..137", coords(d2));
    // The classification describes the pair as given again.
    EXPECT_TRUE(mgr.queryOverlap);
    EXPECT_EQ(5, mgr.sharedBases);
}

TEST(ChimeraMgrTest, CheckTrimmedKeepsTenColumns) {
    ChimeraMgr mgr(0, 0.0);
    // a and b differ only in their last five columns.
    stringbuffer a, b;
    a.append("AAAAAAAAAAAAAAAAAAAA", 20);
    b.append("AAAAAAAAAAAAAAATTTTT", 20);  // last five differ
    const struct {
        double identity;
        int cols, trimAtEnd;
        bool ok;
    } cases[] = {
        {0.0, 11, 1, false}, {0.0, 10, 1, true},  {0.0, 11, 0, false},
        {100.0, 5, 1, true}, {100.0, 5, 0, false}, {66.0, 5, 0, true},  // 10 of 15
        {67.0, 5, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + " " + std::to_string(c.trimAtEnd) + " " + std::to_string(c.identity));
        mgr.minKeptIdentity = c.identity;
        // Cutting 11 of 20 columns keeps 9, below the 10 needed, whichever end is cut.
        EXPECT_EQ(c.ok, mgr.checkTrimmed(nullptr, c.cols, c.trimAtEnd, a, b));
    }
}

TEST(ChimeraMgrTest, TruncateMovesCoordinatesByBases) {
    DiffAlign d;
    // Reverse strand: the read runs 20 down to 11, ten bases against eleven subject bases.
    setAlign(d, 1, 20, 11, 101, 111, "ACG-TACGTAC", "ACGTTACGTTC");
    ChimeraMgr mgr(0, 0.0);
    stringbuffer qa, sa;
    d.getAlign(qa, sa);
    // Nothing cut: only the mark and the counts.
    d.ident = 0;
    // The second argument picks the end (0 for the start, 1 for the end) and the third is the
    // number of columns cut; 9 is the count of identical columns in the rows.
    EXPECT_TRUE(mgr.newTruncate(&d, 0, 0, qa, sa));
    EXPECT_TRUE(d.isLeftTrimmed);
    EXPECT_EQ(9, d.ident);
    EXPECT_EQ("20..11/101..111", coords(d));
    // Four columns from the start: three read bases, four subject bases.
    EXPECT_TRUE(mgr.newTruncate(&d, 0, 4, qa, sa));
    // On the reverse strand the read start moves down, 20 to 17, while the subject start moves up,
    // 101 to 105.
    EXPECT_EQ("17..11/105..111", coords(d));
    EXPECT_EQ("TACGTAC", origQ(d));
    EXPECT_TRUE(mgr.isValid(&d));
    // Two from the end.
    d.getAlign(qa, sa);
    EXPECT_TRUE(mgr.newTruncate(&d, 1, 2, qa, sa));
    // Two columns, "AC" against "TC", move the read end from 11 to 13 and the subject end from 111
    // to 109.
    EXPECT_EQ("17..13/105..109", coords(d));
    EXPECT_TRUE(d.isRightTrimmed);
}

TEST(ChimeraMgrTest, StatisticsUseTheProjectScores) {
    DiffAlign d;
    setAlign(d, 0, 1, 10, 1, 11, "ACGTA-CGTAC", "ACGTAGCGTTC");
    ChimeraMgr mgr(0, 0.0);
    mgr.countAlignStats(&d);
    EXPECT_EQ(9, d.ident);
    EXPECT_EQ(3, d.diff);
    EXPECT_EQ(1, d.sub);
    // Without a context the score is 2 per identical column minus 3 per difference.
    EXPECT_EQ(2 * 9 - 3 * 3, d.score);
    Context ctx("/tmp", "mapping", false, true, false);
    ctx.overlapMatchIdentScore = 1;
    ctx.overlapMatchDiffScore = -4;
    // With a context its match and difference scores are used instead: 1 * 9 - 4 * 3.
    mgr.context = &ctx;
    mgr.countAlignStats(&d);
    EXPECT_EQ(9 - 4 * 3, d.score);
}

TEST(ChimeraMgrTest, StringRoutines) {
    ChimeraMgr mgr(0, 0.0);
    stringbuffer s;
    s.append("AC--GT-A", 8);
    std::vector<int> gaps;
    // Two bases from the start pass no gap; then the gaps up to G are passed.
    EXPECT_EQ(0, mgr.scan(0, s, false, 2, &gaps));
    EXPECT_EQ((std::vector<int>{0, 0}), gaps);
    EXPECT_EQ(4, mgr.scan(0, s, true, 2, nullptr));
    EXPECT_EQ(1, mgr.scan(1, s, false, 2, &gaps));
    EXPECT_EQ((std::vector<int>{0, 1}), gaps);
    EXPECT_EQ(2, mgr.scan(1, s, true, 1, nullptr));
    // chop with 1 removes the given number of columns from the end; with 0 it removes them from
    // the start.
    mgr.chop(s, 1, 2);
    EXPECT_EQ("AC--GT", std::string(s.getText()));
    mgr.chop(s, 0, 3);
    EXPECT_EQ("-GT", std::string(s.getText()));
}

// Orig rows with substitutions and gaps, matching at both ends.
std::string randomRows(std::mt19937& rng, int columns, std::string& sRow) {
    // Column kinds 0 to 9: 1 puts a gap in the subject row, 2 a gap in the read row, 3 a
    // substitution, and any other kind a match; the first and last columns always match.
    std::string qRow;
    sRow.clear();
    for (int c = 0; c < columns; c++) {
        const char base = "ACGT"[rng() % 4];
        const int kind = (c == 0 || c == columns - 1) ? 0 : (int)(rng() % 10);
        qRow += kind == 2 ? '-' : base;
        sRow += kind == 1 ? '-' : kind == 3 ? (base == 'A' ? 'C' : 'A') : base;
    }
    return qRow;
}

TEST(ChimeraMgrTest, RandomTrimsStayValid) {
    std::mt19937 rng(1212);
    int trimmed = 0;
    for (int round = 0; round < 400; round++) {
        std::string s1, s2;
        const std::string q1 = randomRows(rng, 12 + (int)(rng() % 50), s1);
        const std::string q2 = randomRows(rng, 12 + (int)(rng() % 50), s2);
        const int nq1 = SeqUtil::countBases(q1), ns1 = SeqUtil::countBases(s1);
        const int nq2 = SeqUtil::countBases(q2), ns2 = SeqUtil::countBases(s2);
        const int strand1 = (int)(rng() % 2), strand2 = (int)(rng() % 2);
        // d2's read start lies 0 to 19 bases before d1's last read base, so every pair shares at
        // least one read base.
        const int qLo1 = 100, qLo2 = qLo1 + nq1 - 1 - (int)(rng() % 20);
        // d2's subject start lies from 20 bases before to 9 bases after d1's last subject base.
        const int sStart1 = 500, sStart2 = sStart1 + ns1 - 1 + (int)(rng() % 30) - 20;
        DiffAlign d1, d2;
        if (strand1 == 0)
            setAlign(d1, 0, qLo1, qLo1 + nq1 - 1, sStart1, sStart1 + ns1 - 1, q1, s1);
        else
            setAlign(d1, 1, qLo1 + nq1 - 1, qLo1, sStart1, sStart1 + ns1 - 1, q1, s1);
        if (strand2 == 0)
            setAlign(d2, 0, qLo2, qLo2 + nq2 - 1, sStart2, sStart2 + ns2 - 1, q2, s2);
        else
            setAlign(d2, 1, qLo2 + nq2 - 1, qLo2, sStart2, sStart2 + ns2 - 1, q2, s2);
        // A random minimum kept identity of 0 to 59 percent, and queryOnly on or off, for each
        // pair.
        ChimeraMgr mgr(0, (double)(rng() % 60));
        mgr.queryOnly = rng() % 2 == 0;
        if (!mgr.needsTrim(&d1, &d2)) continue;
        const std::string before1 = coords(d1), before2 = coords(d2);
        // A refused cut must leave both pieces' coordinates unchanged.
        if (!mgr.trim(false, false)) {
            EXPECT_EQ(before1, coords(d1));
            EXPECT_EQ(before2, coords(d2));
            continue;
        }
        trimmed++;
        EXPECT_TRUE(mgr.isValid(&d1));
        EXPECT_TRUE(mgr.isValid(&d2));
        // After a cut the pieces must be consistent and no longer overlap.
        EXPECT_FALSE(mgr.needsTrim(&d1, &d2));
    }
    // With the fixed seed, over 100 of the 400 rounds must end in a cut, so the checks above are
    // exercised.
    EXPECT_GT(trimmed, 100);
}

TEST(ChimeraMgrDeathTest, InconsistentRecordsEndTheRun) {
    DiffAlign d1, d2;
    // d1 claims read 1..12 but its rows hold only 10 bases; the last two arguments are its subject
    // id and query id.
    setMatch(d1, 0, 1, 12, 1, 10, std::string(10, 'A'), 4, 3);
    setMatch(d2, 0, 1, 10, 1, 10, std::string(10, 'A'), 6, 3);
    ChimeraMgr mgr(0, 0.0);
    mgr.accno = "read7";
    // needsTrim records both pieces, whose subject ids appear in the error text.
    mgr.needsTrim(&d1, &d2);
    EXPECT_DEATH(
        {
            dup2(2, 1);
            mgr.isValid(&d1);
        },
        "ERROR: Accno = read7, QueryId = 3, Qalign has 10 bases, but queryEnd = 12, and queryStart = 1\n"
        "d1 has subjId 4, d2 has subjId 6\n");
    setMatch(d1, 0, 1, 10, 1, 12, std::string(10, 'A'), 4, 3);
    EXPECT_DEATH(
        {
            dup2(2, 1);
            mgr.isValid(&d1);
        },
        "Salign has 10 bases, but subjEnd = 12, and subjStart = 1");
    // trim refuses to run when both of its arguments are true.
    EXPECT_DEATH(mgr.trim(true, true), "!\\(const1 && const2\\)");
}

}  // namespace
