/*
 * Hands out reusable DiffAlign records. Released records are reused first, then unused ones in
 * aligns; when aligns runs out, _refill adds WORKING_SET records, taking them from a list shared
 * by all buffers under the mutex before allocating. reset marks every record unused and returns
 * those beyond WORKING_SET to the shared list.
 */
#include "DiffAlignBuffer.h"

#include <mutex>

ThreadMutex DiffAlignBuffer::mutex;
// Records on the list at process exit are left to the operating system.
std::vector<DiffAlign*> DiffAlignBuffer::globalFreeList;

DiffAlignBuffer::DiffAlignBuffer() : numUsed(0) { localFreeList.reserve(200); }

// Deletes this buffer's records and every record on the shared list, including ones other buffers
// returned.
DiffAlignBuffer::~DiffAlignBuffer() {
    for (DiffAlign* a : aligns) delete a;
    aligns.clear();
    {
        std::lock_guard<ThreadMutex> guard(mutex);
        for (DiffAlign* a : globalFreeList) delete a;
        globalFreeList.clear();
    }
    std::vector<DiffAlign*>().swap(localFreeList);
}

DiffAlign* DiffAlignBuffer::newDiffAlign() {
    DiffAlign* a;
    if (!localFreeList.empty()) {
        a = localFreeList.back();
        localFreeList.pop_back();
    } else {
        if (numUsed == (int)aligns.size()) _refill();
        a = aligns[numUsed++];
    }
    a->clear();
    return a;
}

void DiffAlignBuffer::_refill() {
    int added = 0;
    {
        std::lock_guard<ThreadMutex> guard(mutex);
        while (added < WORKING_SET && !globalFreeList.empty()) {
            aligns.push_back(globalFreeList.back());
            globalFreeList.pop_back();
            added++;
        }
    }
    // New records are made outside the lock.
    for (; added < WORKING_SET; added++) aligns.push_back(new DiffAlign());
}

void DiffAlignBuffer::releaseDiffAlign(DiffAlign* align) {
    align->clear();
    localFreeList.push_back(align);
}

// Released records still sit in aligns, so dropping the local free list loses none.
void DiffAlignBuffer::reset() {
    numUsed = 0;
    localFreeList.clear();
    if ((int)aligns.size() <= WORKING_SET) return;
    std::lock_guard<ThreadMutex> guard(mutex);
    while ((int)aligns.size() > WORKING_SET) {
        globalFreeList.push_back(aligns.back());
        aligns.pop_back();
    }
}

int DiffAlignBuffer::getGlobalFreeCount() {
    std::lock_guard<ThreadMutex> guard(mutex);
    return (int)globalFreeList.size();
}
