/*
 * Holds one DNA sequence in packed form: 2 bits per base, four to a byte, when every letter is A,
 * C, G or T and the caller allows it; otherwise 3 bits per base, five to a 16-bit word whose top
 * bit marks the word as high quality. Bases after the last whole unit stay unpacked in tail, so
 * packedLen is a multiple of the unit and fewer than one unit of bases sit in tail. at decodes one
 * base; getSequence copies whole units through text tables that are built once. Quality is kept
 * only in 3-bit mode, as one flag per word plus one for the tail.
 */
#include "CompressedSimpleDNA.h"

#include <array>
#include <cstring>

#include "Util.h"

namespace {

// 3-bit codes. Unlike SeqUtil's base code, IUB letters become "*" (6) here
// and "N" is recognised by name.
constexpr std::array<uint8_t, 256> makeChar2Bits() {
    // Every byte starts at 6. Lowercase acgtn share the uppercase codes, so packed bases decode as
    // uppercase.
    std::array<uint8_t, 256> t{};
    for (auto& c : t) c = 6;
    const char letters[] = "ACGTN-*";
    const char lower[] = "acgtn";
    for (int i = 0; i < 7; i++) t[(unsigned char)letters[i]] = (uint8_t)i;
    for (int i = 0; i < 5; i++) t[(unsigned char)lower[i]] = (uint8_t)i;
    return t;
}

constexpr std::array<uint8_t, 256> makeTwoChar2Bits() {
    std::array<uint8_t, 256> t{};
    for (auto& c : t) c = 4;  // not storable in 2 bits
    const char letters[] = "ACGT";
    const char lower[] = "acgt";
    for (int i = 0; i < 4; i++) {
        t[(unsigned char)letters[i]] = (uint8_t)i;
        t[(unsigned char)lower[i]] = (uint8_t)i;
    }
    return t;
}

constexpr std::array<uint8_t, 256> char2bits = makeChar2Bits();
constexpr char bits2char[] = "ACGTN-*";
// Shift of each position inside a unit, with the first base in the highest field; position 2 of a
// word sits at bits 6-8.
constexpr int maskshift[5] = {12, 9, 6, 3, 0};
constexpr std::array<uint8_t, 256> two_char2bits = makeTwoChar2Bits();
constexpr char two_bits2char[] = "ACGT";
constexpr int two_maskshift[4] = {6, 4, 2, 0};

// 7^5 = 16807 words whose five fields all lie in 0-6.
const int NUM_WORD_CODES = 7 * 7 * 7 * 7 * 7;
// Word value (low 15 bits) -> its five decoded characters; null for words
// holding a field above 6.
const char* bitsword2string[1 << 15];
// Each decoded word takes exactly 5 characters with no terminator.
char bitswordBuffer[NUM_WORD_CODES * 5];
const char* two_bitsword2string[256];
char two_bitswordBuffer[256 * 4];

void buildTables() {
    char* out = bitswordBuffer;
    // a*4096 + b*512 + c*64 + d*8 + e is the 15-bit word with a in the top field, as setSequence
    // packs it. Codes 0,1,2,3,4 ('ACGTN') map to 512+128+24+4 = 668.
    for (int a = 0; a < 7; a++)
        for (int b = 0; b < 7; b++)
            for (int c = 0; c < 7; c++)
                for (int d = 0; d < 7; d++)
                    for (int e = 0; e < 7; e++) {
                        out[0] = bits2char[a];
                        out[1] = bits2char[b];
                        out[2] = bits2char[c];
                        out[3] = bits2char[d];
                        out[4] = bits2char[e];
                        bitsword2string[a * 4096 + b * 512 + c * 64 + d * 8 + e] = out;
                        out += 5;
                    }
    out = two_bitswordBuffer;
    // Every byte value is a valid 2-bit group, so all 256 entries are filled.
    for (int a = 0; a < 4; a++)
        for (int b = 0; b < 4; b++)
            for (int c = 0; c < 4; c++)
                for (int d = 0; d < 4; d++) {
                    out[0] = two_bits2char[a];
                    out[1] = two_bits2char[b];
                    out[2] = two_bits2char[c];
                    out[3] = two_bits2char[d];
                    two_bitsword2string[a * 64 + b * 16 + c * 4 + d] = out;
                    out += 4;
                }
}

}  // namespace

void CompressedSimpleDNA::initCompressedSimpleDNA() {
    // A function-local static is built exactly once even when the first
    // instances are made on several threads at once.
    static const bool built = (buildTables(), true);
    (void)built;
}

CompressedSimpleDNA::CompressedSimpleDNA()
    : seqlen(0),
      packedLen(0),
      capacity(0),
      words(nullptr),
      twoBitBytes(nullptr),
      tail{0, 0, 0, 0},
      scoresSet(false),
      tailHighQual(false),
      twoBitsFlag(false) {
    initCompressedSimpleDNA();
}

CompressedSimpleDNA::~CompressedSimpleDNA() {
    delete[] words;
    delete[] twoBitBytes;
}

void CompressedSimpleDNA::setSequence(int len, const char* text, bool allowTwoBits) {
    SAFE_ASSERT(len >= 0);
    bool twoBits = allowTwoBits;
    // Any character other than A, C, G or T in either case, N included, forces 3-bit mode.
    for (int i = 0; twoBits && i < len; i++)
        if (two_char2bits[(unsigned char)text[i]] > 3) twoBits = false;

    twoBitsFlag = twoBits;
    seqlen = len;
    packedLen = 0;
    if (twoBits) {
        delete[] twoBitBytes;
        // Reallocated on every 2-bit store; len/4+1 bytes covers all whole groups of four.
        twoBitBytes = new uint8_t[len / 4 + 1];
        unsigned byte = 0;
        for (int i = 0; i + 4 <= len; i += 4) {
            byte = 0;
            for (int k = 0; k < 4; k++) byte = (byte << 2) | two_char2bits[(unsigned char)text[i + k]];
            twoBitBytes[i / 4] = (uint8_t)byte;
            packedLen += 4;
        }
    } else {
        // The word array is kept for later stores that fit.
        if (!words || capacity < len / 5) {
            // When it is too small, the array is replaced with 40 spare words beyond len/5.
            delete[] words;
            capacity = len / 5 + 40;
            words = new uint16_t[capacity];
        }
        for (int i = 0; i + 5 <= len; i += 5) {
            unsigned word = 0;
            // Example len 12: words 0 and 1 take bases 0-9, packedLen ends at 10, and bases 10-11
            // go to tail.
            for (int k = 0; k < 5; k++) word = (word << 3) | char2bits[(unsigned char)text[i + k]];
            words[i / 5] = (uint16_t)word;
            packedLen += 5;
        }
    }
    // Tail characters are copied as given, so at returns them in their original case.
    if (len > packedLen) memcpy(tail, text + packedLen, (size_t)(len - packedLen));
    // Quality flags from an earlier sequence no longer apply.
    scoresSet = false;
    tailHighQual = false;
}

void CompressedSimpleDNA::append(char c) {
    SAFE_ASSERT(!twoBitsFlag);
    scoresSet = false;
    tailHighQual = false;
    int tailLen = seqlen - packedLen;
    // Up to four bases wait in tail; a fifth packs all five into a new word at packedLen/5 and
    // empties tail. That word's quality bit is clear, and scoresSet was cleared above.
    if (tailLen < 4) {
        tail[tailLen] = c;
        seqlen++;
        return;
    }
    unsigned word = 0;
    for (int k = 0; k < 4; k++) word = (word << 3) | char2bits[(unsigned char)tail[k]];
    word = (word << 3) | char2bits[(unsigned char)c];
    int index = packedLen / 5;
    if (index >= capacity) {
        // Capacity doubles, or becomes 1 from 0, so repeated appends cost amortised constant time.
        int newCapacity = capacity > 0 ? capacity * 2 : 1;
        uint16_t* grown = new uint16_t[newCapacity];
        if (words) memcpy(grown, words, sizeof(uint16_t) * (size_t)capacity);
        delete[] words;
        words = grown;
        capacity = newCapacity;
    }
    words[index] = (uint16_t)word;
    packedLen += 5;
    seqlen++;
}

char CompressedSimpleDNA::at(int pos) const {
    SAFE_ASSERT(pos >= 0 && pos < seqlen);
    if (pos >= packedLen) return tail[pos - packedLen];
    // In 2-bit mode position 7 is byte 1 at shift 0; in 3-bit mode it is word 1, field 2, shift 6.
    if (twoBitsFlag) return two_bits2char[(twoBitBytes[pos / 4] >> two_maskshift[pos % 4]) & 3];
    return bits2char[(words[pos / 5] >> maskshift[pos % 5]) & 7];
}

const char* CompressedSimpleDNA::_unitText(int pos) const {
    if (twoBitsFlag) return two_bitsword2string[twoBitBytes[pos / 4]];
    // The quality bit is masked off so the index stays inside the 15-bit table.
    return bitsword2string[words[pos / 5] & 0x7fff];
}

void CompressedSimpleDNA::getSequence(stringbuffer& out, int start, int len) const {
    SAFE_ASSERT(start >= 0 && start + len - 1 < seqlen);
    if (len <= 0) return;
    // Single bases are emitted until pos reaches a unit boundary.
    int unit = _unit();
    int pos = start;
    int end = start + len;
    while (pos < end && pos % unit != 0) out.append(at(pos++));
    // Whole units decode through the unit-to-text table.
    while (pos + unit < end) {
        out.append(_unitText(pos), unit);
        pos += unit;
    }
    while (pos < end) out.append(at(pos++));
}

void CompressedSimpleDNA::setScores(int numScores, const uint8_t* scores) {
    SAFE_ASSERT(numScores == seqlen);
    // 2-bit sequences keep no quality; scoresSet stays false, so getScore reports NQ_SCORE for
    // them.
    if (twoBitsFlag) return;
    // A word is marked high quality only when all five of its scores reach HQ_THRESHOLD.
    for (int w = 0; w < packedLen / 5; w++) {
        bool high = true;
        for (int k = 0; k < 5; k++)
            if (scores[w * 5 + k] < HQ_THRESHOLD) high = false;
        if (high)
            words[w] |= 0x8000;
        else
            words[w] &= 0x7fff;
    }
    // An empty tail is never high quality; a non-empty one is only when every tail score reaches
    // the threshold.
    tailHighQual = seqlen > packedLen;
    for (int i = packedLen; i < seqlen; i++)
        if (scores[i] < HQ_THRESHOLD) tailHighQual = false;
    scoresSet = true;
}

int CompressedSimpleDNA::getScore(int pos) const {
    SAFE_ASSERT(pos >= 0 && pos < seqlen);
    if (!scoresSet) return NQ_SCORE;
    bool high = pos >= packedLen ? tailHighQual : (words[pos / 5] & 0x8000) != 0;
    return high ? HQ_SCORE : LQ_SCORE;
}

void CompressedSimpleDNA::getScores(std::vector<uint8_t>& out, int start, int len) const {
    if (!scoresSet) {
        // Without scores, len NQ_SCORE values are appended and the range is not checked.
        if (len > 0) out.insert(out.end(), (size_t)len, (uint8_t)NQ_SCORE);
        return;
    }
    SAFE_ASSERT(start >= 0 && start + len - 1 < seqlen);
    for (int pos = start; pos < start + len; pos++) out.push_back((uint8_t)getScore(pos));
}
