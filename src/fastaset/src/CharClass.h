// Locale-free character tests for the readers' inner loops (the <cctype>
// functions are out-of-line calls in C++).
#pragma once

inline bool isSpaceChar(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
inline bool isDigitChar(char c) { return (unsigned char)(c - '0') < 10; }
inline bool isAlphaChar(char c) { return (unsigned char)((c | 0x20) - 'a') < 26; }
