// What the read-file tests compare of a Sequence: its stored bases and its
// quality scores, whole and untrimmed.
#pragma once

#include <string>
#include <vector>

#include "Sequence.h"
#include "stringbuffer.h"

inline std::string storedBases(const Sequence& s) {
    stringbuffer out;
    s.bases.getSequence(out, 0, s.bases.getLength());
    return out.getText();
}

inline std::vector<int> quals(const Sequence& s) {
    return std::vector<int>(s.qualityScores, s.qualityScores + s.numQualityScores);
}
