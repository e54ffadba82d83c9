#include "Arena.h"

#include <sys/mman.h>

#include <climits>
#include <cstdint>
#include <cstdio>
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

// Whether the system gives huge pages to memory that asks for them.
bool hugePagesOn() {
    static const bool on = [] {
        FILE* fp = fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
        if (!fp) return false;
        char text[128] = "";
        bool never = !fgets(text, sizeof text, fp) || strstr(text, "[never]");
        fclose(fp);
        return !never;
    }();
    return on;
}

}  // namespace

// Huge pages come one fault per 2 MB, and only for the part of the block in
// use; the block starts on a huge-page boundary so that all of it can have
// them. Without them, mapping the small pages in one go costs less than a
// fault for each.
void* Arena::mapBlock(size_t n) {
    const bool huge = n >= HUGE_PAGE && hugePagesOn();
    if (huge) n = (n + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const size_t mapped = huge ? n + HUGE_PAGE : n;
    void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | (huge ? 0 : MAP_POPULATE),
                      -1, 0);
    if (area == MAP_FAILED) die("Error:  The computation ran out of memory and is unable to continue.\n");
    if (!huge) return area;
    char* start = static_cast<char*>(area);
    char* block = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1));
    char* end = start + mapped;
    if (block > start) munmap(start, size_t(block - start));
    if (end > block + n) munmap(block + n, size_t(end - (block + n)));
    madvise(block, n, MADV_HUGEPAGE);
    return block;
}

void Arena::unmapBlock(void* block, size_t n) {
    if (!block) return;
    if (n >= HUGE_PAGE && hugePagesOn()) n = (n + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    munmap(block, n);
}
