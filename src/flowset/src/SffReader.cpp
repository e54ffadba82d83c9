/*
 * Reads an SFF input through a BlockReader. readHeader must come first: it fills the header, flow
 * characters and key, and sets pos_ to the first record. next() then moves pos_ forward record by
 * record, calling _skipIndex when pos_ reaches the header's index offset. Record bytes come from
 * _take, pointing into the reader's buffer or mapping. readAt and readBytesAt seek elsewhere and
 * need seekable input; next() seeks back to pos_ itself. Every failure goes through fail(), which
 * stores the message error() returns.
 */
#include "SffReader.h"

#include <algorithm>
#include <cstdint>

#include "SffIndexSkip.h"
#include "Util.h"

// `flow` is 0-based; each flowgram value takes two bytes at the start of the data area.
unsigned SffRecord::flowgramValue(uint32_t flow) const { return getuint16(data() + 2 * size_t(flow)); }

void SffRecord::cumulativeFlowIndexes(std::vector<uint32_t>& out) const {
    out.resize(header.numBases);
    const unsigned char* inc = flowIndexes();
    uint32_t flow = 0;
    // Example: increments 1, 0, 2 give 1, 1, 3.
    for (uint32_t i = 0; i < header.numBases; i++) out[i] = flow += inc[i];
}

SffReader::~SffReader() { close(); }

bool SffReader::open(const std::string& path, bool map) {
    close();
    if (!in_.open(path, map)) return false;
    // Reset after opening, so seekability and size describe the new input.
    _reset(path);
    return true;
}

void SffReader::attach(int fd, const std::string& displayName, bool seekable) {
    close();
    in_.attach(fd, seekable);
    _reset(displayName);
}

void SffReader::_reset(const std::string& displayName) {
    path_ = displayName;
    seekable_ = in_.seekable();
    // fileSize_ is 0 for streams; every bounds check that uses it also tests seekable_.
    fileSize_ = seekable_ ? in_.size() : 0;
    pos_ = 0;
    count_ = 0;
    indexSeen_ = false;
    indexBytes_.clear();
    error_.clear();
}

void SffReader::close() { in_.close(); }

SffStatus SffReader::fail(SffStatus status, const std::string& message) {
    error_ = message;
    return status;
}

SffStatus SffReader::_truncated() {
    return fail(SFF_TRUNCATED, formatText("Error:  Unable to read SFF file:  %s\n", path_.c_str()));
}

bool SffReader::_seek(uint64_t offset) { return in_.seek(offset); }

const unsigned char* SffReader::_take(size_t n) {
    size_t got;
    const unsigned char* p = in_.peek(n, got);
    in_.advance(got);
    return got == n ? p : nullptr;
}

SffStatus SffReader::readHeader(bool check) {
    // A stream that cannot seek is read on from where it stands; only a seekable input that fails
    // to seek is an error.
    if (!_seek(0) && seekable_) return _truncated();
    const unsigned char* fixed = _take(SFF_COMMON_FIXED);
    if (!fixed) return _truncated();
    sffDecodeCommonHeader(fixed, header_);
    const char* p = path_.c_str();
    if (check) {
        if (header_.magic != SFF_MAGIC) return fail(SFF_NOT_SFF, formatText("Error:  File is not an SFF file:  %s\n", p));
        if (header_.version[0] != 0) return fail(SFF_BAD_VERSION, "Error:  Unsupported SFF file version number.\n");
        if (header_.formatCode != SFF_FLOWGRAM_FORMAT)
            return fail(SFF_BAD_FORMAT,
                         formatText("Error:  Unsupported flowgram_format_code:  %d\n", int(header_.formatCode)));
    }
    // headerLength must cover the fixed part, the flow characters and the key; any bytes beyond
    // them are padding.
    uint32_t needed = SFF_COMMON_FIXED + uint32_t(header_.numFlows) + header_.keyLength;
    if (header_.headerLength < needed)
        return fail(SFF_CORRUPT, formatText("Error:  Header length %u is too short for %u flows and a key of %u "
                                             "bases in SFF file:  %s\n",
                                             unsigned(header_.headerLength), unsigned(header_.numFlows),
                                             unsigned(header_.keyLength), p));
    // Reads through the padding too, so the walk stands at headerLength.
    const char* rest = (const char*)_take(header_.headerLength - SFF_COMMON_FIXED);
    if (!rest) return _truncated();
    flowChars_.assign(rest, header_.numFlows);
    key_.assign(rest + header_.numFlows, header_.keyLength);
    pos_ = header_.headerLength;
    count_ = 0;
    return SFF_OK;
}

SffStatus SffReader::_skipIndex() {
    indexSeen_ = true;
    uint64_t n = header_.indexLength;
    if (seekable_) {
        // On seekable input the whole index must lie inside the file before the walk seeks past
        // it.
        if (pos_ + n > fileSize_ || !_seek(pos_ + n)) return _truncated();
    } else {
        // A stream cannot seek: read through the index, keeping it on request.
        indexBytes_.clear();
        while (n > 0) {
            // Taken in steps of at most one block, so the buffer never has to hold the whole
            // index.
            size_t step = size_t(std::min<uint64_t>(n, BlockReader::BLOCK));
            const unsigned char* bytes = _take(step);
            if (!bytes) return _truncated();
            if (keepIndex_) indexBytes_.insert(indexBytes_.end(), bytes, bytes + step);
            n -= step;
        }
    }
    // The records go on after the index's padding, if it has any.
    size_t got;
    const unsigned char* next = in_.peek(SFF_INDEX_LOOKAHEAD, got);
    const uint64_t resume = sffRecordsResume(pos_, header_.indexLength, next, got);
    // Moves past the bytes between the end of the index and where the records resume.
    in_.advance(size_t(resume - pos_ - header_.indexLength));
    pos_ = resume;
    return SFF_OK;
}

SffStatus SffReader::_readRecord(uint64_t offset, SffRecord& rec, uint32_t readNo) {
    const char* p = path_.c_str();
    if (!_seek(offset)) return _truncated();
    size_t got;
    const unsigned char* bytes = in_.peek(SFF_READ_FIXED, got);
    // Fewer than the fixed bytes ends the walk normally, with an empty message.
    if (got < SFF_READ_FIXED) {
        in_.advance(got);
        return fail(SFF_END, "");
    }
    sffDecodeReadHeader(bytes, rec.header);
    rec.offset = offset;
    rec.numFlows = header_.numFlows;
    const SffReadHeader& h = rec.header;
    // The name must fit inside the read header it belongs to.
    if (h.headerLength < SFF_READ_FIXED + uint32_t(h.nameLength))
        return fail(SFF_CORRUPT, formatText("Error:  Read header length %u is too short for a name of %u "
                                             "characters in %s at offset %llu of SFF file:  %s\n",
                                             unsigned(h.headerLength), unsigned(h.nameLength),
                                             readNo ? ("read " + std::to_string(readNo)).c_str() : "the read",
                                             (unsigned long long)offset, p));
    uint64_t length = uint64_t(h.headerLength) + sffReadDataLength(header_.numFlows, h.numBases);
    // The size comes from the file, so it is checked against the file size before any bytes are
    // taken.
    if (seekable_ && offset + length > fileSize_) return _truncated();
    // Keeps the size_t cast below from losing high bits where size_t is 32 bits.
    if (length > SIZE_MAX) return _truncated();
    // The whole record in one piece: where it lies in a mapped file, or in
    // the stream's buffer, which grows only as the bytes arrive.
    if (!(rec.bytes = _take(size_t(length)))) return _truncated();
    rec.size = length;
    return SFF_OK;
}

SffStatus SffReader::next(SffRecord& rec) {
    // The index may lie between records, so the position is checked before every record.
    if (pos_ == header_.indexOffset) {
        SffStatus s = _skipIndex();
        if (s != SFF_OK) return s;
    }
    // The 1-based read number goes only into error messages; readAt passes 0, which reads "the
    // read".
    SffStatus s = _readRecord(pos_, rec, count_ + 1);
    if (s != SFF_OK) return s;
    pos_ += rec.length();
    count_++;
    _prefetchNext();
    return SFF_OK;
}

// A walk through a mapped file touches a few scattered lines of each record,
// a pattern the processor does not foresee: while this record is used, the
// next one is fetched. Its header came in with the previous prefetch.
void SffReader::_prefetchNext() {
    // Prefetch is capped at 64 KiB per record.
    const uint64_t MOST = 1 << 16;
    in_.walkAhead(pos_);
    // Nothing is prefetched unless a mapped header lies at the next position.
    const unsigned char* next = in_.mappedAt(pos_, SFF_READ_FIXED);
    if (!next) return;
    SffReadHeader h;
    sffDecodeReadHeader(next, h);
    uint64_t length = uint64_t(h.headerLength) + sffReadDataLength(header_.numFlows, h.numBases);
    in_.prefetch(pos_, size_t(std::min(length, MOST)) + SFF_READ_FIXED);
}

SffStatus SffReader::readAt(uint64_t offset, SffRecord& rec) {
    if (!seekable_) return _truncated();
    SffStatus s = _readRecord(offset, rec, 0);
    // A record that does not even have its 16 bytes was asked for by offset:
    // for the caller that is a short file, not a clean end.
    return s == SFF_END ? _truncated() : s;
}

SffStatus SffReader::readBytesAt(uint64_t offset, uint64_t n, std::vector<unsigned char>& out) {
    // Compared as n > fileSize_ - offset, after offset <= fileSize_ holds, so offset + n cannot
    // overflow.
    if (!seekable_ || offset > fileSize_ || n > fileSize_ - offset || !_seek(offset)) return _truncated();
    // A zero-length request takes nothing, and `out` ends up empty.
    const unsigned char* bytes = n > 0 ? _take(size_t(n)) : nullptr;
    if (n > 0 && !bytes) return _truncated();
    out.assign(bytes, bytes + n);
    return SFF_OK;
}
