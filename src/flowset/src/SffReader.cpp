#include "SffReader.h"

#include <sys/stat.h>

#include <algorithm>

#include "Util.h"

namespace {

// A stream of unknown length grows a record buffer by at most this much per
// step, so a bogus size costs no more memory than the bytes that arrive.
const uint64_t STREAM_STEP = 1 << 20;

}  // namespace

unsigned SffRecord::flowgramValue(uint32_t flow) const { return getuint16(data() + 2 * size_t(flow)); }

void SffRecord::cumulativeFlowIndexes(std::vector<uint32_t>& out) const {
    out.resize(header.numBases);
    const unsigned char* inc = flowIndexes();
    uint32_t flow = 0;
    for (uint32_t i = 0; i < header.numBases; i++) out[i] = flow += inc[i];
}

SffReader::~SffReader() { close(); }

bool SffReader::open(const std::string& path) {
    close();
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp) return false;
    struct stat st;
    bool regular = fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode);
    attach(fp, path, regular);
    owned_ = true;
    setvbuf(fp, nullptr, _IOFBF, 1 << 18);
    return true;
}

void SffReader::attach(FILE* fp, const std::string& displayName, bool seekable) {
    close();
    fp_ = fp;
    owned_ = false;
    path_ = displayName;
    seekable_ = seekable;
    fileSize_ = 0;
    if (seekable) {
        struct stat st;
        if (fstat(fileno(fp), &st) == 0) fileSize_ = uint64_t(st.st_size);
        else seekable_ = false;
    }
    long long at = seekable_ ? ftello(fp) : 0;
    streamPos_ = at > 0 ? uint64_t(at) : 0;
    pos_ = 0;
    count_ = 0;
    indexSeen_ = false;
    indexBytes_.clear();
    error_.clear();
}

void SffReader::close() {
    if (fp_ && owned_) fclose(fp_);
    fp_ = nullptr;
    owned_ = false;
}

SffStatus SffReader::fail(SffStatus status, const std::string& message) {
    error_ = message;
    return status;
}

SffStatus SffReader::_truncated() {
    return fail(SFF_TRUNCATED, formatText("Error:  Unable to read SFF file:  %s\n", path_.c_str()));
}

bool SffReader::_seek(uint64_t offset) {
    if (offset == streamPos_) return true;
    if (!seekable_ || fseeko(fp_, off_t(offset), SEEK_SET) != 0) return false;
    streamPos_ = offset;
    return true;
}

bool SffReader::_read(void* buf, size_t n) {
    size_t got = fread(buf, 1, n, fp_);
    streamPos_ += got;
    return got == n;
}

SffStatus SffReader::readHeader(bool check) {
    unsigned char fixed[SFF_COMMON_FIXED];
    if (!_seek(0) && seekable_) return _truncated();
    if (!_read(fixed, sizeof fixed)) return _truncated();
    sffDecodeCommonHeader(fixed, header_);
    const char* p = path_.c_str();
    if (check) {
        if (header_.magic != SFF_MAGIC) return fail(SFF_NOT_SFF, formatText("Error:  File is not an SFF file:  %s\n", p));
        if (header_.version[0] != 0) return fail(SFF_BAD_VERSION, "Error:  Unsupported SFF file version number.\n");
        if (header_.formatCode != SFF_FLOWGRAM_FORMAT)
            return fail(SFF_BAD_FORMAT,
                         formatText("Error:  Unsupported flowgram_format_code:  %d\n", int(header_.formatCode)));
    }
    uint32_t needed = SFF_COMMON_FIXED + uint32_t(header_.numFlows) + header_.keyLength;
    if (header_.headerLength < needed)
        return fail(SFF_CORRUPT, formatText("Error:  Header length %u is too short for %u flows and a key of %u "
                                             "bases in SFF file:  %s\n",
                                             unsigned(header_.headerLength), unsigned(header_.numFlows),
                                             unsigned(header_.keyLength), p));
    std::vector<char> rest(header_.headerLength - SFF_COMMON_FIXED);
    if (!_read(rest.data(), rest.size())) return _truncated();
    flowChars_.assign(rest.data(), header_.numFlows);
    key_.assign(rest.data() + header_.numFlows, header_.keyLength);
    pos_ = header_.headerLength;
    count_ = 0;
    return SFF_OK;
}

SffStatus SffReader::_skipIndex() {
    indexSeen_ = true;
    uint64_t n = header_.indexLength;
    if (seekable_) {
        if (pos_ + n > fileSize_) return _truncated();
        pos_ += n;
        return SFF_OK;
    }
    // A stream cannot seek: read through the index, keeping it on request.
    indexBytes_.clear();
    unsigned char buf[1 << 14];
    while (n > 0) {
        size_t step = size_t(std::min<uint64_t>(n, sizeof buf));
        if (!_read(buf, step)) return _truncated();
        if (keepIndex_) indexBytes_.insert(indexBytes_.end(), buf, buf + step);
        n -= step;
    }
    pos_ += header_.indexLength;
    return SFF_OK;
}

SffStatus SffReader::_readRecord(uint64_t offset, SffRecord& rec, uint32_t readNo) {
    const char* p = path_.c_str();
    if (!_seek(offset)) return _truncated();
    rec.bytes.resize(SFF_READ_FIXED);
    size_t got = fread(rec.bytes.data(), 1, SFF_READ_FIXED, fp_);
    streamPos_ += got;
    if (got < SFF_READ_FIXED) return fail(SFF_END, "");
    sffDecodeReadHeader(rec.bytes.data(), rec.header);
    rec.offset = offset;
    rec.numFlows = header_.numFlows;
    const SffReadHeader& h = rec.header;
    if (h.headerLength < SFF_READ_FIXED + uint32_t(h.nameLength))
        return fail(SFF_CORRUPT, formatText("Error:  Read header length %u is too short for a name of %u "
                                             "characters in %s at offset %llu of SFF file:  %s\n",
                                             unsigned(h.headerLength), unsigned(h.nameLength),
                                             readNo ? ("read " + std::to_string(readNo)).c_str() : "the read",
                                             (unsigned long long)offset, p));
    uint64_t length = uint64_t(h.headerLength) + sffReadDataLength(header_.numFlows, h.numBases);
    if (seekable_ && offset + length > fileSize_) return _truncated();
    uint64_t have = SFF_READ_FIXED;
    while (have < length) {
        uint64_t step = seekable_ ? length - have : std::min<uint64_t>(length - have, std::max(have, STREAM_STEP));
        rec.bytes.resize(size_t(have + step));
        if (!_read(rec.bytes.data() + have, size_t(step))) return _truncated();
        have += step;
    }
    return SFF_OK;
}

SffStatus SffReader::next(SffRecord& rec) {
    if (pos_ == header_.indexOffset) {
        SffStatus s = _skipIndex();
        if (s != SFF_OK) return s;
    }
    SffStatus s = _readRecord(pos_, rec, count_ + 1);
    if (s != SFF_OK) return s;
    pos_ += rec.length();
    count_++;
    return SFF_OK;
}

SffStatus SffReader::readAt(uint64_t offset, SffRecord& rec) {
    if (!seekable_) return _truncated();
    SffStatus s = _readRecord(offset, rec, 0);
    // A record that does not even have its 16 bytes was asked for by offset:
    // for the caller that is a short file, not a clean end.
    return s == SFF_END ? _truncated() : s;
}

SffStatus SffReader::readBytesAt(uint64_t offset, uint64_t n, std::vector<unsigned char>& out) {
    if (!seekable_ || offset > fileSize_ || n > fileSize_ - offset || !_seek(offset)) return _truncated();
    out.resize(size_t(n));
    if (n > 0 && !_read(out.data(), size_t(n))) return _truncated();
    return SFF_OK;
}
