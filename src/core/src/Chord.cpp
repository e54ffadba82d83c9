// Chord record: code tables, construction, columns and length.
#include "Chord.h"

#include <mutex>

#include "SafeAlloc.h"

// Character to column code: A 1, C 2, G 3, T 4, N 5 in either case, all else 0.
unsigned char Chord::char2bits[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Code to character; code 0, given to any unlisted character, comes back as '*'.
char Chord::bits2char[6] = {'*', 'A', 'C', 'G', 'T', 'N'};
// Right shift bringing an even (0) or odd (1) column's code to bits 0 to 2.
int Chord::maskshift[2] = {4, 0};

bool Chord::initFlag = false;
// Nine lists from the start, so that no counter array is ever taken from a
// list that does not exist; doStaticInit keeps the count at nine.
std::vector<std::vector<void*> > Chord::globalColDepthFreeList(9);
ThreadMutex Chord::globalColDepthFreeListMutex;
// One set of free lists per thread.
threadstatic<std::vector<std::vector<void*> > > Chord::colDepthFreeListsBuf;

// The tables are constant; what remains is the once-only sizing of the
// shared counter-array lists.
void Chord::doStaticInit() {
    if (initFlag) return;
    std::lock_guard<ThreadMutex> guard(globalColDepthFreeListMutex);
    // Resizing under the lock keeps nine lists even when several threads arrive at once; later
    // calls return early on the flag.
    globalColDepthFreeList.resize(9);
    initFlag = true;
}

size_t Chord::getNumGlobalColDepthFreeLists() {
    // Read under the lock, as another thread may be resizing.
    std::lock_guard<ThreadMutex> guard(globalColDepthFreeListMutex);
    return globalColDepthFreeList.size();
}

// Resets the chord to empty with no counter arrays; colDepthType 0 is what later methods check
// before touching colDepths or colDiffs.
void Chord::_init(int chordId, bool assembly) {
    id = chordId;
    chordLength = 0;
    isAssembly = assembly;
    needsRealign = false;
    colDepthSize = 0;
    colDepthType = 0;
    colDepths = nullptr;
    colDiffs = nullptr;
    numNodes = 0;
    clearColChars();
    numSpaces = 0;
    numEdges[0] = numEdges[1] = 0;
    contigId = INTNULL;
    tagList = nullptr;
}

// Packs the column characters and space marks; assembly chords also get counter arrays.
Chord::Chord(int chordId, int length, const stringbuffer& colCh, const std::vector<int>& spaceCols, bool assembly) {
    if (!(length <= MAX_CHORD_LEN && colCh.getLen() == length))
        safeAssert("length <= MAX_CHORD_LEN && (int)colCh.length() == length", __FILE__, __LINE__, __PRETTY_FUNCTION__);
    _init(chordId, assembly);
    chordLength = (uint16_t)length;
    setColumns(colCh, spaceCols);
    if (isAssembly) {
        initializeColInfoArrays();
        // Nodes may be counted in before any recount: the arrays must cover
        // every column from the start.
        if (chordLength > 32) resetColArray(MAX_CHORD_LEN, 1);
    }
}

Chord::Chord(bool assembly) {
    _init(INTNULL, assembly);
    if (isAssembly) initializeColInfoArrays();
}

// Counter arrays go straight back to the system, not to the free lists.
Chord::~Chord() {
    // Edges must be detached before a chord is destroyed.
    SAFE_ASSERT(edges[0] == __null && edges[1] == __null);
    safeFree(colDepths);
    safeFree(colDiffs);
    clearDiffCnts();
}

void Chord::getColChars(stringbuffer& out, int start, int count) const {
    // Appends count characters starting at column start.
    for (int c = start; c < start + count; c++) out.append(getColChar(c));
}

void Chord::clearColChars() {
    for (unsigned char& b : colChars) b = 0;
}

void Chord::spaces_set(int col, bool on) {
    // No-op when the bit already has that value, which keeps numSpaces equal to the number of set
    // bits even for repeated columns.
    if (spaces_test(col) == on) return;
    if (on) {
        colChars[col / 2] |= spaceBit(col);
        numSpaces++;
    } else {
        SAFE_ASSERT(numSpaces > 0);
        colChars[col / 2] &= (unsigned char)~spaceBit(col);
        numSpaces--;
    }
}

// Rebuilds characters and spaces from scratch; duplicate entries in spaceCols count once.
void Chord::setColumns(const stringbuffer& colCh, const std::vector<int>& spaceCols) {
    // Columns beyond the packed area would overwrite the record.
    SAFE_ASSERT(colCh.getLen() <= MAX_CHORD_LEN);
    clearColChars();
    numSpaces = 0;
    for (int c = 0; c < colCh.getLen(); c++) setColChar(c, colCh[c]);
    for (int j = 0; j < (int)spaceCols.size(); j++) {
        SAFE_ASSERT(j < (int)MAX_CHORD_LEN);
        SAFE_ASSERT(spaceCols[j] >= 0 && spaceCols[j] < MAX_CHORD_LEN);
        spaces_set(spaceCols[j], true);
    }
}

// Growing widens the counter arrays if they are too short and zeroes the new columns' counters;
// shrinking only lowers the length.
void Chord::setLength(int n) {
    SAFE_ASSERT(n >= 0 && n <= MAX_CHORD_LEN);
    if (n > chordLength) {
        if (colDepthType && _colDepthColumns() < n) resetColArray(MAX_CHORD_LEN, colDepthType);
        if (colDepthType) {
            for (int c = chordLength; c < n; c++) {
                _setCounter(colDepths, c, 0);
                _setCounter(colDiffs, c, 0);
            }
        }
    }
    chordLength = (uint16_t)n;
}

void Chord::setLengthIfMax(int n) {
    if (n > chordLength) setLength(n);
}

// Inserts addlen space columns at offset and shifts everything at or after it right: space bits,
// characters, counters, difference counts, node offsets and tag bounds. Length 10 with "AC" at 4
// moves columns 4-9 to 6-11. Returns whether the column just after the insert repeats the last
// inserted one.
bool Chord::addColumns(int offset, const stringbuffer& cols) {
    const int addlen = cols.getLen();
    const int e = offset + addlen;
    SAFE_ASSERT(chordLength + addlen <= (MAX_CHORD_LEN - 1));
    SAFE_ASSERT(offset >= 0 && offset <= chordLength);

    // Runs from the top down so each bit is read before it is overwritten.
    for (int i = MAX_CHORD_LEN - 1; i >= e; i--) spaces_set(i, spaces_test(i - addlen));
    for (int i = offset; i < e; i++) spaces_set(i, true);

    const int newLength = chordLength + addlen;
    if (colDepthType && _colDepthColumns() < newLength) resetColArray(MAX_CHORD_LEN, colDepthType);
    for (int i = newLength - 1; i >= e; i--) {
        setColChar(i, getColChar(i - addlen));
        if (colDepthType) {
            _setCounter(colDepths, i, _getCounter(colDepths, i - addlen));
            _setCounter(colDiffs, i, _getCounter(colDiffs, i - addlen));
        }
    }
    for (int i = offset; i < e; i++) {
        setColChar(i, cols[i - offset]);
        if (colDepthType) {
            _setCounter(colDepths, i, 0);
            _setCounter(colDiffs, i, 0);
        }
    }
    for (DiffCntPtr d = diffCnts; d != nullptr; d = d->next)
        if (d->col >= offset) d->col = (uint16_t)(d->col + addlen);

    // Nodes starting at or past offset only move; nodes spanning it take the new columns, and each
    // new column's depth is raised by one through asmChangeColDepth.
    for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext()) {
        if (cn->getChordOffset() >= offset) {
            cn->setChordOffset(cn->getChordOffset() + addlen);
        } else if (offset < cn->getChordEndOffset()) {
            cn->addColumns(offset, addlen);
            for (int i = offset; i < e; i++) asmChangeColDepth(i, 1);
        }
    }
    markEdgesDirty();
    for (TagChordNode* tn = tagList; tn; tn = tn->next) {
        if (tn->tagStart >= offset) tn->tagStart += addlen;
        if (tn->tagEnd >= offset) tn->tagEnd += addlen;
    }
    // Columns moved, so the chord is flagged for realignment.
    needsRealign = true;
    chordLength = (uint16_t)newLength;
    // With nothing after the insert there is no column to compare.
    return e < chordLength ? getColChar(e) == getColChar(e - 1) : false;
}

// Recounts by walking the node list.
void Chord::resetNumNodes() {
    numNodes = 0;
    for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext()) numNodes++;
}

// Length becomes the furthest node end, or 0 with no nodes.
void Chord::resetLength() {
    int len = 0;
    for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext())
        if (cn->getChordEndOffset() > len) len = cn->getChordEndOffset();
    chordLength = (uint16_t)len;
}
