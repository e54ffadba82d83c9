#include "BlockWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "InPlaceOpen.h"
#include "PendingOutputs.h"
#include "PlannedOutputs.h"
#include "ReplaceFile.h"

namespace {

// Pieces gathered into one write.
const size_t MOST_PIECES = std::min<size_t>(IOV_MAX, 1024);

}  // namespace

BlockWriter::~BlockWriter() { _abandon(); }

// An output left unfinished is closed; a replacement of it is removed.
void BlockWriter::_abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (replacement_ >= 0) pendingOutputDrop(replacement_);
    replacement_ = -1;
}

bool BlockWriter::open(const std::string& path) {
    _abandon();
    // Where no file can be made beside it, an existing file is written in
    // place, as before outputs were replaced (a failed run may then cut it).
    const OutputPlan plan = outputPlanFor(path);
    if (plan.way == OutputPlan::REPLACED) {
        std::string temp;
        fd_ = createReplacement(plan.target, plan.replaced, temp);
        if (fd_ >= 0) {
            replacement_ = pendingOutputAdd(temp, plan.target);
            replaced_ = plan.replaced;
        }
    } else if (plan.way == OutputPlan::WRITTEN_IN_PLACE) {
        // It is there: opened as it stands, not to create.
        fd_ = openExistingInPlace(path.c_str());
    } else {
        errno = plan.error;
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
