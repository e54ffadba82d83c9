// One value per thread, found by the calling thread's identity: per-thread
// free lists, scratch buffers and job state.
//
// The values sit in a singly linked list that only ever grows at the tail.
// Lookups walk it without a lock; appends take the mutex. Links are atomic
// (release on publish, acquire on walk), so a walker sees either the old end
// or a fully built node. Nodes never move or go away while the object lives.
//
// Lookups are on the hot path of every pooled allocation, so each thread
// keeps a small direct-mapped cache from object serial number to its node.
// Serial numbers are never reused, so an entry left behind by a destroyed
// object can never match a later one at the same address.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Failure.h"
#include "ThreadMutex.h"

namespace threadstaticDetail {
struct CacheEntry {
    uint64_t serial;  // 0: empty
    void* node;
};
constexpr unsigned CACHE_SIZE = 128;  // power of two
inline std::atomic<uint64_t> nextSerial(1);
inline thread_local CacheEntry cache[CACHE_SIZE];
}  // namespace threadstaticDetail

template <class T>
class threadstatic {
public:
    threadstatic()
        : head(nullptr),
          cursor(nullptr),
          serial(threadstaticDetail::nextSerial.fetch_add(1, std::memory_order_relaxed)) {}
    threadstatic(const threadstatic&) = delete;
    threadstatic& operator=(const threadstatic&) = delete;

    ~threadstatic() {
        // Once the failure exit has begun other threads may still be using
        // their values.
        if (atexitFlag) return;
        Node* n = head.load(std::memory_order_acquire);
        while (n) {
            Node* next = n->next.load(std::memory_order_relaxed);
            delete n;
            n = next;
        }
    }

    // The calling thread's value, default-constructed on its first use.
    T& operator*() {
        threadstaticDetail::CacheEntry& slot = threadstaticDetail::cache[serial & (threadstaticDetail::CACHE_SIZE - 1)];
        if (slot.serial == serial) {
            Node* n = static_cast<Node*>(slot.node);
            n->wasNew = false;
            return n->value;
        }
        return _slowDeref(slot);
    }
    T* operator->() { return &**this; }

    // True when the calling thread's latest dereference created its value.
    bool wasNew() {
        const threadstaticDetail::CacheEntry& slot = threadstaticDetail::cache[serial & (threadstaticDetail::CACHE_SIZE - 1)];
        Node* n = slot.serial == serial ? static_cast<Node*>(slot.node) : _find(pthread_self());
        if (!n) {
            SAFE_ASSERT(false);
            return false;
        }
        return n->wasNew;
    }

    // Visits every thread's value in order of creation. One iteration at a
    // time, and not while other threads use the values it visits.
    void iterBegin() { cursor = head.load(std::memory_order_acquire); }
    bool iterHasMore() const { return cursor != nullptr; }
    T& iterNext() {
        SAFE_ASSERT(iterHasMore());
        Node* n = cursor;
        cursor = n->next.load(std::memory_order_acquire);
        return n->value;
    }

private:
    struct Node {
        explicit Node(pthread_t id) : tid(id), wasNew(true), value(), next(nullptr) {}
        const pthread_t tid;  // the full thread identity, compared with pthread_equal
        bool wasNew;          // touched only by the owning thread
        T value;
        std::atomic<Node*> next;
    };

    T& _slowDeref(threadstaticDetail::CacheEntry& slot) {
        pthread_t self = pthread_self();
        Node* n = _find(self);
        if (n)
            n->wasNew = false;
        else
            n = _append(self);
        slot.serial = serial;
        slot.node = n;
        return n->value;
    }

    Node* _find(pthread_t self) const {
        for (Node* n = head.load(std::memory_order_acquire); n; n = n->next.load(std::memory_order_acquire))
            if (pthread_equal(n->tid, self)) return n;
        return nullptr;
    }

    Node* _append(pthread_t self) {
        Node* node = new Node(self);
        std::lock_guard<ThreadMutex> guard(mutex);
        std::atomic<Node*>* link = &head;
        while (Node* n = link->load(std::memory_order_acquire)) link = &n->next;
        link->store(node, std::memory_order_release);
        return node;
    }

    std::atomic<Node*> head;
    Node* cursor;
    const uint64_t serial;
    ThreadMutex mutex;
};
