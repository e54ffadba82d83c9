// In-place console progress of reading one file: "\r  -> 300K of 1000K...".
#pragma once

#include <cstdint>
#include <cstdio>

class Logger;

class FileProgressCounter {
public:
    // Measures `fp` without moving its read position; `step` >= 1.
    FileProgressCounter(FILE* fp, int step);
    virtual ~FileProgressCounter() {}

    void msg(Logger* logger, uint64_t bytesDone);
    void finalMsg(Logger* logger);
    void clearMsg(Logger* logger);

    uint64_t total() const { return total_; }
    uint64_t unit() const { return unit_; }
    char unitLetter() const { return unitLetter_; }

private:
    void _chooseUnit(uint64_t bytes);

    uint64_t lastShown_ = 0;
    uint64_t total_ = 0;
    uint64_t unit_ = 1;
    int step_ = 1;
    char unitLetter_ = ' ';
};
