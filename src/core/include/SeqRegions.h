// A set of requested sequence windows: the overlap search adds the windows it
// wants, merges overlapping or touching windows of one sequence, has them
// filled with text in one pass (by the read store or the chord matrix) and
// then looks windows up by sequence and range.
#pragma once

#include <climits>
#include <vector>

#include "stringbuffer.h"

struct SeqChunk {
    static const int REMOVED = INT_MAX;  // seqId of a window dropped by merging

    int seqId;
    int lBound;  // 1-based, inclusive
    int uBound;
    stringbuffer* seq;  // owned by the region set; null until given
    bool filled;
};

// The bounds of the window that answered a lookup.
struct SeqBounds {
    int seqId;
    int lBound;
    int uBound;
};

bool sortSeqChunksFn(const SeqChunk& a, const SeqChunk& b);

class SeqRegions {
public:
    SeqRegions() : cursor(nullptr), locked(false) {}
    ~SeqRegions();
    SeqRegions(const SeqRegions&) = delete;
    SeqRegions& operator=(const SeqRegions&) = delete;

    void addWindow(int seqId, int lBound, int uBound);
    // Sorts the windows and joins overlapping or adjacent windows of one
    // sequence; locks the set (unless it holds fewer than two windows).
    void MergeSubSeqs();
    // The text of the first window of seqId that overlaps [lBound, uBound];
    // its own bounds go to bounds. A range never requested or never filled
    // is fatal.
    stringbuffer* getSeq(int seqId, int lBound, int uBound, SeqBounds& bounds);
    void getIds(std::vector<int>& ids) const;
    // Empties and unlocks the set; the text buffers are kept for reuse.
    void clear();

    // For the fills: gives the window a text buffer (a spare one, emptied,
    // or a new one) when it has none.
    stringbuffer* giveBuffer(SeqChunk& chunk);

    bool isLocked() const { return locked; }

    std::vector<SeqChunk> chunks;
    SeqChunk* cursor;
    std::vector<stringbuffer*> spareBuffers;
    bool locked;

private:
    void _spare(SeqChunk& chunk);
};
