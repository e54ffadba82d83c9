#include "SafeAlloc.h"

#include <cstdlib>
#include <cstring>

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
