/*
 * Encodes and decodes the fixed, big-endian fields of the SFF common header and read header, and
 * computes lengths padded to a multiple of 8. It also turns the four clip fields of a read into
 * one kept range, where a zero clip means unset.
 */
#include "SffFormat.h"

#include "Util.h"

// Only the fixed 31 bytes are decoded; the flow characters and key that follow are left to the
// caller.
void sffDecodeCommonHeader(const unsigned char* b, SffCommonHeader& h) {
    h.magic = getuint32(b);
    for (int i = 0; i < 4; i++) h.version[i] = b[4 + i];
    h.indexOffset = getuint64(b + SFF_OFF_INDEX_OFFSET);
    h.indexLength = getuint32(b + SFF_OFF_INDEX_LENGTH);
    h.numReads = getuint32(b + SFF_OFF_NUM_READS);
    h.headerLength = uint16_t(getuint16(b + SFF_OFF_HEADER_LENGTH));
    h.keyLength = uint16_t(getuint16(b + 26));
    h.numFlows = uint16_t(getuint16(b + 28));
    h.formatCode = uint8_t(b[30]);
}

std::string sffEncodeCommonHeader(const SffCommonHeader& h, const std::string& flowChars,
                                  const std::string& key) {
    // The buffer starts zero-filled at headerLength, so whatever follows the key is already the
    // padding.
    std::string out(h.headerLength, '\0');
    unsigned char* b = (unsigned char*)&out[0];
    setuint32(b, h.magic);
    for (int i = 0; i < 4; i++) b[4 + i] = h.version[i];
    // The 64-bit index offset goes out as two 32-bit halves, high half first.
    setuint32(b + SFF_OFF_INDEX_OFFSET, uint32_t(h.indexOffset >> 32));
    setuint32(b + SFF_OFF_INDEX_OFFSET + 4, uint32_t(h.indexOffset));
    setuint32(b + SFF_OFF_INDEX_LENGTH, h.indexLength);
    setuint32(b + SFF_OFF_NUM_READS, h.numReads);
    setuint16(b + SFF_OFF_HEADER_LENGTH, h.headerLength);
    setuint16(b + 26, h.keyLength);
    setuint16(b + 28, h.numFlows);
    b[30] = h.formatCode;
    SAFE_ASSERT(SFF_COMMON_FIXED + flowChars.size() + key.size() <= out.size());
    out.replace(SFF_COMMON_FIXED, flowChars.size(), flowChars);
    out.replace(SFF_COMMON_FIXED + flowChars.size(), key.size(), key);
    return out;
}

void sffDecodeReadHeader(const unsigned char* b, SffReadHeader& r) {
    r.headerLength = uint16_t(getuint16(b));
    r.nameLength = uint16_t(getuint16(b + 2));
    r.numBases = getuint32(b + SFF_OFF_NUM_BASES);
    r.clipQualLeft = uint16_t(getuint16(b + SFF_OFF_CLIP_QUAL_LEFT));
    r.clipQualRight = uint16_t(getuint16(b + SFF_OFF_CLIP_QUAL_RIGHT));
    r.clipAdapterLeft = uint16_t(getuint16(b + SFF_OFF_CLIP_ADAPTER_LEFT));
    r.clipAdapterRight = uint16_t(getuint16(b + SFF_OFF_CLIP_ADAPTER_RIGHT));
}

uint32_t sffCommonHeaderLength(uint32_t numFlows, uint32_t keyLength) {
    // Example: 4 flows and a 4-base key give 31+4+4=39, rounded up to 40.
    return (SFF_COMMON_FIXED + numFlows + keyLength + 7) / 8 * 8;
}

uint32_t sffReadHeaderLength(uint32_t nameLength) { return (SFF_READ_FIXED + nameLength + 7) / 8 * 8; }

uint64_t sffReadDataLength(uint32_t numFlows, uint32_t numBases) {
    uint64_t d = 2 * uint64_t(numFlows) + 3 * uint64_t(numBases);
    // Example: 400 flows and 100 bases give 800+300=1100 bytes, rounded up to 1104.
    return (d + 7) / 8 * 8;
}

void sffClipRange(const SffReadHeader& r, int& left, int& right) {
    // Bases are counted in 32 bits; clip points in 16, so they always fit.
    long long b = r.numBases;
    long long l = 1;
    if (r.clipQualLeft > l) l = r.clipQualLeft;
    if (r.clipAdapterLeft > l) l = r.clipAdapterLeft;
    // A right clip of zero, or one at or past the last base, falls back to numBases. Example: 100
    // bases, quality right 0 and adapter right 80 give right 80.
    long long rt = (r.clipQualRight > 0 && r.clipQualRight < b) ? r.clipQualRight : b;
    if (r.clipAdapterRight > 0 && r.clipAdapterRight < rt) rt = r.clipAdapterRight;
    left = int(l);
    right = rt > 0x7FFFFFFF ? 0x7FFFFFFF : int(rt);
}
