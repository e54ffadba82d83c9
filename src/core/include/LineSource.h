// Buffered line source for the "tell" readers: hands out lines without
// their newline together with the byte offset where each line starts, from
// an open file (large reads into one reused buffer) or from a NUL-terminated
// text in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class LineSource {
public:
    LineSource();

    // Reads from fp, whose current position is `offset`.
    void attach(FILE* fp, uint64_t offset);
    // Positions the file at `offset` and forgets buffered bytes.
    void seek(uint64_t offset);
    // Reads from text (up to its NUL) instead; offsets count from its start.
    void setText(const unsigned char* text);

    // The next line without its final newline (a carriage return stays);
    // valid until the next call. False when nothing is left.
    bool next(const char*& line, int& length);
    // Offset of the line returned last, and of the byte after it.
    uint64_t lineOffset() const { return lineStart; }
    uint64_t offset() const { return bufOffset + pos; }
    // The line returned last ended without a newline, at the end of input.
    bool lastLineUnterminated() const { return unterminated; }
    // Nothing left to read.
    bool atEnd();

private:
    // Moves the unread bytes to the front and reads more; false at the end.
    bool _fill();

    FILE* fp;
    bool textMode;  // reading the caller's text, not fp
    std::vector<char> buffer;
    const char* data;  // buffer.data() or the caller's text
    size_t pos;
    size_t end;
    uint64_t bufOffset;  // input offset of data[0]
    uint64_t lineStart;
    bool eof;
    bool unterminated;
};
