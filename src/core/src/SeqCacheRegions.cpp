// Read store: filling the requested windows of a region set.
#include <algorithm>

#include "SeqCache.h"
#include "SeqRegions.h"
#include "Sequence.h"

void SeqCache::fillSeqRegionsFromSeqBases(SeqRegions& regions) {
    for (SeqChunk& c : regions.chunks) {
        if (c.filled) continue;
        const int s = c.seqId;
        const bool seqBases = hasSeqBases(s);
        if (!seqBases && !hasRefBases(s)) continue;  // left for another source
        // Bases may be held without a record (the linker search's store
        // holds its linkers so); their own length stands in for it.
        const bool recorded = s >= 0 && s < (int)scmList.size();
        const int stored = recorded ? (int)scmList[(size_t)s].length
                           : seqBases ? baseSet.length(s)
                                      : refBases[(size_t)s]->getLength();
        const int lo = std::max(c.lBound, 1), hi = std::min(c.uBound, stored);
        stringbuffer* text = regions.giveBuffer(c);
        text->clear();
        if (lo <= hi) {
            if (seqBases)
                getSeqBasesSubstring(s, *text, lo, hi);
            else
                getRefBasesSubstring(s, *text, lo, hi);
        }
        c.lBound = lo;
        c.uBound = hi;
        c.filled = true;
    }
}

void SeqCache::fillSeqRegionsFromSeqObj(SeqRegions& regions) {
    for (SeqChunk& c : regions.chunks) {
        if (c.filled) continue;
        const int s = c.seqId;
        // An id without a record here is left for another source, as the
        // fill from bases leaves it.
        if (s < 0 || s >= (int)scmList.size()) continue;
        const int stored = (int)scmList[(size_t)s].length;
        const int lo = std::max(c.lBound, 1), hi = std::min(c.uBound, stored);
        stringbuffer* text = regions.giveBuffer(c);
        text->clear();
        Sequence* seq = getSequence(s, true, false, false, true);
        if (seq && lo <= hi && hi <= seq->getLength()) seq->getSubstring(*text, lo, hi);
        if (seq) releaseSequence(s);
        // The lower bound keeps its requested value.
        c.uBound = hi;
        c.filled = true;
    }
}
