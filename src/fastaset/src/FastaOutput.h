// One output file of fastaset. Pieces of the inputs that are written as they
// stand go out straight from there, those that follow each other in memory
// in one piece; text made here is copied. A file that cannot be opened or
// written ends the program with its message.
#pragma once

#include <cstddef>

#include "BlockWriter.h"

class FastaOutput {
public:
    // `openError` is the message (with the path) when it cannot be opened.
    FastaOutput(const char* path, const char* openError);
    // Bytes that stay as they are until the process ends.
    void putKept(const char* p, size_t n) {
        if (p != runEnd_) _newRun(p);
        runEnd_ = p + n;
    }
    void put(const char* p, size_t n);
    void put(char c) { put(&c, 1); }
    void close();

private:
    void _newRun(const char* p);
    void _flushRun();
    void _failed();

    BlockWriter out_;
    const char* path_;
    const char* runStart_ = nullptr;  // kept bytes not yet handed over
    const char* runEnd_ = nullptr;
    size_t unchecked_ = 0;  // bytes handed over since the last look for a failed write
};
