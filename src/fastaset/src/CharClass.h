// Locale-free character tests for the readers' inner loops (the <cctype>
// functions are out-of-line calls in C++).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline bool isSpaceChar(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
inline bool isDigitChar(char c) { return (unsigned char)(c - '0') < 10; }
inline bool isAlphaChar(char c) { return (unsigned char)((c | 0x20) - 'a') < 26; }

// Length of the run of letters at the start of [p, end), eight bytes per
// step: sequence lines are long runs of letters.
inline size_t alphaRun(const char* p, const char* end) {
    const uint64_t ONES = 0x0101010101010101ull, HIGH = ONES * 0x80;
    const char* start = p;
    while (end - p >= 8) {
        uint64_t x;
        memcpy(&x, p, 8);
        x |= ONES * 0x20;  // lower case
        // A byte is a letter when below 0x80, at least 'a' and below '{'.
        // Sums of bytes of 0x80 and over may carry into later bytes, but
        // such a byte already fails and only the first failure counts.
        uint64_t letters = ~x & (x + ONES * (0x80 - 'a')) & ~(x + ONES * (0x80 - '{')) & HIGH;
        if (letters != HIGH) return (size_t)(p - start) + (size_t)__builtin_ctzll(~letters & HIGH) / 8;
        p += 8;
    }
    while (p < end && isAlphaChar(*p)) p++;
    return (size_t)(p - start);
}
