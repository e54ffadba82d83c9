// Buffered text output to a file descriptor. Numbers are formatted by hand:
// the default view prints one per flow, and signals are hundredths, so
// integer code prints them exactly and far faster than printf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Text of the hundredths 0 .. 10.23, where nearly every signal lies: one
// 8-byte copy prints a value.
struct HundredthsText {
    static constexpr unsigned COUNT = 1024;
    struct Entry {
        char text[7];  // "10.23" at most; copied whole
        uint8_t length;
    } entry[COUNT];
    HundredthsText() : entry() {
        for (unsigned v = 0; v < COUNT; ++v) {
            Entry& e = entry[v];
            unsigned n = 0, whole = v / 100;
            if (whole >= 10) e.text[n++] = char('0' + whole / 10);
            e.text[n++] = char('0' + whole % 10);
            e.text[n++] = '.';
            e.text[n++] = char('0' + v / 10 % 10);
            e.text[n++] = char('0' + v % 10);
            e.length = uint8_t(n);
        }
    }
};
// Set up with the other static data of the program: not for use by static
// initializers of other files.
extern const HundredthsText HUNDREDTHS_TEXT;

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
    static constexpr size_t MAX_RESERVE = 1 << 16;

    // Digits of `v` at `w`; returns the end.
    static char* formatUInt(char* w, uint64_t v);
    // `v` / 100 with two decimals ("1.05") at `w`; returns the end. May
    // write up to 8 bytes past the end of a short value.
    static char* formatHundredths(char* w, uint64_t v) {
        if (v >= HundredthsText::COUNT) return formatLongHundredths(w, v);
        const HundredthsText::Entry& e = HUNDREDTHS_TEXT.entry[v];
        memcpy(w, e.text, 8);
        return w + e.length;
    }
    // Signed, like putHundredths.
    static char* formatSignedHundredths(char* w, int64_t v) {
        if (v < 0) *w++ = '-';
        return formatHundredths(w, v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v));
    }
    // Right-aligned in `width` characters, like printf "%4u"; the caller
    // makes room for `width` and a number.
    static char* formatUInt(char* w, uint64_t v, size_t width);
    // Room a number takes at most, with its sign and what a short value
    // may write past its end.
    static constexpr size_t NUMBER_ROOM = 32;

    // Writes out what is buffered; false once any write has failed.
    bool flush();

private:
    static constexpr size_t CAPACITY = 1 << 20;
    void room(size_t n) {
        if (n > CAPACITY - len_) flush();
    }
    void putLong(const char* s, size_t n);
    static char* formatLongHundredths(char* w, uint64_t v);
    int fd_;
    bool failed_ = false;
    size_t len_ = 0;
    char* buf_;
};
