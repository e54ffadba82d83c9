// The process-wide one-record cache of SFF read records: fetches a record
// by offset (one positioned read when its size is known, else up to three
// buffered reads), keeps it so that the two halves of a split read cost one
// fetch, and proves the record's sizes fit before anything is copied.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct SffRecord {
    unsigned int headerLength;  // H
    unsigned int nameLength;
    unsigned int numBases;      // B
    unsigned int clipQualLeft;
    unsigned int clipQualRight;
    unsigned int clipAdapterLeft;
    unsigned int clipAdapterRight;
    unsigned int dataLength;    // D, padded to 8
    const unsigned char* name;
    const unsigned char* data;  // flowgram, flow-index increments, bases, qualities
};

namespace SffRecordCache {

// Bounds of what is decoded: the record buffer and the work arrays.
const unsigned int BUFFER_SIZE = 100000;
const int MAX_FLOWS = 10000;
const unsigned int MAX_BASES = 9999;
// Leaves room for "_right" and the terminator in a 1,000-character name.
const unsigned int MAX_NAME = 993;

// Fills rec with the record at offset of the open file fp (path names the
// file for the cache, baseName for messages). size 0: unknown. With pagebuf
// the record's bytes come from it and nothing is fetched.
void fetch(FILE* fp, const std::string& path, const std::string& baseName, uint64_t offset, uint64_t size,
           int numFlows, int flowgramBytes, const unsigned char* pagebuf, SffRecord& rec);

// Forgets the cached record (for tests that rewrite a file in place).
void invalidate();

}  // namespace SffRecordCache
