// Condition variable bound to one ThreadMutex, with a timed wait in whole
// seconds on the realtime clock.
#pragma once

#include <pthread.h>

#include "ThreadMutex.h"

class ThreadCondition {
public:
    explicit ThreadCondition(ThreadMutex& mutex);
    ~ThreadCondition();
    ThreadCondition(const ThreadCondition&) = delete;
    ThreadCondition& operator=(const ThreadCondition&) = delete;

    // Wakes one waiter.
    void signal();
    // Wakes every waiter; returns the platform status (0 on success) so the
    // caller can report the failure in its own words.
    int broadcast();
    // Call with the mutex locked. Returns when signalled or after `seconds`;
    // spurious wake-ups are possible, so callers re-check their condition.
    void wait(int seconds);

    bool isOk() const { return ok; }

private:
    bool ok;
    ThreadMutex* mutex;
    pthread_cond_t cond;
};
