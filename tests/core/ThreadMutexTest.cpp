// Mutex creation with retries. pthread_mutex_init is replaced in this test
// program so that creation can be made to fail a given number of times.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <mutex>

#include "ThreadMutex.h"

// Counts down the next pthread_mutex_init calls that fail: each failing call takes one off, so a
// value of 3 fails exactly three calls and lets the fourth reach the real function.
static int failuresLeft = 0;
// Status a failing call returns; the tests set ENOMEM or 12345 to see how the constructor's
// message names a known and an unknown status.
static int failWith = EAGAIN;

extern "C" int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attr) {
    typedef int (*InitFn)(pthread_mutex_t*, const pthread_mutexattr_t*);
    // Finds the next definition of pthread_mutex_init after this one; the static local does the
    // lookup only once, on the first call.
    static InitFn real = (InitFn)dlsym(RTLD_NEXT, "pthread_mutex_init");
    if (failuresLeft > 0) {
        --failuresLeft;
        return failWith;
    }
    return real(mutex, attr);
}

namespace {

// Checks that ThreadMutex meets the lock/unlock requirements that std::lock_guard and
// std::unique_lock need.
TEST(ThreadMutexTest, LocksAndWorksWithScopedGuards) {
    ThreadMutex m;
    EXPECT_TRUE(m.isOk());
    m.lock();
    m.unlock();
    {
        std::lock_guard<ThreadMutex> guard(m);
    }
    std::unique_lock<ThreadMutex> lock(m);
    EXPECT_TRUE(lock.owns_lock());
}

// One ENOMEM failure makes the constructor print one message and wait before its second attempt,
// which succeeds, so construction must take at least 0.75 s.
TEST(ThreadMutexTest, RetriesAfterATransientFailure) {
    testing::internal::CaptureStderr();
    failuresLeft = 1;
    failWith = ENOMEM;
    auto start = std::chrono::steady_clock::now();
    ThreadMutex m;
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Mutex initialization failed: ENOMEM.\n");
    EXPECT_TRUE(m.isOk());
    EXPECT_GE(s, 0.75);
    m.lock();
    m.unlock();
}

// EXPECT_EXIT runs the block in a child process, so the globals set there do not reach later
// tests. After three failures, isOk must be false; if it were true, the child exits with 1 and the
// test fails. The child must end with status 255 after the report.
TEST(ThreadMutexTest, ThreeFailuresLeaveItUnusable) {
    EXPECT_EXIT(
        {
            failuresLeft = 3;
            failWith = 12345;
            ThreadMutex m;
            if (m.isOk()) std::_Exit(1);
            m.lock();
        },
        testing::ExitedWithCode(255),
        testing::AllOf(testing::StartsWith("Mutex initialization failed: Other status 12345.\n"
                                           "Mutex initialization failed: Other status 12345.\n"
                                           "Mutex initialization failed: Other status 12345.\n"
                                           "Mutex cannot be properly initialized after multiple attempts.\n\n\n"
                                           "\nCall Stack:\n"),
                       testing::HasSubstr("\nError:  Initialization failure in ThreadMutex constructor."
                                          "        Please report this error")));
}

}  // namespace
