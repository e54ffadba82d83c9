/*
 * Checks the Chord container itself, apart from node-list work. It covers the column character
 * code, the packed layout with space flags, one-time static setup, and building from a column
 * string and space list. It also covers the counter arrays, length changes, and inserting columns
 * while keeping nodes and logged differences in step. Chords are made directly or with makeChord,
 * and nodes with makeNode plus updateList. A chord holding nodes is emptied with dropNodes at the
 * end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Chord.h"
#include "ChordTestSupport.h"

namespace {

using namespace chordtest;
using testing::ExitedWithCode;
using testing::HasSubstr;

class ChordTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Chord::doStaticInit(); }
};

TEST_F(ChordTest, ColumnCode) {
    // Only A, C, G, T and N, in either case, get codes 1 to 5. The other bytes tried, '-' and NUL
    // included, get code 0 and read back as '*'.
    const struct {
        unsigned char in;
        int code;
        char back;
    } CASES[] = {
        {'*', 0, '*'}, {'A', 1, 'A'}, {'a', 1, 'A'}, {'C', 2, 'C'}, {'c', 2, 'C'}, {'G', 3, 'G'}, {'g', 3, 'G'},
        {'T', 4, 'T'}, {'t', 4, 'T'}, {'N', 5, 'N'}, {'n', 5, 'N'}, {'-', 0, '*'}, {'x', 0, '*'}, {'5', 0, '*'},
        {200, 0, '*'}, {0, 0, '*'},
    };
    Chord chord(false);
    for (const auto& c : CASES) {
        SCOPED_TRACE((int)c.in);
        EXPECT_EQ(Chord::char2bits[c.in], c.code);
        chord.setColChar(3, (char)c.in);
        EXPECT_EQ(chord.getColChar(3), c.back);
    }
}

TEST_F(ChordTest, PackedLayout) {
    Chord chord(false);
    const unsigned char* packed = chord.getPackedColumns();
    // Each byte holds two columns. The even column's code sits in bits 4 to 6 with its space flag
    // in bit 3, and the odd column's code in bits 0 to 2 with its flag in bit 7. Column 999 is
    // therefore the low half of byte 499.
    chord.setColChar(0, 'T');
    EXPECT_EQ(packed[0], 4 << 4);
    chord.spaces_set(0, true);
    EXPECT_EQ(packed[0], 4 << 4 | 0x08);
    chord.setColChar(1, 'G');
    chord.spaces_set(1, true);
    EXPECT_EQ(packed[0], 0x80 | 4 << 4 | 0x08 | 3);
    chord.setColChar(999, 'N');
    EXPECT_EQ(packed[499], 5);
    EXPECT_EQ(chord.getNumSpaces(), 2);
    chord.setColChar(0, 'A');  // the flag stays
    EXPECT_TRUE(chord.spaces_test(0));
    EXPECT_EQ(chord.getColChar(0), 'A');

    // An odd column count leaves the low half of the last byte zero.
    std::unique_ptr<Chord> odd(makeChord(1, "ACG", false));
    EXPECT_EQ(odd->getPackedColumns()[1], 3 << 4);
}

TEST_F(ChordTest, StaticInitRunsOnce) {
    Chord::doStaticInit();
    Chord::doStaticInit();
    EXPECT_TRUE(Chord::isStaticInitDone());
    // Repeated calls change nothing: the setup is done, with nine global free lists for column
    // depth arrays.
    EXPECT_EQ(Chord::getNumGlobalColDepthFreeLists(), 9u);
    EXPECT_EQ(Chord::bits2char[5], 'N');
    EXPECT_EQ(Chord::maskshift[0], 4);
    EXPECT_EQ(Chord::maskshift[1], 0);
}

TEST_F(ChordTest, ConstructFromColumns) {
    Chord chord(7, 5, sb("ACGTN"), {1, 3}, false);
    EXPECT_EQ(chord.getId(), 7);
    EXPECT_EQ(chord.getLength(), 5);
    stringbuffer out;
    out.append('>');
    // getColChars appends after the existing >, and an empty range adds nothing.
    chord.getColChars(out, 0, 5);
    chord.getColChars(out, 0, 0);
    EXPECT_EQ(str(out), ">ACGTN");
    for (int c = 0; c < 5; c++) EXPECT_EQ(chord.spaces_test(c), c == 1 || c == 3) << c;
    EXPECT_EQ(chord.getNumSpaces(), 2);
    EXPECT_FALSE(chord.hasCounters());
    EXPECT_EQ(chord.getContigId(), INTNULL);
    EXPECT_FALSE(chord.needsRealign);

    // A column listed twice counts once.
    chord.setColumns(sb("AC"), {1, 1, 0});
    EXPECT_EQ(chord.getNumSpaces(), 2);
    // Column 2 lies beyond the two new characters and reads '*'.
    EXPECT_EQ(chord.getColChar(2), '*');

    // The text must be exactly the given length, and the length may be at most 1000.
    EXPECT_EXIT(Chord(1, 3, sb("AC"), {}, false), ExitedWithCode(255),
                HasSubstr("Assertion:  length <= MAX_CHORD_LEN && (int)colCh.length() == length\n"));
    EXPECT_EXIT(Chord(1, 1001, sb(std::string(1001, 'A')), {}, false), ExitedWithCode(255),
                HasSubstr("(int)colCh.length() == length"));
}

TEST_F(ChordTest, AssemblyChordStartsWithSmallCounters) {
    Chord chord(true);
    EXPECT_EQ(chord.getId(), INTNULL);
    // An assembly chord has counters from the start, at the smallest size 1, and its first 32
    // columns are all zero.
    EXPECT_EQ(chord.getColDepthSize(), 1);
    EXPECT_EQ(chord.getColDepthType(), 1);
    for (int c = 0; c < 32; c++) EXPECT_EQ(chord.getColDepthCount(c) + chord.getColDiffCount(c), 0);
}

TEST_F(ChordTest, AddColumnCheck) {
    std::unique_ptr<Chord> chord(makeChord(1, std::string(980, 'A'), false));
    EXPECT_TRUE(chord->addColumnCheck(9));
    // With 980 columns, 989 in total still passes and 990 does not.
    EXPECT_FALSE(chord->addColumnCheck(10));
}

TEST_F(ChordTest, SetLengthKeepsAndZeroesCounters) {
    std::unique_ptr<Chord> chord(makeChord(1, "ACGTACGT", true));
    ChordNodePtr cn = makeNode(1, 0, 1, 9, 0, 8);
    chord->updateList(cn);
    chord->setLength(4);
    EXPECT_EQ(chord->getLength(), 4);
    EXPECT_EQ(chord->getColDepthCount(6), 1);  // kept beyond the new length
    EXPECT_EQ(chord->getColChar(6), 'G');
    chord->setLength(8);
    EXPECT_EQ(chord->getColDepthCount(6), 0);  // regained columns start at zero
    // 5 is below the current length of 8, so the length stays.
    chord->setLengthIfMax(5);
    EXPECT_EQ(chord->getLength(), 8);
    chord->setLength(40);  // beyond 32 columns: straight to 1000
    EXPECT_EQ(chord->getColDepthSize(), 3);
    // Counts for columns the node still covered survive the move to the larger counter size.
    EXPECT_EQ(chord->getColDepthCount(3), 1);
    EXPECT_EQ(chord->getColDepthCount(39), 0);
    // The node's counts at columns 4..7 were zeroed above, so the counters are rebuilt from the
    // nodes before they are dropped.
    chord->recomputeColDepthDiff();
    dropNodes(chord.get());
}

TEST_F(ChordTest, AddColumns) {
    // Columns ACGTT; node a covers 0..2, node b starts at 3, node c covers
    // 1..4 (spans the insertion point), node d ends exactly at 3.
    std::unique_ptr<Chord> chord(makeChord(2, "ACGTT", true));
    ChordNodePtr a = makeNode(2, 1, 1, 4, 0, 3, {{2, 'A'}});
    ChordNodePtr b = makeNode(2, 2, 1, 3, 3, 2);
    ChordNodePtr c = makeNode(2, 3, 1, 5, 1, 4, {{0, 'T'}, {3, 'G'}});
    for (ChordNodePtr cn : {a, b, c}) chord->updateList(cn);
    EXPECT_EQ(chord->getDiffCnts()->col, 4);  // newest log record: c's G at column 4

    // Inserting "TT" before column 3 continues into the old column 3 (T).
    EXPECT_TRUE(chord->addColumns(3, sb("TT")));
    stringbuffer cols;
    chord->getColChars(cols, 0, chord->getLength());
    EXPECT_EQ(str(cols), "ACGTTTT");
    EXPECT_EQ(chord->getNumSpaces(), 2);
    EXPECT_TRUE(chord->spaces_test(3) && chord->spaces_test(4));
    EXPECT_EQ(a->getChordOffset(), 0);  // ends at the insertion point: unchanged
    EXPECT_EQ(a->getChordLength(), 3);
    EXPECT_EQ(b->getChordOffset(), 5);  // starts there: moved
    EXPECT_EQ(c->getChordOffset(), 1);  // spans it: widened
    EXPECT_EQ(c->getChordLength(), 6);
    EXPECT_EQ(diffsOf(c), (std::vector<std::pair<int, char> >{{0, 'T'}, {5, 'G'}}));
    // The inserted columns 3 and 4 are space columns covered only by c, which spans them without a
    // difference. b's two columns and c's G now sit at 5 and 6.
    const int depths[] = {1, 2, 2, 1, 1, 2, 2};
    const int diffs[] = {0, 1, 1, 0, 0, 0, 1};
    for (int col = 0; col < 7; col++) {
        EXPECT_EQ(chord->getColDepthCount(col), depths[col]) << col;
        EXPECT_EQ(chord->getColDiffCount(col), diffs[col]) << col;
    }
    EXPECT_EQ(chord->getDiffCnts()->col, 6);  // log records move with their columns
    EXPECT_TRUE(chord->needsRealign);

    // Appending at the end continues nothing.
    EXPECT_FALSE(chord->addColumns(7, sb("A")));
    EXPECT_EQ(chord->getLength(), 8);
    // 8 plus 992 is 1000, above the limit of 999 columns.
    EXPECT_EXIT(chord->addColumns(0, sb(std::string(992, 'A'))), ExitedWithCode(255),
                HasSubstr("Assertion:  chordLength + addlen <= (MAX_CHORD_LEN - 1)\n"));
    dropNodes(chord.get());
}

TEST_F(ChordTest, ResetLengthAndNodes) {
    std::unique_ptr<Chord> chord(makeChord(3, "ACGTACGTAC", false));
    chord->updateList(makeNode(3, 1, 1, 4, 2, 3));
    chord->updateList(makeNode(3, 2, 1, 3, 0, 2));
    // The length shrinks to the furthest node end: the node at column 2 with three columns ends at
    // 5.
    chord->resetLength();
    EXPECT_EQ(chord->getLength(), 5);
    // Recounts the listed nodes, giving the two added above.
    chord->resetNumNodes();
    EXPECT_EQ(chord->getNumNodes(), 2);
    dropNodes(chord.get());
}

}  // namespace
