// Per-column depth and difference counters of a chord, their pooled arrays
// and the difference-count log.
#include <cstring>
#include <mutex>

#include "Chord.h"
#include "SafeAlloc.h"

namespace {

// Per-class pooling: a thread keeps up to this many arrays of a class...
constexpr size_t THREAD_LIST_MAX = 100;
// ...and beyond it gives this many back to the shared list.
constexpr size_t SPILL = 60;
// A thread takes this many from the shared list at a time...
constexpr size_t REFILL = 40;
// ...which grows by this many when it holds fewer than THREAD_LIST_MAX.
constexpr size_t NEW_ARRAYS = 200;

// Maps a stored size class to its column count; class 0 means there are no arrays and gives 0
// columns.
int columnsOfSizeClass(int sizeClass) { return sizeClass == 1 ? 32 : sizeClass == 2 ? 256 : sizeClass == 3 ? MAX_CHORD_LEN : 0; }

void checkColArrayClass(int size, int type) {
    SAFE_ASSERT(size == 32 || size == 256 || size == MAX_CHORD_LEN);
    SAFE_ASSERT(type == 1 || type == 2 || type == 3);
}

}  // namespace

int Chord::getColDepthFreeListIdx(int size, int type) {
    int idx = -1;
    // The nine free lists sit three per size, one per counter type: size 256 with type 2 is index
    // 1 * 3 + 2 - 1 = 4.
    const int row = size == 32 ? 0 : size == 256 ? 1 : size == MAX_CHORD_LEN ? 2 : -1;
    if (row < 0 || type < 1 || type > 3)
        SAFE_ASSERT(false);
    else
        idx = row * 3 + type - 1;
    SAFE_ASSERT(idx >= 0 && idx < 9);
    return idx;
}

void* Chord::allocColArray(int size, int type) {
    checkColArrayClass(size, type);
    // Each thread's nine lists are created on its first allocation or free.
    std::vector<std::vector<void*> >& lists = *colDepthFreeListsBuf;
    if (lists.empty()) lists.resize(9);
    const int i = getColDepthFreeListIdx(size, type);
    std::vector<void*>& list = lists[i];
    if (list.empty()) {
        std::lock_guard<ThreadMutex> guard(globalColDepthFreeListMutex);
        std::vector<void*>& shared = globalColDepthFreeList[i];
        // The shared list is topped up with 200 new arrays whenever it holds fewer than 100, so
        // the 40 taken next are always there.
        if (shared.size() < THREAD_LIST_MAX) {
            // Each array is size times the counter width: 256 columns of a 2-byte type take 512
            // bytes.
            const unsigned bytes = (unsigned)size * (unsigned)ChordUtils::getSizeOfColDepthType((uint16_t)type);
            for (size_t k = 0; k < NEW_ARRAYS; k++) shared.push_back(safeMalloc(bytes));
        }
        for (size_t k = 0; k < REFILL; k++) {
            list.push_back(shared.back());
            shared.pop_back();
        }
    }
    void* array = list.back();
    list.pop_back();
    return array;
}

void Chord::freeColArray(int size, int type, void* array) {
    checkColArrayClass(size, type);
    std::vector<std::vector<void*> >& lists = *colDepthFreeListsBuf;
    if (lists.empty()) lists.resize(9);
    std::vector<void*>& list = lists[getColDepthFreeListIdx(size, type)];
    list.push_back(array);
    // Past 100 arrays the thread gives 60 back to the shared list, keeping 41.
    if (list.size() > THREAD_LIST_MAX) {
        std::lock_guard<ThreadMutex> guard(globalColDepthFreeListMutex);
        std::vector<void*>& shared = globalColDepthFreeList[getColDepthFreeListIdx(size, type)];
        for (size_t k = 0; k < SPILL; k++) {
            shared.push_back(list.back());
            list.pop_back();
        }
    }
}

// Reads other threads' lists: only where no other thread uses chords.
void Chord::freeColArrays() {
    colDepthFreeListsBuf.iterBegin();
    while (colDepthFreeListsBuf.iterHasMore()) {
        for (std::vector<void*>& list : colDepthFreeListsBuf.iterNext()) {
            // Cached arrays from every thread's lists and from the shared lists go back to the
            // allocator.
            for (void* array : list) safeFree(array);
            list.clear();
        }
    }
    std::lock_guard<ThreadMutex> guard(globalColDepthFreeListMutex);
    for (std::vector<void*>& list : globalColDepthFreeList) {
        for (void* array : list) safeFree(array);
        list.clear();
    }
}

size_t Chord::getGlobalColDepthFreeListSize(int idx) {
    std::lock_guard<ThreadMutex> guard(globalColDepthFreeListMutex);
    return globalColDepthFreeList[idx].size();
}

size_t Chord::getThreadColDepthFreeListSize(int idx) {
    std::vector<std::vector<void*> >& lists = *colDepthFreeListsBuf;
    // A thread that has never allocated or freed an array reports 0.
    return lists.empty() ? 0 : lists[idx].size();
}

int Chord::_colDepthColumns() const { return columnsOfSizeClass(colDepthSize); }

void Chord::_setColDepthSize(int size) {
    SAFE_ASSERT(size == 32 || size == 256 || size == MAX_CHORD_LEN);
    // Stores the class code 1, 2 or 3, not the column count.
    colDepthSize = (uint16_t)(size == 32 ? 1 : size == 256 ? 2 : 3);
}

int Chord::_getCounter(const void* array, int col) const {
    SAFE_ASSERT(col >= 0 && col < _colDepthColumns());
    // colDepthType picks the element width: 1 byte, 2 bytes or a signed 4-byte value.
    switch (colDepthType) {
    case 1: return static_cast<const uint8_t*>(array)[col];
    case 2: return static_cast<const uint16_t*>(array)[col];
    case 3: return static_cast<const int32_t*>(array)[col];
    default: return 0;
    }
}

void Chord::_setCounter(void* array, int col, int value) {
    switch (colDepthType) {
    case 1: static_cast<uint8_t*>(array)[col] = (uint8_t)value; break;
    case 2: static_cast<uint16_t*>(array)[col] = (uint16_t)value; break;
    case 3: static_cast<int32_t*>(array)[col] = value; break;
    default: break;
    }
}

void Chord::resetColArray(int newsize, int newtype) {
    const int oldSize = _colDepthColumns();
    const int oldType = colDepthType;
    if (newsize == oldSize && newtype == oldType) return;
    // Counters never shrink.
    if (!(newsize >= oldSize && newtype >= oldType))
        safeAssert("newsize >= colDepthSize && newtype >= colDepthType", __FILE__, __LINE__, __PRETTY_FUNCTION__);
    void* newDepths = allocColArray(newsize, newtype);
    void* newDiffs = allocColArray(newsize, newtype);
    void* oldArrays[2] = {colDepths, colDiffs};
    void* newArrays[2] = {newDepths, newDiffs};
    for (int a = 0; a < 2; a++) {
        for (int c = 0; c < oldSize; c++) {
            const int v = _getCounter(oldArrays[a], c);
            // The type is switched to the new width only for the write, so the next read still
            // uses the old width.
            colDepthType = (uint16_t)newtype;
            _setCounter(newArrays[a], c, v);
            colDepthType = (uint16_t)oldType;
        }
        // Columns past the old count start at zero: going from 32 one-byte to 256 two-byte
        // counters copies 32 values and clears 448 bytes from byte 64.
        memset(static_cast<char*>(newArrays[a]) + (size_t)oldSize * ChordUtils::getSizeOfColDepthType((uint16_t)newtype), 0,
               (size_t)(newsize - oldSize) * ChordUtils::getSizeOfColDepthType((uint16_t)newtype));
    }
    // With type 0 there were no arrays to give back.
    if (oldType) {
        freeColArray(oldSize, oldType, colDepths);
        freeColArray(oldSize, oldType, colDiffs);
    }
    colDepths = newDepths;
    colDiffs = newDiffs;
    _setColDepthSize(newsize);
    colDepthType = (uint16_t)newtype;
}

// Widens both arrays before a value would overflow the current width.
void Chord::_changeCounter(bool depth, int col, int delta) {
    // The new value is computed before the type check, but a chord without arrays stores nothing.
    const int v = (depth ? getColDepthCount(col) : getColDiffCount(col)) + delta;
    if (!colDepthType) return;
    SAFE_ASSERT(col >= 0 && col < _colDepthColumns());
    // A one-byte counter at 255 plus 1 gives 256 and widens both arrays to two bytes; a value over
    // 65535 goes straight to four bytes; the column count stays the same.
    if (v > 65535 && colDepthType <= 2)
        resetColArray(_colDepthColumns(), 3);
    else if (v > 255 && colDepthType == 1)
        resetColArray(_colDepthColumns(), 2);
    _setCounter(depth ? colDepths : colDiffs, col, v);
}

void Chord::asmChangeColDepth(int col, int delta) {
    const int newdepth = getColDepthCount(col) + delta;
    // Counts must not go below zero.
    SAFE_ASSERT(newdepth >= 0);
    _changeCounter(true, col, delta);
}

void Chord::asmChangeColDiff(int col, int delta) {
    const int newdiff = getColDiffCount(col) + delta;
    SAFE_ASSERT(newdiff >= 0);
    _changeCounter(false, col, delta);
}

void Chord::addDiffCnt(int col, char ch, int cnt) {
    DiffCntPtr d = DiffCntPtr::allocate();
    d->col = (uint16_t)col;
    d->ch = ch;
    // The count is kept in a signed byte, and the entry goes at the head of the log.
    d->cnt = (int8_t)cnt;
    d->next = diffCnts;
    diffCnts = d;
}

void Chord::clearDiffCnts() {
    while (diffCnts != nullptr) {
        DiffCntPtr d = diffCnts;
        diffCnts = d->next;
        d.free();
    }
}

// Counting a node in (+1) or out (-1): its span on the depth counters, then
// its differences.
void Chord::_countNode(ChordNodePtr cn, int sign) {
    for (int c = cn->getChordOffset(); c < cn->getChordEndOffset(); c++) asmChangeColDepth(c, sign);
    _countNodeDiffs(cn, sign);
}

// Gaps and differences equal to the column character stay out of the log.
void Chord::_countNodeDiffs(ChordNodePtr cn, int sign) {
    const int n = cn->getNumDiffs();
    for (int k = 0; k < n; k++) {
        const unsigned v = cn->getDiffVal(k);
        const int c = cn->getChordOffset() + ChordNode::diffOffset(v);
        const char x = ChordNode::diffChar(v);
        // Every difference counts toward its column, but only a real base change enters the log.
        if (x != '-' && x != getColChar(c)) addDiffCnt(c, x, sign);
        asmChangeColDiff(c, sign);
    }
}

void Chord::recomputeColDepthDiff() {
    if (!colDepthType) return;
    // A chord longer than its arrays gets full-length arrays, keeping the counter type.
    if (_colDepthColumns() < chordLength) resetColArray(MAX_CHORD_LEN, colDepthType);
    for (int c = 0; c < chordLength; c++) {
        _setCounter(colDepths, c, 0);
        _setCounter(colDiffs, c, 0);
    }
    // The counters and the log are rebuilt by counting every node in once.
    clearDiffCnts();
    for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext()) _countNode(cn, 1);
}
