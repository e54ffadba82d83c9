// Where the read records of an SFF file go on after an index section that
// lies among them (or after them).
//
// Every part of an SFF file starts on a multiple of 8 bytes, so an index
// whose length is not a multiple of 8 is followed by zero bytes, which its
// length does not count, up to the next one. Older files put the next record
// right after the index instead; both layouts are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Bytes after the index that the decision looks at.
const size_t SFF_INDEX_LOOKAHEAD = 8;

// The file position where records go on after the index of `indexLength`
// bytes at `indexOffset`. `next` holds the `got` bytes that follow the
// index: SFF_INDEX_LOOKAHEAD of them, fewer only where the file ends. A file
// that ends inside the padding gives its end: a clean end of the reads.
uint64_t sffRecordsResume(uint64_t indexOffset, uint32_t indexLength, const unsigned char* next, size_t got);

// The same, reading the bytes after the index from `fp`; the position of
// `fp` is left anywhere.
uint64_t sffRecordsResume(FILE* fp, uint64_t indexOffset, uint32_t indexLength);
