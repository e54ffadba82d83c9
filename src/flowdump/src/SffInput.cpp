/*
 * Wraps a file descriptor with a 1 MiB buffer and keeps pos_ as the offset of the next byte handed
 * out, so seek can reuse bytes already buffered and readInto can refuse sizes past the end of a
 * regular file. read, skip and seek all keep pos_ current; openFile or openStdin must come first.
 */
#include "SffInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

static const size_t BUFFER_SIZE = 1 << 20;

SffInput::SffInput() : buf_(BUFFER_SIZE) {}

SffInput::~SffInput() {
    if (fd_ > 0) close(fd_);
}

bool SffInput::openFile(const std::string& path) {
    name_ = path;
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st;
    // Only regular files count as seekable; a pipe or terminal is given no size.
    seekable_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    size_ = seekable_ ? uint64_t(st.st_size) : 0;
    return true;
}

void SffInput::openStdin() {
    name_ = "(stdin)";
    fd_ = STDIN_FILENO;
    seekable_ = false;
}

bool SffInput::fill() {
    head_ = tail_ = 0;
    for (;;) {
        ssize_t n = ::read(fd_, buf_.data(), buf_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        tail_ = size_t(n);
        return true;
    }
}

size_t SffInput::read(void* dst, size_t n) {
    uint8_t* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    while (done < n) {
        if (head_ == tail_) {
            // Large reads go straight to the destination.
            if (n - done >= buf_.size()) {
                // The buffer is empty here, so resetting it keeps seek's buffer window from
                // covering bytes that bypassed the buffer.
                head_ = tail_ = 0;
                ssize_t r = ::read(fd_, out + done, n - done);
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) break;
                done += size_t(r);
                pos_ += uint64_t(r);
                continue;
            }
            if (!fill()) break;
        }
        size_t take = std::min(n - done, tail_ - head_);
        memcpy(out + done, buf_.data() + head_, take);
        head_ += take;
        done += take;
        pos_ += take;
    }
    return done;
}

bool SffInput::readInto(std::vector<uint8_t>& buf, uint64_t n) {
    // On a regular file, asking for more than remains after pos_ fails before anything is
    // allocated.
    if (seekable_ && n > size_ - std::min(size_, pos_)) return false;
    const uint64_t STEP = 1 << 24;
    size_t have = 0;
    while (have < n) {
        // Each step is at least 16 MiB and otherwise the amount already read, so the buffer
        // doubles: 40 MiB is read as 16, 16 and 8.
        size_t want = size_t(std::min<uint64_t>(n - have, std::max<uint64_t>(have, STEP)));
        if (buf.size() < have + want) buf.resize(have + want);
        if (!readExact(buf.data() + have, want)) return false;
        have += want;
    }
    return true;
}

bool SffInput::skip(uint64_t n) {
    if (seekable_) return seek(pos_ + n);
    uint8_t scratch[4096];
    while (n > 0) {
        size_t take = size_t(std::min<uint64_t>(n, sizeof scratch));
        if (!readExact(scratch, take)) return false;
        n -= take;
    }
    return true;
}

bool SffInput::seek(uint64_t pos) {
    if (!seekable_ || pos > size_) return false;
    // Within the buffer: just move the cursor.
    uint64_t bufStart = pos_ - head_;
    // bufStart is the file offset of buf_[0]; any target between it and the end of the filled
    // bytes needs no system call.
    if (pos >= bufStart && pos <= bufStart + tail_) {
        head_ = size_t(pos - bufStart);
        pos_ = pos;
        return true;
    }
    if (lseek(fd_, off_t(pos), SEEK_SET) < 0) return false;
    head_ = tail_ = 0;
    pos_ = pos;
    return true;
}
