#include "SffIndexSkip.h"

#include <sys/types.h>

#include "BinaryIO.h"

namespace {

// A read record begins with its header length, at least 16 bytes more than
// its name length.
bool recordStartsAt(const unsigned char* b, size_t got) {
    return got >= 4 && getuint16(b) >= 16u + getuint16(b + 2);
}

}  // namespace

uint64_t sffRecordsResume(uint64_t indexOffset, uint32_t indexLength, const unsigned char* next, size_t got) {
    const uint64_t end = indexOffset + indexLength;
    const size_t pad = size_t((8 - end % 8) % 8);
    if (indexLength == 0 || pad == 0) return end;
    const size_t zeros = got < pad ? got : pad;
    for (size_t i = 0; i < zeros; i++)
        if (next[i] != 0) return end;  // no padding: a record of an older file follows
    // One zero byte is also how a record of an older file begins (the high
    // byte of a header length below 256): the header at the end of the
    // index tells which.
    if (pad == 1 && recordStartsAt(next, got)) return end;
    return end + zeros;
}

uint64_t sffRecordsResume(FILE* fp, uint64_t indexOffset, uint32_t indexLength) {
    unsigned char next[SFF_INDEX_LOOKAHEAD];
    size_t got = 0;
    if (indexLength != 0 && fseeko(fp, off_t(indexOffset + indexLength), SEEK_SET) == 0)
        got = fread(next, 1, sizeof next, fp);
    return sffRecordsResume(indexOffset, indexLength, next, got);
}
