// The chord matrix record, the sequence chains with the edges between their
// consecutive nodes, per-sequence metrics and reading bases back out.
#include "ChordMatrix.h"

#include <algorithm>

#include "Context.h"
#include "SeqCache.h"
#include "SeqRegions.h"
#include "SeqUtil.h"
#include "Sequence.h"

// Orders nodes by sequence id, then by sequence start; nodes equal on both compare as equivalent,
// so this is usable with std::sort.
bool ChordNodeSortFn(ChordNodePtr a, ChordNodePtr b) {
    if (a->getSeqId() != b->getSeqId()) return a->getSeqId() < b->getSeqId();
    return a->getSeqStart() < b->getSeqStart();
}

// Without a store the context stays null, which makes keepsEdges and isAssemblyProject false.
ChordMatrix::ChordMatrix(ChordCache* cache, SeqCache* store)
    : chordCache(cache), seqCache(store), context(store ? store->context : nullptr) {}

// Crossing edges are kept only when there is a context that is not in mapping mode; every edge
// update below checks this first.
bool ChordMatrix::keepsEdges() const { return context != nullptr && !context->isMapping(); }

bool ChordMatrix::isAssemblyProject() const {
    return context != nullptr && context->projectKind == Context::ASSEMBLY_PROJECT;
}

// Null for a sequence that was never indexed; otherwise a pointer into the map, which std::map
// keeps valid until that entry is erased.
const std::vector<ChordNodePtr>* ChordMatrix::getRefListIndex(int seqId) const {
    std::map<int, std::vector<ChordNodePtr> >::const_iterator it = refListIndex.find(seqId);
    return it == refListIndex.end() ? nullptr : &it->second;
}

// at() throws std::out_of_range for an id outside the metadata list.
int ChordMatrix::_storedLength(int seqId) const { return (int)seqCache->scmList.at(seqId).length; }

// The first node of the chain whose absolute end reaches pos, or null past the chain's end. For a
// reference with pos = 3*REF_PIECE_LEN + 5, k = 2 (clamped into the index), and the walk goes on
// from there.
ChordNodePtr ChordMatrix::getSeqListAtPos(int seqId, int pos) const {
    ChordNodePtr cn = seqList.at(seqId);
    if (seqCache->isRefSeq(seqId)) {
        // Start at the piece before pos; a missing or unloaded piece falls
        // back to the nearest earlier one, else the chain head.
        const std::vector<ChordNodePtr>* index = getRefListIndex(seqId);
        if (index && !index->empty()) {
            int k = std::min(std::max(pos / REF_PIECE_LEN - 1, 0), (int)index->size() - 1);
            while (k >= 0 && (*index)[k] == nullptr) k--;
            if (k >= 0) cn = (*index)[k];
        }
    }
    while (cn != nullptr && cn->getSeqAbsEnd() < pos) cn = cn->getSeqNext();
    return cn;
}

// Fast path through the edge node's back link; without one, a linear walk from the chain head.
// Null for the head and for a node not found in the chain.
ChordNodePtr ChordMatrix::getPreviousNode(ChordNodePtr cn) const {
    if (cn->getEdgeNode() != nullptr) {
        ChordNodePtr prev = cn->getEdgeNode()->getPreviousChordNode();
        SAFE_ASSERT(prev->getSeqNext() == cn);
        return prev;
    }
    ChordNodePtr node = seqList.at(cn->getSeqId());
    if (node == cn) return ChordNodePtr();
    while (node != nullptr && node->getSeqNext() != cn) node = node->getSeqNext();
    return node;
}

// A forward node starts the sequence when it heads the chain; a reverse node does so when it is
// the chain's last node. isSeqEndChordNode mirrors this.
bool ChordMatrix::isSeqStartChordNode(ChordNodePtr cn) const {
    if (cn->getSeqStrand() == 0) return seqList.at(cn->getSeqId()) == cn;
    return cn->getSeqNext() == nullptr;
}

bool ChordMatrix::isSeqEndChordNode(ChordNodePtr cn) const {
    if (cn->getSeqStrand() == 0) return cn->getSeqNext() == nullptr;
    return seqList.at(cn->getSeqId()) == cn;
}

// Withdraws both crossings around cn, prev→cn and cn→next; a no-op for null or when edges are not
// kept.
void ChordMatrix::removeFromEdges(ChordNodePtr cn) {
    if (cn == nullptr || !keepsEdges()) return;
    ChordNodePtr prev = getPreviousNode(cn);
    if (prev != nullptr) _chordOf(prev)->removeFromEdges(prev, _chordOf(cn), cn);
    ChordNodePtr next = cn->getSeqNext();
    if (next != nullptr) _chordOf(cn)->removeFromEdges(cn, _chordOf(next), next);
}

// Records the crossings on either side of cn, but only for neighbours that are adjacent in
// sequence position.
void ChordMatrix::addToEdges(ChordNodePtr cn, bool markDirty) {
    if (cn == nullptr || !keepsEdges()) return;
    ChordNodePtr prev = getPreviousNode(cn);
    if (prev != nullptr && prev->getSeqAbsEnd() + 1 == cn->getSeqAbsStart())
        _chordOf(prev)->addToEdges(prev, _chordOf(cn), cn, markDirty);
    ChordNodePtr next = cn->getSeqNext();
    if (next != nullptr && cn->getSeqAbsEnd() + 1 == next->getSeqAbsStart())
        _chordOf(cn)->addToEdges(cn, _chordOf(next), next, markDirty);
}

// Crossings that touch cn must be withdrawn while cn is still linked, because removeFromEdges
// finds neighbours through the chain. Once relinked, the new neighbour pair is recorded and marked
// dirty. cn's own next link is not cleared.
void ChordMatrix::removeFromSeqList(ChordNodePtr cn) {
    removeFromEdges(cn);
    const int seqId = cn->getSeqId();
    ChordNodePtr head = seqList.at(seqId);
    if (head == cn) {
        // The new head's crossings are withdrawn and then recorded afresh, marked dirty, once it
        // heads the chain.
        removeFromEdges(cn->getSeqNext());
        seqList.at(seqId) = cn->getSeqNext();
        addToEdges(seqList.at(seqId), true);
        return;
    }
    ChordNodePtr prev = head;
    while (prev != nullptr && prev->getSeqNext() != cn) prev = prev->getSeqNext();
    SAFE_ASSERT(prev != __null);
    if (prev == nullptr) return;
    removeFromEdges(prev);
    if (cn->getSeqNext() != nullptr) removeFromEdges(cn->getSeqNext());
    prev->setSeqNext(cn->getSeqNext());
    addToEdges(prev, true);
    if (prev->getSeqNext() != nullptr) addToEdges(prev->getSeqNext(), true);
}

int ChordMatrix::getSeqNumAligned(int seqId) const {
    int n = 0;
    for (ChordNodePtr cn = seqList.at(seqId); cn != nullptr; cn = cn->getSeqNext()) n += cn->getSeqLength();
    return n;
}

int ChordMatrix::getSeqDiffCnt(int seqId) const {
    int n = 0;
    for (ChordNodePtr cn = seqList.at(seqId); cn != nullptr; cn = cn->getSeqNext()) n += cn->getNumDiffs();
    return n;
}

// Two points per aligned base, minus five per difference: 100 aligned and 4 diffs score 200 - 20 =
// 180.
int ChordMatrix::getSeqDiffScore(int seqId) const { return 2 * getSeqNumAligned(seqId) - 5 * getSeqDiffCnt(seqId); }

int ChordMatrix::getSeqNumDiff(int seqId) const {
    const int aligned = getSeqNumAligned(seqId);
    const int diffs = getSeqDiffCnt(seqId);
    // Up to 99 aligned bases this is the raw count; above that it is diffs/aligned rounded, so 150
    // diffs over 200 aligned gives 1.25 → 1. The result is clamped at 0.
    const int n = aligned <= 99 ? diffs : (int)((double)diffs / aligned + 0.5);
    return std::max(n, 0);
}

// Forward nodes as the chord gives them; reverse nodes reverse-complemented,
// so that out reads in ascending sequence position.
void ChordMatrix::_appendChain(int seqId, stringbuffer& out, stringbuffer& scratch) const {
    // Walks the chain in order; the scratch buffer holds a reverse node's text while it is
    // reverse-complemented.
    for (ChordNodePtr cn = seqList.at(seqId); cn != nullptr; cn = cn->getSeqNext()) {
        if (cn->getSeqStrand() == 0) {
            _chordOf(cn)->getNodeSequence(cn, out, false);
            continue;
        }
        scratch.clear();
        _chordOf(cn)->getNodeSequence(cn, scratch, false);
        SeqUtil::revcomplement(scratch);
        out.append(scratch.getText(), scratch.getLen());
    }
}

// Appends to out without clearing it and returns the absolute start of the head and the absolute
// end of the last node. An empty chain leaves out as it was and returns (INTNULL, INTNULL).
std::pair<int, int> ChordMatrix::getSeqFromChords(int seqId, stringbuffer& out) const {
    static threadstatic<stringbuffer> tmpsbuf;
    ChordNodePtr first = seqList.at(seqId);
    if (first == nullptr) return std::make_pair(INTNULL, INTNULL);
    _appendChain(seqId, out, *tmpsbuf);
    ChordNodePtr last = first;
    while (last->getSeqNext() != nullptr) last = last->getSeqNext();
    return std::make_pair(first->getSeqAbsStart(), last->getSeqAbsEnd());
}

// Returns the sequence position of the first base written, or INTNULL on failure. Sources are
// tried in this order: cached bases; in edge-keeping mode, reference bases, then the chords, then
// a loaded sequence; otherwise the reference chain.
int ChordMatrix::getSeqSubstring(int seqId, int start, int end, stringbuffer& out, bool loadSeq) {
    static threadstatic<stringbuffer> tmpsbuf;
    if (seqCache->hasSeqBases(seqId)) {
        seqCache->getSeqBasesSubstring(seqId, out, start, end);
        return start;
    }

    if (keepsEdges()) {
        const int len = _storedLength(seqId);
        const int e = std::min(end, len);
        // End is clamped to the stored length, then 1 <= start <= e <= length is required: with
        // length 500, start 10 and end 600 read 10..500, and start 0 fails.
        if (start < 1 || len < start || e < 1 || len < e || e < start) {
            printf("Invalid getSeqSubstring call:  %d:%d..%d (%d)\n", seqId, start, end, e);
            return INTNULL;
        }
        // A reference's own bases answer directly, once.
        if (seqCache->hasRefBases(seqId)) {
            seqCache->getRefBasesSubstring(seqId, out, start, e);
            return start;
        }
        // A marked sequence that the chords cover completely is read out whole (not only the
        // window), so the returned position is 1.
        if (seqCache->scmList.at(seqId).hasFlag(SeqCacheMetadata::MARKED) && getSeqNumAligned(seqId) == len) {
            _appendChain(seqId, out, *tmpsbuf);
            return 1;
        }
        // With loadSeq false nothing is appended, yet start is still returned.
        if (loadSeq) {
            Sequence* seq = seqCache->getSequence(seqId, true, false, false, false);
            seq->getSubstring(out, start, e);
        }
        return start;
    }

    // The remaining case serves references only. The walk skips nodes whose reach (start plus
    // length forward, start minus length reverse) does not pass start.
    SAFE_ASSERT(seqCache->isRefSeq(seqId));
    ChordNodePtr cn = getSeqListAtPos(seqId, start);
    while (cn != nullptr) {
        const int reach = cn->getSeqStrand() == 0 ? cn->getSeqStart() + cn->getSeqLength()
                                                  : cn->getSeqStart() - cn->getSeqLength();
        if (reach > start) break;
        cn = cn->getSeqNext();
    }
    SAFE_ASSERT(cn != __null);
    if (cn == nullptr) return INTNULL;
    // This path clears out, unlike the others, then appends every node that starts before end and
    // returns the first node's start.
    out.clear();
    for (ChordNodePtr node = cn; node != nullptr && node->getSeqStart() < end; node = node->getSeqNext())
        _chordOf(node)->getNodeSequence(node, out, false);
    return cn->getSeqStart();
}

// Fills every chunk not yet filled into its own buffer. Its bounds become the text actually read:
// position 1 and 300 characters give 1..300.
void ChordMatrix::fillSeqRegions(SeqRegions& regions) {
    for (SeqChunk& chunk : regions.chunks) {
        if (chunk.filled) continue;
        stringbuffer* text = regions.giveBuffer(chunk);
        text->clear();
        const int pos = getSeqSubstring(chunk.seqId, chunk.lBound, chunk.uBound, *text, false);
        // A window that could not be read stays unfilled, with its bounds.
        if (pos == INTNULL) continue;
        chunk.lBound = pos;
        chunk.uBound = pos + text->getLen() - 1;
        chunk.filled = true;
    }
}
