#include "BlockReader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A walk through a mapped file gives its pages back in steps of this much,
// so that its resident memory stays small however large the file is.
const uint64_t RELEASE_STEP = uint64_t(4) << 20;
// A walk maps the pages ahead of it this much at a time: a page fault
// costs far more than mapping the page among many in one call.
const uint64_t MAP_AHEAD_STEP = uint64_t(2) << 20;

uint64_t pageSize() {
    static const uint64_t size = uint64_t(sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

BlockReader::~BlockReader() { close(); }

bool BlockReader::open(const std::string& path, bool map) {
    close();
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st;
    _attach(fd, fstat(fd, &st) == 0 && S_ISREG(st.st_mode), true, map);
    return true;
}

void BlockReader::attach(int fd, bool seekable) {
    close();
    _attach(fd, seekable, false, true);
}

void BlockReader::_attach(int fd, bool seekable, bool owned, bool map) {
    fd_ = fd;
    owned_ = owned;
    seekable_ = false;
    size_ = pos_ = released_ = mappedFrom_ = mappedTo_ = 0;
    head_ = end_ = 0;
    eof_ = false;
    struct stat st;
    if (seekable && fstat(fd, &st) == 0 && st.st_size >= 0) {
        seekable_ = true;
        size_ = uint64_t(st.st_size);
        if (map && S_ISREG(st.st_mode) && size_ > 0) {
            void* map = mmap(nullptr, size_t(size_), PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                map_ = static_cast<const unsigned char*>(map);
                madvise(map, size_t(size_), MADV_SEQUENTIAL);
            }
        }
        // Without a mapping a seekable input is read in blocks from offset 0.
        if (!map_ && lseek(fd, 0, SEEK_SET) != 0) seekable_ = false;
    }
    if (!map_ && buffer_.size() < BLOCK) buffer_.resize(BLOCK);
}

bool BlockReader::keepMapping() {
    if (map_) kept_ = true;
    return kept_;
}

void BlockReader::close() {
    if (map_ && !kept_) munmap(const_cast<unsigned char*>(map_), size_t(size_));
    map_ = nullptr;
    kept_ = false;
    if (fd_ >= 0 && owned_) ::close(fd_);
    fd_ = -1;
    owned_ = false;
}

bool BlockReader::seek(uint64_t offset) {
    if (offset == pos_) return true;
    if (map_) {
        pos_ = offset;
        return true;
    }
    // Within the buffer: a stream can go back to bytes it still holds.
    if (offset >= pos_ - head_ && offset <= pos_ + (end_ - head_)) {
        head_ = size_t(offset - (pos_ - head_));
        pos_ = offset;
        return true;
    }
    if (!seekable_ || lseek(fd_, off_t(offset), SEEK_SET) < 0) return false;
    pos_ = offset;
    head_ = end_ = 0;
    eof_ = false;
    return true;
}

const unsigned char* BlockReader::peek(size_t n, size_t& got) {
    if (!map_) return _peekStream(n, got);
    _releaseBehind(pos_);
    got = pos_ >= size_ ? 0 : size_t(std::min<uint64_t>(n, size_ - pos_));
    return map_ + std::min(pos_, size_);
}

void BlockReader::advance(size_t n) {
    pos_ += n;
    if (!map_) head_ += n;
}

void BlockReader::prefetch(uint64_t offset, size_t n) const {
    const unsigned char* p = mappedAt(offset, 0);
    if (!p) return;
    n = size_t(std::min<uint64_t>(n, size_ - offset));
    for (size_t i = 0; i < n; i += 64) __builtin_prefetch(p + i);
}

void BlockReader::walkAhead(uint64_t offset) {
    if (!map_ || offset >= size_) return;
    const bool within = offset >= mappedFrom_ && offset < mappedTo_;
    if (within && offset + MAP_AHEAD_STEP / 2 <= mappedTo_) return;
    const uint64_t page = offset / pageSize() * pageSize();
    const uint64_t from = within ? mappedTo_ : page;
    const uint64_t to = std::min(size_, offset + MAP_AHEAD_STEP);
    // Only a hint: a kernel without it leaves the pages to be faulted in.
    if (from < to) madvise(const_cast<unsigned char*>(map_) + from, size_t(to - from), MADV_POPULATE_READ);
    if (!within) mappedFrom_ = page;
    mappedTo_ = to;
}

// Reads until `n` bytes stand from head_ on or the input ends. The buffer
// grows only while it is full of bytes that arrived, so a size taken from a
// damaged stream costs no more memory than the stream delivers.
const unsigned char* BlockReader::_peekStream(size_t n, size_t& got) {
    while (end_ - head_ < n && !eof_) {
        if (head_ > 0) {
            memmove(buffer_.data(), buffer_.data() + head_, end_ - head_);
            end_ -= head_;
            head_ = 0;
        }
        if (end_ == buffer_.size()) buffer_.resize(std::max(end_ + 1, std::min(n, 2 * buffer_.size())));
        ssize_t r = read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (r < 0 && errno == EINTR) continue;
        // A read error ends the input as its end does: callers report a
        // short input.
        if (r <= 0) eof_ = true;
        else end_ += size_t(r);
    }
    got = std::min(n, end_ - head_);
    return buffer_.data() + head_;
}

// Pages wholly before `offset` are given back to the page cache; a later
// look at them maps them again. A position past the end (a damaged index
// can name one) releases no more than the mapping: the range beyond it may
// belong to other memory of the process.
void BlockReader::_releaseBehind(uint64_t offset) {
    // Kept bytes are used again later (written out from where they lie):
    // pages given back would have to be brought in once more.
    if (kept_) return;
    offset = std::min(offset, size_);
    // A jump back (to the start after a look at the index) starts a new walk.
    if (offset < released_) released_ = offset / pageSize() * pageSize();
    if (offset < released_ + RELEASE_STEP) return;
    uint64_t upTo = offset / pageSize() * pageSize();
    madvise(const_cast<unsigned char*>(map_) + released_, size_t(upTo - released_), MADV_DONTNEED);
    released_ = upTo;
}
