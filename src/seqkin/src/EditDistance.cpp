#include "EditDistance.h"

#include <algorithm>
#include <cstring>

namespace {

// One column of one 64-row block: pv/mv hold the block's vertical
// differences and become the next column's; hin is the horizontal
// difference entering at the row above the block; returns the one leaving
// at row `top`.
inline int advanceBlock(uint64_t& pv, uint64_t& mv, uint64_t eq, int hin, uint64_t top) {
    const uint64_t xv = eq | mv;
    if (hin < 0) eq |= 1;
    const uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
    uint64_t ph = mv | ~(xh | pv);
    uint64_t mh = pv & xh;
    const int hout = (ph & top) ? 1 : (mh & top) ? -1 : 0;
    ph <<= 1;
    mh <<= 1;
    if (hin < 0)
        mh |= 1;
    else if (hin > 0)
        ph |= 1;
    pv = mh | ~(xv | ph);
    mv = ph & xv;
    return hout;
}

// Set bits of x, without a library call (the build targets no popcount
// instruction).
inline int bitCount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return (int)((x * 0x0101010101010101ull) >> 56);
}

// Columns between two tests whether a path within the bound is left.
const int STOP_TEST_INTERVAL = 4;

}  // namespace

int EditDistance::distance(const char* q, int qlen, const char* s, int slen) {
    return boundedDistance(q, qlen, s, slen, std::max(qlen, slen));
}

// Rows are the shorter text (m), columns the longer (n), delta = n - m. A
// path through cell (i, j) costs at least |t| + |delta - t|, t = j - i, so a
// distance within maxDiff uses only the diagonals -h <= t <= delta + h,
// h = (maxDiff - delta) / 2. Each column computes the blocks meeting those
// rows; the row above the first block counts +1 per column, and a block
// entering at the bottom starts as +1 per row below the block above: both
// can only overstate a cell, and every cell on a path within the bound is
// computed from cells on that path, so a result within the bound is exact.
int EditDistance::boundedDistance(const char* q, int qlen, const char* s, int slen, int maxDiff) {
    if (qlen == slen && memcmp(q, s, (size_t)qlen) == 0) return 0;
    const char* rows = q;
    int m = qlen;
    const char* cols = s;
    int n = slen;
    if (m > n) {
        std::swap(rows, cols);
        std::swap(m, n);
    }
    const int delta = n - m;
    if (delta > maxDiff) return maxDiff + 1;
    if (m == 0) return n;
    const int h = std::min((maxDiff - delta) / 2, m);

    const int blocks = (m + 63) / 64;
    if (matchBits.size() < (size_t)256 * blocks) matchBits.assign((size_t)256 * blocks, 0);
    if (plusBits.size() < (size_t)blocks) {
        plusBits.resize((size_t)blocks);
        minusBits.resize((size_t)blocks);
        bottomScores.resize((size_t)blocks);
    }
    for (int i = 0; i < m; ++i) matchBits[(size_t)(unsigned char)rows[i] * blocks + i / 64] |= 1ull << (i % 64);

    const int lastBlock = blocks - 1;
    const uint64_t lastRow = 1ull << ((m - 1) % 64);
    const uint64_t lastMask = lastRow | (lastRow - 1);
    int first = 0, last = -1;  // the blocks of the previous column
    int result = -1;
    for (int j = 1; j <= n; ++j) {
        // Rows (1-based) max(1, j - delta - h) .. min(m, j + h).
        const int top = j - delta - h;
        const int newFirst = top <= 1 ? 0 : (top - 1) / 64;
        const int newLast = (std::min(m, j + h) - 1) / 64;
        for (int b = last + 1; b <= newLast; ++b) {
            plusBits[b] = ~0ull;
            minusBits[b] = 0;
            bottomScores[b] = (b == 0 ? 0 : bottomScores[b - 1]) + (b == lastBlock ? m - 64 * b : 64);
        }
        first = newFirst;
        last = newLast;

        const uint64_t* eqs = &matchBits[(size_t)(unsigned char)cols[j - 1] * blocks];
        int hin = 1;
        for (int b = first; b <= last; ++b) {
            const uint64_t topBit = b == lastBlock ? lastRow : 1ull << 63;
            hin = advanceBlock(plusBits[b], minusBits[b], eqs[b], hin, topBit);
            bottomScores[b] += hin;
        }
        if (j % STOP_TEST_INTERVAL != 0) continue;
        // No cell of a block lies below its last row less its +1 steps.
        bool open = false;
        for (int b = first; b <= last && !open; ++b)
            open = bottomScores[b] - bitCount(plusBits[b] & (b == lastBlock ? lastMask : ~0ull)) <= maxDiff;
        if (!open) {
            result = maxDiff + 1;
            break;
        }
    }
    if (result < 0) result = std::min(bottomScores[lastBlock], maxDiff + 1);
    for (int i = 0; i < m; ++i) matchBits[(size_t)(unsigned char)rows[i] * blocks + i / 64] = 0;
    return result;
}

float EditDistance::similarity(const char* q, int qlen, const char* s, int slen) {
    const int longer = std::max(qlen, slen);
    if (qlen == 0 || slen == 0) return 0.0f;
    const int d = distance(q, qlen, s, slen);
    return editSimilarity(longer, d);
}

int EditDistance::maxPassingDistance(int longer, int pct) {
    // The exact test decides: the estimate is only where the search starts.
    long long d = (long long)(100 - pct) * longer / 100;
    d = std::max(-1LL, std::min(d, (long long)longer));
    while (d < longer && reachesPercent(editSimilarity(longer, (int)d + 1), pct)) ++d;
    while (d >= 0 && !reachesPercent(editSimilarity(longer, (int)d), pct)) --d;
    return (int)d;
}
