// The SFF byte layout: common header, read record header, record lengths and
// the clip rule every reader applies. All integers are big-endian.
#pragma once

#include <cstdint>
#include <string>

const uint32_t SFF_MAGIC = 0x2E736666;       // ".sff"
const unsigned SFF_COMMON_FIXED = 31;        // common header before flow characters
const unsigned SFF_READ_FIXED = 16;          // read header before the name
const unsigned SFF_FLOWGRAM_FORMAT = 1;

// Offsets in the common header.
const unsigned SFF_OFF_INDEX_OFFSET = 8;
const unsigned SFF_OFF_INDEX_LENGTH = 16;
const unsigned SFF_OFF_NUM_READS = 20;
const unsigned SFF_OFF_HEADER_LENGTH = 24;

struct SffCommonHeader {
    uint32_t magic = 0;
    unsigned char version[4] = {0, 0, 0, 0};
    uint64_t indexOffset = 0;
    uint32_t indexLength = 0;
    uint32_t numReads = 0;
    uint16_t headerLength = 0;
    uint16_t keyLength = 0;
    uint16_t numFlows = 0;
    uint8_t formatCode = 0;
};

// Offsets in the read record header.
const unsigned SFF_OFF_NUM_BASES = 4;
const unsigned SFF_OFF_CLIP_QUAL_LEFT = 8;
const unsigned SFF_OFF_CLIP_QUAL_RIGHT = 10;
const unsigned SFF_OFF_CLIP_ADAPTER_LEFT = 12;
const unsigned SFF_OFF_CLIP_ADAPTER_RIGHT = 14;

struct SffReadHeader {
    uint16_t headerLength = 0;
    uint16_t nameLength = 0;
    uint32_t numBases = 0;
    uint16_t clipQualLeft = 0;
    uint16_t clipQualRight = 0;
    uint16_t clipAdapterLeft = 0;
    uint16_t clipAdapterRight = 0;
};

// The first 31 bytes of a file.
void sffDecodeCommonHeader(const unsigned char* bytes, SffCommonHeader& h);
// The whole common header: the fixed part, the flow characters, the key and
// zero padding up to h.headerLength (which the caller has set).
std::string sffEncodeCommonHeader(const SffCommonHeader& h, const std::string& flowChars,
                                  const std::string& key);
// The first 16 bytes of a read record.
void sffDecodeReadHeader(const unsigned char* bytes, SffReadHeader& r);

// 31 + F + K rounded up to 8 (may exceed the 16-bit field; callers check).
uint32_t sffCommonHeaderLength(uint32_t numFlows, uint32_t keyLength);
// 16 + N rounded up to 8.
uint32_t sffReadHeaderLength(uint32_t nameLength);
// Flowgram, flow indexes, bases and qualities with their padding: D + P.
uint64_t sffReadDataLength(uint32_t numFlows, uint32_t numBases);

// The kept range of a read, 1-based and inclusive; left > right when empty.
void sffClipRange(const SffReadHeader& r, int& left, int& right);

// Views into the data section of a record (`data` points at offset H).
inline const unsigned char* sffFlowgram(const unsigned char* data) { return data; }
inline const unsigned char* sffFlowIndexes(const unsigned char* data, uint32_t numFlows) {
    return data + 2 * size_t(numFlows);
}
inline const unsigned char* sffBases(const unsigned char* data, uint32_t numFlows, uint32_t numBases) {
    return data + 2 * size_t(numFlows) + numBases;
}
inline const unsigned char* sffQualities(const unsigned char* data, uint32_t numFlows, uint32_t numBases) {
    return data + 2 * size_t(numFlows) + 2 * size_t(numBases);
}
