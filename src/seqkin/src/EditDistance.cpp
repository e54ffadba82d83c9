#include "EditDistance.h"

#include <algorithm>
#include <cstring>

int EditDistance::distance(const char* q, int qlen, const char* s, int slen) {
    if (qlen == slen && memcmp(q, s, (size_t)qlen) == 0) return 0;
    if (qlen == 0) return slen;
    if (slen == 0) return qlen;
    if ((int)rowA.size() <= slen) {
        rowA.resize((size_t)slen + 1);
        rowB.resize((size_t)slen + 1);
    }
    int* prev = rowA.data();
    int* cur = rowB.data();
    for (int j = 0; j <= slen; ++j) prev[j] = j;
    for (int i = 1; i <= qlen; ++i) {
        const char c = q[i - 1];
        cur[0] = i;
        for (int j = 1; j <= slen; ++j) {
            // Neighbouring cells differ by at most 1, so a match is never
            // beaten by a gap.
            cur[j] = s[j - 1] == c ? prev[j - 1] : 1 + std::min(prev[j - 1], std::min(cur[j - 1], prev[j]));
        }
        std::swap(prev, cur);
    }
    return prev[slen];
}

float EditDistance::similarity(const char* q, int qlen, const char* s, int slen) {
    const int longer = std::max(qlen, slen);
    if (qlen == 0 || slen == 0) return 0.0f;
    const int d = distance(q, qlen, s, slen);
    return ((float)longer - (float)d) / (float)longer;
}
