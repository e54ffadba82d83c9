// The generator's own SFF encoder, written straight from the byte layout:
// common header, read records and the ".srt"/".mft" accession index. It
// shares no code with the suite's writer on purpose.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "SffGenModel.h"

// Appends big-endian integers and raw bytes to a byte vector.
struct GenBytes {
    std::vector<uint8_t> b;
    void u8(unsigned v) { b.push_back(uint8_t(v)); }
    void be16(unsigned v) { u8(v >> 8); u8(v); }
    void be32(uint32_t v) { be16(v >> 16); be16(v & 0xFFFF); }
    void be64(uint64_t v) { be32(uint32_t(v >> 32)); be32(uint32_t(v)); }
    void text(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
    void zerosTo8(size_t from) { while ((b.size() - from) % 8) u8(0); }
};

enum class GenIndex { None, Srt, Mft };

// 31 + F + K padded to 8, with the index fields given.
void genEncodeHeader(GenBytes& out, const std::string& flowChars, const std::string& key,
                     uint32_t numReads, uint64_t indexOffset, uint32_t indexLength);
// One read record, padded to 8.
void genEncodeRecord(GenBytes& out, const GenRead& r);
// Bytes of one record without encoding it.
uint64_t genRecordLength(const GenRead& r, int flows);

struct GenEntry {
    std::string name;
    uint64_t offset;
};
// The whole index section; `entries` must be sorted by name (byte order).
// `digits` is 4 ("1.00") or 6 ("1.01").
void genEncodeIndex(GenBytes& out, GenIndex kind, const std::string& manifest,
                    const std::vector<GenEntry>& entries, int digits);
uint64_t genIndexLength(GenIndex kind, const std::string& manifest,
                        const std::vector<GenEntry>& entries, int digits);
