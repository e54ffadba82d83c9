// Bump allocation for records that live until the process ends: one
// allocation per chunk of many megabytes instead of several per read.
#pragma once

#include <cstddef>

class Arena {
public:
    // Every block is aligned to this, the strictest member of a kept record.
    static const size_t ALIGN = 8;

    explicit Arena(size_t chunkSize = size_t(8) << 20) : chunkSize_(chunkSize) {}
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // A distinct block of n bytes (n may be 0). A block larger than a quarter
    // chunk gets an allocation of its own; the current chunk stays in use.
    void* alloc(size_t n);
    // A zero-terminated copy of text[0, n).
    char* copy(const char* text, size_t n);

    // Zeroed memory for a large block that is filled soon after it is
    // taken, mapped in one go. Runs out of memory as the core's allocation
    // does.
    static void* mapBlock(size_t n);
    static void unmapBlock(void* block, size_t n);

private:
    char* _newChunk();

    size_t chunkSize_;
    char* cur_ = nullptr;
    size_t left_ = 0;
};
