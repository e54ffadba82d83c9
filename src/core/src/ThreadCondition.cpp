/*
 * Wraps a pthread condition tied to one ThreadMutex; ok records whether set-up worked, and without
 * it signal and wait fail fatally while broadcast returns EINVAL.
 */
#include "ThreadCondition.h"

#include <cerrno>
#include <ctime>

#include "Failure.h"

ThreadCondition::ThreadCondition(ThreadMutex& m) : ok(false), mutex(&m) {
    ok = pthread_cond_init(&cond, nullptr) == 0;
}

ThreadCondition::~ThreadCondition() {
    if (ok && pthread_cond_destroy(&cond) != 0) fatal("Error:  Condition failure in ThreadCondition.");
}

void ThreadCondition::signal() {
    if (!ok || pthread_cond_signal(&cond) != 0) fatal("Error:  Signal failure in ThreadCondition::signal.");
}

int ThreadCondition::broadcast() { return ok ? pthread_cond_broadcast(&cond) : EINVAL; }

void ThreadCondition::wait(int seconds) {
    if (!ok) {
        fatal("Error:  Initialization failure in ThreadCondition constructor.");
        return;
    }
    struct timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += seconds;
    // The caller must hold the mutex; the absolute CLOCK_REALTIME deadline matches the default
    // clock, and a timeout returns quietly like a wakeup.
    int status = pthread_cond_timedwait(&cond, &mutex->mutex, &until);
    if (status != 0 && status != ETIMEDOUT) fatal("Error:  Condition failure in ThreadCondition::wait.");
}
