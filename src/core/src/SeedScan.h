// Shared by adding and looking up seeds in the seed table: the text seeds
// are cut from and the rolling key of a seed window.
#pragma once

#include <cstdint>
#include <vector>

#include "SeqUtil.h"

// The text itself, or with compression its homopolymer-compressed form in
// per-thread buffers (valid until the thread's next call); map[i] is the
// original position of compressed position i (see SeedTable::compressSeq).
struct SeedText {
    const char* text;
    int len;
    const std::vector<int>& map;
};
SeedText seedText(const char* text, int len, bool compress);

// Two bits a letter, kept inside the table's key mask. Letters other than
// A, C, G, T count as N and are marked in nmask; a window with a non-zero
// nmask is never stored or looked up.

struct SeedKeyWindow {
    explicit SeedKeyWindow(uint64_t keyMask) : mask(keyMask) {}

    void push(char c) {
        const unsigned code = baseEncodedVal[(unsigned char)c];
        if (code <= 3) {
            key = ((key << 2) & mask) + code;
            nmask = (nmask << 2) & mask;
        } else {
            key = (key << 2) & mask;
            nmask = ((nmask << 2) & mask) + 3;
        }
    }

    uint64_t key = 0;
    uint64_t nmask = 0;
    uint64_t mask;
};
