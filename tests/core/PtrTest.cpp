#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "Ptr.h"

namespace {

// Each test uses its own record type, so each starts from an empty pool.
template <int N>
struct Probe {
    int value = 7;
};

const uint32_t PAGE = 65536;
const uint32_t BATCH = 8192;

TEST(PtrTest, NullHandle) {
    Ptr<Probe<0> > p;
    EXPECT_EQ(sizeof p, 4u);
    EXPECT_EQ(p.getValue(), 0xFFFFFFFEu);
    EXPECT_TRUE(p == nullptr);
    EXPECT_TRUE(p == __null);
    Ptr<Probe<0> > q(5u);
    EXPECT_TRUE(q != nullptr);
    EXPECT_FALSE(q == p);
    q = nullptr;
    EXPECT_TRUE(q == p);
}

TEST(PtrTest, HandOutOrderAndPageTurns) {
    typedef Ptr<Probe<1> > P;
    EXPECT_EQ(P::getNumPages(), 0u);
    // First fill from a fresh page: its last 8,192 slots, lowest first.
    P first = P::allocate();
    EXPECT_EQ(first.getValue(), PAGE - BATCH);
    EXPECT_EQ(P::allocate().getValue(), PAGE - BATCH + 1);
    EXPECT_EQ(P::getNumPages(), 1u);
    EXPECT_EQ(P::getCommonFreeListSize(), PAGE - BATCH);
    EXPECT_EQ(first->value, 7);  // records are constructed with their page
    for (uint32_t i = 2; i < BATCH; i++) P::allocate();
    // The next fill gives the 8,192 slots just below.
    EXPECT_EQ(P::allocate().getValue(), PAGE - 2 * BATCH);
    for (uint32_t i = 1; i < 7 * BATCH; i++) P::allocate();
    EXPECT_EQ(P::getNumPages(), 1u);
    EXPECT_EQ(P::getCommonFreeListSize(), 0u);
    // The ninth fill makes page 1.
    P next = P::allocate();
    EXPECT_EQ(next.getValue(), PAGE + PAGE - BATCH);
    EXPECT_EQ(P::getNumPages(), 2u);
    next->value = 9;
    EXPECT_EQ(P(PAGE + PAGE - BATCH)->value, 9);
}

TEST(PtrTest, FreeKeepsRecordAndSpills) {
    typedef Ptr<Probe<2> > P;
    std::thread([] {
        std::vector<P> handles;
        std::vector<uint32_t> raw;
        for (uint32_t i = 0; i < 3 * BATCH; i++) {  // three whole fills
            handles.push_back(P::allocate());
            raw.push_back(handles.back().getValue());
        }
        EXPECT_EQ(P::getThreadFreeListSize(), 0u);
        handles[0]->value = 42;
        handles[0].free();
        EXPECT_TRUE(handles[0] == nullptr);
        EXPECT_EQ(P(raw[0])->value, 42);  // not reset until handed out again
        const size_t shared = P::getCommonFreeListSize();
        for (uint32_t i = 1; i < 2 * BATCH; i++) handles[i].free();
        EXPECT_EQ(P::getThreadFreeListSize(), 2 * BATCH);  // 16,384: no spill
        EXPECT_EQ(P::getCommonFreeListSize(), shared);
        handles[2 * BATCH].free();
        EXPECT_EQ(P::getThreadFreeListSize(), BATCH + 1);
        EXPECT_EQ(P::getCommonFreeListSize(), shared + BATCH);
        // The latest 8,192 frees went to the shared list; the thread's stack
        // now ends with the 8,193rd handle freed.
        EXPECT_EQ(P::allocate().getValue(), raw[BATCH]);
    }).join();
}

// Rounds of threads: each allocates, frees part of its own handles and the
// handles its neighbour allocated in the round before. After every round all
// live handles are distinct and hold their owner's mark.
TEST(PtrTest, ThreadsAllocateAndFreeAcrossThreads) {
    typedef Ptr<Probe<3> > P;
    const int numThreads = 6;
    const int perRound = 25000;
    std::vector<std::vector<P> > live(numThreads);
    for (int round = 0; round < 4; round++) {
        SCOPED_TRACE(round);
        std::vector<std::vector<P> > next(numThreads);
        std::vector<int> corrupt(numThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < numThreads; t++) {
            threads.emplace_back([&, t] {
                const int from = (t + numThreads - 1) % numThreads;
                for (P& p : live[from]) {
                    if (p->value != from * 100 + round - 1) corrupt[t]++;
                    p.free();
                }
                for (int i = 0; i < perRound; i++) {
                    P p = P::allocate();
                    p->value = t * 100 + round;
                    next[t].push_back(p);
                }
                for (int i = 0; i < perRound / 3; i++) {
                    next[t].back().free();
                    next[t].pop_back();
                }
            });
        }
        for (auto& th : threads) th.join();
        EXPECT_EQ(corrupt, std::vector<int>(numThreads, 0));
        live.swap(next);
        std::set<uint32_t> all;
        size_t total = 0;
        for (auto& l : live) {
            total += l.size();
            for (P p : l) all.insert(p.getValue());
        }
        EXPECT_EQ(all.size(), total);
        EXPECT_EQ(all.count(0xFFFFFFFEu), 0u);
    }
}

}  // namespace
