// Reproducible random bases for test fixtures: the same seed always gives
// the same text.
#pragma once

#include <random>
#include <string>

namespace testbases {

// From a small linear congruential generator.
inline std::string randomBases(int n, unsigned seed) {
    std::string s;
    for (int i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        s.push_back("ACGT"[(seed >> 16) & 3]);
    }
    return s;
}

// The next n letters of `alphabet` from a Mersenne twister the caller keeps.
inline std::string twisterBases(std::mt19937& rng, int n, const char* alphabet = "ACGT") {
    const std::string a(alphabet);
    std::string s;
    for (int i = 0; i < n; i++) s += a[rng() % a.size()];
    return s;
}

// From a fresh Mersenne twister.
inline std::string twisterBases(int n, unsigned seed) {
    std::mt19937 rng(seed);
    return twisterBases(rng, n);
}

}  // namespace testbases
