// Pool of DiffAlign records for one owner (an overlapper, or the caller of
// the self-aligner). Records are handed out without locking and recycled
// wholesale by reset(); beyond a working set of 1000 they go back to one
// process-wide free list, from which every pool refills before allocating.
#pragma once

#include <deque>
#include <vector>

#include "DiffAlign.h"
#include "ThreadMutex.h"

class DiffAlignBuffer {
public:
    // Records owned per pool across resets, and records added per refill.
    static const int WORKING_SET = 1000;

    DiffAlignBuffer();
    ~DiffAlignBuffer();
    DiffAlignBuffer(const DiffAlignBuffer&) = delete;
    DiffAlignBuffer& operator=(const DiffAlignBuffer&) = delete;

    // A cleared record, valid until the next reset() of this pool.
    DiffAlign* newDiffAlign();
    // The owner no longer needs the record; it is the next one handed out.
    void releaseDiffAlign(DiffAlign* align);
    // Every record handed out is free again; the pool keeps at most
    // WORKING_SET records and gives the rest to the shared free list.
    void reset();

    int getNumUsed() const { return numUsed; }
    int getNumOwned() const { return (int)aligns.size(); }
    static int getGlobalFreeCount();

private:
    void _refill();

    int numUsed;
    std::deque<DiffAlign*> aligns;         // every record this pool owns, in the order added
    std::vector<DiffAlign*> localFreeList;  // given back; also among aligns

    static ThreadMutex mutex;  // guards globalFreeList only
    static std::vector<DiffAlign*> globalFreeList;
};
