#include "EditDistance.h"

#include <algorithm>
#include <cstring>

int EditDistance::distance(const char* q, int qlen, const char* s, int slen) {
    if (qlen == slen && memcmp(q, s, (size_t)qlen) == 0) return 0;
    if (qlen == 0) return slen;
    if (slen == 0) return qlen;
    // The shorter text forms the rows.
    const char* rows = q;
    int m = qlen;
    const char* cols = s;
    int n = slen;
    if (m > n) {
        std::swap(rows, cols);
        std::swap(m, n);
    }
    const int blocks = (m + 63) / 64;
    if (matchBits.size() < (size_t)256 * blocks) matchBits.assign((size_t)256 * blocks, 0);
    plusBits.assign((size_t)blocks, ~0ull);  // column 0: D[i][0] = i
    minusBits.assign((size_t)blocks, 0);
    for (int i = 0; i < m; ++i) matchBits[(size_t)(unsigned char)rows[i] * blocks + i / 64] |= 1ull << (i % 64);

    const uint64_t lastRow = 1ull << ((m - 1) % 64);
    int score = m;
    for (int j = 0; j < n; ++j) {
        const uint64_t* eqs = &matchBits[(size_t)(unsigned char)cols[j] * blocks];
        int hin = 1;  // row 0: D[0][j] = j
        for (int b = 0; b < blocks; ++b) {
            uint64_t pv = plusBits[b], mv = minusBits[b];
            uint64_t eq = eqs[b];
            const uint64_t xv = eq | mv;
            if (hin < 0) eq |= 1;
            const uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
            uint64_t ph = mv | ~(xh | pv);
            uint64_t mh = pv & xh;
            const uint64_t top = b == blocks - 1 ? lastRow : 1ull << 63;
            const int hout = (ph & top) ? 1 : (mh & top) ? -1 : 0;
            ph <<= 1;
            mh <<= 1;
            if (hin < 0)
                mh |= 1;
            else if (hin > 0)
                ph |= 1;
            plusBits[b] = mh | ~(xv | ph);
            minusBits[b] = ph & xv;
            hin = hout;
        }
        score += hin;
    }
    for (int i = 0; i < m; ++i) matchBits[(size_t)(unsigned char)rows[i] * blocks + i / 64] = 0;
    return score;
}

float EditDistance::similarity(const char* q, int qlen, const char* s, int slen) {
    const int longer = std::max(qlen, slen);
    if (qlen == 0 || slen == 0) return 0.0f;
    const int d = distance(q, qlen, s, slen);
    return ((float)longer - (float)d) / (float)longer;
}
