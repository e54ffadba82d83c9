// The rolling key of a seed window for the seed table: two bits a letter,
// kept inside the table's key mask. Letters other than A, C, G, T count as
// N and are marked in nmask; a window with a non-zero nmask is never stored
// or looked up.
#pragma once

#include <cstdint>

#include "SeqUtil.h"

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
