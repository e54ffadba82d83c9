// A rectangular multiple alignment cut out of the chord graph: chord regions
// laid side by side into one run of columns, every chord node that overlaps
// a region a piece of a row, pieces of one read in consecutive regions
// joined into one row. Cells carry the base, its sequence position and, by
// mode, its flow signal, flow index and quality; columns carry counts,
// homopolymer groups and duplicate-aware depths.
//
// Coordinates: chord columns (0-based, per chord), alignment columns
// (0-based, the regions end to end) and sequence positions (1-based).
//
// One thread at a time. Storage grows in blocks of 400 rows or columns and
// is reused by the next set; the Sequence objects are the read store's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AlignmentDiff.h"
#include "ChordNode.h"
#include "SignalGrouping.h"
#include "stringbuffer.h"

class Chord;
class ChordMatrix;
struct SVstats;
struct VarStats;
class SeqCache;
class Sequence;
class Threshold;

struct ChordRegion {
    int chordId = -2;  // -2: a run of unknown bases with no chord behind it
    int startCol = 0;
    int endCol = 0;  // exclusive
    bool inTarget = false;
    bool inExtTarget = false;
    bool flip = false;  // laid reverse-complemented

    ChordRegion() = default;
    ChordRegion(int id, int start, int end, bool flipped = false)
        : chordId(id), startCol(start), endCol(end), flip(flipped) {}
    int width() const { return endCol - startCol; }
};

// One chord node that overlaps one region.
struct RowElem {
    int regionIdx;
    bool flip;
    ChordNodePtr node;
};

// A run of RowElems that becomes one row.
struct ElemSection {
    int firstElem, lastElem;  // inclusive
    int startCol, endCol;     // alignment columns, end exclusive
    int leftExt, rightExt;
    bool flip;
};

struct AlignRow {
    int unused;  // always -2
    Sequence* seq;
    int seqId;
    int dupIdx;    // row of the duplicate group's representative; -2 before grouping
    int dupCount;  // members of the group
    int startCol, endCol;  // end exclusive
    // Columns between the row's first (last) base and the alignment edge of
    // its first (last) region, where the read goes on in other chords.
    int leftExt, rightExt;
    int seqStart, seqEnd;  // positions of the first and last base in column order; -2 unknown
    int isReverse;
    int numDiffs;
    bool isRef, hasN, hasFlowgram, hasQuality;
};

struct AlignCell {
    char base;  // A C G T N, '-' gap, ' ' nothing laid
    uint8_t qual;     // bit 0 outsideEndNmer, bits 1-7 quality
    uint8_t expQual;  // bit 0 diffFlag, bits 1-7 expected quality
    uint8_t snp;      // low nibble snpMode, high nibble snpModeRef
    uint8_t cafieScore;
    uint8_t refNmerLen;
    // Flow index of the base (mode 3: its homopolymer start; reference row
    // in mode 2: its homopolymer number); 0 none. Columns and positions run
    // past 32767 in long alignments, so these are full ints.
    int flowIdx;
    int seqPos;
    int rowNmerStart, rowNmerEnd;
    uint16_t signal;  // x 100
    int16_t nmerCall;

    bool outsideEndNmer() const { return qual & 1; }
    int quality() const { return qual >> 1; }
    void setQuality(int q) { qual = (uint8_t)((q << 1) | (qual & 1)); }
    bool diffFlag() const { return expQual & 1; }
    int expQuality() const { return expQual >> 1; }
    void setExpQuality(int q) { expQual = (uint8_t)((q << 1) | (expQual & 1)); }
    int snpMode() const { return snp & 0xF; }
    void setSnpMode(int m) { snp = (uint8_t)((snp & 0xF0) | (m & 0xF)); }
    int snpModeRef() const { return snp >> 4; }
    void setSnpModeRef(int m) { snp = (uint8_t)((snp & 0x0F) | ((m & 0xF) << 4)); }
};

struct AlignColumn {
    char consBase;
    char chordBase;
    bool inExtTarget, inTarget;
    int depth;
    int baseCounts[8];  // by sequence base code
    int numSignal;
    int consScore;
    int consSignalX100;
    int nmerStartCol, nmerEndCol;
    int consNmerLen, refNmerLen;
    int sigCount;
    int firstRow;    // first non-reference row covering the column; -2 none
    int lastRowEnd;  // one past the last such row; -2 none
    float sigSum, sigSumSq, sigMean;
    float consSignal;
    int colId;
    int uniqueDepth;
};

class Alignment {
public:
    static const int BLOCK = 400;

    Alignment();
    ~Alignment();
    Alignment(const Alignment&) = delete;
    Alignment& operator=(const Alignment&) = delete;

    // ---- Construction ----
    void set(ChordMatrix* cm, const std::vector<ChordRegion>& regions, bool loadSeqs, int mode);
    void set(ChordMatrix* cm, const ChordRegion& region, bool loadSeqs, int mode);
    void set(ChordMatrix* cm, Chord* chord, int startCol, int endCol, bool loadSeqs, int mode);
    void set(ChordMatrix* cm, Chord* chord, bool loadSeqs, int mode);
    // One-row alignment of a reference whose chords hold only it.
    void fastset(ChordMatrix* cm, const std::vector<ChordRegion>& regions);

    void allocMatrix(int rowCount, int colCount);
    void allocTrueCells(int rowCount, int colCount);
    void setInitRows(ChordMatrix* cm, bool loadSeqs);
    void setInitCells();
    bool setRowInfo(ChordMatrix* cm, int width, bool final);
    void setRowInfoPart2(bool loadSeqs);
    void setAvgQualityScore();
    void setRowFillSeqPos();

    // Entries of chordRegList whose alignment columns overlap [startCol, endCol).
    void getChordRegionList(int startCol, int endCol, std::vector<ChordRegion>& out) const;

    // ---- Homopolymer groups and duplicates ----
    void setNmerCols();
    void setDuplicates(ChordMatrix* cm);
    void incrementUniqueDepth(int startCol, int endCol);
    int getRefNmer(int col) const;
    bool isMultimerChange(int col) const;
    int getCellSnpMode(int row, int col) const;
    // The reference row's character at col ('-' when row 0 is no reference
    // or does not cover col).
    char getReference(int col) const;

    // ---- Printing and queries ----
    void print(FILE* fp, int startCol, int endCol, int width, int refPos);
    std::pair<int, int> getAlignedSeq(int row, stringbuffer& out, int from, int to) const;
    bool getRowAccNo(int row, stringbuffer& out) const;
    const char* getRefAccNo();
    int getRefSeqId() const;
    int getRowSeqId(int row) const;
    int getRowNum(int seqId) const;
    void getRowNums(const std::vector<int>& seqIds, std::vector<int>& out, bool byDuplicate) const;
    void getSeqIdsCoveringCol(int col, std::vector<int>& out, bool all) const;
    int getSeqPos(int row, int col, int mode) const;
    int getReferencePos(int col) const;
    bool getColFromRefPos(int refPos, int startCol, int& col) const;
    bool getNucFreqs(int col, std::vector<std::pair<int, int> >& freqs) const;
    void getSignalList(int col, std::string& out) const;

    // ---- Variant and structural-variant reports (AlignmentReports.cpp) ----
    // The variant line, then (unless lineOnly) the reads around the variant.
    // True when the variant's frequency is at least 10 % (false in lineOnly
    // mode, and for a null fp). The int, the second bool and the pattern are
    // not read.
    bool varPrint(FILE* fp, int startCol, int endCol, int, bool repsOnly, bool, bool byId,
                  const std::vector<int>& varRows, const VarStats& stats,
                  const std::vector<std::pair<int, char> >& pattern, bool lineOnly);
    // The reads around a structural variant, appended to out, after
    // refreshing the cluster's summary (sv may be null). 0 after a
    // summary-only call, else 1.
    int svPrint(stringbuffer& out, int startCol, int endCol, int, bool repsOnly, bool, bool refLabel,
                const std::vector<int>& varRows, const VarStats& stats,
                const std::vector<std::pair<int, char> >& pattern, bool summaryOnly, const SVstats* sv,
                const std::vector<int>& otherRows, bool firstRowOnly);

    int getNumRows() const { return numRows; }
    int getNumCols() const { return numCols; }
    const AlignRow& getRow(int row) const { return rows[row]; }
    const AlignColumn& getCol(int col) const { return cols[col]; }
    const AlignCell& getCell(int row, int col) const { return cells[row][col]; }
    bool hasRefRow() const { return numRows > 0 && rows[0].isRef; }

    // ---- Flow-signal consensus (AlignmentConsensus.cpp) ----
    // Classifies every read's cell at each homopolymer group; the last step of set.
    void setConsSnpMode(int loadSeqs);
    // The consensus per group; without a threshold only the signals.
    void newComputeConsensus(Threshold* threshold);
    void computeConsensus(Threshold* threshold);
    void computeConsensusSignals();
    // Places `count` called bases on the group startCol..endCol (inclusive).
    void setConsensusCols(int startCol, int endCol, int count, const std::vector<int>& scores);
    float getSignal(int col) const;
    int getNumSignal(int col) const;
    float getSignalStddev(int col) const;

    // ---- Signal statistics (AlignmentTrace.cpp) ----
    // Sorts `signals` (at least one); statistics of the tightest four fifths.
    void computeSignalStats(std::vector<int>& signals, int& count, float& sum, float& sumOfSquares, float& median);
    // Signal in hundredths to count, as a text histogram in tenths.
    void writeSignalHistogram(FILE* fp, const std::map<int, int>& histogram);
    void printSignalDistribution(FILE* fp, int col);
    // Counts the signals of the reads' cells at col, binned to tenths.
    void getSignalsAtCol(std::map<int, int>& histogram, int col);

    // ---- Variant differences (AlignmentVariants.cpp) ----
    void newGetDifferences(int startCol, int endCol, std::vector<Diff>& out);
    std::pair<int, int> expandMatchingRows(int startCol, int endCol, const std::vector<int>& rowList,
                                           const std::vector<int>& unused, bool verbose);
    void getMatchingRows(int startCol, int endCol, const std::vector<std::pair<int, char> >& pattern,
                         const stringbuffer& a, const stringbuffer& b, std::vector<int>& matching,
                         std::vector<int>& nonMatching, bool verbose);
    void newGetVarRows(int startCol, int endCol, const std::vector<int>& exclude, std::vector<int>& out);
    void computeACEBS(int startCol, int endCol, std::vector<std::pair<int, int> >& out);

    // ---- Members ----
    int numRows;
    int numCols;
    std::vector<AlignRow> rows;
    std::vector<AlignColumn> cols;
    AlignCell** cells;
    AlignCell** trueCells;
    int* trueCellCols;
    int numTrueRows;
    std::vector<ChordRegion> chordRegList;
    SeqCache* seqCache;
    int alignMode;
    int totalAlignLen;
    bool isMapping;
    bool hasTargets;
    std::vector<int> regionStartCols;
    std::vector<RowElem> rowElems;
    std::vector<ElemSection> elemSections;
    stringbuffer nodeSeqBuf;
    std::vector<AlignCell> rowBuf;
    std::vector<std::pair<int, int> > nmerStartLens;
    std::vector<std::pair<int, int> > nmerLens;
    std::vector<int> dupRows;
    // Consensus scratch, reused from group to group.
    std::vector<QuickBin> quickBins;
    std::vector<CONS_SIGNAL> consSignals;
    std::vector<CONS_SIGNAL> partialSignals;
    std::vector<int> callScores;
    std::vector<std::pair<int, int> > signalGroups;  // (group signal, quality sum)
    std::vector<int> seenDupReps;
    std::vector<bool> selectedCols;

private:
    bool _isRefSeq(int seqId) const;
    bool _hasAlignFlag(int seqId) const;
    bool _effReverse(const RowElem& e) const;
    bool _continuesSection(ChordMatrix* cm, int prev, int pos) const;
    void _closeSection(ChordMatrix* cm, int first, int last);
    void _columnChars(ChordMatrix* cm, bool second);
    void _limitDepth(int cap);
    void _layNode(ChordMatrix* cm, const RowElem& e, ElemSection& section, int width);
    void _initColumn(AlignColumn& c);
    void _countInGroup(std::vector<std::pair<int, int> >& hist, int len);
    void _setGroup(int first, int last);
    void _extendRowEdges();
    void _compareReference();
};
