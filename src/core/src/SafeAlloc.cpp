#include "SafeAlloc.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Failure.h"

static const char OUT_OF_MEMORY[] = "Error:  The computation ran out of memory and is unable to continue.\n";

void* safeMalloc(unsigned int size) {
    void* block = malloc(size);
    if (!block) die("%s", OUT_OF_MEMORY);
    return block;
}

void* safeRealloc(void* block, unsigned int size) {
    void* moved = realloc(block, size);
    if (!moved) die("%s", OUT_OF_MEMORY);
    return moved;
}

char* safeStrdup(const char* text) {
    char* copy = strdup(text);
    if (!copy) die("%s", OUT_OF_MEMORY);
    return copy;
}

void safeFree(void* block) { free(block); }

namespace {

// Freed when memory runs out, so that the message can still be formatted.
std::atomic<char*> reserve{nullptr};

void outOfMemory() {
    if (char* spare = reserve.exchange(nullptr)) {
        delete[] spare;
        die("%s", OUT_OF_MEMORY);
    } else if (!atexitFlag) {
        // No reserve (not made yet, or taken by a report under way): say so
        // without allocating.
        fputs(OUT_OF_MEMORY, stderr);
        safeExit(-1);
    }
    // The process is ending, its message written. Returning would only
    // retry, and waiting would never end where this very thread is the one
    // ending it (an exit handler that allocates).
    _exit(255);
}

}  // namespace

void dieWhenOutOfMemory() {
    // The handler first: making the reserve may be what exhausts memory.
    std::set_new_handler(outOfMemory);
    if (reserve.load() == nullptr) reserve.store(new char[1 << 16]);
}
