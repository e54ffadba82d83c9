// One sequence packed five bases to a 16-bit word (3 bits each, bit 15 a
// coarse quality bit), or four to a byte when the caller allows it and the
// text is pure A/C/G/T. The last bases that do not fill a unit sit in `tail`
// exactly as given.
#pragma once

#include <cstdint>
#include <vector>

#include "stringbuffer.h"

class CompressedSimpleDNA {
public:
    static const int HQ_THRESHOLD = 20;  // lowest score counted as high quality
    static const int HQ_SCORE = 33;      // reported for a high-quality base
    static const int LQ_SCORE = 13;      // reported for a low-quality base
    static const int NQ_SCORE = 20;      // reported when no scores were set

    CompressedSimpleDNA();
    ~CompressedSimpleDNA();
    CompressedSimpleDNA(const CompressedSimpleDNA&) = delete;
    CompressedSimpleDNA& operator=(const CompressedSimpleDNA&) = delete;

    // Builds the shared decode tables; the constructor calls it.
    static void initCompressedSimpleDNA();

    // Replaces the content by the len characters of text; the 2-bit layout
    // is taken when allowTwoBits is set and every character is A/C/G/T.
    void setSequence(int len, const char* text, bool allowTwoBits);
    // Adds one base at the end (3-bit layout only).
    void append(char c);
    // Appends bases start .. start+len-1 (0-based) to out.
    void getSequence(stringbuffer& out, int start, int len) const;
    char at(int pos) const;
    int getLength() const { return seqlen; }

    // Records the quality bits from one score per base (3-bit layout only).
    void setScores(int numScores, const uint8_t* scores);
    // HQ_SCORE, LQ_SCORE, or NQ_SCORE when no scores were set.
    int getScore(int pos) const;
    void getScores(std::vector<uint8_t>& out, int start, int len) const;

    int seqlen;
    int packedLen;   // bases held in full units; the rest are in tail
    int capacity;    // words allocated in `words`
    uint16_t* words;
    uint8_t* twoBitBytes;
    char tail[4];
    bool scoresSet;
    bool tailHighQual;
    bool twoBitsFlag;

private:
    int _unit() const { return twoBitsFlag ? 4 : 5; }
    const char* _unitText(int pos) const;
};
