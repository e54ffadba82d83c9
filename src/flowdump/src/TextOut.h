// Buffered text output to a file descriptor. Numbers are formatted by hand:
// the default view prints one per flow, and signals are hundredths, so
// integer code prints them exactly and far faster than printf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class TextOut {
public:
    explicit TextOut(int fd);
    ~TextOut();
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    void put(char c) {
        if (len_ == CAPACITY) flush();
        buf_[len_++] = c;
    }
    void put(const char* s, size_t n) {
        if (n > CAPACITY - len_) return putLong(s, n);
        memcpy(buf_ + len_, s, n);
        len_ += n;
    }
    void put(const char* s) { put(s, strlen(s)); }
    void putInt(int64_t v);
    void putUInt(uint64_t v);
    // Right-aligned in `width` characters, like printf "%4u".
    void putUInt(uint64_t v, size_t width);
    // `hundredths` / 100 with two decimals and its sign: 105 -> "1.05", -5 -> "-0.05".
    void putHundredths(int64_t hundredths);

    // Room for `n` <= MAX_RESERVE bytes written straight into the buffer,
    // then made part of the output by commit().
    char* reserve(size_t n) {
        room(n);
        return buf_ + len_;
    }
    void commit(size_t n) { len_ += n; }
    static const size_t MAX_RESERVE = 1 << 16;

    // Digits of `v` at `w`; returns the end.
    static char* formatUInt(char* w, uint64_t v);
    // `v` / 100 with two decimals ("1.05") at `w`; returns the end.
    static char* formatHundredths(char* w, uint64_t v);

    // Writes out what is buffered; false once any write has failed.
    bool flush();

private:
    static const size_t CAPACITY = 1 << 20;
    static const size_t NUMBER_ROOM = 24;
    void room(size_t n) {
        if (n > CAPACITY - len_) flush();
    }
    void putLong(const char* s, size_t n);
    int fd_;
    bool failed_ = false;
    size_t len_ = 0;
    char* buf_;
};
