/*
 * Tests the edge that joins two chord ends. An edge holds pairs of consecutive nodes of one read,
 * one node in each chord. The tests check inserting and erasing pairs, the per-end tally of
 * columns and its cached best column, cursor iteration, and the per-end edge lists that
 * `Chord::addToEdges` and `removeFromEdges` keep. `makePair` builds the two linked nodes of a
 * read, `newEdge` builds a self-referencing edge, and failed checks are expected to exit with code
 * 255 and the assertion text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "Chord.h"
#include "ChordEdge.h"
#include "ChordTestSupport.h"

namespace {

using namespace chordtest;
using testing::ExitedWithCode;
using testing::HasSubstr;

class ChordEdgeTest : public testing::Test {
protected:
    // Chord's static setup runs once, before any test of the suite.
    static void SetUpTestSuite() { Chord::doStaticInit(); }
};

// A read in two forward nodes: `first` in chord a at columns [offA, endA),
// `second` in chord b starting at column offB; positions 1-10 then 11-20.
struct Pair {
    ChordNodePtr first, second;
};
// From the calls here, `makeNode` takes (chord, seq, start, end, chord offset, chord length). The
// first node's length is `endA - offA`, so its last column is `endA - 1`. Linking the nodes with
// `setSeqNext` matters because `insert` is given only the first node and reaches the second
// through that link.
Pair makePair(int seqId, int chordA, int offA, int endA, int chordB, int offB) {
    Pair p;
    p.first = makeNode(chordA, seqId, 1, 11, offA, endA - offA);
    p.second = makeNode(chordB, seqId, 11, 21, offB, 10);
    p.first->setSeqNext(p.second);
    return p;
}

// `clear` resets the edge before its two ends are set. `setThisEdge` stores the edge's own handle,
// which `erase` compares with the handle in the node's edge node.
ChordEdgePtr newEdge(ChordEnd e1, ChordEnd e2) {
    ChordEdgePtr edge = ChordEdgePtr::allocate();
    edge->clear();
    edge->set(e1, e2);
    edge->setThisEdge(edge);
    return edge;
}

// After one insert, the edge node holds both nodes in order, and the second node points back to it
// as its edge node. End (7,1) resolves to the first node and end (9,0) to the second. The first
// node spans columns 0 to 9, so its end column at the 3' end is 9; the second node starts at
// column 0.
TEST_F(ChordEdgeTest, InsertAndErasePair) {
    ChordEdgePtr edge = newEdge(ChordEnd(7, 1), ChordEnd(9, 0));
    Pair p = makePair(1, 7, 0, 10, 9, 0);
    edge->insert(p.first);
    ASSERT_EQ(edge->getNumNodes(), 1);
    ChordEdgeNodePtr en = edge->getNodeList();
    EXPECT_TRUE(en->getNode(0) == p.first && en->getNode(1) == p.second);
    EXPECT_TRUE(p.second->getEdgeNode() == en);
    EXPECT_TRUE(en->getPreviousChordNode() == p.first);
    EXPECT_TRUE(edge->isDirty());
    EXPECT_TRUE(edge->find(ChordEnd(7, 1), p.first));
    EXPECT_TRUE(edge->find(ChordEnd(9, 0), p.second));
    EXPECT_FALSE(edge->find(ChordEnd(9, 0), p.first));
    EXPECT_TRUE(edge->getEndNode(ChordEnd(7, 1), p.first) == p.first);
    EXPECT_TRUE(edge->getEndNode(ChordEnd(9, 0), p.first) == p.second);
    EXPECT_EQ(edge->getEndNodeColumn(ChordEnd(7, 1), p.first), 9);
    EXPECT_EQ(edge->getEndNodeColumn(ChordEnd(9, 0), p.first), 0);
    edge->insert(p.first);  // recorded already
    EXPECT_EQ(edge->getNumNodes(), 1);

    // Erasing the pair empties the list and clears the second node's edge node. Erasing the same
    // pair again fails the edge-node check.
    edge->erase(p.first);
    EXPECT_TRUE(edge->getNodeList() == nullptr);
    EXPECT_EQ(edge->getNumNodes(), 0);
    EXPECT_TRUE(p.second->getEdgeNode() == nullptr);
    EXPECT_EXIT(edge->set(ChordEnd(7, 1), ChordEnd(7, 1)), ExitedWithCode(255), HasSubstr("Assertion:  end1 != end2\n"));
    EXPECT_EXIT(edge->erase(p.first), ExitedWithCode(255),
                HasSubstr("Assertion:  edgeNode != __null && edgeNode->getEdge() == getThisEdge()\n"));
    // The edge is cleared, then its storage is returned with `free`.
    edge->clear();
    edge.free();
}

TEST_F(ChordEdgeTest, EndColumns) {
    // Last columns in chord 7: 55, 40, 55; first columns in chord 9: 0, 3, 0.
    ChordEdgePtr edge = newEdge(ChordEnd(7, 1), ChordEnd(9, 0));
    // Pairs 0 and 2 cover columns 46 to 55 of chord 7 and start at column 0 of chord 9. Pair 1
    // covers columns 31 to 40 and starts at column 3.
    std::vector<Pair> pairs = {makePair(1, 7, 46, 56, 9, 0), makePair(2, 7, 31, 41, 9, 3), makePair(3, 7, 46, 56, 9, 0)};
    for (int i = 2; i >= 0; i--) edge->insert(pairs[i].first);  // newest first: iteration gives pairs 0, 1, 2

    // The zeroed buffer keeps the memory stream's text terminated. Each end prints every end
    // column with the number of pairs at it, so column 55 shows 2 and column 40 shows 1.
    char out[64] = {0};
    FILE* f = fmemopen(out, sizeof out, "w");
    edge->printEndPositions(ChordEnd(7, 1), f);
    fputc('|', f);
    edge->printEndPositions(ChordEnd(9, 0), f);
    fclose(f);
    EXPECT_STREQ(out, "55:2,40:1|0:2,3:1");

    // Index 0 is end (7,1) and index 1 is end (9,0). The cache keeps each end's column held by
    // most pairs with its count: 55 for two pairs and 0 for two pairs. Recomputing also clears the
    // dirty flag.
    edge->recomputeEndCols();
    EXPECT_EQ(edge->getEndCol(0), 55);
    EXPECT_EQ(edge->getEndColCount(0), 2);
    EXPECT_EQ(edge->getEndCol(1), 0);
    EXPECT_EQ(edge->getEndColCount(1), 2);
    EXPECT_FALSE(edge->isDirty());

    ChordNodePtr probe = makeNode(7, 9, 1, 11, 29, 10);  // ends at column 38: window up to 44
    const struct {
        ChordEnd end;
        int offset, length, nextCol;
        int want;
    } CASES[] = {
        {ChordEnd(7, 1), -1, 0, INTNULL, 55},  // no node: the cache
        {ChordEnd(7, 1), 29, 10, INTNULL, 40},  // cache beyond the window: scan
        {ChordEnd(7, 1), 40, 10, INTNULL, 55},  // cache inside the window
        {ChordEnd(7, 1), 40, 10, 41, 55},
        {ChordEnd(9, 0), 5, 10, INTNULL, 0},   // window from -1: cache 0 inside
        {ChordEnd(9, 0), 9, 10, INTNULL, 3},   // window from 3: only the node at 3
    };
    // The window numbers in the cases sit six columns past the probe's end: 38 + 6 = 44 at the 3'
    // end, and 5 - 6 = -1 and 9 - 6 = 3 at the 5' end. A negative offset means the case passes a
    // null node handle and leaves the probe as it is.
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.want);
        if (c.offset >= 0) {
            probe->setChordOffset(c.offset);
            probe->setChordLength(c.length);
        }
        EXPECT_EQ(edge->getEndColumn(c.end, c.offset >= 0 ? probe : ChordNodePtr(), c.nextCol), c.want);
    }

    // Iteration variants.
    std::vector<int> seqs;
    // Both walks step a cursor kept in the edge. Once the pair walk has passed the last pair,
    // `getNext` also returns null.
    for (ChordNodePtr cn = edge->getFirst(); cn != nullptr; cn = edge->getNext()) seqs.push_back(cn->getSeqId());
    EXPECT_EQ(seqs, (std::vector<int>{1, 2, 3}));
    auto pr = edge->getFirstPair();
    EXPECT_TRUE(pr.first == pairs[0].first && pr.second == pairs[0].second);
    edge->getNextPair();
    edge->getNextPair();
    EXPECT_TRUE(edge->getNextPair().first == nullptr);
    EXPECT_TRUE(edge->getNext() == nullptr);

    edge->clear();  // takes the pairs off as well
    for (const Pair& p : pairs) EXPECT_TRUE(p.second->getEdgeNode() == nullptr);
    edge.free();
}

// Two chords of 20 columns, each with two reads that leave chord 4 and enter chord 8.
// `makeChord`'s last argument is true here; `PairsWithoutEdge` passes false, and there
// `markEdgesDirty` leaves the edge clean.
TEST_F(ChordEdgeTest, ChordEndLists) {
    std::unique_ptr<Chord> c4(makeChord(4, std::string(20, 'A'), true));
    std::unique_ptr<Chord> c8(makeChord(8, std::string(20, 'C'), true));
    Pair r1 = makePair(1, 4, 10, 20, 8, 0);
    Pair r2 = makePair(2, 4, 5, 15, 8, 2);
    // Both reads leave chord 4 at end 1 and enter chord 8 at end 0, so they share one edge. That
    // edge is listed once at chord 4's end 1 and once at chord 8's end 0.
    c4->addToEdges(r1.first, c8.get(), r1.second, false);
    c4->addToEdges(r2.first, c8.get(), r2.second, false);
    ASSERT_EQ(c4->getNumEdges(1), 1);
    EXPECT_EQ(c4->getNumEdges(0), 0);
    EXPECT_EQ(c8->getNumEdges(0), 1);
    ChordEdgePtr edge = c4->getEdge(1, 0);
    EXPECT_TRUE(c8->getEdge(0, 0) == edge);
    EXPECT_EQ(edge->getNumNodes(), 2);
    EXPECT_TRUE(c4->findEdge(1, ChordEnd(8, 0)) == edge);
    EXPECT_TRUE(c4->findEdge(1, ChordEnd(8, 1)) == nullptr);
    // `getEdgeNoFail` returns null for an end of another chord or an index past the list, where
    // `getEdge` fails its check and exits.
    EXPECT_TRUE(c4->getEdgeNoFail(ChordEnd(4, 1), 0) == edge);
    EXPECT_TRUE(c4->getEdgeNoFail(ChordEnd(8, 0), 0) == nullptr);
    EXPECT_TRUE(c4->getEdgeNoFail(ChordEnd(4, 1), 1) == nullptr);
    // `getNodeEdge` finds the edge at the given end that holds the given node.
    EXPECT_TRUE(c4->getNodeEdge(1, r2.first) == edge);
    EXPECT_TRUE(c4->getEdge(1, 1) == nullptr);
    EXPECT_EXIT(c4->getEdge(1, 2), ExitedWithCode(255), HasSubstr("Assertion:  edge != __null\n"));

    // Only r1 reaches column 19, the last column of chord 4; both reach
    // column 0 of chord 8 (r2 starts at 2, so the edge's border is r1's 0).
    std::vector<ChordEdgePtr> out;
    // `getEndEdges` appends to `out` without clearing it, so chord 8's call adds its one edge to
    // chord 4's, giving two.
    c4->getEndEdges(1, out);
    EXPECT_EQ(out.size(), 1u);
    c8->getEndEdges(0, out);
    EXPECT_EQ(out.size(), 2u);

    // Recorded already: nothing changes, also not the dirty flag.
    EXPECT_FALSE(edge->isDirty());
    c4->addToEdges(r1.first, c8.get(), r1.second, true);
    EXPECT_FALSE(edge->isDirty());
    EXPECT_EQ(edge->getNumNodes(), 2);
    c4->markEdgesDirty();
    EXPECT_TRUE(edge->isDirty());

    // Removing r1 only shortens the edge. Removing r2, its last pair, takes the edge off both
    // chords' lists and returns it to this thread's free list, which grows by exactly one.
    const size_t freeBefore = ChordEdgePtr::getThreadFreeListSize();
    c4->removeFromEdges(r1.first, c8.get(), r1.second);
    EXPECT_EQ(c4->getNumEdges(1), 1);
    EXPECT_EQ(edge->getNumNodes(), 1);
    c4->removeFromEdges(r2.first, c8.get(), r2.second);
    EXPECT_EQ(c4->getNumEdges(1), 0);
    EXPECT_EQ(c8->getNumEdges(0), 0);
    EXPECT_TRUE(c4->getEdges(1) == nullptr && c8->getEdges(0) == nullptr);
    EXPECT_EQ(ChordEdgePtr::getThreadFreeListSize(), freeBefore + 1);
}

TEST_F(ChordEdgeTest, PairsWithoutEdge) {
    std::unique_ptr<Chord> c1(makeChord(1, std::string(30, 'G'), false));
    std::unique_ptr<Chord> c2(makeChord(2, std::string(30, 'G'), false));
    // Leaves chord 1 at its 3' end and enters it again at the 3' end (reverse).
    ChordNodePtr a = makeNode(1, 5, 1, 11, 0, 10);
    ChordNodePtr b = makeNode(1, 5, 20, 10, 15, 10);
    a->setSeqNext(b);
    c1->addToEdges(a, c1.get(), b, true);
    EXPECT_EQ(c1->getNumEdges(0) + c1->getNumEdges(1), 0);
    c1->removeFromEdges(a, c1.get(), b);
    // A gap of bases between the two nodes.
    ChordNodePtr c = makeNode(2, 5, 12, 22, 0, 10);
    a->setSeqNext(c);
    c1->addToEdges(a, c2.get(), c, false);
    EXPECT_EQ(c1->getNumEdges(1) + c2->getNumEdges(0), 0);
    c1->removeFromEdges(a, c2.get(), c);
    // The next chord passed must be the one that `c` belongs to. Passing chord 1 for a node of
    // chord 2 fails that check.
    EXPECT_EXIT(c1->addToEdges(a, c1.get(), c, false), ExitedWithCode(255),
                HasSubstr("Assertion:  nextCn->getChordId() == nextChord->getId()\n"));

    // The two ends of one chord joined by one edge, listed at both ends; a
    // non-assembly chord does not mark its edges dirty.
    ChordNodePtr d = makeNode(1, 5, 11, 21, 5, 10);
    // Node `d` continues the read at position 11 on the forward strand. It leaves chord 1 at end 1
    // and enters it again at end 0, so one edge joins the chord's two ends.
    a->setSeqNext(d);
    b->setSeqRange(11, 21);
    c1->addToEdges(a, c1.get(), d, false);
    ASSERT_EQ(c1->getNumEdges(0), 1);
    ASSERT_EQ(c1->getNumEdges(1), 1);
    ChordEdgePtr edge = c1->getEdge(0, 0);
    EXPECT_TRUE(c1->getEdge(1, 0) == edge);
    // `recomputeEndCols` clears the dirty flag, and on this chord `markEdgesDirty` does not set it
    // again.
    edge->recomputeEndCols();
    c1->markEdgesDirty();
    EXPECT_FALSE(edge->isDirty());
    c1->removeFromEdges(a, c1.get(), d);
    EXPECT_EQ(c1->getNumEdges(0) + c1->getNumEdges(1), 0);
}

}  // namespace
