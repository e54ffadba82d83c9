// Blocking first-in-first-out work queue for any number of producers and
// consumers. Closing it wakes every consumer; items still waiting are dropped.
#pragma once

#include <deque>
#include <exception>
#include <vector>

#include "Failure.h"
#include "ThreadCondition.h"
#include "ThreadMutex.h"

template <class T>
class ThreadQueue {
public:
    // Consumers wait in slices of this many seconds, re-checking between
    // them; put and close wake them at once.
    static const int WAIT_SECONDS = 30;

    ThreadQueue() : count(0), closed(false), cond(mutex) {}
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    // False (item dropped) once the queue is closed.
    bool put(const T& item) {
        mutex.lock();
        if (closed) {
            mutex.unlock();
            return false;
        }
        try {
            queue.push_back(item);
        } catch (const std::exception&) {
            mutex.unlock();
            fatal("Error:  Deque failure in ThreadQueue::put.");
            return false;
        }
        ++count;
        cond.signal();
        mutex.unlock();
        return true;
    }

    // Waits for an item; false once the queue is closed, even with items left.
    bool get(T& item) {
        return _take([&] {
            item = queue.front();
            queue.pop_front();
            --count;
        });
    }

    // Waits for items and appends all waiting ones, oldest first, to `items`;
    // false once the queue is closed.
    bool get(std::vector<T>& items) {
        return _take([&] {
            while (!queue.empty()) {
                items.push_back(queue.front());
                queue.pop_front();
                --count;
            }
        });
    }

    // Refuses further items and wakes every waiter.
    void close() {
        mutex.lock();
        closed = true;
        if (cond.broadcast() != 0) fatal("Error:  Signal failure in ThreadQueue::close.");
        mutex.unlock();
    }

private:
    // The wait shared by both forms of get: `take` runs under the lock once
    // items are there; a consumer that leaves items behind wakes the next.
    template <class Take>
    bool _take(Take take) {
        mutex.lock();
        for (;;) {
            if (closed) {
                mutex.unlock();
                return false;
            }
            if (count > 0) {
                SAFE_ASSERT(!queue.empty());
                try {
                    take();
                } catch (const std::exception&) {
                    mutex.unlock();
                    fatal("Error:  Deque failure in ThreadQueue::get.");
                    return false;
                }
                if (count > 0) cond.signal();
                mutex.unlock();
                return true;
            }
            cond.wait(WAIT_SECONDS);
        }
    }

    std::deque<T> queue;
    int count;
    bool closed;
    ThreadMutex mutex;
    ThreadCondition cond;
};
