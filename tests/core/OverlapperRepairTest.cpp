/*
 * Tests the mapping overlapper's repair drivers (adjustChimerasNew, adjustChimeras, stitchSplits)
 * and markRepeatException on alignments made by hand. Each case builds a Mapping over one random
 * 3000-base reference, loads a read with setQuery, feeds accepted alignments through add, runs one
 * driver and compares the groups it returns. setQuery must come before the add calls, because add
 * reads forwardQuery and setQuery empties tmpOvlps and bestAlign. A Mapping can be reused across
 * cases only because setQuery resets this per-query state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AnnotTestSupport.h"
#include "ChimeraGraph.h"
#include "ChimeraMgr.h"
#include "Context.h"
#include "Overlapper.h"
#include "SeedTable.h"
#include "SeqCache.h"
#include "SeqUtil.h"
#include "StitchAligner.h"
#include "StitchTestSupport.h"
#include "TestSupport.h"

namespace {

using stitchtest::coords;
using stitchtest::setMatch;
// One inner vector per group the drivers return, holding pointers into the overlapper's own
// alignment buffer.
typedef std::vector<std::vector<DiffAlign*>> Groups;

// The same seed always gives the same bases, so bases(200, 1) is the same read in each case that
// uses it.
std::string bases(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    for (int i = 0; i < n; i++) s += "ACGT"[rng() % 4];
    return s;
}

// A mapping overlapper over one reference; the tests fill a query's
// accepted alignments by hand and run a repair driver on them.
struct Mapping {
    testsupport::TempDir dir;
    Context ctx;
    SeqCache store;
    std::string ref;
    std::unique_ptr<SeedTable> table;
    std::unique_ptr<Overlapper> ovlp;

    // The reference is set as subject 0 in the store, the overlapper reads subject bases from it
    // (useSeqBasesFlag), and the table is seeded and its tree built before the overlapper is made
    // over it.
    Mapping() : ctx(dir.path(), "mapping", false, true, false), store(&ctx, false), ref(bases(3000, 11)) {
        store.setRefBases(0, (int)ref.size(), ref.c_str(), false);
        table.reset(new SeedTable(1, (int)ref.size(), &ctx, 0, false, 0));
        stringbuffer b;
        b.append(ref.c_str(), (int)ref.size());
        table->addSeeds(0, b, 1, 0, false, nullptr);
        table->buildTree();
        ovlp.reset(new Overlapper(table.get()));
        ovlp->subjectCache = &store;
        ovlp->useSeqBasesFlag = true;
        ovlp->setThresholds(table.get());
    }
    // The reverse query is the read's reverse complement; tmpOvlps and bestAlign are cleared so a
    // previous case's alignments are not seen by the next driver run.
    void setQuery(const std::string& read) {
        ovlp->queryId = 0;
        ovlp->forwardQuery.clear();
        ovlp->forwardQuery.append(read.c_str(), (int)read.size());
        ovlp->reverseQuery.clear();
        ovlp->reverseQuery.append(read.c_str(), (int)read.size());
        SeqUtil::revcomplement(ovlp->reverseQuery);
        ovlp->tmpOvlps.clear();
        ovlp->bestAlign = nullptr;
    }
    // A gap-free forward alignment of read[qs..qe] to subject ss.. of `subj`,
    // accepted with its mapping score.
    DiffAlign* add(int qs, int qe, int ss, int subj = 0, int score = -1) {
        // Positions are 1-based: add(1, 120, 1001) gives n = 120, subject 1001..1120, a query row
        // of read[0..119] and, by default, score 2 * 120 = 240.
        DiffAlign* a = ovlp->diffAlignBuffer.newDiffAlign();
        const int n = qe - qs + 1;
        setMatch(*a, 0, qs, qe, ss, ss + n - 1, ovlp->forwardQuery.substr(qs - 1, n), subj);
        a->score = score >= 0 ? score : 2 * n;
        ovlp->tmpOvlps.push_back(a);
        // Only a strictly higher score replaces bestAlign, so of two equal scores the one added
        // first stays best.
        if (!ovlp->bestAlign || ovlp->bestAlign->score < a->score) ovlp->bestAlign = a;
        return a;
    }
};

// Cases the new driver settles into a single group: one alignment alone, or one alignment winning
// over others it covers.
TEST(OverlapperRepairTest, SettledWithoutTheGraph) {
    Mapping m;
    m.setQuery(bases(200, 1));
    Groups out;
    {
        SCOPED_TRACE("one alignment");
        // Default score 240; the single alignment comes back as the only group.
        DiffAlign* a = m.add(1, 120, 1001);
        m.ovlp->adjustChimerasNew(out);
        ASSERT_EQ(1u, out.size());
        EXPECT_EQ(Groups({{a}}), out);
    }
    {
        SCOPED_TRACE("a false repeat: the higher score stays");
        out.clear();
        m.setQuery(bases(200, 1));
        // Both alignments lie on the same diagonal (1001 - 1 = 1003 - 3) and cover nearly the same
        // query, so only one is kept: here the one scoring 210.
        m.add(1, 120, 1001, 0, 200);
        DiffAlign* b = m.add(3, 118, 1003, 0, 210);
        m.ovlp->adjustChimerasNew(out);
        EXPECT_EQ(Groups({{b}}), out);
    }
    {
        SCOPED_TRACE("equal scores: the earlier goes");
        out.clear();
        m.setQuery(bases(200, 1));
        m.add(1, 120, 1001, 0, 200);
        // With the scores tied at 200, the test expects the later-added alignment to be kept.
        DiffAlign* b = m.add(3, 118, 1003, 0, 200);
        m.ovlp->adjustChimerasNew(out);
        EXPECT_EQ(Groups({{b}}), out);
    }
    {
        SCOPED_TRACE("full length first");
        out.clear();
        m.setQuery(bases(200, 1));
        // The partial alignment (score 300) is added before the full-length one, whose default
        // score is 2 * 200 = 400; only the full-length one is returned.
        m.add(50, 120, 2001, 0, 300);
        DiffAlign* a = m.add(1, 200, 1001);
        m.ovlp->adjustChimerasNew(out);
        EXPECT_EQ(Groups({{a}}), out);
    }
}

TEST(OverlapperRepairTest, SplitPiecesAreStitched) {
    // Read: reference 1001..1100, four extra bases, reference 1101..1196.
    Mapping m;
    // 100 + 4 + 96 = 200 bases; the GGGG occupy read positions 101..104, between the two pieces.
    const std::string read = m.ref.substr(1000, 100) + "GGGG" + m.ref.substr(1100, 96);
    m.setQuery(read);
    m.add(1, 100, 1001);
    m.add(105, 200, 1101);
    Groups out;
    m.ovlp->adjustChimerasNew(out);
    ASSERT_EQ(1u, out.size());
    ASSERT_EQ(1u, out[0].size());
    DiffAlign* joined = out[0][0];
    EXPECT_TRUE(joined->isStitched);
    EXPECT_TRUE(joined->isBestPath);
    // The joined alignment spans both pieces: query 1..200 against subject 1001..1196.
    EXPECT_EQ("1..200/1001..1196", coords(*joined));
    EXPECT_EQ(read, joined->getQalign());
    // The four inserted read bases stand against four gap columns in the subject row.
    EXPECT_EQ(m.ref.substr(1000, 100) + "----" + m.ref.substr(1100, 96), joined->getSalign());
}

// The pieces leave subject 1101..1105 uncovered, with no read bases against it.
TEST(OverlapperRepairTest, SubjectBasesComeFromTheReference) {
    // Read: reference 1001..1100 and 1106..1205; five reference bases missing.
    Mapping m;
    const std::string read = m.ref.substr(1000, 100) + m.ref.substr(1105, 100);
    m.setQuery(read);
    m.add(1, 100, 1001);
    m.add(101, 200, 1106);
    Groups out;
    m.ovlp->adjustChimerasNew(out);
    ASSERT_EQ(1u, out.size());
    DiffAlign* joined = out[0][0];
    EXPECT_EQ("1..200/1001..1205", coords(*joined));
    // Those five subject bases are in neither piece's rows, so the joined subject row has to take
    // them from the reference set in the store.
    EXPECT_EQ(m.ref.substr(1000, 205), joined->getSalign());
}

// Same layout as SplitPiecesAreStitched, but with a 56-base read insertion instead of four.
TEST(OverlapperRepairTest, WideGapIsNotStitched) {
    Mapping m;
    // Read 101..156 are random; the second piece starts at 157.
    const std::string read = m.ref.substr(1000, 100) + bases(56, 3) + m.ref.substr(1100, 100);
    m.setQuery(read);
    DiffAlign* a = m.add(1, 100, 1001);
    DiffAlign* b = m.add(157, 256, 1101);
    Groups out;
    m.ovlp->adjustChimerasNew(out);
    // Each piece stays a group of its own; both are flagged on the best path, unlike a joined
    // piece.
    ASSERT_EQ(Groups({{a}, {b}}), out);
    EXPECT_TRUE(a->isBestPath);
    EXPECT_TRUE(b->isBestPath);
    EXPECT_FALSE(a->isStitched);
}

// The pieces overlap by ten bases on the read, and the driver must cut that overlap so the ranges
// meet end to start.
TEST(OverlapperRepairTest, ChimeraPiecesAreTrimmedApart) {
    // Read 1..110 on one place, 101..200 on a far place: ten shared bases.
    Mapping m;
    // Read 1..110 are reference 1001..1110 and read 111..200 are reference 2011..2100.
    const std::string read = m.ref.substr(1000, 110) + m.ref.substr(2010, 90);
    m.setQuery(read);
    DiffAlign* a = m.add(1, 110, 1001);
    // Built by hand rather than with add: its rows are subject text instead of read text, and it
    // does not become bestAlign.
    DiffAlign* b = m.ovlp->diffAlignBuffer.newDiffAlign();
    setMatch(*b, 0, 101, 200, 2001, 2100, m.ref.substr(2000, 100));
    b->score = 150;
    m.ovlp->tmpOvlps.push_back(b);
    Groups out;
    m.ovlp->adjustChimerasNew(out);
    // Higher-scoring a (2 * 110 = 220) comes first.
    ASSERT_EQ(Groups({{a}, {b}}), out);
    EXPECT_LT(a->queryEnd, b->queryStart);
    EXPECT_EQ(a->queryEnd + 1, b->queryStart);
    EXPECT_TRUE(a->isRightTrimmed);
    EXPECT_TRUE(b->isLeftTrimmed);
}

// Counts the chimera graph's vertices that carry an alignment, with and without a shared subject.
TEST(OverlapperRepairTest, GraphTakesTenAlignmentsPerSubject) {
    // Runs with subjects = 15 and then 1; the next step would be -13, which ends the loop.
    for (int subjects = 15; subjects >= 1; subjects -= 14) {
        SCOPED_TRACE(subjects);
        Mapping m;
        m.setQuery(bases(200, 5));
        // Fifteen alignments of read 1..100 at subject 101, 301, ..., 2901, scoring 200 down to
        // 186, each on its own subject k or all on subject 0.
        for (int k = 0; k < 15; k++) m.add(1, 100, 101 + 200 * k, subjects == 15 ? k : 0, 200 - k);
        m.add(101, 200, 2901, 0, 200);
        Groups out;
        m.ovlp->adjustChimerasNew(out);
        int inGraph = 0;
        for (const ChimeraGraphVertex& v : m.ovlp->chimeraGraph->getVertices())
            if (v.align) inGraph++;
        // All 15 plus the extra one on separate subjects, but only ten of the fifteen plus the
        // extra when all share subject 0.
        EXPECT_EQ(subjects == 15 ? 16 : 11, inGraph);
    }
}

// The alignments sit in the middle group of three; the test checks which of them
// markRepeatException flags.
TEST(OverlapperRepairTest, RepeatExceptionBetweenNeighbours) {
    Mapping m;
    m.setQuery(bases(300, 6));
    // Alignments on the stack, so they live outside the overlapper's buffer; the all-A rows only
    // give each one its length.
    DiffAlign p, mid, alt, n;
    setMatch(p, 0, 1, 100, 1001, 1100, std::string(100, 'A'));
    setMatch(mid, 0, 101, 200, 1201, 1300, std::string(100, 'A'));
    setMatch(alt, 0, 101, 200, 2201, 2300, std::string(100, 'A'));
    setMatch(n, 0, 201, 300, 1401, 1500, std::string(100, 'A'));
    Groups groups = {{&p}, {&mid, &alt}, {&n}};
    // On subject 0, mid (1201..1300) lies between p (ends 1100) and n (starts 1401); alt
    // (2201..2300) does not.
    m.ovlp->markRepeatException(groups);
    EXPECT_TRUE(mid.isRepeatException);
    EXPECT_FALSE(alt.isRepeatException);

    // Not between p and n on the subject.
    mid.isRepeatException = false;
    // With alt listed first in the middle group, alt is still not marked.
    groups = {{&p}, {&alt, &mid}, {&n}};
    m.ovlp->markRepeatException(groups);
    EXPECT_FALSE(alt.isRepeatException);

    // With the exon model: p and n in one gene, and no alternative between.
    annottest::Project project;
    std::unique_ptr<annottest::TestAnnotator> annotator = project.annotator({{"chr1", 5000}});
    AnnotRegionList* genes = annotator->getAnnotatedSequence(0)->transcriptRegions;
    // The bounds 900 and 1600 enclose p, mid and n (1001..1500) on sequence 0.
    genes->push_back(new AnnotatedRegion(0, 900, 1600, 0, 0, AnnotatedRegion::GENE_REGION, "G1", "", "", "", "", ""));
    genes->setupList();
    m.ovlp->useExonModel = true;
    groups = {{&p}, {&mid, &alt}, {&n}};
    m.ovlp->markRepeatException(groups);
    EXPECT_FALSE(mid.isRepeatException);  // no annotator in the chimera manager
    // With the annotator set, the exon-model check can see the gene.
    m.ovlp->chimeraMgr->annotator = annotator.get();
    m.ovlp->markRepeatException(groups);
    EXPECT_TRUE(mid.isRepeatException);
    mid.isRepeatException = false;
    // Moving alt to 1301..1400 puts an alternative between mid and n inside the gene, so mid is no
    // longer marked.
    alt.subjStart = 1301;
    alt.subjEnd = 1400;
    m.ovlp->markRepeatException(groups);
    EXPECT_FALSE(mid.isRepeatException);
}

// Same kinds of input run through adjustChimeras; one Mapping is reused, with setQuery resetting
// it before each case.
TEST(OverlapperRepairTest, OlderChimeraDriver) {
    Mapping m;
    Groups out;
    {
        SCOPED_TRACE("query ends 9 apart: one block");
        m.setQuery(bases(200, 7));
        DiffAlign* a = m.add(1, 100, 1001, 0, 150);
        // Query ends 100 and 109 are nine apart; the test expects both in one group.
        DiffAlign* b = m.add(20, 109, 2001, 0, 140);
        m.ovlp->adjustChimeras(out);
        EXPECT_EQ(Groups({{a, b}}), out);
    }
    {
        SCOPED_TRACE("a split alignment is stitched");
        out.clear();
        const std::string read = m.ref.substr(1000, 100) + "GGGG" + m.ref.substr(1100, 96);
        m.setQuery(read);
        m.add(1, 100, 1001);
        m.add(105, 200, 1101);
        m.ovlp->adjustChimeras(out);
        ASSERT_EQ(1u, out.size());
        EXPECT_EQ("1..200/1001..1196", coords(*out[0][0]));
        EXPECT_TRUE(out[0][0]->isStitched);
        // Unlike adjustChimerasNew, this driver leaves the joined alignment off the best path.
        EXPECT_FALSE(out[0][0]->isBestPath);
    }
    {
        SCOPED_TRACE("split pieces that cannot be cut apart: the better stays");
        out.clear();
        m.setQuery(bases(200, 10));
        // Ten subject bases shared; the first piece would keep 35 columns.
        DiffAlign* a = m.add(1, 45, 1001, 0, 200);
        DiffAlign* b = m.add(46, 100, 1036, 0, 110);
        m.ovlp->adjustChimeras(out);
        ASSERT_EQ(Groups({{a}}), out);
        EXPECT_EQ("1..45/1001..1045", coords(*a));
        // b is dropped without being trimmed: its query start is still 46.
        EXPECT_EQ(b->queryStart, 46);
    }
    {
        SCOPED_TRACE("two pieces on two subjects");
        out.clear();
        m.setQuery(bases(200, 8));
        DiffAlign* a = m.add(1, 100, 1001, 0);
        // Subject 3 differs from a's subject 0; the pieces become two groups, each flagged as
        // trimmed on its inner end.
        DiffAlign* b = m.add(101, 200, 501, 3);
        m.ovlp->adjustChimeras(out);
        ASSERT_EQ(Groups({{a}, {b}}), out);
        EXPECT_TRUE(a->isRightTrimmed);
        EXPECT_TRUE(b->isLeftTrimmed);
    }
}

// stitchSplits is called with an empty SeqRegions each time.
TEST(OverlapperRepairTest, StitchSplits) {
    Mapping m;
    Groups out;
    SeqRegions regions;
    m.setQuery(bases(200, 9));
    // No alignments added: no groups.
    m.ovlp->stitchSplits(out, regions);
    EXPECT_TRUE(out.empty());

    // The best covers the query: alternatives within the unique threshold
    // become groups of their own.
    m.setQuery(bases(200, 9));
    // Scores 400, 390 and 380: the test expects 390, ten below the best, to be kept as a group and
    // 380, twenty below, to be left out.
    DiffAlign* a = m.add(1, 200, 1001, 0, 400);
    DiffAlign* b = m.add(1, 200, 2001, 1, 390);
    m.add(1, 200, 2501, 2, 380);
    m.ovlp->stitchSplits(out, regions);
    EXPECT_EQ(Groups({{a}, {b}}), out);

    out.clear();
    const std::string read = m.ref.substr(1000, 100) + "GGGG" + m.ref.substr(1100, 96);
    m.setQuery(read);
    m.add(1, 100, 1001);
    m.add(105, 200, 1101);
    // The same split read as in SplitPiecesAreStitched is joined into one alignment by this driver
    // too.
    m.ovlp->stitchSplits(out, regions);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ("1..200/1001..1196", coords(*out[0][0]));
    EXPECT_EQ(read, out[0][0]->getQalign());
}

}  // namespace
