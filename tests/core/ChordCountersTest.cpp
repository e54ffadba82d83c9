/*
 * Tests the per-column depth and difference counters of Chord and the free lists that supply their
 * arrays. Counter arrays come in size classes and in types 1, 2 and 3, which take 1, 2 and 4 bytes
 * per count. A chord widens the type when a count outgrows it. Arrays are taken from a per-thread
 * list that is refilled from a shared list in batches. expectCountersMatchNodes recounts every
 * column from the node list, so each test can compare the stored counters against the nodes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Chord.h"
#include "ChordTestSupport.h"

namespace {

using namespace chordtest;
using testing::ExitedWithCode;
using testing::HasSubstr;

class ChordCountersTest : public testing::Test {
protected:
    // Runs once for the suite, before any counter or free-list call.
    static void SetUpTestSuite() { Chord::doStaticInit(); }
};

// Depth and difference counts of every column, taken from the nodes.
void expectCountersMatchNodes(const Chord& chord) {
    // A node adds one to the depth of each column from its offset to its end offset, and one to
    // the difference count of each column named in its differences.
    std::vector<int> depth(chord.getLength(), 0), diff(chord.getLength(), 0);
    for (ChordNodePtr cn = chord.getNodeList(); cn != nullptr; cn = cn->getChordNext()) {
        for (int c = cn->getChordOffset(); c < cn->getChordEndOffset(); c++) depth[c]++;
        for (const auto& d : diffsOf(cn)) diff[cn->getChordOffset() + d.first]++;
    }
    for (int c = 0; c < chord.getLength(); c++) {
        EXPECT_EQ(chord.getColDepthCount(c), depth[c]) << c;
        EXPECT_EQ(chord.getColDiffCount(c), diff[c]) << c;
    }
}

TEST_F(ChordCountersTest, FreeListIndex) {
    const int sizes[] = {32, 256, 1000};
    for (int s = 0; s < 3; s++)
        for (int t = 1; t <= 3; t++) EXPECT_EQ(Chord::getColDepthFreeListIdx(sizes[s], t), s * 3 + t - 1);
    // 64 is not a size class.
    EXPECT_EXIT(Chord::getColDepthFreeListIdx(64, 1), ExitedWithCode(255), HasSubstr("Assertion:  false\n"));
    EXPECT_EXIT(Chord::allocColArray(32, 4), ExitedWithCode(255), HasSubstr("Assertion:  type == 1 || type == 2 || type == 3\n"));
    EXPECT_EQ(ChordUtils::getSizeOfColDepthType(1), 1);
    EXPECT_EQ(ChordUtils::getSizeOfColDepthType(2), 2);
    EXPECT_EQ(ChordUtils::getSizeOfColDepthType(3), 4);
}

TEST_F(ChordCountersTest, CountersFromTheTwentySecondNode) {
    std::unique_ptr<Chord> chord(makeChord(4, "ACGTACGTAC", false));
    for (int n = 0; n < 21; n++) chord->updateList(makeNode(4, n, 1, 4, n % 5, 3, {{1, n % 2 ? '-' : 'T'}}));
    // Twenty-one nodes are not enough to start counting.
    EXPECT_FALSE(chord->hasCounters());
    // The twenty-second node sets up counters that cover all the nodes already in the list.
    chord->updateList(makeNode(4, 21, 1, 10, 0, 10, {{9, 'G'}}));
    ASSERT_TRUE(chord->hasCounters());
    EXPECT_EQ(chord->getColDepthSize(), 1);
    EXPECT_EQ(chord->getColDepthType(), 1);
    expectCountersMatchNodes(*chord);
    // Removing with counts takes out exactly what was added.
    ChordNodePtr newest = chord->getNodeList();
    // Passing true takes the node's depth and differences back out of the counters.
    chord->removeFromList(newest, true);
    ChordNode::deleteNode(newest);
    expectCountersMatchNodes(*chord);
    dropNodes(chord.get());
    // With no nodes left every count is zero.
    for (int c = 0; c < 10; c++) EXPECT_EQ(chord->getColDepthCount(c) + chord->getColDiffCount(c), 0);
}

TEST_F(ChordCountersTest, Widening) {
    std::unique_ptr<Chord> chord(makeChord(5, "ACGT", true));
    chord->asmChangeColDepth(2, 255);
    chord->asmChangeColDiff(1, 7);
    EXPECT_EQ(chord->getColDepthType(), 1);
    // 255 + 1 = 256 outgrows one byte, so the array widens to type 2 and keeps both stored counts.
    chord->asmChangeColDepth(2, 1);  // 256 no longer fits one byte
    EXPECT_EQ(chord->getColDepthType(), 2);
    EXPECT_EQ(chord->getColDepthSize(), 1);
    EXPECT_EQ(chord->getColDepthCount(2), 256);
    EXPECT_EQ(chord->getColDiffCount(1), 7);
    chord->asmChangeColDiff(3, 65535);
    EXPECT_EQ(chord->getColDepthType(), 2);
    // 65535 + 1 outgrows two bytes and moves the array to type 3.
    chord->asmChangeColDiff(3, 1);  // 65,536
    EXPECT_EQ(chord->getColDepthType(), 3);
    EXPECT_EQ(chord->getColDiffCount(3), 65536);
    EXPECT_EQ(chord->getColDepthCount(2), 256);
    // A depth may not drop below zero.
    EXPECT_EXIT(chord->asmChangeColDepth(0, -1), ExitedWithCode(255), HasSubstr("Assertion:  newdepth >= 0\n"));
    EXPECT_EXIT(chord->resetColArray(32, 1), ExitedWithCode(255),
                HasSubstr("Assertion:  newsize >= colDepthSize && newtype >= colDepthType\n"));

    // Without counters a change is checked but not stored.
    std::unique_ptr<Chord> plain(makeChord(6, "ACGT", false));
    // The change is checked, but no counters are created or stored.
    plain->asmChangeColDepth(0, 3);
    EXPECT_FALSE(plain->hasCounters());
    EXPECT_EQ(plain->getColDepthCount(0), 0);
}

TEST_F(ChordCountersTest, GrowToFullSize) {
    std::unique_ptr<Chord> chord(makeChord(7, "ACGT", true));
    for (int c = 0; c < 32; c++) chord->asmChangeColDepth(c, c + 1);
    // Growing to the full chord length keeps columns 0..31 and fills the new columns with zero.
    chord->resetColArray(MAX_CHORD_LEN, 1);
    EXPECT_EQ(chord->getColDepthSize(), 3);
    for (int c = 0; c < MAX_CHORD_LEN; c++) EXPECT_EQ(chord->getColDepthCount(c), c < 32 ? c + 1 : 0) << c;
}

TEST_F(ChordCountersTest, ArrayFreeListBatches) {
    // The 256-column class is used by nothing else, so its shared list
    // starts empty here.
    const int idx = Chord::getColDepthFreeListIdx(256, 3);
    ASSERT_EQ(Chord::getGlobalColDepthFreeListSize(idx), 0u);
    std::vector<void*> arrays;
    std::thread([&] {
        arrays.push_back(Chord::allocColArray(256, 3));
        // The first request makes 200 arrays on the shared list and moves 40 to this thread's
        // list, one of them handed out: 160 shared, 39 local.
        EXPECT_EQ(Chord::getGlobalColDepthFreeListSize(idx), 160u);  // made 200, took 40
        EXPECT_EQ(Chord::getThreadColDepthFreeListSize(idx), 39u);
        for (int i = 1; i < 41; i++) arrays.push_back(Chord::allocColArray(256, 3));
        // The next 40 requests use up the local 39 and take a second batch of 40, leaving 120
        // shared and 39 local.
        EXPECT_EQ(Chord::getGlobalColDepthFreeListSize(idx), 120u);  // refilled twice
        EXPECT_EQ(Chord::getThreadColDepthFreeListSize(idx), 39u);
        for (int i = 41; i < 101; i++) arrays.push_back(Chord::allocColArray(256, 3));
    }).join();
    const size_t shared = Chord::getGlobalColDepthFreeListSize(idx);
    // Freed by another thread (this one, whose list of the class is empty).
    for (void* a : arrays) Chord::freeColArray(256, 3, a);
    EXPECT_EQ(Chord::getThreadColDepthFreeListSize(idx), 41u);
    EXPECT_EQ(Chord::getGlobalColDepthFreeListSize(idx), shared + 60);
    // freeColArrays empties both the shared list and this thread's list.
    Chord::freeColArrays();
    EXPECT_EQ(Chord::getGlobalColDepthFreeListSize(idx), 0u);
    EXPECT_EQ(Chord::getThreadColDepthFreeListSize(idx), 0u);
}

TEST_F(ChordCountersTest, DifferenceLog) {
    std::unique_ptr<Chord> chord(makeChord(8, "ACGT", true));
    // Differences at columns 1 ('T'), 2 (a gap) and 3 ('T', the same as the chord's own base
    // there).
    ChordNodePtr cn = makeNode(8, 1, 1, 4, 0, 4, {{1, 'T'}, {2, '-'}, {3, 'T'}});
    for (int step = 0; step < 3; step++) {
        if (step == 1) {
            chord->removeFromList(cn, true);
            // Step 0 adds the node, step 1 removes it with its counts, and step 2 adds it again
            // under chord id 8.
            cn->setChordId(8);
        } else {
            chord->updateList(cn);
        }
    }
    // Only the substitution T at column 1 is logged: a gap and a difference
    // equal to the column character are not.
    std::vector<int> counts;
    for (ChordDiffCntPtr d = chord->getDiffCnts(); d != nullptr; d = d->next) {
        EXPECT_EQ(d->col, 1);
        EXPECT_EQ(d->ch, 'T');
        counts.push_back(d->cnt);
    }
    // Every add logs +1 and every counted removal logs -1, one entry per step.
    EXPECT_EQ(counts, (std::vector<int>{1, -1, 1}));
    // The recount leaves one entry holding the net count of 1.
    chord->recomputeColDepthDiff();
    ASSERT_TRUE(chord->getDiffCnts() != nullptr);
    EXPECT_EQ(chord->getDiffCnts()->cnt, 1);
    EXPECT_TRUE(chord->getDiffCnts()->next == nullptr);
    expectCountersMatchNodes(*chord);
    dropNodes(chord.get());

    // Without counters a recount changes nothing.
    std::unique_ptr<Chord> plain(makeChord(9, "ACGT", false));
    plain->updateList(makeNode(9, 1, 1, 4, 0, 4, {{1, 'T'}}));
    // Without counters the recount creates neither counters nor a difference log.
    plain->recomputeColDepthDiff();
    EXPECT_FALSE(plain->hasCounters());
    EXPECT_TRUE(plain->getDiffCnts() == nullptr);
    dropNodes(plain.get());
}

}  // namespace
