// Small helpers shared by the aligner tests.
#pragma once

#include <string>

#include "stringbuffer.h"

namespace aligntest {

inline stringbuffer buf(const std::string& s) {
    stringbuffer b;
    b.append(s.data(), (int)s.size());
    return b;
}

inline std::string str(const stringbuffer& b) { return std::string(b.getText(), b.getLen()); }

// Reproducible bases from a small linear congruential generator.
inline std::string randomBases(int n, unsigned seed) {
    std::string s;
    for (int i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        s.push_back("ACGT"[(seed >> 16) & 3]);
    }
    return s;
}

}  // namespace aligntest
