// One block of a multiple alignment: up to MAX_CHORD_LEN packed columns,
// the nodes laid into them, the edges at its two ends, optional per-column
// counters with their difference-count log, and the chord's id.
//
// Column code: '*' (no character) 0, A 1, C 2, G 3, T 4, N 5, either case;
// every other byte, '-' included, is stored as 0. Two columns share a byte:
// an even column's code sits in bits 4 to 6 with its space flag in bit 3, an
// odd column's code in bits 0 to 2 with its flag in bit 7.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ChordConstants.h"
#include "ChordEdge.h"
#include "ChordNode.h"
#include "Ptr.h"
#include "ThreadMutex.h"
#include "stringbuffer.h"
#include "threadstatic.h"

// A lighter record of a sequence piece kept on a chord's tag list.
struct TagChordNode {
    int chordId = INTNULL;
    int tagStart = 0;
    int tagEnd = 0;
    int tagStrand = 0;  // 0 forward, else reverse
    TagChordNode* next = nullptr;
    TagChordNode* seqNext = nullptr;
    int reserved[3] = {0, 0, 0};

    TagChordNode* getSeqNext() const { return seqNext; }
};

class ChordUtils {
public:
    // Bytes per counter of a width class.
    static int getSizeOfColDepthType(uint16_t type) { return type == 1 ? 1 : type == 2 ? 2 : 4; }
};

class Chord {
public:
    // One record of the difference-count log: a node gained (+1) or lost (-1)
    // base `ch` at column `col`, where `ch` differs from the column character.
    struct DiffCnt {
        uint16_t col = 0;
        char ch = 0;
        int8_t cnt = 0;
        Ptr<DiffCnt> next;
    };
    typedef Ptr<DiffCnt> DiffCntPtr;

    // A chord without counters gets them when a node is added while it holds
    // more than this many nodes.
    static const int CHORD_THICKNESS_THRESHOLD = 20;
    // Most columns that column insertion may grow a chord to.
    static const int COLUMN_RESERVE = 989;

    static unsigned char char2bits[256];
    static char bits2char[6];
    static int maskshift[2];

    // Builds the code tables and sizes the shared counter-array lists; later
    // calls do nothing. Called once on the main thread before any chord.
    static void doStaticInit();
    static bool isStaticInitDone() { return initFlag; }
    static size_t getNumGlobalColDepthFreeLists();

    Chord(int id, int length, const stringbuffer& colCh, const std::vector<int>& spaceCols, bool isAssembly);
    explicit Chord(bool isAssembly);
    ~Chord();
    Chord(const Chord&) = delete;
    Chord& operator=(const Chord&) = delete;

    int getId() const { return id; }
    void setId(int newId) { id = newId; }
    int getLength() const { return chordLength; }
    int getNumNodes() const { return numNodes; }
    ChordNodePtr getNodeList() const { return nodeList; }
    int getNumEdges(int end) const { return numEdges[end]; }
    ChordEdgePtr getEdges(int end) const { return edges[end]; }
    TagChordNode* getTagList() const { return tagList; }
    int getNumSpaces() const { return numSpaces; }
    int getContigId() const { return contigId; }
    void setContigId(int contig) { contigId = contig; }

    // Columns.
    char getColChar(int col) const { return bits2char[(colChars[col / 2] >> maskshift[col & 1]) & 7]; }
    void setColChar(int col, char ch) {
        const int shift = maskshift[col & 1];
        unsigned char& b = colChars[col / 2];
        b = (unsigned char)((b & ~(7 << shift)) | (char2bits[(unsigned char)ch] << shift));
    }
    void getColChars(stringbuffer& out, int start, int count) const;
    void clearColChars();
    bool spaces_test(int col) const { return (colChars[col / 2] & spaceBit(col)) != 0; }
    void spaces_set(int col, bool on);
    bool isNonDiffGapCol(int offset) const {
        SAFE_ASSERT(offset >= 0 && offset < getLength());
        return spaces_test(offset);
    }
    bool intIsColSpace(int offset) const {
        SAFE_ASSERT(offset >= 0 && offset < getLength());
        return spaces_test(offset);
    }
    // '-' at a space column, else the column character.
    char getConsChar(int col) const { return spaces_test(col) ? '-' : getColChar(col); }
    void setColumns(const stringbuffer& colCh, const std::vector<int>& spaceCols);
    const unsigned char* getPackedColumns() const { return colChars; }

    // Length.
    void setLength(int n);
    void setLengthIfMax(int n);
    bool addColumnCheck(int n) const { return chordLength + n <= COLUMN_RESERVE; }
    bool addColumns(int offset, const stringbuffer& cols);
    void resetNumNodes();
    void resetLength();
    void initializeColInfoArrays() { resetColArray(32, 1); }

    // Column counters and the difference-count log.
    static int getColDepthFreeListIdx(int size, int type);
    static void* allocColArray(int size, int type);
    static void freeColArray(int size, int type, void* array);
    static void freeColArrays();
    // Free-list sizes of a class index, for statistics and tests.
    static size_t getGlobalColDepthFreeListSize(int idx);
    static size_t getThreadColDepthFreeListSize(int idx);
    void resetColArray(int newsize, int newtype);
    bool hasCounters() const { return colDepthType != 0; }
    int getColDepthSize() const { return colDepthSize; }
    int getColDepthType() const { return colDepthType; }
    // Counter values; 0 without counters.
    int getColDepthCount(int col) const { return colDepthType ? _getCounter(colDepths, col) : 0; }
    int getColDiffCount(int col) const { return colDepthType ? _getCounter(colDiffs, col) : 0; }
    void asmChangeColDepth(int col, int delta);
    void asmChangeColDiff(int col, int delta);
    void addDiffCnt(int col, char ch, int cnt);
    void clearDiffCnts();
    DiffCntPtr getDiffCnts() const { return diffCnts; }
    void recomputeColDepthDiff();

    // Node list.
    void updateList(ChordNodePtr cn);
    // Lays a node into the chord from its aligned text (one character per
    // column of its span); identical means the text equals the columns.
    void addToList(ChordNodePtr cn, const stringbuffer& aligned, bool identical);
    void removeFromList(ChordNodePtr cn, bool updateCounts);
    // Appends the node's characters, left to right, gaps only when asked.
    void getNodeSequence(ChordNodePtr cn, stringbuffer& out, bool withGaps) const;
    // Writes the node's characters at their column positions of `news`.
    void fillNodeSequence(ChordNodePtr cn, stringbuffer& news) const;
    bool checkNode(ChordNodePtr) const { return true; }
    void addToTagList(TagChordNode* tn);
    void removeFromTagList(TagChordNode* tn);
    void mergeTagNodes(TagChordNode* tn, TagChordNode* next);

    // Node editing.
    bool canMergeNodes(ChordNodePtr cn1, ChordNodePtr cn2) const;
    void mergeNodes(ChordNodePtr cn1, ChordNodePtr cn2, bool deleteSecond);
    ChordNodePtr splitNode(ChordNodePtr cn, int col, bool* ok);
    void trimNode(ChordNodePtr cn);
    bool resetNodeSequence(ChordNodePtr cn, const stringbuffer& text, bool chordWide, int newOffset);

    // Column statistics and consensus.
    void getColDepth(std::vector<int>& depths) const;
    void getColAllCharDepth(std::vector<int>& depths) const;
    void getColCharPcts(std::vector<int>& pcts) const;
    void fillColAllCharPcts(std::vector<std::vector<int> >& pcts) const;
    void markColAllCharPcts(int start, int end, std::vector<char>& present, std::vector<char>& repeated,
                            std::vector<char>& frequent) const;
    void getConsList(std::vector<std::pair<int, char> >& cons) const;
    void getConsensus(stringbuffer& out, int start, int count, bool withSpaces, bool lowerSpaces) const;
    // Whether the column counts as a consensus column (else as a space).
    bool isConsensusCol(int col) const;

    // Trimming and flipping.
    void trim();
    void trimGaps();
    void flip();

    // End edges.
    void addEdge(ChordEdgePtr edge, int dir);
    void removeEdge(ChordEdgePtr edge, int dir);
    ChordEdgePtr findEdge(int dir, const ChordEnd& otherEnd) const;
    ChordEdgePtr getEdge(int dir, int n) const;
    ChordEdgePtr getEdgeNoFail(const ChordEnd& end, int n) const;
    ChordEdgePtr getNodeEdge(int end, ChordNodePtr cn) const;
    void getEndEdges(int end, std::vector<ChordEdgePtr>& out) const;
    void markEdgesDirty();
    void markEdgesDirty(ChordNodePtr) { markEdgesDirty(); }
    void addToEdges(ChordNodePtr cn, Chord* nextChord, ChordNodePtr nextCn, bool markDirty);
    void removeFromEdges(ChordNodePtr cn, Chord* nextChord, ChordNodePtr nextCn);

    bool isAssembly;
    bool needsRealign;

private:
    static unsigned char spaceBit(int col) { return (col & 1) ? 0x80 : 0x08; }
    void _init(int chordId, bool assembly);
    void _setColDepthSize(int size);
    int _colDepthColumns() const;
    int _getCounter(const void* array, int col) const;
    void _setCounter(void* array, int col, int value);
    // Adds delta to a counter, widening both arrays first when needed.
    void _changeCounter(bool depth, int col, int delta);
    // Counts a node's span and differences in (+1) or out (-1).
    void _countNode(ChordNodePtr cn, int sign);
    void _countNodeDiffs(ChordNodePtr cn, int sign);
    // The node's character at a column of its span.
    char _nodeChar(ChordNodePtr cn, int col) const;
    // Per base code, how many nodes have a base difference at the column.
    void _countDiffBases(int col, int counts[8]) const;
    bool _trimNeeded() const;
    // The edge-list link of `edge` that belongs to this chord's end `dir`.
    int _linkIndex(ChordEdgePtr edge, int dir) const;

    int id;
    uint16_t chordLength;
    uint16_t colDepthSize;  // 0 none, 1 = 32, 2 = 256, 3 = 1000 columns
    uint16_t colDepthType;  // 0 none, 1, 2 or 4 bytes per counter
    void* colDepths;
    void* colDiffs;
    int numNodes;
    ChordNodePtr nodeList;  // newest first, linked through chordNext
    unsigned char colChars[MAX_CHORD_LEN / 2];
    uint16_t numSpaces;
    ChordEdgePtr edges[2];
    uint16_t numEdges[2];
    int contigId;
    TagChordNode* tagList;
    DiffCntPtr diffCnts;  // newest first

    static bool initFlag;
    static std::vector<std::vector<void*> > globalColDepthFreeList;
    static ThreadMutex globalColDepthFreeListMutex;
    static threadstatic<std::vector<std::vector<void*> > > colDepthFreeListsBuf;
};

typedef Chord::DiffCntPtr ChordDiffCntPtr;

// Walks the gap columns of a node: columns where it has a '-' difference,
// and space columns where it has no difference.
class ChordCNSpaceIter {
public:
    ChordCNSpaceIter(const Chord* chord, ChordNodePtr cn);
    ChordCNSpaceIter& operator++();
    int getCol() const { return col; }
    int getEndCol() const { return endCol; }
    bool atEnd() const { return col == endCol; }

private:
    void _position();

    const Chord* chord;
    ChordNodePtr cn;
    int startCol;
    int col;
    int endCol;
    ChordNodeDiffIter diffIter;
};
