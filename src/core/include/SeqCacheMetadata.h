// The fixed per-read record of the read store: two 32-bit words. Word 0 is
// the stored (trimmed) length; word 1 packs the flags byte (bits 0-7), the
// index of the read's input file (bits 8-17) and the 1-based raw start of
// the stored bases (bits 18-31, 0 while unknown).
#pragma once

#include <cstdint>

struct SeqCacheMetadata {
    // Flags byte bits.
    static constexpr uint32_t LEFT_HALF = 0x01;     // mate at id + 1 unless REGISTRY_MATE
    static constexpr uint32_t RIGHT_HALF = 0x02;    // mate at id - 1 unless REGISTRY_MATE
    static constexpr uint32_t REPEAT = 0x04;        // set with MARKED by the repeat marking
    static constexpr uint32_t ALIGN_FLAG = 0x08;    // carried for the alignment code only
    static constexpr uint32_t REFSEQ = 0x10;        // reference sequence
    static constexpr uint32_t MARKED = 0x20;        // counted in numMarkedReads
    static constexpr uint32_t REGISTRY_MATE = 0x40; // mate found through the pair registry
    static constexpr uint32_t PAIR_HALF = LEFT_HALF | RIGHT_HALF;

    static constexpr int FILE_IDX_SHIFT = 8;
    static constexpr uint32_t FILE_IDX_MASK = 0x3FF;  // 10 bits: at most 1024 files
    static constexpr int MAX_FILES = 1024;
    static constexpr int START_SHIFT = 18;
    static constexpr uint32_t START_MASK = 0x3FFF;    // 14 bits
    static constexpr int MAX_START = 16383;

    uint32_t length = 0;
    uint32_t info = 0;

    SeqCacheMetadata() = default;
    SeqCacheMetadata(uint32_t len, uint32_t flags, uint32_t fileIdx, uint32_t start)
        : length(len),
          info((flags & 0xFF) | ((fileIdx & FILE_IDX_MASK) << FILE_IDX_SHIFT) |
               ((start & START_MASK) << START_SHIFT)) {}

    uint32_t getFlags() const { return info & 0xFF; }
    void setFlags(uint32_t flags) { info = (info & ~0xFFu) | (flags & 0xFF); }
    bool hasFlag(uint32_t bit) const { return (info & bit) != 0; }
    void addFlags(uint32_t bits) { info |= (bits & 0xFF); }
    void clearFlags(uint32_t bits) { info &= ~(bits & 0xFF); }

    int getFileIdx() const { return (int)((info >> FILE_IDX_SHIFT) & FILE_IDX_MASK); }
    void setFileIdx(uint32_t idx) {
        info = (info & ~(FILE_IDX_MASK << FILE_IDX_SHIFT)) | ((idx & FILE_IDX_MASK) << FILE_IDX_SHIFT);
    }

    int getStart() const { return (int)(info >> START_SHIFT); }
    // Values above 16383 do not fit the field and are cut to its 14 bits.
    void setStart(uint32_t start) {
        info = (info & ((1u << START_SHIFT) - 1)) | ((start & START_MASK) << START_SHIFT);
    }
};

static_assert(sizeof(SeqCacheMetadata) == 8, "the per-read record stays two words");
