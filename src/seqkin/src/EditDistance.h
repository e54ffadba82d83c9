// Unit-cost edit distance (Levenshtein) of two texts of any length, by the
// bit-parallel column recurrence: the shorter text is cut into 64-row
// blocks whose vertical differences are kept as bit vectors, so one column
// of the table costs a few word operations per block. A bounded distance
// computes only the blocks that meet the diagonals a path within the bound
// can use, and stops once no such path is left. Bytes compare as they are
// ('N' matches only 'N', case matters). Each thread owns its object; its
// buffers grow to the longest text met.
#pragma once

#include <cstdint>
#include <vector>

// (L - d) / L in single precision, L the longer length (above 0).
inline float editSimilarity(int longer, int d) { return ((float)longer - (float)d) / (float)longer; }

// Whether a similarity from 0 to 1 reaches pct percent.
inline bool reachesPercent(float similarity, int pct) { return !(similarity * 100.0f < (float)pct); }

class EditDistance {
public:
    // Distance of q and s; identical texts of equal length are 0 at once.
    int distance(const char* q, int qlen, const char* s, int slen);
    // The distance when it is at most maxDiff, else maxDiff + 1.
    int boundedDistance(const char* q, int qlen, const char* s, int slen, int maxDiff);
    // (L - d) / L in single precision, L the longer length; 0 when either
    // text is empty.
    float similarity(const char* q, int qlen, const char* s, int slen);

    // The largest distance whose similarity reaches pct when the longer text
    // has `longer` bases (above 0); -1 when not even 0 does.
    static int maxPassingDistance(int longer, int pct);

private:
    std::vector<uint64_t> matchBits;  // per byte value, per block: rows holding it
    std::vector<uint64_t> plusBits, minusBits;  // vertical differences +1 / -1
    std::vector<int> bottomScores;  // each block's last-row value in the current column
};
