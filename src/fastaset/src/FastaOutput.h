// One output file of fastaset, written through a BlockWriter. A file that
// cannot be opened or written ends the program with its message.
#pragma once

#include <cstddef>

#include "BlockWriter.h"

class FastaOutput {
public:
    // `openError` is the message (with the path) when it cannot be opened.
    FastaOutput(const char* path, const char* openError);
    void put(const char* p, size_t n);
    void put(char c) { put(&c, 1); }
    void close();

private:
    void _failed();

    BlockWriter out_;
    const char* path_;
    size_t unchecked_ = 0;  // bytes put since the last look for a failed write
};
