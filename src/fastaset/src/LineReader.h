// Line-by-line reading out of one large reused buffer: lines come back as
// pointers into the buffer, without a copy or a stdio call per line.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

class LineReader {
public:
    LineReader() : buf_(INITIAL_SIZE) {}
    // Starts reading `fp` (not owned) from its current position.
    void reset(FILE* fp) {
        fp_ = fp;
        begin_ = end_ = 0;
        eof_ = false;
        savedAt_ = nullptr;
    }
    // The next line with its line feed (none on a last unterminated line),
    // followed by a zero byte; false at end of file. Valid until the next call.
    bool next(char*& line, size_t& length);

private:
    static const size_t INITIAL_SIZE = 1u << 20;
    bool fill();
    FILE* fp_ = nullptr;
    std::vector<char> buf_;
    size_t begin_ = 0, end_ = 0;  // unread bytes are buf_[begin_, end_)
    bool eof_ = false;
    // The byte after the last line, replaced by its terminating zero until
    // the next call puts it back.
    char* savedAt_ = nullptr;
    char saved_ = 0;
};
