/*
 * Exercises FlexHeap<int, float>, a min-heap whose items can be looked up by value, through
 * inserts, drains by deleteMin, capacity growth, priority changes, tie order, and misuse that ends
 * the process with status 255.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "FlexHeap.h"

namespace {

// Removes items with deleteMin until isEmpty and returns them in removal order, leaving the heap
// empty.
std::vector<int> drain(FlexHeap<int, float>& heap) {
    std::vector<int> out;
    while (!heap.isEmpty()) {
        int item;
        float p;
        heap.deleteMin(item, p);
        out.push_back(item);
    }
    return out;
}

TEST(FlexHeapTest, ItemsComeOutInPriorityOrder) {
    FlexHeap<int, float> heap(100);
    heap.insert(30, 3);
    heap.insert(10, 1);
    heap.insert(20, 2);
    EXPECT_EQ(drain(heap), (std::vector<int>{10, 20, 30}));
    EXPECT_TRUE(heap.isEmpty());
    for (int item : {10, 20, 30}) EXPECT_FALSE(heap.hasItem(item));
}

TEST(FlexHeapTest, GrowsByDoublingWhenFull) {
    FlexHeap<int, float> heap(100);
    // Capacity 100 gives 101 slots, with the minimum in slot 1, as the priority-change test shows;
    // the 101st insert doubles the count to 202.
    EXPECT_EQ(heap.slotCount(), 101);
    for (int i = 0; i < 100; i++) heap.insert(i, (float)((i * 37) % 101));
    EXPECT_TRUE(heap.isFull());
    heap.insert(100, -1);
    EXPECT_EQ(heap.slotCount(), 202);
    std::vector<int> out = drain(heap);
    ASSERT_EQ(out.size(), 101u);
    EXPECT_EQ(out[0], 100);
    // 37 and 101 share no factor, so (i * 37) % 101 differs for every i below 100 and a strict
    // order holds. The check starts at k = 2 to skip item 100, which is drained first with
    // priority -1.
    for (size_t k = 2; k < out.size(); k++) EXPECT_LT((out[k - 1] * 37) % 101, (out[k] * 37) % 101);
}

TEST(FlexHeapTest, ChangePriority) {
    // Capacity 4 with seven inserts forces growth; priorities 1 to 7 in rising order leave item i
    // in slot i.
    FlexHeap<int, float> heap(4);
    for (int i = 1; i <= 7; i++) heap.insert(i, (float)i);
    std::vector<int> before;
    for (int i = 1; i <= 7; i++) before.push_back(heap.slotOf(i));
    heap.changePriority(4, 4);  // unchanged value: nothing moves
    for (int i = 1; i <= 7; i++) EXPECT_EQ(heap.slotOf(i), before[i - 1]);

    heap.changePriority(7, 0);  // the last slot's item below all others
    EXPECT_EQ(heap.slotOf(7), 1);
    EXPECT_EQ(heap.getPriority(7), 0);
    heap.changePriority(7, 100);  // the minimum above all others sinks to a leaf
    // In seven slots the leaves are slots 4 to 7, so a sunk item's slot exceeds 3.
    EXPECT_GT(heap.slotOf(7), 7 / 2);
    EXPECT_EQ(drain(heap), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(FlexHeapTest, EqualPrioritiesKeepTheEarlierMinimum) {
    FlexHeap<int, float> heap(10);
    heap.insert(5, 1);
    heap.insert(6, 1);
    heap.insert(7, 2);
    int item;
    float p;
    heap.findMin(item, p);
    // Items 5 and 6 tie at priority 1; the earlier insert comes out first, then 6.
    EXPECT_EQ(item, 5);
    heap.deleteMin();
    heap.findMin(item, p);
    EXPECT_EQ(item, 6);
}

// findMin and deleteMin on an empty heap, getPriority and changePriority on an absent item, and a
// second insert of a present item all fail the same assertion.
TEST(FlexHeapTest, MisuseIsAnInternalError) {
    const auto assertion = testing::HasSubstr("Assertion:  false");
    FlexHeap<int, float> heap(2);
    int item;
    float p;
    EXPECT_EXIT(heap.findMin(item, p), testing::ExitedWithCode(255), assertion);
    EXPECT_EXIT(heap.deleteMin(), testing::ExitedWithCode(255), assertion);
    EXPECT_EXIT(heap.getPriority(1), testing::ExitedWithCode(255), assertion);
    EXPECT_EXIT(heap.changePriority(1, 2), testing::ExitedWithCode(255), assertion);
    heap.insert(1, 1);
    EXPECT_EXIT(heap.insert(1, 2), testing::ExitedWithCode(255), assertion);
}

}  // namespace
