/*
 * Stores many reads by non-negative id, packing each base and a three-level quality class into one
 * 4-bit nibble, and places reads one after another in large pages. setSequence reserves a 2-byte
 * length header plus one byte per two bases, and reuses a read's old slot when the new read is no
 * longer. _decode splits a position range into an odd leading half-byte, whole bytes and a
 * trailing half-byte. getSequence and getScores turn those pieces into characters or scores
 * through static tables that initCompressedDNASet fills once.
 */
#include "CompressedDNASet.h"

#include <algorithm>
#include <cstring>

#include "SafeAlloc.h"
#include "Util.h"

bool CompressedDNASet::initFlag = false;
int CompressedDNASet::char2idx[256];
int CompressedDNASet::score2idx[256];
// idx2bits is indexed by quality class plus 4 times base index. bits2char and bits2score hold two
// entries per byte value, low nibble first, so one 2-byte copy decodes a whole byte.
unsigned char CompressedDNASet::idx2bits[24];
unsigned char CompressedDNASet::bits2char[512];
unsigned char CompressedDNASet::bits2score[512];

// curPageOffset starts at SET_PAGE_SIZE so that the first setSequence finds no room and allocates
// the page list and the first page.
CompressedDNASet::CompressedDNASet() : pageList(nullptr), curPage(0), curPageOffset(SET_PAGE_SIZE) {
    initCompressedDNASet();
}

void CompressedDNASet::initCompressedDNASet() {
    if (initFlag) return;
    // Any byte other than A, C, G, T and '-' is stored as N (index 4), lowercase letters included.
    for (int i = 0; i < 256; i++) char2idx[i] = 4;
    char2idx['A'] = 0;
    char2idx['C'] = 1;
    char2idx['G'] = 2;
    char2idx['T'] = 3;
    char2idx['N'] = 4;
    char2idx['-'] = 5;
    // Quality classes are 1 for 0-13, 2 for 14-26, 3 for 27-99 and 0 for 100 and above; class 0
    // gets the same code as class 1 below.
    for (int q = 0; q < 256; q++) score2idx[q] = q <= 13 ? 1 : q <= 26 ? 2 : q <= 99 ? 3 : 0;
    for (int c = 0; c < 6; c++) {
        for (int s = 0; s < 4; s++) {
            unsigned char bits;
            // The nibble code is 3 * base + level, with level 0 for classes 0 and 1, 1 for class 2
            // and 2 for class 3; N and '-' drop the quality as 12 and 13. Example: 'G' with score
            // 30 is class 3, base 2, code 3*2+2 = 8.
            if (c < 4)
                bits = (unsigned char)(3 * c + (s <= 1 ? 0 : s - 1));
            else
                bits = (unsigned char)(c == 4 ? 12 : 13);
            idx2bits[s + 4 * c] = bits;
        }
    }
    // idx2bits only holds codes 0-13, so 14 and 15 never come from setSequence. Codes 12 and up
    // decode to score 0; below that nibble % 3 picks the level, so code 8 gives 'G' with HQ_SCORE.
    static const char NIBBLE_CHAR[16] = {'A', 'A', 'A', 'C', 'C', 'C', 'G', 'G',
                                         'G', 'T', 'T', 'T', 'N', '-', '*', '*'};
    static const unsigned char CLASS_SCORE[3] = {LQ_SCORE, MQ_SCORE, HQ_SCORE};
    for (int b = 0; b < 256; b++) {
        for (int half = 0; half < 2; half++) {
            int nibble = half ? b >> 4 : b & 15;
            bits2char[2 * b + half] = (unsigned char)NIBBLE_CHAR[nibble];
            bits2score[2 * b + half] = nibble < 12 ? CLASS_SCORE[nibble % 3] : 0;
        }
    }
    initFlag = true;
}

CompressedDNASet::~CompressedDNASet() {
    if (!pageList) return;
    // curPage only moves forward right before its page is allocated, so pages 0 through curPage
    // all exist.
    for (int p = 0; p <= curPage; p++) safeFree(pageList[p]);
    safeFree(pageList);
}

void CompressedDNASet::setSequence(int seqId, int len, const char* bases, const unsigned char* quals) {
    SAFE_ASSERT(seqId >= 0 && len >= 0);
    // Storing a cut length would hand back a different read later.
    if (len > MAX_SEQ_LEN)
        die("Error:  Read %d has %d bases; reads of more than %d bases cannot be stored.\n", seqId, len,
            MAX_SEQ_LEN);
    unsigned char* buf = nullptr;
    // A read no longer than the stored one overwrites it in place and leaves its spare bytes
    // unused; otherwise a fresh slot is taken and the old one is abandoned.
    if (length(seqId) >= len && getBuffer(seqId)) {
        buf = pageList[seqPage[seqId]] + seqOffset[seqId];
    } else {
        // Ids that are skipped over while growing are marked UINTNULL.
        while ((size_t)seqId >= seqPage.size()) {
            seqPage.push_back(UINTNULL);
            seqOffset.push_back(0);
        }
        // This is ceil(len/2) data bytes plus the 2-byte header; len 5 gives 5 - 2 + 2 = 5 bytes.
        unsigned int newbuflen = (unsigned int)(len - len / 2 + 2);
        // A read never straddles pages; if it does not fit, the rest of the page stays unused and
        // a new page starts, up to MAX_PAGES in all.
        if (curPageOffset + newbuflen > SET_PAGE_SIZE) {
            if (!pageList) {
                pageList = (unsigned char**)safeMalloc((unsigned int)(MAX_PAGES * sizeof(unsigned char*)));
                curPage = 0;
            } else {
                if (curPage + 1 > MAX_PAGES - 1) die("Error:  The computation ran out of memory.\n");
                curPage++;
            }
            pageList[curPage] = (unsigned char*)safeMalloc(SET_PAGE_SIZE);
            curPageOffset = 0;
        }
        SAFE_ASSERT(curPageOffset + newbuflen <= SET_PAGE_SIZE);
        seqPage[seqId] = (uint32_t)curPage;
        seqOffset[seqId] = (uint16_t)curPageOffset;
        buf = pageList[curPage] + curPageOffset;
        curPageOffset += newbuflen;
    }
    setuint16(buf, (unsigned int)len);
    unsigned char* out = buf + 2;
    auto nibble = [&](int i) {
        // With no quality array, every base is coded as if its score were MQ_SCORE.
        int q = quals ? quals[i] : MQ_SCORE;
        return idx2bits[score2idx[q] + 4 * char2idx[(unsigned char)bases[i]]];
    };
    int i = 0;
    // Even positions go in the low nibble and odd ones in the high nibble; for an odd length the
    // last byte has a zero high nibble.
    for (; i + 1 < len; i += 2) *out++ = (unsigned char)((nibble(i + 1) << 4) | nibble(i));
    if (i < len) *out = nibble(i);
}

template <typename One, typename Run>
void CompressedDNASet::_decode(int seqId, int start, int len, One one, Run run) const {
    const unsigned char* buf = getBuffer(seqId);
    SAFE_ASSERT(buf != __null);
    SAFE_ASSERT(start >= 0 && start + len - 1 < length(seqId));
    const unsigned char* p = buf + 2 + start / 2;
    int pos = start;
    const int end = start + len;
    if (pos < end && (pos & 1)) {
        one(*p++, 1);
        pos++;
    }
    const int whole = (end - pos) / 2;
    if (whole > 0) run(p, whole);
    p += whole;
    pos += 2 * whole;
    if (pos < end) one(*p, 0);
}

void CompressedDNASet::getSequence(int seqId, stringbuffer& out, int start, int len) const {
    // Decoded in chunks so that out grows once per chunk, not once per base.
    char chunk[512];
    int n = 0;
    auto flushFull = [&]() {
        // Flushing at 511 or more characters leaves at most 510, so the bulk path always has room
        // for at least one byte (two characters) and its loop keeps moving.
        if (n + 1 >= (int)sizeof(chunk)) {
            out.append(chunk, n);
            n = 0;
        }
    };
    _decode(
        seqId, start, len,
        [&](unsigned char b, int half) {
            chunk[n++] = (char)bits2char[2 * b + half];
            flushFull();
        },
        [&](const unsigned char* bytes, int count) {
            while (count > 0) {
                // Takes as many whole bytes as the free space holds, two characters each, and
                // copies their 2-byte table entries four at a time, then one at a time.
                const int k = std::min(count, ((int)sizeof(chunk) - n) / 2);
                char* to = chunk + n;
                int i = 0;
                for (; i + 4 <= k; i += 4, to += 8) {
                    memcpy(to, bits2char + 2 * (size_t)bytes[i], 2);
                    memcpy(to + 2, bits2char + 2 * (size_t)bytes[i + 1], 2);
                    memcpy(to + 4, bits2char + 2 * (size_t)bytes[i + 2], 2);
                    memcpy(to + 6, bits2char + 2 * (size_t)bytes[i + 3], 2);
                }
                for (; i < k; i++, to += 2) memcpy(to, bits2char + 2 * (size_t)bytes[i], 2);
                n += 2 * k;
                bytes += k;
                count -= k;
                flushFull();
            }
        });
    if (n > 0) out.append(chunk, n);
}

// out must have room for len bytes; it is advanced as the scores are written.
void CompressedDNASet::getScores(int seqId, unsigned char* out, int start, int len) const {
    _decode(
        seqId, start, len, [&](unsigned char b, int half) { *out++ = bits2score[2 * b + half]; },
        [&](const unsigned char* bytes, int count) {
            for (int i = 0; i < count; i++, out += 2) memcpy(out, bits2score + 2 * (size_t)bytes[i], 2);
        });
}

void CompressedDNASet::getScores(int seqId, std::vector<unsigned char>& out, int start, int len) const {
    // Appends after what out already holds; a negative len adds nothing.
    const size_t at = out.size();
    out.resize(at + (size_t)(len > 0 ? len : 0));
    getScores(seqId, out.data() + at, start, len);
}
