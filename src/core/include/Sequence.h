// One read as a reader delivers it: accession, all bases packed, clip
// points, per-base flow numbers, flowgram, qualities and the optional FASTA
// description annotations.
//
// Bases, qualities and flow numbers are stored untrimmed at 0-based indexes;
// trimStart and trimEnd are inclusive stored indexes. Queries take 1-based
// positions within the trimmed read (position p is stored index
// trimStart + p - 1), except getRawQualityScore, which is untrimmed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "CompressedSimpleDNA.h"
#include "SeqAnnot.h"
#include "stringbuffer.h"

class Sequence {
public:
    Sequence();
    ~Sequence();
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    // Prepares the read for the next fill; the quality array is kept.
    void clear();

    // Stores the bases (always in the 3-bit layout) and sets length to n;
    // the clip points are left for the reader to set.
    void setSequence(int n, const char* text);
    void setSequence(const std::string& s) { setSequence((int)s.length(), s.data()); }
    void setQualityScores(int n, const uint8_t* scores);
    void setFlowIndex(int n, const uint16_t* flows);
    void setFlowgram(int n, const uint16_t* signals);
    void setSeqAnnot(const SeqAnnot& a);
    // Turns the read into its reverse complement, once.
    void flip();

    int getId() const { return id; }
    int getLength() const { return length; }

    // Appends trimmed bases startPos..endPos (inclusive) to out.
    void getSubstring(stringbuffer& out, int startPos, int endPos) const;
    // Quality at 1-based untrimmed position pos.
    int getRawQualityScore(int pos) const;
    int getFlowSignalAtBase(int pos) const;
    // Length of the run of equal bases holding pos.
    int getNmerSize(int pos) const;
    // First position of that run; on strand 1 its rightmost position.
    int getNmerStartPos(int pos, int strand) const;
    // (length of the first run, start of the last run).
    std::pair<int, int> getEndNmerBases();
    bool isEndNmerBase(int pos);
    // Rounded mean quality of the window pos-8 .. pos+8; 18 without scores.
    int getAvgQualityScore(int pos) const;
    // Expected quality of the run startPos..endPos; 18 without scores.
    int getExpQualityScore(int startPos, int endPos) const;
    // Carry-forward/incomplete-extension score: the larger number of bases
    // called exactly four flows before or after this base's flow.
    int getCafieScore(int pos) const;
    // getCafieScore of every trimmed base, in linear time (flow numbers must
    // ascend along the read, as in an unflipped read).
    void getCafieScores(std::vector<int>& scores) const;

    int id;
    stringbuffer accno;
    int length;
    int trimStart;
    int trimEnd;
    int leftNmerLen;     // 0 = end runs not computed yet
    int rightNmerStart;
    CompressedSimpleDNA bases;
    std::vector<uint16_t> flowIndex;  // 1-based flow number per stored base
    std::vector<uint16_t> flowgram;   // signal x 100 per flow
    bool flipped;
    int qualCapacity;
    int numQualityScores;
    uint8_t* qualityScores;
    SeqAnnot* seqAnnot;

private:
    char _base(int pos) const { return bases.at(trimStart + pos - 1); }
    int _qual(int pos) const { return qualityScores[trimStart + pos - 1]; }
    int _flow(int pos) const { return flowIndex.at(trimStart + pos - 1); }
    void _checkPos(int pos) const;
    // Fills leftNmerLen and rightNmerStart; the backward scan for the last
    // run stops at the first run or at position 1.
    void _computeEndNmers(bool stopAtFirstRun);
};
