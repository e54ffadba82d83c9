/*
 * Decodes the common header and the read records of an SFF file from an SffInput: sffReadHeader
 * must run first, leaving the input at the first record, and each sffReadRecord call leaves it at
 * the start of the next record. Records can be skipped without decoding, and sffKeptRange combines
 * the four clip fields into one range.
 */
#include "SffRecord.h"

#include <algorithm>

#include "BinaryIO.h"

namespace {

const uint32_t SFF_MAGIC = 0x2E736666;  // ".sff"
const size_t FIXED_HEADER = 31;
const size_t FIXED_RECORD = 16;


}  // namespace

SffStatus sffReadHeader(SffInput& in, SffHeader& h) {
    uint8_t b[FIXED_HEADER];
    if (!in.readExact(b, sizeof b)) return SffStatus::Truncated;
    if (getuint32(b) != SFF_MAGIC) return SffStatus::NotSff;
    std::copy(b + 4, b + 8, h.version);
    h.indexOffset = getuint64(b + 8);
    h.indexLength = getuint32(b + 16);
    h.numReads = getuint32(b + 20);
    h.headerLength = getuint16(b + 24);
    h.keyLength = getuint16(b + 26);
    h.numFlows = getuint16(b + 28);
    h.formatCode = b[30];
    if (h.version[0] != 0) return SffStatus::BadVersion;
    if (h.formatCode != 1) return SffStatus::BadFormatCode;
    // Flow characters and key must fit inside the header length.
    if (size_t(h.headerLength) < FIXED_HEADER + h.numFlows + h.keyLength) return SffStatus::Truncated;
    h.flowChars.resize(h.numFlows);
    h.key.resize(h.keyLength);
    if (!in.readExact(&h.flowChars[0], h.numFlows) || !in.readExact(&h.key[0], h.keyLength))
        return SffStatus::Truncated;
    if (!in.skip(h.headerLength - FIXED_HEADER - h.numFlows - h.keyLength)) return SffStatus::Truncated;
    return SffStatus::Ok;
}

SffStatus sffReadRecord(SffInput& in, const SffHeader& h, SffRecord& r, bool decode) {
    uint8_t b[FIXED_RECORD];
    size_t got = in.read(b, sizeof b);
    if (got < sizeof b) return SffStatus::End;
    r.headerLength = getuint16(b);
    r.nameLength = getuint16(b + 2);
    r.numBases = getuint32(b + 4);
    r.clipQualLeft = getuint16(b + 8);
    r.clipQualRight = getuint16(b + 10);
    r.clipAdapterLeft = getuint16(b + 12);
    r.clipAdapterRight = getuint16(b + 14);
    // The name must lie inside the read header.
    if (r.headerLength < FIXED_RECORD || r.nameLength > r.headerLength - FIXED_RECORD) return SffStatus::Truncated;
    // One extra byte holds the terminating 0, so the name can be used as a C string.
    r.name.resize(size_t(r.nameLength) + 1);
    if (!in.readExact(r.name.data(), r.nameLength)) return SffStatus::Truncated;
    r.name[r.nameLength] = '\0';
    if (!in.skip(r.headerLength - FIXED_RECORD - r.nameLength)) return SffStatus::Truncated;

    const uint64_t flows = h.numFlows, bases = r.numBases;
    const uint64_t data = 2 * flows + 3 * bases;
    // The data section holds 2-byte flow values, then for each base one index byte, one base and
    // one quality, padded to a multiple of 8: 400 flows and 3 bases give 809 bytes, read as 816.
    const uint64_t padded = (data + 7) / 8 * 8;
    if (!decode) return in.skip(padded) ? SffStatus::Ok : SffStatus::Truncated;
    if (!in.readInto(r.raw, padded)) return SffStatus::Truncated;

    const uint8_t* p = r.raw.data();
    r.flowgram.resize(flows);
    for (size_t i = 0; i < flows; ++i, p += 2) r.flowgram[i] = getuint16(p);
    r.flowIndex.resize(bases);
    uint32_t flow = 0;
    // Each stored byte is the flow increment from the previous base, so increments 1, 0, 2 give
    // flows 1, 1, 3.
    for (size_t i = 0; i < bases; ++i) r.flowIndex[i] = flow += *p++;
    r.bases.assign(p, p + bases);
    p += bases;
    r.quals.assign(p, p + bases);
    return SffStatus::Ok;
}

void sffKeptRange(const SffRecord& r, uint32_t& left, uint32_t& right) {
    // Zero clip values mean unset: with all four at 0 and 100 bases the range is 1..100, and
    // clipQualLeft 5 with clipAdapterRight 90 gives 5..90.
    left = std::max<uint32_t>({1, r.clipQualLeft, r.clipAdapterLeft});
    right = r.clipQualRight > 0 && r.clipQualRight < r.numBases ? r.clipQualRight : r.numBases;
    if (r.clipAdapterRight > 0 && r.clipAdapterRight < right) right = r.clipAdapterRight;
}
