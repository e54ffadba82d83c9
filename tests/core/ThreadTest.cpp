// Thread start-up, the registry used by the process exit, and exits that
// begin on a worker thread or on several threads at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "Thread.h"
#include "ThreadCondition.h"
#include "Util.h"

namespace {

bool registered(pthread_t id) {
    std::lock_guard<ThreadMutex> lock(Thread::threadMutex);
    return std::any_of(Thread::threadIds.begin(), Thread::threadIds.end(),
                       [id](pthread_t t) { return pthread_equal(t, id); });
}

class Probe : public Thread {
public:
    void run() override {
        sawSelf = registered(pthread_self());
        stackSize = currentStackSize();
    }
    static size_t currentStackSize() {
        pthread_attr_t attr;
        size_t size = 0;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
        return size;
    }
    bool sawSelf = false;
    size_t stackSize = 0;
};

TEST(ThreadTest, RunsRegisteredWithItsOwnStack) {
    Probe probe;
    ASSERT_EQ(probe.start(), 0);
    ASSERT_EQ(probe.join(), 0);
    EXPECT_TRUE(probe.sawSelf);
    EXPECT_GE(probe.stackSize, 4200000u);
    EXPECT_FALSE(registered(probe.getThreadId()));
    Thread plain;  // the base run does nothing
    ASSERT_EQ(plain.start(), 0);
    EXPECT_EQ(plain.join(), 0);
}

TEST(ThreadTest, MainThreadIsRecordedBeforeMain) {
    EXPECT_TRUE(pthread_equal(Thread::mainThreadId, pthread_self()));
}

class Dier : public Thread {
public:
    void run() override { die("Error:  Worker failed.\n"); }
};

class Hog : public Thread {
public:
    void run() override { throw std::bad_alloc(); }
};

TEST(ThreadTest, ExitFromAWorkerStopsTheMainThreadToo) {
    // No handler is installed for SIGUSR2, so the signal ends the process.
    EXPECT_EXIT(
        {
            Dier d;
            d.start();
            d.join();
            std::_Exit(0);  // not reached
        },
        testing::KilledBySignal(SIGUSR2), testing::Eq("Error:  Worker failed.\n"));
    EXPECT_EXIT(
        {
            Hog h;
            h.start();
            h.join();
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGUSR2),
        testing::Eq("Error:  The _dispatch computation ran out of memory and is unable to continue.\n"));
}

TEST(ThreadTest, ExitFromAnUnregisteredThreadWithoutWorkersEnds255) {
    // No worker is registered, so nothing needs a signal: the thread that
    // begins the exit finishes the countdown and the status is 255.
    EXPECT_EXIT(
        {
            std::thread t([] { die("Error:  Helper failed.\n"); });
            t.join();
            std::_Exit(0);  // not reached
        },
        testing::ExitedWithCode(255), testing::Eq("Error:  Helper failed.\n"));
}

TEST(ThreadTest, ConcurrentExitsRunTheExitOnce) {
    // With SIGUSR2 blocked the exit must finish by itself: exactly one thread
    // may pass the exit flag and count down to status 255. A second one
    // would trip the countdown checks and print a report.
    for (int round = 0; round < 10; ++round) {
        EXPECT_EXIT(
            {
                sigset_t usr2;
                sigemptyset(&usr2);
                sigaddset(&usr2, SIGUSR2);
                pthread_sigmask(SIG_BLOCK, &usr2, nullptr);
                std::atomic<bool> go(false);
                std::vector<std::thread> threads;
                for (int i = 0; i < 8; ++i)
                    threads.emplace_back([&go] {
                        while (!go) {
                        }
                        safeExit(0);
                        for (;;) pause();
                    });
                go = true;
                for (;;) pause();
            },
            testing::ExitedWithCode(255), testing::Eq(""));
    }
}

TEST(ThreadConditionTest, TimedWaitReturnsAfterTheTimeout) {
    ThreadMutex m;
    ThreadCondition c(m);
    EXPECT_TRUE(c.isOk());
    auto start = std::chrono::steady_clock::now();
    m.lock();
    c.wait(1);
    m.unlock();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(s, 0.5);
    EXPECT_LT(s, 5.0);
}

TEST(ThreadConditionTest, SignalWakesAWaiter) {
    ThreadMutex m;
    ThreadCondition c(m);
    bool ready = false;
    std::thread t([&] {
        m.lock();
        ready = true;
        c.signal();
        m.unlock();
    });
    auto start = std::chrono::steady_clock::now();
    m.lock();
    while (!ready) c.wait(30);
    m.unlock();
    t.join();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

}  // namespace
