#include "BlockWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// Pieces gathered into one write.
const size_t MOST_PIECES = std::min<size_t>(IOV_MAX, 1024);

}  // namespace

BlockWriter::~BlockWriter() {
    if (fd_ >= 0) ::close(fd_);
}

bool BlockWriter::open(const std::string& path) {
    if (fd_ >= 0) ::close(fd_);
    do fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (fd_ < 0 && errno == EINTR);
    failed_ = false;
    position_ = 0;
    used_ = 0;
    pending_.clear();
    pendingBytes_ = 0;
    if (buffer_.empty()) buffer_.resize(BUFFER);
    return fd_ >= 0;
}

void BlockWriter::put(const void* bytes, size_t n) {
    const char* p = static_cast<const char*>(bytes);
    while (n > 0) {
        if (used_ == buffer_.size()) flush();
        size_t k = std::min(n, buffer_.size() - used_);
        memcpy(buffer_.data() + used_, p, k);
        // Next to the piece before it in the buffer: one piece.
        char* at = buffer_.data() + used_;
        if (!pending_.empty() && static_cast<char*>(pending_.back().iov_base) + pending_.back().iov_len == at) {
            pending_.back().iov_len += k;
            pendingBytes_ += k;
        } else {
            _add(at, k);
        }
        used_ += k;
        position_ += k;
        p += k;
        n -= k;
        if (pending_.size() == MOST_PIECES || pendingBytes_ >= BATCH) flush();
    }
}

void BlockWriter::putStable(const void* bytes, size_t n) {
    if (n == 0) return;
    _add(bytes, n);
    position_ += n;
    if (pending_.size() == MOST_PIECES || pendingBytes_ >= BATCH) flush();
}

void BlockWriter::_add(const void* bytes, size_t n) {
    pending_.push_back({const_cast<void*>(bytes), n});
    pendingBytes_ += n;
}

bool BlockWriter::flush() {
    iovec* piece = pending_.data();
    size_t left = pending_.size();
    while (left > 0 && !failed_) {
        ssize_t w = writev(fd_, piece, int(std::min(left, MOST_PIECES)));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            failed_ = true;
            break;
        }
        // Past the pieces written whole, into the one written in part.
        size_t done = size_t(w);
        while (left > 0 && done >= piece->iov_len) {
            done -= piece->iov_len;
            ++piece;
            --left;
        }
        if (left > 0) {
            piece->iov_base = static_cast<char*>(piece->iov_base) + done;
            piece->iov_len -= done;
        }
    }
    pending_.clear();
    pendingBytes_ = 0;
    used_ = 0;
    return !failed_;
}

bool BlockWriter::writeAt(uint64_t offset, const void* bytes, size_t n) {
    const char* p = static_cast<const char*>(bytes);
    while (n > 0 && !failed_) {
        ssize_t w = pwrite(fd_, p, n, off_t(offset));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) failed_ = true;
        else {
            p += w;
            n -= size_t(w);
            offset += uint64_t(w);
        }
    }
    return !failed_;
}

bool BlockWriter::close() {
    flush();
    if (fd_ >= 0 && ::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    return !failed_;
}
