/*
 * Implements the buffered writer and its hand-made number formatting: text collects in a 1 MiB
 * buffer until flush writes it out, and digits come from a two-digit table or, for hundredths
 * below 1024, from the precomputed table defined here. After a failed write, flush keeps
 * discarding what is buffered and keeps returning false.
 */
#include "TextOut.h"

#include <unistd.h>

#include <cerrno>

const HundredthsText HUNDREDTHS_TEXT;

TextOut::TextOut(int fd) : fd_(fd), buf_(new char[CAPACITY]) {}

TextOut::~TextOut() { delete[] buf_; }

bool TextOut::flush() {
    const char* p = buf_;
    size_t n = len_;
    // The length is cleared first, so after a failed write the unsent bytes are dropped rather
    // than retried.
    len_ = 0;
    while (n > 0 && !failed_) {
        ssize_t w = write(fd_, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            failed_ = true;
            break;
        }
        p += w;
        n -= size_t(w);
    }
    return !failed_;
}

void TextOut::putLong(const char* s, size_t n) {
    while (n > 0) {
        size_t take = CAPACITY - len_;
        if (take == 0) {
            // A full buffer is written out, and the copy then continues from its start.
            flush();
            continue;
        }
        if (take > n) take = n;
        memcpy(buf_ + len_, s, take);
        len_ += take;
        s += take;
        n -= take;
    }
}

namespace {

// "00" .. "99": two digits per division halves the work. Built at compile
// time, so tables of other files may use it while they are set up.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = char('0' + i / 10);
            text[2 * i + 1] = char('0' + i % 10);
        }
    }
};
constexpr DigitPairs PAIRS;

// Writes v's digits ending just before `end`; returns where they begin.
char* digitsBefore(char* end, uint64_t v) {
    while (v >= 100) {
        end -= 2;
        // Two digits per step from the right: 1234 writes "34", then "12".
        memcpy(end, PAIRS.text + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        end -= 2;
        memcpy(end, PAIRS.text + 2 * v, 2);
    } else {
        *--end = char('0' + v);
    }
    return end;
}

}  // namespace

char* TextOut::formatUInt(char* w, uint64_t v) {
    // Qualities and flow numbers are mostly below 1000: no loop for them.
    if (v < 10) {
        *w = char('0' + v);
        return w + 1;
    }
    if (v < 100) {
        memcpy(w, PAIRS.text + 2 * v, 2);
        return w + 2;
    }
    if (v < 1000) {
        w[0] = char('0' + v / 100);
        memcpy(w + 1, PAIRS.text + 2 * (v % 100), 2);
        return w + 3;
    }
    char tmp[NUMBER_ROOM];
    char* start = digitsBefore(tmp + NUMBER_ROOM, v);
    size_t n = size_t(tmp + NUMBER_ROOM - start);
    memcpy(w, start, n);
    return w + n;
}

char* TextOut::formatLongHundredths(char* w, uint64_t v) {
    // 12345 prints as "123", then ".45".
    w = formatUInt(w, v / 100);
    *w = '.';
    memcpy(w + 1, PAIRS.text + 2 * (v % 100), 2);
    return w + 3;
}

void TextOut::putUInt(uint64_t v) {
    room(NUMBER_ROOM);
    len_ = size_t(formatUInt(buf_ + len_, v) - buf_);
}

char* TextOut::formatUInt(char* w, uint64_t v, size_t width) {
    size_t digits = 1;
    for (uint64_t rest = v / 10; rest; rest /= 10) ++digits;
    // Pads before the digits: 7 in width 4 gives three spaces, then "7".
    for (; digits < width; ++digits) *w++ = ' ';
    return formatUInt(w, v);
}

void TextOut::putUInt(uint64_t v, size_t width) {
    size_t digits = 1;
    for (uint64_t rest = v / 10; rest; rest /= 10) ++digits;
    for (; digits < width; ++digits) put(' ');
    putUInt(v);
}

void TextOut::putInt(int64_t v) {
    if (v < 0) {
        put('-');
        // Negating in unsigned arithmetic also covers the most negative value, which gives 2^63.
        putUInt(uint64_t(0) - uint64_t(v));
    } else {
        putUInt(uint64_t(v));
    }
}

void TextOut::putHundredths(int64_t hundredths) {
    // NUMBER_ROOM also covers the sign and the 8-byte copy a short hundredths value makes.
    room(NUMBER_ROOM);
    len_ = size_t(formatSignedHundredths(buf_ + len_, hundredths) - buf_);
}
