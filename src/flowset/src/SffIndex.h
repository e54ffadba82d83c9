// The accession index that ends an SFF file: ".mft" (with the run manifest)
// or ".srt", entries "accession 0x00 digits 0xFF" sorted by accession, the
// record offset in 4 ("1.00") or 6 ("1.01") base-255 digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SffReader.h"

const uint32_t SFF_INDEX_MAGIC_MFT = 0x2E6D6674;  // ".mft"
const uint32_t SFF_INDEX_MAGIC_SRT = 0x2E737274;  // ".srt"
// Largest offset four base-255 digits hold: 255^4 - 1.
const uint64_t SFF_INDEX_MAX_4_DIGITS = 0xFC05FC00ULL;

enum SffIndexKind { SFF_INDEX_NONE, SFF_INDEX_MFT, SFF_INDEX_SRT, SFF_INDEX_OTHER };

struct SffIndexInfo {
    SffIndexKind kind = SFF_INDEX_NONE;
    bool knownVersion = false;     // "1.00" or "1.01"
    uint32_t manifestLength = 0;   // ".mft" only
    uint32_t entryLength = 0;      // E of ".mft"; index length - 8 for ".srt"
    uint64_t manifestOffset = 0;   // absolute file offsets
    uint64_t entriesOffset = 0;
};

// 4 when the index offset fits four digits, else 6.
int sffIndexDigits(uint64_t indexOffset);
const char* sffIndexVersion(int digits);  // "1.00" or "1.01"
// `digits` base-255 digits of `offset`, most significant first.
void sffEncodeIndexOffset(uint64_t offset, int digits, unsigned char* out);
// Accession, 0x00, digits, 0xFF.
inline uint64_t sffIndexEntryLength(size_t accnoLength, int digits) { return accnoLength + digits + 2; }

// Decodes the first bytes of an index section (8, or 16 for ".mft"; fewer
// give false). Offsets are made absolute with the header's index offset.
bool sffParseIndexHead(const unsigned char* bytes, size_t n, const SffCommonHeader& h, SffIndexInfo& info);
// Reads the head of the index of a seekable file; kind NONE when the index
// length is 0.
SffStatus sffReadIndexInfo(SffReader& reader, SffIndexInfo& info);
// The manifest text of a ".mft" index ("" for other kinds).
SffStatus sffReadManifest(SffReader& reader, const SffIndexInfo& info, std::string& text);
// The entry data of an ".mft" or ".srt" index, trailing 0x00 bytes dropped.
SffStatus sffReadIndexEntries(SffReader& reader, const SffIndexInfo& info, std::vector<unsigned char>& entries);

// Record offset of `accno` in the entry data, 0 when absent (no record lies
// at offset 0). Never reads outside [entries, entries + length).
uint64_t sffIndexLookup(const unsigned char* entries, size_t length, const char* accno);
