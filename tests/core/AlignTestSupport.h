// Small helpers shared by the aligner tests.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "RandomBases.h"
#include "stringbuffer.h"

namespace aligntest {

inline stringbuffer buf(const std::string& s) {
    stringbuffer b;
    b.append(s.data(), (int)s.size());
    return b;
}

inline std::string str(const stringbuffer& b) { return std::string(b.getText(), b.getLen()); }

using testbases::randomBases;

// Unit-cost edit distance, computed independently of the aligners.
inline int editDistance(const std::string& a, const std::string& b) {
    // Two rolling rows of the dynamic program: `prev[k]` holds the distance from the first i-1
    // characters of a to the first k of b.
    std::vector<int> prev(b.size() + 1), cur(b.size() + 1);
    for (size_t k = 0; k <= b.size(); k++) prev[k] = (int)k;
    for (size_t i = 1; i <= a.size(); i++) {
        cur[0] = (int)i;
        for (size_t k = 1; k <= b.size(); k++)
            cur[k] = std::min({prev[k] + 1, cur[k - 1] + 1, prev[k - 1] + (a[i - 1] == b[k - 1] ? 0 : 1)});
        std::swap(prev, cur);
    }
    // After the final swap the finished row sits in `prev`, so the result is read from there.
    return prev[b.size()];
}

}  // namespace aligntest
