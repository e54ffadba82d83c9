// One piece of one sequence laid into one chord: its columns, its sequence
// range and the columns where its character differs from the chord's. The
// bases themselves are not stored. Nodes are pooled records reached through
// 32-bit handles.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "ChordConstants.h"
#include "Ptr.h"
#include "SeqUtil.h"
#include "threadstatic.h"

class ChordNode;
class ChordEdgeNode;
typedef Ptr<ChordNode> ChordNodePtr;
typedef Ptr<ChordEdgeNode> ChordEdgeNodePtr;

// The calling thread's node free-list state. In job mode deleted nodes are
// parked on the job list instead of being reused.
struct CNFreeList {
    bool jobMode = false;
    ChordNodePtr jobList;

    ChordNodePtr newNode();
    void deleteNode(ChordNodePtr cn);
    void addToFreeList(ChordNodePtr list);
};

class ChordNode {
public:
    ChordNode();
    ~ChordNode() { freeDiffs(); }
    ChordNode(const ChordNode&) = delete;
    ChordNode& operator=(const ChordNode&) = delete;

    void clear();

    int getChordId() const { return chordId; }
    void setChordId(int id) { chordId = id; }
    int getSeqId() const { return seqId; }
    void setSeqId(int id) { seqId = id; }
    int getChordOffset() const { return chordOffset; }
    void setChordOffset(int offset) {
        SAFE_ASSERT(offset >= 0 && offset < MAX_CHORD_LEN);
        chordOffset = (uint16_t)offset;
    }
    int getChordLength() const { return chordLength; }
    void setChordLength(int length) {
        SAFE_ASSERT(length >= 0 && length < MAX_CHORD_LEN);
        chordLength = (uint16_t)length;
    }
    // One past the node's last column.
    int getChordEndOffset() const { return chordOffset + chordLength; }
    ChordNodePtr getChordNext() const { return chordNext; }
    void setChordNext(ChordNodePtr cn) { chordNext = cn; }
    ChordNodePtr getSeqNext() const { return seqNext; }
    void setSeqNext(ChordNodePtr cn) { seqNext = cn; }
    ChordEdgeNodePtr getEdgeNode() const { return edgeNode; }
    void setEdgeNode(ChordEdgeNodePtr en) { edgeNode = en; }

    // Sequence range; seqStart is stored negated on the reverse strand.
    int getSeqStrand() const { return seqStart >= 0 ? 0 : 1; }
    int getSeqStart() const { return seqStart >= 0 ? seqStart : -seqStart; }
    int getSeqLength() const { return seqLength; }
    // One past the last position in the node's direction.
    int getSeqEnd() const { return seqStart >= 0 ? getSeqStart() + seqLength : getSeqStart() - seqLength; }
    int getSeqAbsStart() const { return seqStart >= 0 ? getSeqStart() : getSeqStart() - seqLength + 1; }
    int getSeqAbsEnd() const { return seqStart >= 0 ? getSeqStart() + seqLength - 1 : getSeqStart(); }
    // endPos is exclusive; startPos > endPos makes a reverse node.
    void setSeqRange(int startPos, int endPos);

    // Inserts n columns before chord column col when col lies inside the node.
    void addColumns(int col, int n);
    static void chkVal(int value, int limit, const char* name);

    // Differences: 16-bit values, the 3-bit sequence code of the node's
    // character in bits 13 to 15 and the column offset in bits 0 to 12.
    int getNumDiffs() const { return numSpaces; }
    unsigned getDiffVal(int idx) const {
        SAFE_ASSERT(idx >= 0 && idx < numSpaces);
        return *_diffAddr(idx);
    }
    void setDiffVal(int idx, unsigned value) {
        SAFE_ASSERT(idx >= 0 && idx < numSpaces);
        *_diffAddr(idx) = (uint16_t)value;
    }
    static int diffOffset(unsigned value) { return (int)(value & 0x1FFF); }
    static char diffChar(unsigned value) { return SeqUtil::threeBitsToChar((int)(value >> 13)); }
    void allocDiffs(int n);
    void freeDiffs();
    void setDiffVals(const std::vector<int>& values);
    void setDiffs(const std::vector<std::pair<int, char> >& diffs);

    // Node allocation on the calling thread's free list.
    static ChordNodePtr newNode() { return freeListBuf->newNode(); }
    static void deleteNode(ChordNodePtr cn) { freeListBuf->deleteNode(cn); }
    static ChordNodePtr getJobList();
    static void putJobList(ChordNodePtr list);
    // Clears job mode on every thread; not while other threads delete nodes.
    static void endJobMode();
    // Job locks of nodes carry no behaviour.
    static void setJobLockList(const std::vector<int>&) {}
    static void clearJobLockList() {}
    static void checkJobLock(int) {}

    // Difference storage class of a count: 0 inline (up to 2), then slots of
    // 8, 32, 256 and 1000 values; 5 beyond 1000.
    static int spModeIndex(int count) {
        return count <= 2 ? 0 : count <= 8 ? 1 : count <= 32 ? 2 : count <= 256 ? 3 : count <= MAX_CHORD_LEN ? 4 : 5;
    }
    // Slot pool state, for statistics and tests.
    static unsigned getNumSlotPages(int spClass);
    static size_t getThreadSlotListSize(int spClass);
    uint32_t getSlotHandle() const { return _slot(); }

private:
    uint16_t* _diffAddr(int idx) const;
    uint32_t _slot() const {
        uint32_t h;
        memcpy(&h, diffStore, sizeof h);
        return h;
    }
    void _setSlot(uint32_t h) { memcpy(diffStore, &h, sizeof h); }
    void _sizeDiffs(int n);

    int chordId;
    int seqId;
    int seqStart;
    uint16_t seqLength;
    uint16_t chordOffset;
    uint16_t chordLength;
    uint16_t numSpaces;
    // Up to two values inline (first value in the low half), else the handle
    // of a pooled slot.
    uint16_t diffStore[2];
    ChordNodePtr chordNext;
    ChordNodePtr seqNext;
    ChordEdgeNodePtr edgeNode;

    static threadstatic<CNFreeList> freeListBuf;
};

// Walks a node's differences in order; past the last one it rests on an end
// marker at offset chordLength with character '*'.
class ChordNodeDiffIter {
public:
    explicit ChordNodeDiffIter(ChordNodePtr node);
    ChordNodeDiffIter& operator++();
    int getOffset() const { return offset; }
    char getChar() const { return ch; }
    unsigned getDiffVal() const;

private:
    void _load();

    ChordNodePtr cn;
    int sp;
    int offset;
    char ch;
};
