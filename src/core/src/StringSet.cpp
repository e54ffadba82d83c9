#include "StringSet.h"

#include <cstring>

#include "SafeAlloc.h"

StringSet::StringSet() : curPageUsed(0), curPageSize(0), pageSize(65535) { pages.reserve(1000); }

StringSet::~StringSet() { _freePages(); }

void StringSet::_freePages() {
    for (char* p : pages) safeFree(p);
    pages.clear();
}

int StringSet::put(int id, const char* text, int length) {
    SAFE_ASSERT(id >= 0 && length >= 0);
    // A text is placed only when it and its NUL end strictly below the page
    // size; one too long for a normal page gets a page of its own.
    if ((int64_t)length + curPageUsed + 1 >= curPageSize) {
        int size = length + 1 > pageSize ? length + 1 : pageSize;
        SAFE_ASSERT(pages.size() < UINTNULL);
        pages.push_back((char*)safeMalloc((unsigned int)size));
        curPageSize = size;
        curPageUsed = 0;
    }
    while ((size_t)id >= pageIds.size()) {
        pageIds.push_back(UINTNULL);
        pageOffsets.push_back(0xFFFF);
    }
    pageIds[id] = (uint32_t)(pages.size() - 1);
    pageOffsets[id] = (uint16_t)curPageUsed;
    char* dest = pages.back() + curPageUsed;
    memcpy(dest, text, (size_t)length);
    dest[length] = '\0';
    curPageUsed += length + 1;
    return curPageUsed;
}
