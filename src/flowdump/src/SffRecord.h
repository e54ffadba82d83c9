// SFF common header and read records as flowdump reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SffInput.h"

struct SffHeader {
    uint8_t version[4] = {};
    uint64_t indexOffset = 0;
    uint32_t indexLength = 0;
    uint32_t numReads = 0;
    uint16_t headerLength = 0;
    uint16_t keyLength = 0;
    uint16_t numFlows = 0;
    uint8_t formatCode = 0;
    std::string flowChars;
    std::string key;
};

enum class SffStatus { Ok, End, Truncated, NotSff, BadVersion, BadFormatCode };

// Reads and checks the common header; the input ends at the header length.
SffStatus sffReadHeader(SffInput& in, SffHeader& h);

// One read; the buffers are reused from read to read.
struct SffRecord {
    uint16_t headerLength = 0;
    uint16_t nameLength = 0;
    uint32_t numBases = 0;
    uint16_t clipQualLeft = 0, clipQualRight = 0;
    uint16_t clipAdapterLeft = 0, clipAdapterRight = 0;
    std::vector<char> name;            // nameLength bytes, then a 0
    std::vector<uint16_t> flowgram;    // F values, signal x 100
    std::vector<uint32_t> flowIndex;   // cumulative 1-based flow of each base
    std::vector<char> bases;
    std::vector<uint8_t> quals;
    std::vector<uint8_t> raw;          // the data section as read
};

// Reads the record at the input's position: End when fewer than 16 bytes
// remain, Truncated when it ends later (or its sizes do not fit). Without
// `decode` the data section is skipped.
SffStatus sffReadRecord(SffInput& in, const SffHeader& h, SffRecord& r, bool decode);

// The kept range of a read, 1-based inclusive; left > right when empty.
void sffKeptRange(const SffRecord& r, uint32_t& left, uint32_t& right);
