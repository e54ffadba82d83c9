// Read store: filling the requested windows of a region set.
#include <algorithm>

#include "SeqCache.h"
#include "SeqRegions.h"
#include "Sequence.h"

void SeqCache::fillSeqRegionsFromSeqBases(SeqRegions& regions) {
    for (SeqChunk& c : regions.chunks) {
        if (c.filled) continue;
        const int s = c.seqId;
        const int stored = (int)scmList.at(s).length;
        const int lo = std::max(c.lBound, 1), hi = std::min(c.uBound, stored);
        if (hasSeqBases(s)) {
            stringbuffer* text = regions.giveBuffer(c);
            text->clear();
            if (lo <= hi) getSeqBasesSubstring(s, *text, lo, hi);
        } else if (hasRefBases(s)) {
            stringbuffer* text = regions.giveBuffer(c);
            text->clear();
            if (lo <= hi) getRefBasesSubstring(s, *text, lo, hi);
        } else {
            continue;  // left for another source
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
        const int stored = (int)scmList.at(s).length;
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
