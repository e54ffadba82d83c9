// Non-recursive mutex whose creation is retried. Works with
// std::lock_guard<ThreadMutex> / std::unique_lock for scoped locking.
#pragma once

#include <pthread.h>

#include "Failure.h"

class ThreadMutex {
public:
    // Up to 3 attempts 800 ms apart; never fails the program itself. A mutex
    // that could not be created ends the program on its first lock.
    ThreadMutex();
    ~ThreadMutex();
    ThreadMutex(const ThreadMutex&) = delete;
    ThreadMutex& operator=(const ThreadMutex&) = delete;

    void lock() {
        if (!ok) {
            fatal("Error:  Initialization failure in ThreadMutex constructor.");
            return;
        }
        if (pthread_mutex_lock(&mutex) != 0) fatal("Error:  Locking failure in ThreadMutex.");
    }
    void unlock() {
        if (!ok) {
            fatal("Error:  Initialization failure in ThreadMutex constructor.");
            return;
        }
        if (pthread_mutex_unlock(&mutex) != 0) fatal("Error:  Locking failure in ThreadMutex.");
    }
    bool isOk() const { return ok; }

private:
    friend class ThreadCondition;
    bool ok;
    pthread_mutex_t mutex;
};
