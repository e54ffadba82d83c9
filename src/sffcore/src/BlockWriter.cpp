#include "BlockWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "FileIdentity.h"
#include "LinkProtection.h"
#include "PendingOutputs.h"
#include "ReplaceFile.h"

namespace {

// Pieces gathered into one write.
const size_t MOST_PIECES = std::min<size_t>(IOV_MAX, 1024);

// /dev/stdout and /dev/fd/N lead into /proc, to whatever the descriptor is:
// that is written in place even when it is a regular file, which the
// process shares with whoever opened it.
bool inProc(const std::string& path) {
    const std::string dir = resolvedDirectory(path);
    return dir == "/proc" || dir.compare(0, 6, "/proc/") == 0;
}

// The file an output to `path` replaces: a regular file or a name not yet
// taken, found through symbolic links (whose targets are written, as
// writing through them would). False for anything to write in place, and
// where a link on the way is one the system forbids this process to follow
// (its path then in `forbidden`, when given).
bool replacedFile(std::string path, std::string& target, std::string* forbidden = nullptr) {
    for (int hop = 0; hop < MAX_LINK_HOPS; hop++) {
        if (inProc(path)) return false;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            // Anything but a missing name is left to open() to report.
            if (errno != ENOENT) return false;
            target = path;
            return true;
        }
        if (S_ISREG(st.st_mode)) {
            // A file the process may not write is refused as before, by
            // open(), not replaced behind its back.
            if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
            target = path;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) return false;
        if (linkFollowForbidden(path)) {
            if (forbidden) *forbidden = path;
            return false;
        }
        if (!followLink(path, path)) return false;
    }
    return false;
}

}  // namespace

std::string BlockWriter::forbiddenLink(const std::string& path) {
    std::string target, link;
    replacedFile(path, target, &link);
    return link;
}

bool BlockWriter::replaces(const std::string& path) {
    std::string target;
    return replacedFile(path, target) && replacementAllowed(target);
}

int BlockWriter::namedDescriptor(const std::string& path) {
    const std::string ownDescriptors = resolvedDirectory("/proc/self/fd/0");
    if (ownDescriptors.empty()) return -1;
    std::string p = path;
    for (int hop = 0; hop < MAX_LINK_HOPS; hop++) {
        // Looked at before the link is followed: a descriptor's entry is a
        // link to whatever the descriptor is open on.
        if (resolvedDirectory(p) == ownDescriptors) {
            const std::string name = p.substr(p.rfind('/') + 1);
            char* end = nullptr;
            long fd = strtol(name.c_str(), &end, 10);
            bool number = !name.empty() && isdigit((unsigned char)name[0]) && *end == '\0' && fd <= INT_MAX;
            return number ? int(fd) : -1;
        }
        if (!followLink(p, p)) return -1;
    }
    return -1;
}

BlockWriter::~BlockWriter() { _abandon(); }

bool BlockWriter::writtenInPlace(const std::string& path) {
    std::string target;
    return replacedFile(path, target) && !replacementAllowed(target);
}

// An output left unfinished is closed; a replacement of it is removed.
void BlockWriter::_abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (replacement_ >= 0) pendingOutputDrop(replacement_);
    replacement_ = -1;
}

bool BlockWriter::open(const std::string& path) {
    _abandon();
    std::string target, temp;
    // Where no file can be made beside it, an existing file is written in
    // place, as before outputs were replaced (a failed run may then cut it).
    if (replacedFile(path, target) && replacementAllowed(target)) {
        fd_ = createReplacement(target, temp);
        if (fd_ >= 0) {
            replacement_ = pendingOutputAdd(temp, target);
            replaced_ = target;
        }
    } else {
        do fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        while (fd_ < 0 && errno == EINTR);
    }
    failed_ = false;
    position_ = 0;
    used_ = 0;
    pending_.clear();
    pendingBytes_ = 0;
    lastStable_ = false;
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
        lastStable_ = false;
        used_ += k;
        position_ += k;
        p += k;
        n -= k;
        if (pending_.size() == MOST_PIECES || pendingBytes_ >= BATCH) flush();
    }
}

void BlockWriter::putStable(const void* bytes, size_t n) {
    if (n == 0) return;
    // Right after the stable piece before it (the next record of the same
    // input): one piece.
    if (lastStable_ && static_cast<char*>(pending_.back().iov_base) + pending_.back().iov_len == bytes) {
        pending_.back().iov_len += n;
        pendingBytes_ += n;
    } else {
        _add(bytes, n);
    }
    lastStable_ = true;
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
    lastStable_ = false;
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
    if (replacement_ >= 0 && !failed_) keepModeOfReplaced(fd_, replaced_);
    if (fd_ >= 0 && ::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    if (replacement_ >= 0) {
        if (failed_) pendingOutputDrop(replacement_);
        else pendingOutputFinished(replacement_);
        replacement_ = -1;
    }
    return !failed_;
}
