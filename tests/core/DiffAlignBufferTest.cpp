/*
 * Tests for the DiffAlign record pool and for DiffList. The pool hands out records and grows by
 * 1000 at a time. On reset it keeps up to 1000 records and moves the rest to a free list shared by
 * every pool; later refills take records back from that list first, and destroying any pool
 * empties it. Released records go to a local list and come out last-in first-out, cleared, without
 * advancing numUsed.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "DiffAlignBuffer.h"
#include "DiffList.h"

namespace {

// Pools share one global free list; every test starts with it empty by
// destroying a pool (which deletes what is on the list).
void drainGlobal() { DiffAlignBuffer drain; }

// Owned count steps up only when a call finds every owned record handed out: the 1001st call adds
// a second block, so 1001 calls give owned 2000 and used 1001.
TEST(DiffAlignBufferTest, RefillsInThousands) {
    drainGlobal();
    DiffAlignBuffer pool;
    const struct {
        int calls;  // total newDiffAlign calls so far
        int owned;
    } steps[] = {{1, 1000}, {1000, 1000}, {1001, 2000}, {2000, 2000}, {2001, 3000}};
    int made = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.calls);
        while (made < s.calls) {
            ASSERT_NE(pool.newDiffAlign(), nullptr);
            made++;
        }
        EXPECT_EQ(pool.getNumOwned(), s.owned);
        EXPECT_EQ(pool.getNumUsed(), s.calls);
    }
}

TEST(DiffAlignBufferTest, HandsOutClearedRecordsInOrder) {
    drainGlobal();
    DiffAlignBuffer pool;
    DiffAlign* a = pool.newDiffAlign();
    a->ident = 5;
    a->alignId = 9;
    a->initNewStorage();
    a->origQalignBuf.append("AC", 2);
    // The record had an id, an alignId and rows in new storage; the reset must hand it back
    // cleared, with alignId -1 and no storage flag.
    pool.reset();
    DiffAlign* b = pool.newDiffAlign();
    EXPECT_EQ(a, b) << "reset hands the owned records out again from the first";
    EXPECT_EQ(b->ident, 0);
    EXPECT_EQ(b->alignId, -1);
    EXPECT_FALSE(b->newStorageFlag);
}

TEST(DiffAlignBufferTest, ReleasedRecordIsNextOut) {
    drainGlobal();
    DiffAlignBuffer pool;
    DiffAlign* first = pool.newDiffAlign();
    DiffAlign* second = pool.newDiffAlign();
    second->score = 3;
    // The release order matters: second is released last, so it comes out first, with score
    // cleared.
    pool.releaseDiffAlign(first);
    pool.releaseDiffAlign(second);
    EXPECT_EQ(pool.newDiffAlign(), second);
    EXPECT_EQ(second->score, 0);
    EXPECT_EQ(pool.newDiffAlign(), first);
    EXPECT_EQ(pool.getNumUsed(), 2) << "records from the local free list do not advance numUsed";
    // With the local list empty, the next record comes from the owned block, after the two already
    // used.
    DiffAlign* third = pool.newDiffAlign();
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
}

TEST(DiffAlignBufferTest, ResetKeepsWorkingSetAndSharesTheRest) {
    const struct {
        int calls, ownedBefore, movedToGlobal;
    } cases[] = {{2001, 3000, 2000}, {1001, 2000, 1000}, {1000, 1000, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls);
        drainGlobal();
        DiffAlignBuffer pool;
        for (int i = 0; i < c.calls; i++) pool.newDiffAlign();
        ASSERT_EQ(pool.getNumOwned(), c.ownedBefore);
        pool.reset();
        EXPECT_EQ(pool.getNumOwned(), std::min(c.ownedBefore, 1000));
        EXPECT_EQ(pool.getNumUsed(), 0);
        EXPECT_EQ(DiffAlignBuffer::getGlobalFreeCount(), c.movedToGlobal);
    }
    drainGlobal();
}

TEST(DiffAlignBufferTest, RefillTakesFromGlobalListBackFirst) {
    drainGlobal();
    DiffAlignBuffer a;
    std::vector<DiffAlign*> fromA;
    for (int i = 0; i < 2000; i++) fromA.push_back(a.newDiffAlign());
    a.reset();  // moved from the back: the list holds fromA[1999] down to fromA[1000]
    ASSERT_EQ(DiffAlignBuffer::getGlobalFreeCount(), 1000);

    // A new pool refills from the shared list's back, so it gets a's records in the order a handed
    // them out.
    DiffAlignBuffer b;
    EXPECT_EQ(b.newDiffAlign(), fromA[1000]) << "the last one on the list is the first added";
    EXPECT_EQ(b.newDiffAlign(), fromA[1001]);
    EXPECT_EQ(DiffAlignBuffer::getGlobalFreeCount(), 0);
    for (int i = 2; i < 1000; i++) b.newDiffAlign();
    // The next refill finds the list empty and makes new records.
    std::set<DiffAlign*> seen(fromA.begin(), fromA.end());
    // The shared list ran dry after 1000 calls, so the 1001st call starts a new block of fresh
    // records.
    EXPECT_EQ(seen.count(b.newDiffAlign()), 0u);
    EXPECT_EQ(b.getNumOwned(), 2000);

    b.reset();
    EXPECT_EQ(DiffAlignBuffer::getGlobalFreeCount(), 1000);
    {
        DiffAlignBuffer c;  // destroying any pool empties the shared list
    }
    EXPECT_EQ(DiffAlignBuffer::getGlobalFreeCount(), 0);
    EXPECT_EQ(a.getNumOwned(), 1000) << "other pools keep their own records";
}

// The constructor reserves room for at least 8 diffs and regions; clear() must empty both vectors
// and reset numDiffs and isEmpty.
TEST(DiffListTest, ClearRestoresConstructedState) {
    DiffList list;
    EXPECT_EQ(list.numDiffs, 0);
    EXPECT_TRUE(list.isEmpty);
    EXPECT_GE(list.diffs.capacity(), 8u);
    EXPECT_GE(list.regions.capacity(), 8u);
    list.numDiffs = 4;
    list.isEmpty = false;
    list.diffs.push_back(DiffStruct{1, 2, 'S'});
    list.regions.push_back({3, 4});
    list.clear();
    EXPECT_EQ(list.numDiffs, 0);
    EXPECT_TRUE(list.isEmpty);
    EXPECT_TRUE(list.diffs.empty());
    EXPECT_TRUE(list.regions.empty());
}

}  // namespace
