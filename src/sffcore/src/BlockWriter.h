// Output to a file in large writes. Small pieces are gathered in a buffer;
// bytes that stay where they are until the next flush (records held for the
// whole run) are written from there without a copy. A failed write is
// remembered and reported by close().
//
// A regular file (or a name not yet taken) is written to a temporary file in
// its directory, which replaces it only when the run succeeds (see
// PendingOutputs): a failed run leaves an earlier file as it was, and a run
// may write over one of its own inputs while it still reads the old bytes.
// What is written in place instead is told by the output's plan (see
// PlannedOutputs.h).
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ReplaceFile.h"

class BlockWriter {
public:
    BlockWriter() = default;
    ~BlockWriter();
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Starts the output to `path`; false when it cannot be opened.
    bool open(const std::string& path);
    // Copies the bytes.
    void put(const void* bytes, size_t n);
    // Keeps a pointer to the bytes, which must stay as they are until flush().
    void putStable(const void* bytes, size_t n);
    // Writes out everything put so far; false once any write has failed.
    bool flush();
    // Overwrites bytes already flushed.
    bool writeAt(uint64_t offset, const void* bytes, size_t n);
    // Flushes and closes; false when any write or the close failed. A
    // replacement then waits for the end of the run, or is removed when its
    // writing failed.
    bool close();
    // True while the output goes to a temporary file, not to the path itself.
    bool replacing() const { return replacement_ >= 0; }
    // Bytes put so far.
    uint64_t position() const { return position_; }

    // Copied pieces are gathered in a buffer this large; a write takes up to
    // BATCH bytes.
    static constexpr size_t BUFFER = size_t(256) << 10;
    static constexpr size_t BATCH = size_t(1) << 20;

private:
    void _add(const void* bytes, size_t n);
    void _abandon();

    int fd_ = -1;
    int replacement_ = -1;  // the pending output being written, or -1
    ReplacedFile replaced_;  // ... and what it keeps of the file it replaces
    bool failed_ = false;
    uint64_t position_ = 0;
    std::vector<char> buffer_;
    size_t used_ = 0;
    std::vector<iovec> pending_;
    size_t pendingBytes_ = 0;
    bool lastStable_ = false;  // the last pending piece came from putStable()
};
