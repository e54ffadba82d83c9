// Many short strings (read accessions) stored by dense id without an
// allocation per string: texts are packed NUL-terminated into 65,535-byte
// pages and each id keeps a page index and a 16-bit offset.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "Failure.h"

class StringSet {
public:
    // Marks an id that has no text.
    static constexpr uint32_t UINTNULL = 0xFFFFFFFEu;

    StringSet();
    ~StringSet();
    StringSet(const StringSet&) = delete;
    StringSet& operator=(const StringSet&) = delete;

    // Stores `length` characters of `text` under `id` (putting an id again
    // re-points it); returns the bytes used in the last page.
    int put(int id, const char* text, int length);

    // The text of `id`, null when it has none; stable for the set's life.
    const char* get(int i) const {
        SAFE_ASSERT(i >= 0 && i < (int) pageIds.size());
        uint32_t page = pageIds[i];
        if (page == UINTNULL) return nullptr;
        return pages[page] + pageOffsets[i];
    }

    // Frees every page; the set is then as new.
    void clear() {
        _freePages();
        pageIds.clear();
        pageOffsets.clear();
        curPageUsed = 0;
        curPageSize = 0;
    }

    std::vector<char*> pages;
    std::deque<uint32_t> pageIds;
    std::deque<uint16_t> pageOffsets;
    int curPageUsed;
    int curPageSize;
    // Not 65,536: every offset inside a page must fit 16 bits.
    int pageSize;

private:
    void _freePages();
};
