// Unit-cost edit distance (Levenshtein) of two texts of any length, by the
// bit-parallel column recurrence: the shorter text is cut into 64-row
// blocks whose vertical differences are kept as bit vectors, so one column
// of the table costs a few word operations per block. Bytes compare as they
// are ('N' matches only 'N', case matters). Each thread owns its object;
// its buffers grow to the longest text met.
#pragma once

#include <cstdint>
#include <vector>

class EditDistance {
public:
    // Distance of q and s; identical texts of equal length are 0 at once.
    int distance(const char* q, int qlen, const char* s, int slen);
    // (L - d) / L in single precision, L the longer length; 0 when either
    // text is empty.
    float similarity(const char* q, int qlen, const char* s, int slen);

private:
    std::vector<uint64_t> matchBits;  // per byte value, per block: rows holding it
    std::vector<uint64_t> plusBits, minusBits;  // vertical differences +1 / -1
};
