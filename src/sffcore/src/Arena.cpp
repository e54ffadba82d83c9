#include "Arena.h"

#include <sys/mman.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "Util.h"

namespace {

void* ownBlock(size_t n) {
    if (n > UINT_MAX) die("Error:  The computation ran out of memory and is unable to continue.\n");
    return safeMalloc(static_cast<unsigned int>(n));
}

}  // namespace

void* Arena::alloc(size_t n) {
    n = n == 0 ? ALIGN : (n + ALIGN - 1) & ~(ALIGN - 1);
    if (n > left_) {
        if (n > chunkSize_ / 4) return ownBlock(n);
        cur_ = _newChunk();
        left_ = chunkSize_;
    }
    void* p = cur_;
    cur_ += n;
    left_ -= n;
    return p;
}

char* Arena::copy(const char* text, size_t n) {
    char* p = static_cast<char*>(alloc(n + 1));
    if (n > 0) memcpy(p, text, n);
    p[n] = '\0';
    return p;
}

char* Arena::_newChunk() { return static_cast<char*>(mapBlock(chunkSize_)); }

namespace {

const size_t HUGE_PAGE = size_t(2) << 20;

}  // namespace

// Mapping the pages in one go costs less than a fault for each page, and a
// huge page less than 512 small ones. The block starts on a huge-page
// boundary so that all of it can use them.
void* Arena::mapBlock(size_t n) {
    if (n < HUGE_PAGE) {
        void* block = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (block == MAP_FAILED) die("Error:  The computation ran out of memory and is unable to continue.\n");
        return block;
    }
    n = (n + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    void* area = mmap(nullptr, n + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) die("Error:  The computation ran out of memory and is unable to continue.\n");
    char* start = static_cast<char*>(area);
    char* block = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1));
    char* end = start + n + HUGE_PAGE;
    if (block > start) munmap(start, size_t(block - start));
    if (end > block + n) munmap(block + n, size_t(end - (block + n)));
    madvise(block, n, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    // Without it (older systems) the pages come one fault at a time.
    madvise(block, n, MADV_POPULATE_WRITE);
#endif
    return block;
}

void Arena::unmapBlock(void* block, size_t n) {
    if (block) munmap(block, n < HUGE_PAGE ? n : (n + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1));
}
