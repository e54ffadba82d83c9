// Per-query list of difference records kept by the overlapper, which empties
// it before each query.
#pragma once

#include <utility>
#include <vector>

#include "stringbuffer.h"

struct DiffStruct {
    int pos;
    int len;
    char type;
};

class DiffList {
public:
    DiffList();
    void clear();

    int numDiffs;
    std::vector<DiffStruct> diffs;
    bool isEmpty;
    std::vector<std::pair<int, int> > regions;
    stringbuffer qbuf;
    stringbuffer sbuf;
};
