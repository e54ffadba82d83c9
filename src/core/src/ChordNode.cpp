/*
 * Stores each chord node's column differences as 16-bit values, with a 13-bit offset inside the
 * node in the low bits and a 3-bit character code above it. They are kept either in the node's
 * inline pair or in a slot of a paged pool whose free lists belong to each thread. allocDiffs,
 * freeDiffs and _sizeDiffs move a node between slot classes as its difference count changes, and a
 * thread's empty list is refilled one whole page at a time under a single mutex. Nodes themselves
 * come from a per-thread CNFreeList; in job mode deleted nodes are chained on its job list instead
 * of being freed. ChordNodeDiffIter walks the stored differences in order and ends on a sentinel
 * at the node length.
 */
#include "ChordNode.h"

#include <mutex>

#include "SafeAlloc.h"
#include "SeqUtil.h"
#include "ThreadMutex.h"

threadstatic<CNFreeList> ChordNode::freeListBuf;

namespace {

// Difference slots come in four size classes (1 to 4). Each class has its
// own page table; a page's slots all go to the thread that made it and a
// freed slot goes to the freeing thread's list, so there is no shared list.
constexpr int NUM_SLOT_CLASSES = 5;
// Each class can hold 2^18 pages. With the slot widths below, a class 1 handle needs 18 + 14 bits,
// so every handle of classes 1 to 3 fits in 32 bits.
constexpr unsigned PAGE_TABLE_SIZE = 262144;
constexpr unsigned VALUES_PER_SLOT[NUM_SLOT_CLASSES] = {0, 8, 32, 256, 1000};
// Every page is about 256 KiB: 16384*8, 4096*32 and 512*256 are all 131072 uint16_t values, and
// 131*1000 is 131000. Class 0 is the inline pair and has no page.
constexpr unsigned SLOTS_PER_PAGE[NUM_SLOT_CLASSES] = {0, 16384, 4096, 512, 131};

// The tables are static so that they exist before any node and never move.
uint16_t* pages8[PAGE_TABLE_SIZE];
uint16_t* pages32[PAGE_TABLE_SIZE];
uint16_t* pages256[PAGE_TABLE_SIZE];
uint16_t* pagesMax[PAGE_TABLE_SIZE];
uint16_t** const PAGE_TABLES[NUM_SLOT_CLASSES] = {nullptr, pages8, pages32, pages256, pagesMax};
unsigned numSlotPages[NUM_SLOT_CLASSES];  // guarded by spFreeListMutex
ThreadMutex spFreeListMutex;
// Each thread keeps one free list of slot handles per class. Entry 0 is never used, because class
// 0 takes no slot.
threadstatic<std::vector<uint32_t> > spFreeListBufs[NUM_SLOT_CLASSES];

// Handle layout: page << 14 | slot, page << 12 | slot, page << 9 | slot and
// page * 131 + slot.
inline uint32_t slotHandle(int spClass, uint32_t page, uint32_t slot) {
    switch (spClass) {
    case 1: return page << 14 | slot;
    case 2: return page << 12 | slot;
    case 3: return page << 9 | slot;
    default: return page * 131 + slot;
    }
}

// Inverts slotHandle and scales by the slot width. Example: class 2 handle 12293 gives page 12293
// >> 12 = 3 and slot 12293 & 0xFFF = 5, which is pages32[3] + 160.
inline uint16_t* slotAddress(int spClass, uint32_t h) {
    switch (spClass) {
    case 1: return pages8[h >> 14] + (h & 0x3FFF) * 8;
    case 2: return pages32[h >> 12] + (h & 0xFFF) * 32;
    case 3: return pages256[h >> 9] + (h & 0x1FF) * 256;
    default: return pagesMax[h / 131] + (h % 131) * 1000;
    }
}

// Makes one page of the class and hands all its slots to `list` in
// ascending order, so the highest slot is popped first.
void makeSlotPage(int spClass, std::vector<uint32_t>& list) {
    std::lock_guard<ThreadMutex> guard(spFreeListMutex);
    unsigned& count = numSlotPages[spClass];
    // The mutex guards only the page counts and the table entries; the free list being filled
    // belongs to the calling thread.
    if (count >= PAGE_TABLE_SIZE) die("Error:  The computation ran out of memory and is unable to continue.\n");
    const unsigned slots = SLOTS_PER_PAGE[spClass];
    PAGE_TABLES[spClass][count] = static_cast<uint16_t*>(safeMalloc(slots * VALUES_PER_SLOT[spClass] * sizeof(uint16_t)));
    list.reserve(list.size() + slots);
    for (unsigned s = 0; s < slots; s++) list.push_back(slotHandle(spClass, count, s));
    count++;
}

}  // namespace

ChordNode::ChordNode()
    : chordId(0),
      seqId(0),
      seqStart(0),
      seqLength(0),
      chordOffset(0),
      chordLength(0),
      numSpaces(0),
      diffStore{0, 0} {}

void ChordNode::clear() {
    chordId = INTNULL;
    seqId = INTNULL;
    chordOffset = 0;
    chordLength = 0;
    setSeqRange(0, 0);
    chordNext = nullptr;
    seqNext = nullptr;
    edgeNode = nullptr;
    freeDiffs();
}

// (0, 0) means no range. A start after the end marks the reverse strand by storing a negative
// start. Example: (10, 4) stores seqStart -10 and seqLength 6.
void ChordNode::setSeqRange(int startPos, int endPos) {
    if (startPos == 0 && endPos == 0) {
        seqStart = 0;
        seqLength = 0;
        return;
    }
    SAFE_ASSERT(startPos >= 1 && endPos >= 0);
    if (startPos > endPos) {
        SAFE_ASSERT(startPos - endPos <= MAX_CHORD_LEN);
        seqStart = -startPos;
        seqLength = (uint16_t)(startPos - endPos);
    } else {
        SAFE_ASSERT(endPos - startPos <= MAX_CHORD_LEN);
        seqStart = startPos;
        seqLength = (uint16_t)(endPos - startPos);
    }
}

// Only an insertion column inside the node's span changes it. Differences at or right of the
// column move by n and keep their character bits. Example: chordOffset 20, col 23, n 2 turns a
// difference at offset 5 into offset 7 and leaves one at offset 2 alone.
void ChordNode::addColumns(int col, int n) {
    if (col < chordOffset || col >= chordOffset + chordLength) return;
    for (int i = 0; i < numSpaces; i++) {
        unsigned v = getDiffVal(i);
        unsigned offset = v & 0x1FFF;
        if (chordOffset + (int)offset >= col) setDiffVal(i, (v & 0xE000) | ((offset + n) & 0x1FFF));
    }
    // The new length is checked before it is stored, so an overflow is reported with the value it
    // would have had.
    chkVal(chordLength + n, MAX_CHORD_LEN, "addColumn -> chordLength");
    chordLength = (uint16_t)(chordLength + n);
}

// Accepts 0 <= value < limit; anything else warns with the field name and then asserts.
void ChordNode::chkVal(int value, int limit, const char* name) {
    if (value < 0 || value >= limit) {
        warn("Error:  Invalid value in ChordNode::%s: 0 <= %d < %d\n", name, value, limit);
        SAFE_ASSERT(false);
    }
}

uint16_t* ChordNode::_diffAddr(int idx) const {
    // Class 0 reads the inline pair, so only indexes 0 and 1 are valid there. Other classes index
    // into the slot that _slot() holds.
    const int spClass = spModeIndex(numSpaces);
    if (spClass == 0) {
        // The inline pair: value 0 in the low half, value 1 in the high half.
        if (idx != 0 && idx != 1) {
            SAFE_ASSERT(false);
            return nullptr;
        }
        return const_cast<uint16_t*>(diffStore) + idx;
    }
    return slotAddress(spClass, _slot()) + idx;
}

// The node must hold no differences yet, so the caller frees the old ones first, as _sizeDiffs
// does.
void ChordNode::allocDiffs(int n) {
    SAFE_ASSERT(numSpaces == 0);
    const int spClass = spModeIndex(n);
    if (spClass > 4) {
        SAFE_ASSERT(false);
        return;
    }
    numSpaces = (uint16_t)n;
    if (spClass == 0) return;
    std::vector<uint32_t>& list = *spFreeListBufs[spClass];
    // When the thread's list is empty, a fresh page adds all of its slots to the list, and the
    // last one pushed is taken.
    if (list.empty()) makeSlotPage(spClass, list);
    _setSlot(list.back());
    list.pop_back();
}

void ChordNode::freeDiffs() {
    const int spClass = spModeIndex(numSpaces);
    if (spClass > 4) {
        SAFE_ASSERT(false);
        return;
    }
    // The slot goes onto the freeing thread's list, which may differ from the thread whose page
    // holds it.
    if (spClass > 0) spFreeListBufs[spClass]->push_back(_slot());
    _setSlot(0);
    numSpaces = 0;
}

// Within one class only the count changes; the slot stays.
void ChordNode::_sizeDiffs(int n) {
    if (spModeIndex(n) == spModeIndex(numSpaces)) {
        numSpaces = (uint16_t)n;
    } else {
        freeDiffs();
        allocDiffs(n);
    }
}

void ChordNode::setDiffVals(const std::vector<int>& values) {
    _sizeDiffs((int)values.size());
    // Each value is cut to its low 16 bits, which are stored unchanged as offset and character
    // code.
    for (size_t i = 0; i < values.size(); i++) setDiffVal((int)i, (unsigned)values[i] & 0xFFFF);
}

void ChordNode::setDiffs(const std::vector<std::pair<int, char> >& diffs) {
    _sizeDiffs((int)diffs.size());
    for (size_t i = 0; i < diffs.size(); i++)
        setDiffVal((int)i, (unsigned)(diffs[i].first & 0x1FFF) | (unsigned)SeqUtil::charToThreeBits(diffs[i].second) << 13);
}

unsigned ChordNode::getNumSlotPages(int spClass) {
    std::lock_guard<ThreadMutex> guard(spFreeListMutex);
    return numSlotPages[spClass];
}

size_t ChordNode::getThreadSlotListSize(int spClass) { return spFreeListBufs[spClass]->size(); }

// Hands over the nodes this thread's deleteNode has chained since the last call, and leaves the
// job list empty.
ChordNodePtr ChordNode::getJobList() {
    CNFreeList& fl = *freeListBuf;
    ChordNodePtr list = fl.jobList;
    fl.jobList = nullptr;
    return list;
}

// Switches this thread into job mode, so later deletes are chained rather than freed, and frees
// every node of the given chain through its chordNext links.
void ChordNode::putJobList(ChordNodePtr list) {
    CNFreeList& fl = *freeListBuf;
    fl.jobMode = true;
    if (list != nullptr) fl.addToFreeList(list);
}

// Clears job mode in every thread's CNFreeList instance, not only in the calling thread's.
void ChordNode::endJobMode() {
    freeListBuf.iterBegin();
    while (freeListBuf.iterHasMore()) freeListBuf.iterNext().jobMode = false;
}

ChordNodePtr CNFreeList::newNode() {
    ChordNodePtr cn = ChordNodePtr::allocate();
    cn->clear();
    return cn;
}

void CNFreeList::deleteNode(ChordNodePtr cn) {
    // In job mode the node is reused as a link of jobList through its chordNext, so it must not
    // still be linked in a chord.
    if (jobMode) {
        cn->setChordNext(jobList);
        jobList = cn;
    } else {
        cn.free();
    }
}

void CNFreeList::addToFreeList(ChordNodePtr list) {
    while (list != nullptr) {
        ChordNodePtr next = list->getChordNext();
        list.free();
        list = next;
    }
}

// Loads the first difference at once, so an iterator over a node with no differences starts on the
// end sentinel.
ChordNodeDiffIter::ChordNodeDiffIter(ChordNodePtr node) : cn(node), sp(0), offset(0), ch('*') { _load(); }

void ChordNodeDiffIter::_load() {
    if (sp < cn->getNumDiffs()) {
        unsigned v = cn->getDiffVal(sp);
        offset = (int)(v & 0x1FFF);
        ch = SeqUtil::threeBitsToChar((int)(v >> 13));
    } else {
        // At the end the offset equals the chord length and the character is '*', so a column loop
        // that stops below the length never matches it.
        offset = cn->getChordLength();
        ch = '*';
    }
}

ChordNodeDiffIter& ChordNodeDiffIter::operator++() {
    SAFE_ASSERT(sp < cn->getNumDiffs());
    sp++;
    _load();
    return *this;
}

unsigned ChordNodeDiffIter::getDiffVal() const {
    SAFE_ASSERT(sp < cn->getNumDiffs());
    return cn->getDiffVal(sp);
}
