// Line-by-line reading out of one large reused buffer: lines come back as
// pointers into the buffer, without a copy or a stdio call per line.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

class LineReader {
public:
    LineReader() : buf_(INITIAL_SIZE) {}
    // Starts reading `fp` (not owned) from its current position. A stream
    // with a descriptor is read through it and must hold no buffered input
    // (just opened or rewound).
    void reset(FILE* fp);
    // The next line with its line feed (none on a last unterminated line),
    // followed by a zero byte; false at end of file. Valid until the next call.
    bool next(char*& line, size_t& length);
    // Every whole line buffered and not yet consumed (at end of file also a
    // last unterminated one), followed by a zero byte; false at end of file.
    // Parsers walk many lines in one pass, then say how far they got.
    // Valid until the next call.
    bool lines(char*& text, size_t& length);
    // Marks the first `n` bytes of the last lines() text as read.
    void consume(size_t n) { begin_ += n; }

private:
    static const size_t INITIAL_SIZE = 1u << 20;
    bool fill();
    void restoreSaved() {
        if (savedAt_) {
            *savedAt_ = saved_;
            savedAt_ = nullptr;
        }
    }
    // Ends the text at `at` with a zero byte, keeping the byte it replaces.
    void terminateAt(char* at) {
        savedAt_ = at;
        saved_ = *at;
        *at = '\0';
    }
    int fd_ = -1;  // read directly: stdio would split each block in two reads
    FILE* fp_ = nullptr;  // a stream over memory has no descriptor
    std::vector<char> buf_;
    size_t begin_ = 0, end_ = 0;  // unread bytes are buf_[begin_, end_)
    bool eof_ = false;
    // The byte after the last line, replaced by its terminating zero until
    // the next call puts it back.
    char* savedAt_ = nullptr;
    char saved_ = 0;
};
