// Allocation that never returns null: exhaustion ends the process.
#pragma once

// Sizes are unsigned int: callers check sizes taken from files (summed in
// 64 bits) before asking for memory.
void* safeMalloc(unsigned int size);
void* safeRealloc(void* block, unsigned int size);
char* safeStrdup(const char* text);
void safeFree(void* block);
// Makes operator new end the process the same way, with the same message,
// instead of throwing std::bad_alloc; once the process is ending, a further
// exhaustion ends it at once (status 255, no second message). Call it
// before anything allocates: a program's static set-up allocates too.
void dieWhenOutOfMemory();
