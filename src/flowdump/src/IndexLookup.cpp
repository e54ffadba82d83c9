#include "IndexLookup.h"

#include <cstring>

namespace {

// Byte-wise comparison of the zero-terminated `want` with the entry name at
// [p, end), which ends at its 0x00.
int compareEntry(const char* want, const uint8_t* p, const uint8_t* end) {
    const unsigned char* w = reinterpret_cast<const unsigned char*>(want);
    for (; p < end && *p != 0; ++p, ++w) {
        if (*w != *p) return *w < *p ? -1 : 1;
    }
    return *w == 0 ? 0 : 1;
}

// Start of the entry holding `at`: just after the previous 0xFF.
size_t entryStart(const uint8_t* e, size_t start, size_t at) {
    while (at > start && e[at - 1] != 0xFF) --at;
    return at;
}

}  // namespace

uint64_t indexLookup(const uint8_t* e, size_t length, const char* accession) {
    size_t start = 0, end = length;
    // Halve while the range is long; a step that cannot move (one entry
    // longer than half the range) falls through to the scan below.
    while (end - start > 200) {
        size_t at = entryStart(e, start, start + (end - start) / 2);
        int c = compareEntry(accession, e + at, e + end);
        if (c == 0) break;
        if (c < 0) {
            end = at;
        } else {
            if (at == start) break;
            start = at;
        }
    }
    const uint8_t* p = e + start;
    const uint8_t* stop = e + end;
    while (p < stop) {
        int c = compareEntry(accession, p, stop);
        const uint8_t* nul = static_cast<const uint8_t*>(memchr(p, 0, size_t(stop - p)));
        if (!nul) return 0;
        const uint8_t* q = nul + 1;
        uint64_t offset = 0;
        for (; q < stop && *q != 0xFF; ++q) offset = offset * 255 + *q;
        if (c == 0) return offset;
        p = q + 1;
    }
    return 0;
}
