// The trimmed bases of every read of the read store, indexed by read id:
// one nibble per base carrying the base and a three-level quality class,
// entries (big-endian 16-bit length, then the nibbles) packed back to back
// into 64 KiB pages.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "BinaryIO.h"
#include "Failure.h"
#include "stringbuffer.h"

class CompressedDNASet {
public:
    static constexpr int HQ_SCORE = 33;
    static constexpr int MQ_SCORE = 20;
    static constexpr int LQ_SCORE = 9;
    static constexpr unsigned int SET_PAGE_SIZE = 65536;
    static constexpr int MAX_PAGES = 1000000;
    // The length field is 16 bits: longer reads are refused.
    static constexpr int MAX_SEQ_LEN = 65535;
    static constexpr uint32_t UINTNULL = 0xFFFFFFFEu;

    CompressedDNASet();
    // Frees the pages and the page table.
    ~CompressedDNASet();
    CompressedDNASet(const CompressedDNASet&) = delete;
    CompressedDNASet& operator=(const CompressedDNASet&) = delete;
    // Builds the class-wide code tables once.
    static void initCompressedDNASet();

    // quals may be null: every base then gets class 20.
    void setSequence(int seqId, int len, const char* bases, const unsigned char* quals);
    // Appends bases start .. start+len-1 to out.
    void getSequence(int seqId, stringbuffer& out, int start, int len) const;
    void getScores(int seqId, unsigned char* out, int start, int len) const;
    void getScores(int seqId, std::vector<unsigned char>& out, int start, int len) const;

    const unsigned char* getBuffer(int seqId) const {
        if (seqId < 0 || (size_t)seqId >= seqPage.size() || seqPage[seqId] == UINTNULL) return nullptr;
        return pageList[seqPage[seqId]] + seqOffset[seqId];
    }
    int length(int seqId) const {
        const unsigned char* buf = getBuffer(seqId);
        return buf ? (int)getuint16(buf) : 0;
    }
    char at(int seqId, int pos) const {
        const unsigned char* buf = getBuffer(seqId);
        SAFE_ASSERT(buf != __null && pos >= 0 && pos < length(seqId));
        return (char)bits2char[(pos & 1) + 2 * buf[2 + pos / 2]];
    }
    int getScore(int seqId, int pos) const {
        const unsigned char* buf = getBuffer(seqId);
        SAFE_ASSERT(buf != __null && pos >= 0 && pos < length(seqId));
        return bits2score[(pos & 1) + 2 * buf[2 + pos / 2]];
    }

    // Page table (MAX_PAGES slots, allocated on the first store) and pages.
    unsigned char** pageList;
    int curPage;
    unsigned int curPageOffset;
    std::deque<uint32_t> seqPage;
    std::deque<uint16_t> seqOffset;

    static bool initFlag;
    static int char2idx[256];
    static int score2idx[256];
    static unsigned char idx2bits[24];
    static unsigned char bits2char[512];
    static unsigned char bits2score[512];

private:
    // Walks bases start .. start+len-1 of a stored entry. A first base in a
    // byte's high nibble and a last base in a low nibble come alone, as
    // one(byte, nibble); the whole bytes between come as run(bytes, count).
    // bits2char and bits2score hold each byte's two values side by side,
    // low nibble first, so a whole byte copies as two values at once.
    template <typename One, typename Run>
    void _decode(int seqId, int start, int len, One one, Run run) const;
};
