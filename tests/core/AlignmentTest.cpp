// Alignment construction, homopolymer groups, duplicates and printing.
#include <gtest/gtest.h>

#include <functional>

#include "AlignmentFixture.h"
#include "ChordTestSupport.h"
#include "RandomBases.h"

using namespace alignfix;
using chordworld::World;

namespace {

// The defaults print every column at width 100 with refPos -2.
std::string printed(Alignment& a, int startCol = -1, int endCol = -1, int width = 100, int refPos = -2) {
    return capture([&](FILE* fp) { a.print(fp, startCol, endCol, width, refPos); });
}

// A random reference of n bases with one read placed per (offset, from, to).
struct Pieces {
    World w;
    std::string ref;
    // The fixed seed 7 gives every test the same reference for a given length.
    explicit Pieces(chordworld::Kind kind, int n) : w(kind) {
        ref = testbases::randomBases(n, 7);
        w.addRef("ref", ref);
    }
};

}  // namespace

// The printed layout and the derived state over the shared graph.
TEST(Alignment, GoldenFiles) {
    const struct {
        const char* golden;
        chordworld::Kind kind;
        std::vector<ChordRegion> regions;
        int mode;
        int maxDepth;
        std::function<std::string(Alignment&)> show;
    } cases[] = {
        {"align_mode0.txt", chordworld::ASSEMBLY, {ChordRegion(0, 0, 42)}, 0, 0, nullptr},
        {"align_mode1.txt", chordworld::ASSEMBLY, {ChordRegion(0, 0, 42)}, 1, 0, nullptr},
        {"align_mode2.txt", chordworld::ASSEMBLY, {ChordRegion(0, 0, 42)}, 2, 0, nullptr},
        {"align_mode3.txt", chordworld::ASSEMBLY, {ChordRegion(0, 0, 42)}, 3, 0, nullptr},
        {"align_flipped.txt", chordworld::ASSEMBLY, {ChordRegion(0, 0, 42, true)}, 0, 0, nullptr},
        {"align_two_regions.txt", chordworld::ASSEMBLY, {ChordRegion(0, 0, 42), ChordRegion(1, 0, 40)}, 1, 0,
         nullptr},
        {"align_maxdepth1.txt", chordworld::ASSEMBLY, {ChordRegion(0, 0, 42)}, 0, 1, nullptr},
        {"align_blocks.txt", chordworld::ASSEMBLY, {ChordRegion(0, 0, 42)}, 0, 0,
         [](Alignment& a) { return printed(a, 10, 30, 8); }},
        {"align_mapping_marked.txt", chordworld::MAPPING, {ChordRegion(0, 0, 42)}, 0, 0,
         [](Alignment& a) { return printed(a, 0, -1, 16, 20) + printed(a, 0, -1, 16, 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        Graph g(c.kind);
        // The depth limit is set on the graph's context before set, so each case lays out under
        // its own limit.
        g.w.ctx->maxAlignmentDepth = c.maxDepth;
        Alignment a;
        a.set(g.w.matrix, c.regions, true, c.mode);
        // Cases with no show function print the whole alignment and append dumpState.
        expectGolden(c.golden, c.show ? c.show(a) : printed(a) + dumpState(a));
    }
}

TEST(Alignment, PrintWithoutFileOrColumns) {
    Graph g;
    Alignment a;
    // print is called with a null file both before and after set. The test only requires these
    // calls to return.
    a.print(nullptr, -1, -1, 100, -2);
    a.set(g.w.matrix, g.w.chord(0), false, 0);
    a.print(nullptr, -1, -1, 100, -2);
    // A column range of 5 to 5 prints nothing.
    EXPECT_EQ(printed(a, 5, 5), "");
    // Without sequences the rows show their ids.
    EXPECT_NE(printed(a).find("\n 2               "), std::string::npos);
}

TEST(Alignment, RegionWithoutChordIsUnknownBases) {
    Graph g;
    Alignment a;
    // A region with chordId -2 adds three columns ahead of chord 0's 42, giving 45 columns.
    a.set(g.w.matrix, {ChordRegion(-2, 0, 3), ChordRegion(0, 0, 42)}, false, 0);
    ASSERT_EQ(a.numCols, 45);
    for (int c = 0; c < 3; c++) {
        EXPECT_EQ(a.cols[c].chordBase, 'N');
        EXPECT_EQ(a.cols[c].depth, 0);
        EXPECT_EQ(a.cols[c].consBase, '-');
        // The unknown columns have no depth and no first row, and the rows start after them at
        // column 3.
        EXPECT_EQ(a.cols[c].firstRow, -2);
    }
    EXPECT_EQ(a.rows[0].startCol, 3);
    std::vector<ChordRegion> out;
    // Columns 2 to 4 cross the boundary between the two regions, so two regions are returned.
    // Columns 3 to 10 lie in chord 0 only.
    a.getChordRegionList(2, 4, out);
    ASSERT_EQ(out.size(), 2u);
    out.clear();
    a.getChordRegionList(3, 10, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].chordId, 0);
}

// Pieces of one read in consecutive regions of a mapping project join into
// one row unless more than 60 chord columns separate them.
TEST(Alignment, MappingJoinsNearPiecesOnly) {
    const struct {
        int gap;
        int rows;
    } cases[] = {{55, 2}, {60, 2}, {61, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        Pieces p(chordworld::MAPPING, 200);
        // Piece b starts 10 + gap positions into the reference, so the gap counts the skipped
        // chord columns.
        const std::string a = p.ref.substr(0, 10), b = p.ref.substr(10 + c.gap, 10);
        const int id = p.w.addRead("r", a + b);
        p.w.finish();
        ASSERT_TRUE(p.w.place(0, 0, id, 1, 10, a));
        ASSERT_TRUE(p.w.place(0, 10 + c.gap, id, 11, 20, b));
        Alignment al;
        // The regions are split at 50, so the two pieces fall in different regions.
        al.set(p.w.matrix, {ChordRegion(0, 0, 50), ChordRegion(0, 50, 200)}, false, 0);
        EXPECT_EQ(al.numRows, c.rows);
    }
}

TEST(Alignment, DuplicatesInModeTwo) {
    // (start position of the second read, strand) -> duplicates?
    const struct {
        int shift;
        bool reverse;
        bool skipMarking;
        int mode;
        bool dup;
    } cases[] = {
        {2, false, false, 2, true},  {3, false, false, 2, false}, {-2, false, false, 2, true},
        {2, true, false, 2, true},   {3, true, false, 2, false},  {0, false, true, 2, false},
        {0, false, false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shift << (c.reverse ? " reverse" : " forward") << " mode " << c.mode);
        Pieces p(chordworld::ASSEMBLY, 60);
        p.w.ctx->skipDuplicateMarking = c.skipMarking;
        const std::string text = p.ref.substr(10, 30);
        const int r1 = p.w.addRead("a", text), r2 = p.w.addRead("b", text);
        p.w.finish();
        // The second read's first (forward) or last (reverse) aligned base
        // lies `shift` positions further into the read.
        const int s2 = 5 + c.shift;
        if (c.reverse) {
            // A reverse placement is given from its high position down to its low one.
            ASSERT_TRUE(p.w.place(0, 10, r1, 34, 5, text));
            ASSERT_TRUE(p.w.place(0, 10, r2, s2 + 29, s2, text));
        } else {
            ASSERT_TRUE(p.w.place(0, 10, r1, 5, 34, text));
            ASSERT_TRUE(p.w.place(0, 10, r2, s2, s2 + 29, text));
        }
        Alignment a;
        a.set(p.w.matrix, p.w.chord(0), false, c.mode);
        ASSERT_EQ(a.numRows, 3);
        // Equal scores: the earlier row represents the group.
        EXPECT_EQ(a.rows[1].dupIdx, 1);
        EXPECT_EQ(a.rows[2].dupIdx, c.dup ? 1 : 2);
        EXPECT_EQ(a.rows[2].dupCount, c.dup ? 2 : 1);
        EXPECT_EQ(a.rows[0].dupIdx, 0);
        // uniqueDepth counts one row per duplicate group. depth counts all three rows, the
        // reference included.
        EXPECT_EQ(a.cols[20].uniqueDepth, c.dup ? 1 : 2);
        EXPECT_EQ(a.cols[20].depth, 3);
    }
}

TEST(Alignment, DuplicateWithBetterScoreRepresents) {
    Pieces p(chordworld::ASSEMBLY, 60);
    const std::string text = p.ref.substr(10, 30);
    std::string worse = text;
    // Flipping the base guarantees a mismatch whatever base was drawn.
    worse[15] = worse[15] == 'A' ? 'C' : 'A';
    const int r1 = p.w.addRead("a", worse), r2 = p.w.addRead("b", text);
    p.w.finish();
    ASSERT_TRUE(p.w.place(0, 10, r1, 1, 30, worse));
    ASSERT_TRUE(p.w.place(0, 10, r2, 1, 30, text));
    Alignment a;
    a.set(p.w.matrix, p.w.chord(0), false, 2);
    // The exact read, row 2, represents both rows even though it comes later.
    EXPECT_EQ(a.rows[1].dupIdx, 2);
    EXPECT_EQ(a.rows[2].dupIdx, 2);
}

TEST(Alignment, FastsetLaysOneReference) {
    Pieces p(chordworld::MAPPING, 1000);
    p.w.finish();
    Alignment a;
    // Ten columns from chord 0 and five from chord 1 give 15 columns.
    a.fastset(p.w.matrix, {ChordRegion(0, 790, 800), ChordRegion(1, 0, 5)});
    ASSERT_EQ(a.numRows, 1);
    ASSERT_EQ(a.numCols, 15);
    EXPECT_TRUE(a.rows[0].isRef);
    // Positions are one-based: column 0 holds reference index 790, which is position 791.
    EXPECT_EQ(a.rows[0].seqStart, 791);
    EXPECT_EQ(a.rows[0].seqEnd, 805);
    for (int c = 0; c < 15; c++) {
        EXPECT_EQ(a.cells[0][c].base, p.ref[790 + c]);
        EXPECT_EQ(a.cells[0][c].seqPos, 791 + c);
        EXPECT_EQ(a.cols[c].chordBase, p.ref[790 + c]);
        EXPECT_EQ(a.cols[c].depth, 1);
    }
    EXPECT_EQ(a.getReferencePos(4), 795);
}

// A reference laid by fastset is shown as the project kind asks: only a
// mapping project marks the reference position.
TEST(Alignment, FastsetTakesTheProjectKind) {
    // The marker line is expected to open the printout only in a mapping project.
    const std::string marker = std::string(26, ' ') + "->" + "   " + "V  [4]:5\n";
    const struct {
        const char* name;
        chordworld::Kind kind;
        bool mapping;
    } cases[] = {{"mapping", chordworld::MAPPING, true}, {"assembly", chordworld::ASSEMBLY, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pieces p(c.kind, 1000);
        p.w.finish();
        Alignment a;
        a.fastset(p.w.matrix, {ChordRegion(0, 0, 15)});
        EXPECT_EQ(a.isMapping, c.mapping);
        // This call prints with refPos 5 at width 16.
        const std::string shown = printed(a, 0, -1, 16, 5);
        EXPECT_EQ(shown.rfind(marker, 0) == 0, c.mapping) << shown;
    }
}

TEST(AlignmentDeathTest, FastsetRefusesChordWithReads) {
    // The threadsafe style runs the death test in a freshly started child process.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            Graph g;
            Alignment a;
            a.fastset(g.w.matrix, {ChordRegion(0, 0, 42)});
        },
        testing::ExitedWithCode(255), "cn->getChordNext\\(\\) == __null");
}

TEST(Alignment, PositionQueries) {
    Graph g;
    Alignment a;
    a.set(g.w.matrix, g.w.chord(0), true, 0);
    // Row 2 is read1: columns 2..33, positions 1..31, a gap at column 8.
    ASSERT_EQ(a.rows[2].seqId, g.r1);
    const struct {
        int row, col, mode, pos;
    } cases[] = {
        {2, 1, 0, 0},   {2, 2, 0, 1},   {2, 8, 0, 7},   {2, 34, 0, 32}, {2, 35, 0, 0},
        {2, 1, 1, 1},   {2, 8, 1, 6},   {2, 9, 1, 7},   {2, 40, 1, 31}, {2, 8, 2, 7},
        {3, 5, 0, 36},  {3, 8, 1, 34},  {3, 41, 2, 1},  {3, 0, 2, 36},  {0, 14, 0, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " col " << c.col << " mode " << c.mode);
        EXPECT_EQ(a.getSeqPos(c.row, c.col, c.mode), c.pos);
    }
    int col = -1;
    EXPECT_TRUE(a.getColFromRefPos(30, 0, col));
    EXPECT_EQ(col, 31);
    EXPECT_EQ(a.getReferencePos(col), 30);
    // Position 15 lies behind the reference gap at column 14.
    EXPECT_TRUE(a.getColFromRefPos(15, 0, col));
    EXPECT_EQ(col, 14);
    // Position 41 is not found. The call starting at column 42 fails as well.
    EXPECT_FALSE(a.getColFromRefPos(41, 0, col));
    EXPECT_FALSE(a.getColFromRefPos(10, 42, col));

    stringbuffer out;
    // The requested columns 0 to 9 are cut to the row's start, and the returned pair 2 to 9 is
    // inclusive, giving eight cells with the gap.
    EXPECT_EQ(a.getAlignedSeq(2, out, 0, 9), std::make_pair(2, 9));
    EXPECT_EQ(chordtest::str(out), "TTACAA-G");
}

TEST(Alignment, RowAndColumnQueries) {
    Graph g;
    Alignment a;
    a.set(g.w.matrix, g.w.chord(0), true, 3);
    EXPECT_STREQ(a.getRefAccNo(), "ref1");
    EXPECT_EQ(a.getRefSeqId(), g.ref1);
    stringbuffer name = chordworld::sb("keep");
    // A false return leaves the buffer's previous text unchanged.
    EXPECT_FALSE(a.getRowAccNo(0, name));
    EXPECT_EQ(chordtest::str(name), "keep");
    EXPECT_TRUE(a.getRowAccNo(2, name));
    EXPECT_EQ(chordtest::str(name), "read1");
    EXPECT_EQ(a.getRowNum(g.r4), 4);
    // An unknown sequence id gives -1.
    EXPECT_EQ(a.getRowNum(999), -1);
    EXPECT_EQ(a.getRowSeqId(2), g.r1);

    std::vector<int> rows;
    // The rows come back in the order of the ids given.
    a.getRowNums({g.r1, g.r2, g.r5}, rows, false);
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 5}));

    std::vector<int> ids;
    a.getSeqIdsCoveringCol(30, ids, true);
    EXPECT_EQ(ids, (std::vector<int>{g.r1, g.r2, g.r4, g.r5}));

    // Each entry holds forward and reverse counts for one base, and the table must have room for
    // six entries.
    std::vector<std::pair<int, int> > freqs(6);
    EXPECT_TRUE(a.getNucFreqs(30, freqs));
    EXPECT_EQ(freqs[0], std::make_pair(2, 1));  // A: read1, read5 forward; read2 reverse
    EXPECT_EQ(freqs[1], std::make_pair(1, 0));  // C: read4
    std::vector<std::pair<int, int> > tooShort(1);
    // A one-entry table is too short and throws out_of_range.
    EXPECT_THROW(a.getNucFreqs(30, tooShort), std::out_of_range);

    // Mode 3 signals are homopolymer lengths; the reads' first and last
    // homopolymers are left out.
    std::string signals;
    a.getSignalList(12, signals);
    EXPECT_EQ(signals, "400,400,400");
    signals.clear();
    a.getSignalList(41, signals);
    EXPECT_EQ(signals, "");

    EXPECT_EQ(a.getCellSnpMode(0, 0), 0);
    EXPECT_EQ(a.getRefNmer(8), 3);
    EXPECT_EQ(a.getRefNmer(14), 3);
    EXPECT_FALSE(a.isMultimerChange(11));
}

// Set twice on one object: the second alignment does not see the first.
TEST(Alignment, ReusedObjectStartsAfresh) {
    Graph g;
    Alignment a, fresh;
    // The first set uses two regions and mode 2, so leftover rows or depths would show up in the
    // second.
    a.set(g.w.matrix, {ChordRegion(0, 0, 42), ChordRegion(1, 0, 40)}, true, 2);
    a.set(g.w.matrix, g.w.chord(0), true, 1);
    fresh.set(g.w.matrix, g.w.chord(0), true, 1);
    EXPECT_EQ(printed(a), printed(fresh));
    EXPECT_EQ(a.numRows, fresh.numRows);
    // uniqueDepth is compared column by column, because duplicate marking changes it.
    for (int c = 0; c < a.numCols; c++) EXPECT_EQ(a.cols[c].uniqueDepth, fresh.cols[c].uniqueDepth);
}

// Reads without quality scores get 20 at every base; gaps take the mean of
// their neighbours with bit 0 cleared; the first and last homopolymers of a
// read are flagged.
TEST(Alignment, ModeTwoCellQualities) {
    Graph g;
    Alignment a;
    a.set(g.w.matrix, g.w.chord(0), true, 2);
    const AlignCell* read1 = a.cells[2];
    ASSERT_EQ(a.rows[2].seqId, g.r1);
    EXPECT_TRUE(read1[2].outsideEndNmer());  // TT at positions 1..2
    EXPECT_TRUE(read1[3].outsideEndNmer());
    EXPECT_FALSE(read1[4].outsideEndNmer());
    EXPECT_EQ(read1[4].quality(), 20);
    EXPECT_EQ(read1[4].expQuality(), 20);
    EXPECT_EQ(read1[8].base, '-');
    // The gap at column 8 sits at seqPos 7, as in PositionQueries.
    EXPECT_EQ(read1[8].qual, 40);
    EXPECT_EQ(read1[8].expQual, 40);
    EXPECT_EQ(read1[8].seqPos, 7);
    // Flow index without a flowgram: the homopolymer's first position.
    EXPECT_EQ(read1[7].flowIdx, 5);
    EXPECT_EQ(read1[7].signal, 200);
}
