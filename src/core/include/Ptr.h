// 32-bit handle into a paged pool of T records with per-thread free lists.
//
// A handle is page << 16 | slot. Pages of 65,536 records are made on demand,
// default-constructed once and never released, so resolving a handle that was
// ever handed out is always memory-safe and takes no lock. Each thread
// allocates from and frees to its own stack of handles; it meets the shared
// stack (under the pool mutex) only once per 8,192 allocations or releases.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "ChordConstants.h"
#include "Failure.h"
#include "SafeAlloc.h"
#include "ThreadMutex.h"
#include "threadstatic.h"

template <class T>
class Ptr {
public:
    static constexpr uint32_t NULL_HANDLE = (uint32_t)INTNULL;
    static constexpr uint32_t PAGE_SLOTS = 65536;
    // Page numbers stay below 0xFFFE so that no real handle equals the null one.
    static constexpr uint32_t MAX_PAGES = 65534;
    static constexpr size_t BATCH = 8192;
    static constexpr size_t SPILL_ABOVE = 16384;

    Ptr() : h(NULL_HANDLE) {}
    // Only the null literal converts to a handle; any other pointer is
    // rejected at compile time.
    Ptr(std::nullptr_t) : h(NULL_HANDLE) {}
    explicit Ptr(uint32_t value) : h(value) {}
    Ptr& operator=(std::nullptr_t) {
        h = NULL_HANDLE;
        return *this;
    }

    bool operator==(std::nullptr_t) const { return h == NULL_HANDLE; }
    bool operator!=(std::nullptr_t) const { return h != NULL_HANDLE; }
    bool operator==(const Ptr& other) const { return h == other.h; }
    bool operator!=(const Ptr& other) const { return h != other.h; }

    // No check: callers test for null before resolving.
    T* getNode() const { return pages.load(std::memory_order_acquire)[h >> 16] + (h & 0xFFFF); }
    T* operator->() const { return getNode(); }
    T& operator*() const { return *getNode(); }
    uint32_t getValue() const { return h; }

    // A handle off the calling thread's free list. The record is not reset.
    static Ptr allocate() {
        std::vector<uint32_t>& list = *freeListBuf;
        if (list.empty()) fillFreeList(list);
        Ptr p(list.back());
        list.pop_back();
        return p;
    }

    // Returns this handle to the calling thread's free list and nulls it.
    // The record keeps its contents until it is handed out again.
    void free() {
        std::vector<uint32_t>& list = *freeListBuf;
        list.push_back(h);
        if (list.size() > SPILL_ABOVE) unfillFreeList(list);
        h = NULL_HANDLE;
    }

    // Moves BATCH handles from the shared list to `list`, making a page first
    // when the shared list runs short.
    static void fillFreeList(std::vector<uint32_t>& list) {
        std::lock_guard<ThreadMutex> guard(mutex);
        if (commonFreeList.size() < BATCH) _makePage();
        for (size_t i = 0; i < BATCH; i++) {
            SAFE_ASSERT(commonFreeList.size() > 0);
            list.push_back(commonFreeList.back());
            commonFreeList.pop_back();
        }
    }

    // Moves BATCH handles from the end of `list` to the shared list.
    static void unfillFreeList(std::vector<uint32_t>& freeList) {
        std::lock_guard<ThreadMutex> guard(mutex);
        for (size_t i = 0; i < BATCH; i++) {
            SAFE_ASSERT(freeList.size() > 0);
            commonFreeList.push_back(freeList.back());
            freeList.pop_back();
        }
    }

    // Pool state, for statistics and tests.
    static uint32_t getNumPages() {
        std::lock_guard<ThreadMutex> guard(mutex);
        return numPages;
    }
    static size_t getCommonFreeListSize() {
        std::lock_guard<ThreadMutex> guard(mutex);
        return commonFreeList.size();
    }
    static size_t getThreadFreeListSize() { return freeListBuf->size(); }

private:
    // Called under the mutex. The page's table entry is written before any of
    // its handles leaves the mutex.
    static void _makePage() {
        if (numPages >= MAX_PAGES) die("Error:  The computation ran out of memory and is unable to continue.\n");
        T** table = pages.load(std::memory_order_relaxed);
        if (!table) {
            table = static_cast<T**>(safeMalloc(PAGE_SLOTS * sizeof(T*)));
            for (uint32_t i = 0; i < PAGE_SLOTS; i++) table[i] = nullptr;
            pages.store(table, std::memory_order_release);
        }
        T* page = static_cast<T*>(safeMalloc(PAGE_SLOTS * sizeof(T)));
        for (uint32_t s = 0; s < PAGE_SLOTS; s++) new (page + s) T();
        table[numPages] = page;
        commonFreeList.reserve(commonFreeList.size() + PAGE_SLOTS);
        for (uint32_t s = 0; s < PAGE_SLOTS; s++) commonFreeList.push_back(numPages << 16 | s);
        numPages++;
    }

    uint32_t h;

    static inline std::atomic<T**> pages{nullptr};
    static inline uint32_t numPages = 0;
    static inline std::vector<uint32_t> commonFreeList;
    static inline ThreadMutex mutex;
    static inline threadstatic<std::vector<uint32_t> > freeListBuf;
};
