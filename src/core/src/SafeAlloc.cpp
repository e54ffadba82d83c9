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
        // Out of memory again while reporting it: say so without allocating.
        fputs(OUT_OF_MEMORY, stderr);
        safeExit(-1);
    }
    // Another thread is ending the process; returning would only retry.
    for (;;) pause();
}

}  // namespace

void dieWhenOutOfMemory() {
    if (reserve.load() == nullptr) reserve.store(new char[1 << 16]);
    std::set_new_handler(outOfMemory);
}
