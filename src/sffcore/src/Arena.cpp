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

// Chunks are filled soon after they are taken: mapping their pages in one go
// costs less than a fault for each page.
char* Arena::_newChunk() {
    void* chunk = mmap(nullptr, chunkSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (chunk == MAP_FAILED) return static_cast<char*>(ownBlock(chunkSize_));
    return static_cast<char*>(chunk);
}
