/*
 * Buffers formatted output in a heap block and writes it to a stdio file in large pieces. Errors
 * are handled by the mode given at open: DIE_ON_ERROR dies, WARN_ON_ERROR warns, and any other
 * mode ignores them, while DISCARD opens nothing so all writes are dropped. print formats into the
 * buffer's free tail and writes only when little room is left, and close writes the rest before
 * closing. The disk checks read free space with statvfs, dying below one gigabyte and warning
 * below three, with at most ten warnings shared by every instance.
 */
#include "OutputFile.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include "Util.h"

const char* const OutputFile::WRITE_MODE = "wb";
const char* const OutputFile::APPEND_MODE = "ab";

namespace {
const uint64_t ONE_GIG = 1ULL << 30;
const uint64_t STOP_DISK_SPACE = ONE_GIG;
const uint64_t WARN_DISK_SPACE = 3 * ONE_GIG;
const int MAX_WARN_CNT = 10;
int warnCnt = 0;

// The size is measured on a copy, because a va_list can be walked only once and the second pass
// needs args. A length of zero or an error gives an empty string.
std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    // One extra byte holds the terminator vsnprintf writes; it is trimmed off afterwards.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    return text;
}
}  // namespace

OutputFile::OutputFile()
    : buffer_(static_cast<char*>(safeMalloc(BUFFER_SIZE))), bufptr_(buffer_), bufend_(buffer_ + BUFFER_SIZE) {}

OutputFile::~OutputFile() {
    close();
    safeFree(buffer_);
}

// The object must not already be open, and mode must be exactly WRITE_MODE or APPEND_MODE.
void OutputFile::open(const char* name, const char* mode, int errorMode) {
    // The checks report the expressions under their established texts.
    if (!(filename_.length() == 0 && fp_ == nullptr))
        safeAssert("filename.length() == 0 && fp == __null", __FILE__, __LINE__, __PRETTY_FUNCTION__);
    if (!(strcmp(mode, WRITE_MODE) == 0 || strcmp(mode, APPEND_MODE) == 0))
        safeAssert("strcmp(omode, WRITE_MODE) == 0 || strcmp(omode, APPEND_MODE) == 0", __FILE__, __LINE__,
                   __PRETTY_FUNCTION__);
    errorMode_ = errorMode;
    filename_ = name;
    // DISCARD leaves fp_ null so _write drops everything. A failed open in a mode where _error
    // returns also leaves the file closed and the name cleared.
    if (errorMode != DISCARD) {
        fp_ = fopen64(name, mode);
        if (!fp_) _error("Error:  Could not open file:  %s\n", name);
    }
    if (!fp_) filename_.clear();
    // Anything buffered while no file was open is dropped.
    bufptr_ = buffer_;
}

void OutputFile::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf reports the full length, so the text fits only when n is less than room, which
    // leaves space for the terminator.
    const size_t room = static_cast<size_t>(bufend_ - bufptr_);
    va_list copy;
    va_copy(copy, args);
    const int n = vsnprintf(bufptr_, room, format, copy);
    va_end(copy);
    if (n < 0) {
        va_end(args);
        return;
    }
    if (static_cast<size_t>(n) < room) {
        bufptr_ += n;
    } else {
        // Did not fit: the partial text is dropped, the pending bytes go out
        // first, then the text goes to the buffer or, if larger, straight out.
        flush(true);
        // After the forced flush the whole buffer is free, so the text goes there if it fits,
        // otherwise it is formatted apart and written at once.
        if (static_cast<size_t>(n) < BUFFER_SIZE) {
            vsnprintf(bufptr_, BUFFER_SIZE, format, args);
            bufptr_ += n;
        } else {
            const std::string text = vformat(format, args);
            _write(text.data(), text.size());
        }
    }
    va_end(args);
    // This writes only once the free tail has shrunk to FLUSH_MARGIN or less.
    flush(false);
}

void OutputFile::flush(bool force) {
    if (bufptr_ == buffer_) return;
    // A flush that is not forced waits until at most FLUSH_MARGIN bytes remain free.
    if (!force && static_cast<size_t>(bufend_ - bufptr_) > FLUSH_MARGIN) return;
    _write(buffer_, static_cast<size_t>(bufptr_ - buffer_));
    bufptr_ = buffer_;
}

void OutputFile::close() {
    // With no file, buffered bytes have nowhere to go and are dropped.
    if (!fp_) {
        bufptr_ = buffer_;
        return;
    }
    flush(true);
    if (fclose(fp_) != 0) _error("Error:  Could not close file:  %s\n", filename_.c_str());
    fp_ = nullptr;
    filename_.clear();
    bufptr_ = buffer_;
}

void OutputFile::_write(const char* data, size_t length) {
    if (!fp_) return;
    // A short write reports errno through the mode's error handling.
    if (fwrite(data, 1, length, fp_) < length)
        _error("Error:  Write error for file %s:  %s\n", filename_.c_str(), strerror(errno));
}

void OutputFile::_error(const char* format, ...) {
    // Modes other than die or warn, DISCARD among them, ignore errors.
    if (errorMode_ != DIE_ON_ERROR && errorMode_ != WARN_ON_ERROR) return;
    va_list args;
    va_start(args, format);
    const std::string text = vformat(format, args);
    va_end(args);
    if (errorMode_ == DIE_ON_ERROR) die("%s", text.c_str());
    else warn("%s", text.c_str());
}

uint64_t OutputFile::getAvailDiskSpace(const char* path) {
    struct statvfs st;
    // Returns 0 when statvfs fails, which looks the same as a full disk.
    if (statvfs(path, &st) != 0 || st.f_bsize == 0) return 0;
    return static_cast<uint64_t>(st.f_bsize) * static_cast<uint64_t>(st.f_bavail);
}

void OutputFile::checkDiskSpace(const char* path) {
    struct statvfs st;
    // Unlike getAvailDiskSpace, a failed statvfs skips the check instead of reporting zero and
    // dying.
    if (statvfs(path, &st) != 0 || st.f_bsize == 0) return;
    checkFreeSpace(static_cast<uint64_t>(st.f_bsize) * static_cast<uint64_t>(st.f_bavail));
}

void OutputFile::checkFreeSpace(uint64_t freeBytes) {
    // Whole gigabytes, truncated: 2.9 GB prints as 2.
    const std::string gigs = uint64tos(freeBytes / ONE_GIG);
    if (freeBytes < STOP_DISK_SPACE) {
        die("\nError:  Not enough disk space left (%s GB), computation is terminating.\n\n", gigs.c_str());
    } else if (freeBytes < WARN_DISK_SPACE && warnCnt < MAX_WARN_CNT) {
        warnCnt++;
        warn("Warning:  Low available disk space (%s GB).\n", gigs.c_str());
    }
}
