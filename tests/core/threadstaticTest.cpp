#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "stringbuffer.h"
#include "threadstatic.h"

namespace {

TEST(threadstaticTest, OneThread) {
    threadstatic<stringbuffer> ts;
    stringbuffer& b = *ts;
    EXPECT_TRUE(ts.wasNew());
    EXPECT_EQ(b.getLen(), 0);
    EXPECT_EQ(b.getCapacity(), 128);
    b.append("abc", 3);
    EXPECT_EQ(&*ts, &b);
    EXPECT_FALSE(ts.wasNew());
    EXPECT_EQ(ts->getLen(), 3);

    threadstatic<int> other;
    *other = 5;
    EXPECT_TRUE(other.wasNew());
    EXPECT_EQ(ts->getLen(), 3);

    threadstatic<int> unused;
    EXPECT_EXIT(unused.wasNew(), testing::ExitedWithCode(255), testing::HasSubstr("Assertion:  false\n"));
    unused.iterBegin();
    EXPECT_FALSE(unused.iterHasMore());
    EXPECT_EXIT(unused.iterNext(), testing::ExitedWithCode(255), testing::HasSubstr("Assertion:  iterHasMore()\n"));
}

TEST(threadstaticTest, ManyThreads) {
    // Threads start together so that first uses, appends and lock-free walks
    // overlap; each must keep getting its own value.
    const int numThreads = 16;
    const int rounds = 2000;
    threadstatic<std::vector<int> > ts;
    (*ts).push_back(-1);  // the main thread's value comes first
    std::atomic<int> ready(0);
    std::vector<int> errors(numThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; t++) {
        threads.emplace_back([&, t] {
            ready++;
            while (ready.load() < numThreads) std::this_thread::yield();
            std::vector<int>& mine = *ts;
            if (!ts.wasNew() || !mine.empty()) errors[t]++;
            mine.push_back(t);
            for (int i = 0; i < rounds; i++) {
                std::vector<int>& again = *ts;
                if (&again != &mine || ts.wasNew()) errors[t]++;
                again.push_back(t);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(errors, std::vector<int>(numThreads, 0));

    // Iteration visits every thread's value once, in order of creation.
    std::set<int> seen;
    int visited = 0;
    ts.iterBegin();
    ASSERT_TRUE(ts.iterHasMore());
    EXPECT_EQ(ts.iterNext(), std::vector<int>({-1}));
    while (ts.iterHasMore()) {
        const std::vector<int>& v = ts.iterNext();
        visited++;
        ASSERT_EQ(v.size(), (size_t)rounds + 1);
        EXPECT_EQ(std::count(v.begin(), v.end(), v[0]), rounds + 1);
        seen.insert(v[0]);
    }
    EXPECT_EQ(visited, numThreads);
    EXPECT_EQ(seen.size(), (size_t)numThreads);
    EXPECT_TRUE(ts.wasNew());  // the main thread dereferenced once
    EXPECT_EQ(*ts, std::vector<int>({-1}));
    EXPECT_FALSE(ts.wasNew());
}

TEST(threadstaticTest, WavesOfThreads) {
    // Threads alive at the same time never share a value, wave after wave,
    // though a later thread may take over an ended thread's identity and
    // with it that thread's value.
    threadstatic<int> ts;
    for (int wave = 0; wave < 20; wave++) {
        SCOPED_TRACE(wave);
        const int n = 4;
        std::atomic<int> holding(0);
        std::vector<int*> addresses(n, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < n; t++) {
            threads.emplace_back([&, t] {
                addresses[t] = &*ts;
                *addresses[t] = t;
                holding++;
                while (holding.load() < n) std::this_thread::yield();
                if (*addresses[t] != t) addresses[t] = nullptr;
            });
        }
        for (auto& th : threads) th.join();
        std::set<int*> distinct(addresses.begin(), addresses.end());
        EXPECT_EQ(distinct.size(), (size_t)n);
        EXPECT_EQ(distinct.count(nullptr), 0u);
    }
}

TEST(threadstaticTest, ObjectsComeAndGo) {
    // More live objects than the per-thread lookup cache holds, and objects
    // made where a destroyed one stood: each keeps its own value, and a new
    // object never sees an old object's value.
    std::vector<std::unique_ptr<threadstatic<int> > > many;
    for (int i = 0; i < 300; i++) {
        many.emplace_back(new threadstatic<int>);
        **many.back() = i;
    }
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 300; i++) EXPECT_EQ(**many[i], i);
    for (int i = 0; i < 50; i++) {
        std::unique_ptr<threadstatic<int> > ts(new threadstatic<int>);
        EXPECT_EQ(**ts, 0);
        EXPECT_TRUE(ts->wasNew());
        **ts = 99;
        EXPECT_FALSE(ts->wasNew());
    }
}

}  // namespace
