// Unit-cost edit distance (Levenshtein) by two alternating rows that grow
// to the longest text met, so any window can be compared. Each thread owns
// its own object.
#pragma once

#include <vector>

class EditDistance {
public:
    // Distance of q and s; identical texts of equal length are 0 at once.
    int distance(const char* q, int qlen, const char* s, int slen);
    // (L - d) / L in single precision, L the longer length; 0 when either
    // text is empty.
    float similarity(const char* q, int qlen, const char* s, int slen);

private:
    std::vector<int> rowA, rowB;
};
