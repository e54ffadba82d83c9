/*
 * Tests how ChimeraMgr moves the junction of a two-piece read alignment onto an annotated gene
 * boundary. checkForExonCorrection shifts columns between the two pieces when an annotated end
 * lies near the junction. needsTrim followed by trim cuts the read bases both pieces share, at a
 * gene start when exonMode is on. getSplitBaseFromExonBoundary finds the split point for a given
 * boundary. Annotated builds a mapping project with one 5000-base reference, adds the gene regions
 * and hands the annotator to the manager. bases() makes seeded random sequences, so every run
 * aligns the same text.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "AnnotTestSupport.h"
#include "ChimeraMgr.h"
#include "StitchTestSupport.h"

namespace {

using stitchtest::coords;
using stitchtest::origQ;
using stitchtest::origS;
using stitchtest::setAlign;
using stitchtest::setMatch;

// The fixed seed makes the sequence depend only on n and seed, so expected substrings can be
// written from D1 and D2.
std::string bases(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    for (int i = 0; i < n; i++) s += "ACGT"[rng() % 4];
    return s;
}

// A mapping project whose one reference carries the given gene regions.
struct Annotated {
    annottest::Project project;
    std::unique_ptr<annottest::TestAnnotator> annotator;
    ChimeraMgr mgr{0, 0.0};

    explicit Annotated(std::initializer_list<std::pair<unsigned, unsigned>> regions)
        : annotator(project.annotator({{"chr1", 5000}})) {
        AnnotRegionList* genes = annotator->getAnnotatedSequence(0)->transcriptRegions;
        for (const auto& r : regions)
            genes->push_back(new AnnotatedRegion(0, r.first, r.second, 0, 0, AnnotatedRegion::GENE_REGION, "GENE1",
                                                 "", "", "", "", ""));
        // The regions must be sorted and windowed before the manager queries them.
        genes->setupList();
        mgr.annotator = annotator.get();
    }
};

// D2 is the 101 matching bases of the piece that comes first on the read, and D1 the 50 that
// follow it.
const std::string D2 = bases(101, 1), D1 = bases(50, 2);

// d2 on subject 1000..1100 (read 1..101), d1 from subject 1101 (read 102..151).
void makeSecondFirst(DiffAlign& d1, DiffAlign& d2) {
    setMatch(d2, 0, 1, 101, 1000, 1100, D2);
    setMatch(d1, 0, 102, 151, 1101, 1150, D1);
}

TEST(ChimeraExonTest, ColumnsMoveToAnAnnotatedEnd) {
    Annotated a({{900, 1097}});
    DiffAlign d1, d2;
    makeSecondFirst(d1, d2);
    // The gene ends at 1097, three positions before d2's end at 1100. d2's last three columns,
    // read 99..101 on subject 1098..1100, move to the front of d1. d1's query, subject and aligned
    // query therefore all begin with D2's last three bases.
    ASSERT_TRUE(a.mgr.checkForExonCorrection(&d1, &d2));
    EXPECT_EQ("1..98/1000..1097", coords(d2));
    EXPECT_EQ("99..151/1098..1150", coords(d1));
    EXPECT_EQ(D2.substr(0, 98), origQ(d2));
    EXPECT_EQ(D2.substr(98) + D1, origQ(d1));
    EXPECT_EQ(D2.substr(98) + D1, origS(d1));
    EXPECT_EQ(D2.substr(98) + D1, d1.getQalign());
}

TEST(ChimeraExonTest, NothingToMove) {
    DiffAlign d1, d2;
    {
        SCOPED_TRACE("boundary at d2's own end");
        // The boundary already sits at d2's last position, so there is nothing to shift.
        Annotated a({{900, 1100}});
        makeSecondFirst(d1, d2);
        EXPECT_FALSE(a.mgr.checkForExonCorrection(&d1, &d2));
        EXPECT_EQ("1..101/1000..1100", coords(d2));
    }
    {
        SCOPED_TRACE("no boundary within 10 positions");
        // 1089 is 11 before d2's end, and 1200 is far past it, so neither boundary is within 10
        // positions.
        Annotated a({{900, 1089}, {1200, 1300}});
        makeSecondFirst(d1, d2);
        EXPECT_FALSE(a.mgr.checkForExonCorrection(&d1, &d2));
    }
    {
        SCOPED_TRACE("gap next to the column to move");
        Annotated a({{900, 1097}});
        // The gapped piece puts a '-' at aligned position 99, inside the columns a move to 1097
        // would take, so nothing is moved.
        setAlign(d2, 0, 1, 100, 1000, 1100, D2.substr(0, 99) + "-" + D2.substr(100), D2);
        setMatch(d1, 0, 101, 150, 1101, 1150, D1);
        EXPECT_FALSE(a.mgr.checkForExonCorrection(&d1, &d2));
        EXPECT_EQ("1..100/1000..1100", coords(d2));
    }
    {
        SCOPED_TRACE("other strand, other subject, no annotator, no pieces");
        Annotated a({{900, 1097}});
        makeSecondFirst(d1, d2);
        d1.strand = 1;
        EXPECT_FALSE(a.mgr.checkForExonCorrection(&d1, &d2));
        makeSecondFirst(d1, d2);
        d1.subjId = 1;  // not even looked up
        EXPECT_FALSE(a.mgr.checkForExonCorrection(&d1, &d2));
        makeSecondFirst(d1, d2);
        // With no annotator, and then with a null piece, the call returns false without touching
        // d2.
        a.mgr.annotator = nullptr;
        EXPECT_FALSE(a.mgr.checkForExonCorrection(&d1, &d2));
        EXPECT_FALSE(a.mgr.checkForExonCorrection(nullptr, &d2));
        EXPECT_EQ("1..101/1000..1100", coords(d2));
    }
}

TEST(ChimeraExonTest, FirstOnSubjectOnlyShortensTheSecond) {
    // d1 lies first on the subject; the adjacency test looks at d2's read end
    // against d1's read start, which lie apart, so d1 keeps its columns.
    Annotated a({{1104, 1300}});
    DiffAlign d1, d2;
    setMatch(d1, 0, 1, 101, 1000, 1100, D2);
    setMatch(d2, 0, 102, 201, 1101, 1200, D2.substr(0, 100));
    ASSERT_TRUE(a.mgr.checkForExonCorrection(&d1, &d2));
    EXPECT_EQ("1..101/1000..1100", coords(d1));
    // The gene starts at 1104, so d2 drops its first three columns, subject 1101..1103 and read
    // 102..104, and its query loses D2's first three bases.
    EXPECT_EQ("105..201/1104..1200", coords(d2));
    EXPECT_EQ(D2.substr(3, 97), origQ(d2));
}

TEST(ChimeraExonTest, TrimCutsAtTheBoundary) {
    // Read 56..60 is shared; the gene starts two positions into d2.
    Annotated a({{2003, 2500}});
    // exonMode makes trim cut at the annotated gene start rather than elsewhere.
    a.mgr.exonMode = true;
    DiffAlign d1, d2;
    setMatch(d1, 0, 1, 60, 1001, 1060, bases(60, 3));
    setMatch(d2, 0, 56, 120, 2001, 2065, bases(65, 4));
    // trim takes no pieces; it acts on the pair given to needsTrim just before, here with read
    // 56..60 shared.
    ASSERT_TRUE(a.mgr.needsTrim(&d1, &d2));
    EXPECT_EQ(2003, a.mgr.lookupExon(0));
    // d2 gives up read 56..57 to reach subject 2003, so d1 keeps read 1..57 and gives up 58..60.
    ASSERT_TRUE(a.mgr.trim(false, false));
    EXPECT_EQ("1..57/1001..1057", coords(d1));
    EXPECT_EQ("58..120/2003..2065", coords(d2));
}

TEST(ChimeraExonTest, BoundaryCutPassesAGapColumn) {
    // A subject-only column follows the two bases d2 gives up: it goes with
    // them, and d1 gives up the other three shared read bases.
    Annotated a({{2003, 2500}});
    a.mgr.exonMode = true;
    DiffAlign d1, d2;
    const std::string rest = bases(63, 7);
    setMatch(d1, 0, 1, 60, 1001, 1060, bases(60, 3));
    // The aligned query "AC-" against subject "ACG": the third column holds only a subject base.
    setAlign(d2, 0, 56, 120, 2001, 2066, "AC-" + rest, "ACG" + rest);
    ASSERT_TRUE(a.mgr.needsTrim(&d1, &d2));
    ASSERT_TRUE(a.mgr.trim(false, false));
    EXPECT_EQ("1..57/1001..1057", coords(d1));
    // d2 now begins at subject 2004, after the gap column, with exactly `rest` as its query.
    EXPECT_EQ("58..120/2004..2066", coords(d2));
    EXPECT_EQ(rest, origQ(d2));
}

TEST(ChimeraExonTest, RefusedBoundaryCutIsFinal) {
    // At the boundary d1 would keep 9 columns: refused, with no fallback;
    // without the boundary the least-difference cut succeeds.
    for (int exon = 1; exon >= 0; exon--) {
        SCOPED_TRACE(exon);
        Annotated a({{2003, 2500}});
        a.mgr.exonMode = exon == 1;
        DiffAlign d1, d2;
        // d1 covers read 1..12 and d2 read 8..72, so read 8..12 is shared.
        setMatch(d1, 0, 1, 12, 1049, 1060, bases(12, 5));
        setMatch(d2, 0, 8, 72, 2001, 2065, bases(65, 6));
        ASSERT_TRUE(a.mgr.needsTrim(&d1, &d2));
        EXPECT_EQ(exon == 0, a.mgr.trim(false, false));
        // In exon mode the refused cut leaves d2 as it was. Without the boundary, d2 drops the
        // five shared bases and the subject columns under them, starting at read 13 and subject
        // 2006.
        EXPECT_EQ(exon == 1 ? "8..72/2001..2065" : "13..72/2006..2065", coords(d2));
    }
}

TEST(ChimeraExonTest, BoundaryOutsideTheSecondPiece) {
    Annotated a({});
    DiffAlign d1, d2;
    setMatch(d1, 0, 1, 60, 1001, 1060, bases(60, 3));
    setMatch(d2, 0, 56, 120, 2001, 2065, bases(65, 4));
    ASSERT_TRUE(a.mgr.needsTrim(&d1, &d2));
    stringbuffer q1, s1, q2, s2;
    d1.getAlign(q1, s1);
    d2.getAlign(q2, s2);
    // Sentinels show the column counts are left alone when no split is found.
    int cols1 = -7, cols2 = -8;
    // 2000 is before d2's first subject position, 2001, and 2066 is after its last, 2065, so both
    // return -1.
    EXPECT_EQ(-1, a.mgr.getSplitBaseFromExonBoundary(2000, cols1, cols2, q1, s1, q2, s2));
    EXPECT_EQ(-1, a.mgr.getSplitBaseFromExonBoundary(2066, cols1, cols2, q1, s1, q2, s2));
    EXPECT_EQ(-7, cols1);
    EXPECT_EQ(-8, cols2);
    // At 2003 the split read base is 58, with 3 columns given up by d1 (read 58..60) and 2 by d2
    // (subject 2001..2002).
    EXPECT_EQ(58, a.mgr.getSplitBaseFromExonBoundary(2003, cols1, cols2, q1, s1, q2, s2));
    EXPECT_EQ(3, cols1);
    EXPECT_EQ(2, cols2);
}

TEST(ChimeraExonDeathTest, UnknownReferenceEndsTheRun) {
    Annotated a({{900, 1097}});
    DiffAlign d1, d2;
    makeSecondFirst(d1, d2);
    // Only reference 0 exists, so subject 3 fails the sequence-id range assertion.
    d1.subjId = d2.subjId = 3;
    EXPECT_DEATH(a.mgr.checkForExonCorrection(&d1, &d2), "0 <= seqId && seqId < \\(int\\)seqList.size\\(\\)");
}

}  // namespace
