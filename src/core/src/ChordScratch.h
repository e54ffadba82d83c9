// Per-thread scratch buffers of the chord operations: each thread reuses
// its own, so the operations allocate nothing once warmed up.
#pragma once

#include <utility>
#include <vector>

#include "ChordConstants.h"
#include "stringbuffer.h"
#include "threadstatic.h"

typedef std::vector<std::pair<int, char> > ChordDiffList;

// The calling thread's list, emptied; reserved on first use.
template <class T>
inline std::vector<T>& chordScratch(threadstatic<std::vector<T> >& buf, size_t reserve) {
    std::vector<T>& list = *buf;
    if (buf.wasNew()) list.reserve(reserve);
    list.clear();
    return list;
}

// A chord-wide character buffer: at least MAX_CHORD_LEN characters, blanks
// on first use; callers read only what they wrote.
inline stringbuffer& chordWideBuffer(threadstatic<stringbuffer>& buf) {
    stringbuffer& b = *buf;
    while (b.getLen() < MAX_CHORD_LEN) b.append(' ');
    return b;
}
