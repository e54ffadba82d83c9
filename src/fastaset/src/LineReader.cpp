#include "LineReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

void LineReader::reset(FILE* fp) {
    fp_ = fp;
    fd_ = fileno(fp);
    off_t at = ftello(fp);
    if (at >= 0 && fd_ >= 0) lseek(fd_, at, SEEK_SET);
    begin_ = end_ = 0;
    eof_ = false;
    savedAt_ = nullptr;
}

// Moves the unread bytes to the front and reads more after them, doubling
// the buffer when one line fills it. Returns false when nothing was added.
bool LineReader::fill() {
    if (eof_) return false;
    if (begin_ > 0) {
        memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (buf_.size() - end_ < 2) buf_.resize(buf_.size() * 2);
    // One byte always stays free after the data for a last line's zero.
    ssize_t n;
    if (fd_ < 0) {
        n = (ssize_t)fread(buf_.data() + end_, 1, buf_.size() - end_ - 1, fp_);
    } else {
        do n = read(fd_, buf_.data() + end_, buf_.size() - end_ - 1);
        while (n < 0 && errno == EINTR);
    }
    if (n <= 0) {  // a read error ends the input as the end of the file does
        eof_ = true;
        return false;
    }
    end_ += (size_t)n;
    return true;
}

bool LineReader::next(char*& line, size_t& length) {
    restoreSaved();
    size_t scanned = 0;  // bytes of the current line known to hold no line feed
    for (;;) {
        char* start = buf_.data() + begin_;
        char* nl = (char*)memchr(start + scanned, '\n', end_ - begin_ - scanned);
        if (nl) {
            line = start;
            length = (size_t)(nl - start) + 1;
            begin_ += length;
            terminateAt(nl + 1);  // at most buf_[end_], the spare byte
            return true;
        }
        scanned = end_ - begin_;
        if (!fill()) {
            if (begin_ == end_) return false;
            line = buf_.data() + begin_;
            length = end_ - begin_;
            line[length] = '\0';  // the spare byte
            begin_ = end_;
            return true;
        }
    }
}

bool LineReader::lines(char*& text, size_t& length) {
    restoreSaved();
    for (;;) {
        char* start = buf_.data() + begin_;
        char* nl = (char*)memrchr(start, '\n', end_ - begin_);
        if (nl) {
            text = start;
            length = (size_t)(nl - start) + 1;
            terminateAt(nl + 1);
            return true;
        }
        if (!fill()) {
            if (begin_ == end_) return false;
            text = buf_.data() + begin_;
            length = end_ - begin_;
            text[length] = '\0';  // the spare byte
            return true;
        }
    }
}
