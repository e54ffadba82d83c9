/*
 * Checks ChordNode on its own: the packed record sizes, and how a sequence range sets strand,
 * start, end and length. It also checks that a recycled record comes back cleared, how difference
 * lists move between storage size classes, the difference iterator, and inserting columns. In job
 * mode, deleted nodes are parked on a job list instead of going back to the free list. Nodes come
 * from ChordNode::newNode and return through deleteNode, and a ChordNodePtr is a 32-bit handle.
 * Tests that count free-list entries or slot pages do so inside a new std::thread that is joined
 * before the test ends.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ChordEdge.h"
#include "ChordNode.h"
#include "ChordTestSupport.h"

namespace {

using namespace chordtest;
using testing::ExitedWithCode;
using testing::HasSubstr;

TEST(ChordNodeTest, CompactRecords) {
    // The layout is fixed: a node handle takes 4 bytes and a node 36, so any growth in a field
    // fails here.
    EXPECT_EQ(sizeof(ChordNodePtr), 4u);
    EXPECT_EQ(sizeof(ChordNode), 36u);
    EXPECT_EQ(sizeof(ChordEdgeNode), 24u);
    EXPECT_EQ(sizeof(Chord::DiffCnt), 8u);
}

TEST(ChordNodeTest, SequenceRange) {
    // A range whose from is greater than its to is the reverse strand. The abs values are the
    // inclusive low and high positions: 5→15 gives 5..14, 15→5 gives 6..15, and the empty 0→0
    // gives an absEnd of -1.
    const struct {
        int from, to;
        int strand, start, length, end, absStart, absEnd;
    } CASES[] = {
        {5, 15, 0, 5, 10, 15, 5, 14},
        {15, 5, 1, 15, 10, 5, 6, 15},
        {1, 1001, 0, 1, 1000, 1001, 1, 1000},
        {0, 0, 0, 0, 0, 0, 0, -1},
    };
    ChordNodePtr cn = ChordNode::newNode();
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.from);
        cn->setSeqRange(c.from, c.to);
        EXPECT_EQ(cn->getSeqStrand(), c.strand);
        EXPECT_EQ(cn->getSeqStart(), c.start);
        EXPECT_EQ(cn->getSeqLength(), c.length);
        EXPECT_EQ(cn->getSeqEnd(), c.end);
        EXPECT_EQ(cn->getSeqAbsStart(), c.absStart);
        EXPECT_EQ(cn->getSeqAbsEnd(), c.absEnd);
    }
    // The span may be at most 1000 (1→1001 passes, 1→1002 fails). 0→0 passes but 0→5 fails the
    // start check, and a column offset must stay below 1000.
    EXPECT_EXIT(cn->setSeqRange(1, 1002), ExitedWithCode(255), HasSubstr("Assertion:  endPos - startPos <= MAX_CHORD_LEN\n"));
    EXPECT_EXIT(cn->setSeqRange(0, 5), ExitedWithCode(255), HasSubstr("Assertion:  startPos >= 1 && endPos >= 0\n"));
    EXPECT_EXIT(cn->setChordOffset(1000), ExitedWithCode(255), HasSubstr("Assertion:  offset >= 0 && offset < MAX_CHORD_LEN\n"));
    ChordNode::deleteNode(cn);
}

TEST(ChordNodeTest, NewNodeIsCleared) {
    ChordNodePtr cn = ChordNode::newNode();
    cn->setChordId(3);
    cn->setSeqRange(1, 5);
    cn->setChordLength(4);
    cn->setDiffs({{0, 'A'}, {1, 'C'}, {2, 'G'}});
    // Keeps the raw handle so the test can confirm that the next newNode reuses this very record.
    const uint32_t raw = cn.getValue();
    ChordNode::deleteNode(cn);
    ChordNodePtr again = ChordNode::newNode();  // the stack gives the same record back
    ASSERT_EQ(again.getValue(), raw);
    // Every field set above is back to its empty value: ids INTNULL, lengths and the difference
    // count 0, and the links null.
    EXPECT_EQ(again->getChordId(), INTNULL);
    EXPECT_EQ(again->getSeqId(), INTNULL);
    EXPECT_EQ(again->getSeqLength(), 0);
    EXPECT_EQ(again->getChordLength(), 0);
    EXPECT_EQ(again->getNumDiffs(), 0);
    EXPECT_TRUE(again->getChordNext() == nullptr && again->getSeqNext() == nullptr && again->getEdgeNode() == nullptr);
    ChordNode::deleteNode(again);
}

// Difference storage moves between size classes only when the count leaves
// its class; within a class the slot stays.
TEST(ChordNodeTest, StorageClasses) {
    std::thread([] {
        ChordNodePtr cn = ChordNode::newNode();
        cn->setChordLength(999);
        auto diffs = [](int n) {
            std::vector<std::pair<int, char> > d;
            for (int i = 0; i < n; i++) d.push_back(std::make_pair(i, "ACGTN-"[i % 6]));
            return d;
        };
        cn->setDiffs(diffs(2));
        EXPECT_EQ(cn->getSlotHandle(), (1u << 13 | 1) << 16);  // inline: value 0 low, value 1 high
        EXPECT_EQ(diffsOf(cn), diffs(2));

        // The thread's first 3-difference node makes a class-1 page and gets
        // its highest slot; the next one gets the slot just below.
        const unsigned pages8 = ChordNode::getNumSlotPages(1);
        cn->setDiffs(diffs(3));
        EXPECT_EQ(ChordNode::getNumSlotPages(1), pages8 + 1);
        // The handle puts the page number above a 14-bit slot index, and 16383 is the highest
        // value such an index can hold.
        EXPECT_EQ(cn->getSlotHandle(), pages8 << 14 | 16383);
        ChordNodePtr other = ChordNode::newNode();
        other->setDiffs(diffs(4));
        EXPECT_EQ(other->getSlotHandle(), pages8 << 14 | 16382);

        const struct {
            int count, spClass;
            bool sameSlot;
        } STEPS[] = {{5, 1, true}, {8, 1, true}, {9, 2, false}, {32, 2, true}, {33, 3, false}, {256, 3, true}, {257, 4, false}, {1000, 4, true}, {0, 0, false}};
        // Each step sets a new count. The slot changes only when the count crosses a class edge
        // (8→9, 32→33, 256→257), and dropping to 0 releases the storage, leaving handle 0.
        for (const auto& s : STEPS) {
            SCOPED_TRACE(s.count);
            const uint32_t before = cn->getSlotHandle();
            cn->setDiffs(diffs(s.count));
            EXPECT_EQ(ChordNode::spModeIndex(s.count), s.spClass);
            EXPECT_EQ(cn->getSlotHandle() == before, s.sameSlot);
            EXPECT_EQ(diffsOf(cn), diffs(s.count));
        }
        EXPECT_EQ(cn->getSlotHandle(), 0u);
        // The freed 8-slot is on the thread's list again.
        EXPECT_EQ(ChordNode::getThreadSlotListSize(1), 16383u);
        ChordNode::deleteNode(other);
        ChordNode::deleteNode(cn);
    }).join();
}

TEST(ChordNodeTest, DiffIterator) {
    ChordNodePtr cn = ChordNode::newNode();
    cn->setChordLength(12);
    // With no differences the iterator starts at the end: offset equal to the node length and
    // character '*'.
    ChordNodeDiffIter end(cn);
    EXPECT_EQ(end.getOffset(), 12);
    EXPECT_EQ(end.getChar(), '*');
    EXPECT_EXIT(++end, ExitedWithCode(255), HasSubstr("Assertion:  sp < cn->getNumDiffs()\n"));

    cn->setDiffs({{2, 'a'}, {7, '-'}, {9, 'x'}});
    ChordNodeDiffIter it(cn);
    std::string seen;
    for (; it.getOffset() < 12; ++it) seen += std::to_string(it.getOffset()) + it.getChar();
    // Characters come back normalised: the lower-case a reads as A and the unknown x as N, while
    // '-' stays '-'.
    EXPECT_EQ(seen, "2A7-9N");
    EXPECT_EQ(it.getChar(), '*');
    ChordNode::deleteNode(cn);
}

TEST(ChordNodeTest, AddColumns) {
    ChordNodePtr cn = ChordNode::newNode();
    cn->setChordOffset(10);
    cn->setChordLength(5);
    cn->setDiffs({{0, 'A'}, {3, 'C'}});
    // Each case inserts n columns before chord column col and checks the node's length and
    // differences. Inside the node only differences at or past offset col - 10 move, so inserting
    // at 12 shifts the C from 3 to 5 and leaves the A at 0.
    const struct {
        int col, n;
        int length;
        std::vector<std::pair<int, char> > diffs;
    } CASES[] = {
        {9, 2, 5, {{0, 'A'}, {3, 'C'}}},   // before the node
        {15, 2, 5, {{0, 'A'}, {3, 'C'}}},  // at its end
        {12, 2, 7, {{0, 'A'}, {5, 'C'}}},  // inside: later differences move
        {10, 1, 8, {{1, 'A'}, {6, 'C'}}},  // at its first column: all move
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.col);
        cn->addColumns(c.col, c.n);
        EXPECT_EQ(cn->getChordLength(), c.length);
        EXPECT_EQ(diffsOf(cn), c.diffs);
    }
    // The length of 8 plus 992 reaches 1000, which the length check rejects.
    EXPECT_EXIT(cn->addColumns(11, 992), ExitedWithCode(255),
                HasSubstr("Error:  Invalid value in ChordNode::addColumn -> chordLength: 0 <= 1000 < 1000\n"));
    ChordNode::deleteNode(cn);
}

TEST(ChordNodeTest, JobMode) {
    std::thread([] {
        ChordNodePtr a = ChordNode::newNode();
        ChordNodePtr b = ChordNode::newNode();
        ChordNode::putJobList(ChordNodePtr());  // job mode on
        const size_t before = ChordNodePtr::getThreadFreeListSize();
        ChordNode::deleteNode(a);
        ChordNode::deleteNode(b);
        EXPECT_EQ(ChordNodePtr::getThreadFreeListSize(), before);  // parked, not reusable
        ChordNodePtr c = ChordNode::newNode();
        EXPECT_TRUE(c != a && c != b);
        ChordNodePtr jobs = ChordNode::getJobList();
        EXPECT_TRUE(jobs == b);
        // Parked nodes are chained through chordNext, newest first, and taking the list empties
        // it.
        EXPECT_TRUE(jobs->getChordNext() == a);
        EXPECT_TRUE(ChordNode::getJobList() == nullptr);
        ChordNode::putJobList(jobs);
        // newNode took one record for c, so giving back the two parked nodes leaves the list one
        // above its starting size.
        EXPECT_EQ(ChordNodePtr::getThreadFreeListSize(), before + 1);
        // Once job mode ends, deleteNode returns c straight to the free list.
        ChordNode::endJobMode();
        ChordNode::deleteNode(c);
        EXPECT_EQ(ChordNodePtr::getThreadFreeListSize(), before + 2);
        EXPECT_TRUE(ChordNode::getJobList() == nullptr);
    }).join();
}

}  // namespace
