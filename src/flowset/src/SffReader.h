// Streaming reader of SFF files: the common header, the read records in file
// order (skipping the index section wherever it lies), records at given
// offsets, and raw bytes for the index. Records are handed out where they lie
// in the input's blocks, without a copy; sizes taken from the file are checked
// against what remains before they are used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BlockReader.h"
#include "SffFormat.h"

enum SffStatus {
    SFF_OK = 0,
    SFF_END,          // fewer than 16 bytes where a record would start
    SFF_TRUNCATED,    // the input ends inside the header, a record or the index
    SFF_CORRUPT,      // sizes that contradict the layout
    SFF_NOT_SFF,      // header checks, in the order they are made
    SFF_BAD_VERSION,
    SFF_BAD_FORMAT,
};

// One read record as stored, padding included.
struct SffRecord {
    uint64_t offset = 0;  // of the record in the file
    uint32_t numFlows = 0;
    SffReadHeader header;
    // The reader's bytes: valid until its next call.
    const unsigned char* bytes = nullptr;
    uint64_t size = 0;

    uint64_t length() const { return size; }
    const char* nameData() const { return (const char*)bytes + SFF_READ_FIXED; }
    std::string name() const { return std::string(nameData(), header.nameLength); }
    const unsigned char* data() const { return bytes + header.headerLength; }
    unsigned flowgramValue(uint32_t flow) const;  // signal x 100
    const unsigned char* flowIndexes() const { return sffFlowIndexes(data(), numFlows); }
    const unsigned char* bases() const { return sffBases(data(), numFlows, header.numBases); }
    const unsigned char* qualities() const { return sffQualities(data(), numFlows, header.numBases); }
    // Cumulative 1-based flow of every base.
    void cumulativeFlowIndexes(std::vector<uint32_t>& out) const;
};

class SffReader {
public:
    SffReader() = default;
    ~SffReader();
    SffReader(const SffReader&) = delete;
    SffReader& operator=(const SffReader&) = delete;

    // Opens a file in binary mode; false when it cannot be opened. `map`
    // as for BlockReader::open.
    bool open(const std::string& path, bool map = true);
    // Reads from a descriptor the caller owns (standard input: not seekable).
    void attach(int fd, const std::string& displayName, bool seekable);
    void close();

    // Reads the common header, flow characters and key. With `check`, a bad
    // magic number, first version byte or format code is reported before
    // the rest of the header is read.
    SffStatus readHeader(bool check);
    const SffCommonHeader& header() const { return header_; }
    const std::string& flowChars() const { return flowChars_; }
    const std::string& key() const { return key_; }

    // The next record from the end of the header on.
    SffStatus next(SffRecord& rec);
    // Records handed out from now on stay valid after close(), until the
    // process ends: true for a mapped file. False for a stream, whose
    // records last only until the next call.
    bool keepRecords() { return in_.keepMapping(); }
    // The record at `offset`; leaves the walk of next() where it was.
    SffStatus readAt(uint64_t offset, SffRecord& rec);
    // `n` bytes at `offset` (seekable input only).
    SffStatus readBytesAt(uint64_t offset, uint64_t n, std::vector<unsigned char>& out);

    // Records delivered by next().
    uint32_t recordsRead() const { return count_; }
    // On a stream that cannot seek, the walk reads the index instead of
    // seeking over it; with this set it keeps the bytes.
    void setKeepIndex(bool keep) { keepIndex_ = keep; }
    bool indexSeen() const { return indexSeen_; }
    const std::vector<unsigned char>& indexBytes() const { return indexBytes_; }

    bool seekable() const { return seekable_; }
    // The descriptor read from, as BlockReader::descriptor.
    int descriptor() const { return in_.descriptor(); }
    uint64_t fileSize() const { return fileSize_; }
    const std::string& path() const { return path_; }
    // The message of the last failure, "Error:  ...\n".
    const std::string& error() const { return error_; }

    // Records `message` as the last failure and returns `status`.
    SffStatus fail(SffStatus status, const std::string& message);

private:
    void _reset(const std::string& displayName);
    SffStatus _truncated();
    bool _seek(uint64_t offset);
    // `n` bytes from where the input stands on, moving past them.
    const unsigned char* _take(size_t n);
    SffStatus _readRecord(uint64_t offset, SffRecord& rec, uint32_t readNo);
    SffStatus _skipIndex();
    void _prefetchNext();

    BlockReader in_;
    bool seekable_ = false;
    uint64_t fileSize_ = 0;   // seekable input only
    uint64_t pos_ = 0;        // where the walk is
    uint32_t count_ = 0;
    bool keepIndex_ = false;
    bool indexSeen_ = false;
    std::vector<unsigned char> indexBytes_;
    std::string path_;
    std::string error_;
    SffCommonHeader header_;
    std::string flowChars_;
    std::string key_;
};
