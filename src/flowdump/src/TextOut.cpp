#include "TextOut.h"

#include <unistd.h>

#include <cerrno>

TextOut::TextOut(int fd) : fd_(fd), buf_(new char[CAPACITY]) {}

TextOut::~TextOut() { delete[] buf_; }

bool TextOut::flush() {
    const char* p = buf_;
    size_t n = len_;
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

void TextOut::putUInt(uint64_t v) {
    room(NUMBER_ROOM);
    char tmp[NUMBER_ROOM];
    size_t i = NUMBER_ROOM;
    do {
        tmp[--i] = char('0' + v % 10);
        v /= 10;
    } while (v);
    memcpy(buf_ + len_, tmp + i, NUMBER_ROOM - i);
    len_ += NUMBER_ROOM - i;
}

void TextOut::putInt(int64_t v) {
    if (v < 0) {
        put('-');
        putUInt(uint64_t(0) - uint64_t(v));
    } else {
        putUInt(uint64_t(v));
    }
}

void TextOut::putHundredths(int64_t hundredths) {
    uint64_t magnitude = hundredths < 0 ? uint64_t(0) - uint64_t(hundredths) : uint64_t(hundredths);
    if (hundredths < 0) put('-');
    putUInt(magnitude / 100);
    room(3);
    unsigned cents = unsigned(magnitude % 100);
    buf_[len_++] = '.';
    buf_[len_++] = char('0' + cents / 10);
    buf_[len_++] = char('0' + cents % 10);
}
