// Work queues shared by producer and consumer threads. Every wait here ends
// through put or close, never through the queue's 30-second time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

#include "Thread.h"
#include "ThreadQueue.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed seconds as a double. The tests compare it against 5 s, far below the queue's 30-second
// time-out, so a wait that ended by time-out would fail them.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Puts the n consecutive values first, first+1, …, first+n−1, in that order, from its own thread.
class Producer : public Thread {
public:
    Producer(ThreadQueue<int>& q, int first, int n) : queue(q), first(first), n(n) {}
    void run() override {
        for (int i = 0; i < n; ++i) queue.put(first + i);
    }

private:
    // Only a reference, so the queue must outlive the running thread.
    ThreadQueue<int>& queue;
    int first, n;
};

// Takes items until the -1 stop item (or a closed queue).
class Consumer : public Thread {
public:
    explicit Consumer(ThreadQueue<int>& q) : queue(q) {}
    void run() override {
        // The loop stores each get's result in gotItem, so after join a false value means the
        // queue was closed and true means the -1 stop item arrived.
        int item;
        while ((gotItem = queue.get(item)) && item != -1) items.push_back(item);
    }
    std::vector<int> items;
    // Starts true and becomes false only when a get fails.
    bool gotItem = true;

private:
    ThreadQueue<int>& queue;
};

// The consumer starts first, so it is usually already blocked in get when the value 7 arrives.
TEST(ThreadQueueTest, GetWaitsForAPutFromAnotherThread) {
    ThreadQueue<int> q;
    Consumer consumer(q);
    ASSERT_EQ(consumer.start(), 0);
    Producer producer(q, 7, 1);
    auto start = Clock::now();
    ASSERT_EQ(producer.start(), 0);
    producer.join();
    // Without the stop item the consumer would keep waiting after taking 7.
    q.put(-1);
    consumer.join();
    EXPECT_EQ(consumer.items, std::vector<int>{7});
    EXPECT_LT(secondsSince(start), 5.0);
}

// Close drops the three queued items: the single get fails and leaves item at 99, the vector get
// leaves the vector empty, and put refuses 4.
TEST(ThreadQueueTest, CloseDropsWaitingItemsAndRefusesNewOnes) {
    ThreadQueue<int> q;
    EXPECT_TRUE(q.put(1));
    EXPECT_TRUE(q.put(2));
    EXPECT_TRUE(q.put(3));
    q.close();
    int item = 99;
    EXPECT_FALSE(q.get(item));
    EXPECT_EQ(item, 99);
    std::vector<int> all;
    EXPECT_FALSE(q.get(all));
    EXPECT_TRUE(all.empty());
    EXPECT_FALSE(q.put(4));
}

// The vector get appends to what the caller already holds, so the existing 10 stays in front of 1,
// 2, 3.
TEST(ThreadQueueTest, VectorGetTakesAllInOrderAfterExistingContents) {
    ThreadQueue<int> q;
    q.put(1);
    q.put(2);
    q.put(3);
    std::vector<int> got = {10};
    EXPECT_TRUE(q.get(got));
    EXPECT_EQ(got, (std::vector<int>{10, 1, 2, 3}));
    q.put(4);
    int one = 0;
    EXPECT_TRUE(q.get(one));
    EXPECT_EQ(one, 4);
}

// Four consumers wait on an empty queue; one close must release all of them well within 5 s.
TEST(ThreadQueueTest, CloseWakesEveryBlockedConsumerAtOnce) {
    ThreadQueue<int> q;
    std::vector<Consumer*> consumers;
    for (int i = 0; i < 4; ++i) {
        consumers.push_back(new Consumer(q));
        ASSERT_EQ(consumers.back()->start(), 0);
    }
    // Give them time to block in get (correctness does not depend on it).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto start = Clock::now();
    q.close();
    for (Consumer* c : consumers) {
        c->join();
        // False here proves the consumer ended through close and not through a stop item.
        EXPECT_FALSE(c->gotItem);
        EXPECT_TRUE(c->items.empty());
        delete c;
    }
    EXPECT_LT(secondsSince(start), 5.0) << "a consumer slept through close";
}

// Four producers put 20000 values each, 80000 in all; producer i owns the values i*20000 through
// i*20000+19999.
TEST(ThreadQueueTest, ManyProducersAndConsumersDeliverEveryItemOnce) {
    const int producers = 4, consumersN = 4, perProducer = 20000;
    ThreadQueue<int> q;
    std::vector<Consumer*> consumers;
    for (int i = 0; i < consumersN; ++i) {
        consumers.push_back(new Consumer(q));
        ASSERT_EQ(consumers.back()->start(), 0);
    }
    std::vector<Producer*> producersV;
    for (int i = 0; i < producers; ++i) {
        producersV.push_back(new Producer(q, i * perProducer, perProducer));
        ASSERT_EQ(producersV.back()->start(), 0);
    }
    for (Producer* p : producersV) {
        p->join();
        delete p;
    }
    // These go in only after every producer has joined, so all real items are already queued ahead
    // of them; each consumer stops at its first -1, so four stop items end four consumers.
    for (int i = 0; i < consumersN; ++i) q.put(-1);

    std::vector<int> all;
    for (Consumer* c : consumers) {
        c->join();
        // One producer's items reach any one consumer in the order put.
        std::vector<int> last(producers, -1);
        for (int item : c->items) {
            // For example, 45000 / 20000 = 1 names producer 1.
            int from = item / perProducer;
            EXPECT_GT(item, last[from]);
            last[from] = item;
        }
        all.insert(all.end(), c->items.begin(), c->items.end());
        delete c;
    }
    // Sorting the union and comparing it with 0..79999 shows that no item was lost or delivered
    // twice.
    std::sort(all.begin(), all.end());
    std::vector<int> expected(producers * perProducer);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(all, expected);
}

// Three threads take whole batches until close; the sum of 1..10000 checks that every value
// arrived exactly once.
TEST(ThreadQueueTest, BatchConsumersWithVectorGet) {
    ThreadQueue<int> q;
    std::atomic<long> sum(0), count(0);
    std::vector<std::thread> consumers;
    for (int i = 0; i < 3; ++i)
        consumers.emplace_back([&] {
            std::vector<int> batch;
            while (q.get(batch)) {
                for (int v : batch) {
                    sum += v;
                    ++count;
                }
                batch.clear();
            }
        });
    for (int v = 1; v <= 10000; ++v) q.put(v);
    while (count < 10000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Close comes only after all 10000 values were counted, so it cannot drop a queued item.
    q.close();
    for (std::thread& t : consumers) t.join();
    EXPECT_EQ(count, 10000);
    // 10000 × 10001 / 2 = 50005000.
    EXPECT_EQ(sum, 10000L * 10001 / 2);
}

}  // namespace
