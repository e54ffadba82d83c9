// Laying reads into hand-made chords for the chord-edit tests.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "ChordGraphCheck.h"
#include "ChordMatrixTestSupport.h"

#define CHECK_GRAPH(g) EXPECT_EQ("", graphcheck::checkGraph(*(g).m))

namespace edittest {

using matrixtest::Graph;

// The text a read has when it matches the columns: gaps at space columns.
inline std::string matching(const std::string& cols, int from, int n) {
    std::string t;
    for (int k = from; k < from + n; k++) t += islower((unsigned char)cols[k]) ? '-' : cols[k];
    return t;
}

inline int baseCount(const std::string& text) {
    int n = 0;
    for (char c : text) n += c != '-';
    return n;
}

// Lays text at offset as positions start.. of the read (reverse when asked).
inline void lay(Graph& g, Chord* c, int offset, int seqId, int start, const std::string& text, bool reverse = false) {
    const int n = baseCount(text);
    const bool ok = reverse ? g.lay(c, offset, seqId, start + n - 1, start - 1, text) : g.lay(c, offset, seqId, start, start + n, text);
    ASSERT_TRUE(ok);
}

inline std::string upper(std::string s) {
    for (char& c : s) c = (char)toupper((unsigned char)c);
    return s;
}

// Deterministic column text without long runs.
inline std::string cols(int n, unsigned seed = 3) { return matrixtest::bases(n, seed); }

}  // namespace edittest
