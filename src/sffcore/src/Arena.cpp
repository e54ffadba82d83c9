#include "Arena.h"

#include <sys/mman.h>

#include <climits>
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

// Mapping the pages in one go costs less than a fault for each. (Huge pages
// were tried: the compaction they call for made some runs twice as slow.)
void* Arena::mapBlock(size_t n) {
    void* block = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (block == MAP_FAILED) die("Error:  The computation ran out of memory and is unable to continue.\n");
    return block;
}

void Arena::unmapBlock(void* block, size_t n) {
    if (block) munmap(block, n);
}
