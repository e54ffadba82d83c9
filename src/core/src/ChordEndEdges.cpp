// The edge lists at a chord's two ends, and the recording of sequence
// crossings between consecutive nodes on edges.
#include "Chord.h"

namespace {

// A forward node (strand 0) leaves its chord through end 1 and a reverse node through end 0;
// enteringEnd is the opposite. So a forward node followed by a forward node pairs its chord's end
// 1 with the next chord's end 0.
ChordEnd leavingEnd(ChordNodePtr cn) { return ChordEnd(cn->getChordId(), cn->getSeqStrand() == 0 ? 1 : 0); }
ChordEnd enteringEnd(ChordNodePtr cn) { return ChordEnd(cn->getChordId(), cn->getSeqStrand() == 0 ? 0 : 1); }
// Adjacent only with no gap between them: an absolute end of 100 needs a next absolute start of
// 101.
bool adjacentInSequence(ChordNodePtr cn, ChordNodePtr next) { return cn->getSeqAbsEnd() + 1 == next->getSeqAbsStart(); }

// Checks that cn and nextCn are consecutive nodes of one sequence and belong to the chords passed
// with them; only assertions, no state changes.
void checkPair(const Chord* self, ChordNodePtr cn, const Chord* nextChord, ChordNodePtr nextCn) {
    const Chord* thisChord = self;
    SAFE_ASSERT(cn->getSeqId() == nextCn->getSeqId());
    SAFE_ASSERT(cn->getSeqNext() == nextCn);
    if (!(cn->getChordId() == thisChord->getId()))
        safeAssert("cn->getChordId() == this->getId()", __FILE__, __LINE__, __PRETTY_FUNCTION__);
    SAFE_ASSERT(nextCn->getChordId() == nextChord->getId());
}

}  // namespace

// Each edge carries one next-link per end. This picks the link that threads the list at this
// chord's dir end: 0 when the edge's end 0 is (id, dir), else 1.
int Chord::_linkIndex(ChordEdgePtr edge, int dir) const { return edge->getEnd(0) == ChordEnd(id, dir) ? 0 : 1; }

// Pushes the edge on the front of the dir list and counts it; no check for an edge already in the
// list.
void Chord::addEdge(ChordEdgePtr edge, int dir) {
    SAFE_ASSERT(dir == 0 || dir == 1);
    edge->setNextEdge(_linkIndex(edge, dir), edges[dir]);
    edges[dir] = edge;
    numEdges[dir]++;
}

// Walks the dir list keeping the predecessor, asserts the edge is present, then unlinks it and
// clears its link for this end so it no longer points into the list.
void Chord::removeEdge(ChordEdgePtr edge, int dir) {
    SAFE_ASSERT(dir == 0 || dir == 1);
    ChordEdgePtr prev;
    ChordEdgePtr next = edges[dir];
    while (next != nullptr && next != edge) {
        prev = next;
        next = next->getNextEdge(_linkIndex(next, dir));
    }
    SAFE_ASSERT(next != __null && next == edge);
    const int i = _linkIndex(edge, dir);
    if (prev == nullptr)
        edges[dir] = edge->getNextEdge(i);
    else
        prev->setNextEdge(_linkIndex(prev, dir), edge->getNextEdge(i));
    edge->setNextEdge(i, ChordEdgePtr());
    numEdges[dir]--;
}

// Linear search of the dir list for the edge whose far end is otherEnd; null when there is none.
ChordEdgePtr Chord::findEdge(int dir, const ChordEnd& otherEnd) const {
    SAFE_ASSERT(dir == 0 || dir == 1);
    const ChordEnd mine(id, dir);
    for (ChordEdgePtr edge = edges[dir]; edge != nullptr; edge = edge->getNextEdge(_linkIndex(edge, dir)))
        if (edge->getOtherEnd(mine) == otherEnd) return edge;
    return ChordEdgePtr();
}

// The n-th edge from the front of the dir list, counted from 0, so the most recently added edge is
// n = 0; past the end it asserts and returns null.
ChordEdgePtr Chord::getEdge(int dir, int n) const {
    SAFE_ASSERT(dir == 0 || dir == 1);
    ChordEdgePtr edge = edges[dir];
    for (int k = 0; k < n; k++) {
        SAFE_ASSERT(edge != __null);
        if (edge == nullptr) return edge;
        edge = edge->getNextEdge(_linkIndex(edge, dir));
    }
    return edge;
}

// Unlike getEdge this never asserts on a bad end: a foreign chord id, running past the list, or an
// edge that does not touch end all give null.
ChordEdgePtr Chord::getEdgeNoFail(const ChordEnd& end, int n) const {
    SAFE_ASSERT(end.second == 0 || end.second == 1);
    if (end.first != id) return ChordEdgePtr();
    ChordEdgePtr edge = edges[end.second];
    for (int k = 0; k < n && edge != nullptr; k++) {
        if (end == edge->getEnd(0))
            edge = edge->getNextEdge(0);
        else if (end == edge->getEnd(1))
            edge = edge->getNextEdge(1);
        else
            edge = nullptr;
    }
    return edge;
}

// Assembly chords only: the first edge at this end whose find accepts cn.
ChordEdgePtr Chord::getNodeEdge(int end, ChordNodePtr cn) const {
    SAFE_ASSERT(isAssembly);
    SAFE_ASSERT(end == 0 || end == 1);
    const ChordEnd mine(id, end);
    for (ChordEdgePtr edge = edges[end]; edge != nullptr; edge = edge->getNextEdge(_linkIndex(edge, end)))
        if (edge->find(mine, cn)) return edge;
    return ChordEdgePtr();
}

// Appends, without clearing out, the edges whose end column at this end is the border column: 0 at
// end 0, and 49 at end 1 for a chord of length 50.
void Chord::getEndEdges(int end, std::vector<ChordEdgePtr>& out) const {
    SAFE_ASSERT(isAssembly);
    SAFE_ASSERT(end == 0 || end == 1);
    const ChordEnd mine(id, end);
    const int border = end == 0 ? 0 : chordLength - 1;
    for (ChordEdgePtr edge = edges[end]; edge != nullptr; edge = edge->getNextEdge(_linkIndex(edge, end)))
        if (edge->getEndColumn(mine, ChordNodePtr(), INTNULL) == border) out.push_back(edge);
}

// Only assembly chords use the cached end columns.
void Chord::markEdgesDirty() {
    if (!isAssembly) return;
    for (int d = 0; d < 2; d++)
        for (ChordEdgePtr edge = edges[d]; edge != nullptr; edge = edge->getNextEdge(_linkIndex(edge, d)))
            edge->setDirtyFlag();
}

// Records the crossing cn→nextCn on the edge between cn's leaving end and nextCn's entering end,
// creating that edge and linking it into both chords when none exists yet.
void Chord::addToEdges(ChordNodePtr cn, Chord* nextChord, ChordNodePtr nextCn, bool markDirty) {
    checkPair(this, cn, nextChord, nextCn);
    const ChordEnd e1 = leavingEnd(cn);
    const ChordEnd e2 = enteringEnd(nextCn);
    // Already recorded: only check that it lies on the same pair of ends, which makes repeated
    // calls harmless.
    if (nextCn->getEdgeNode() != nullptr) {
        ChordEdgePtr edge = nextCn->getEdgeNode()->getEdge();
        SAFE_ASSERT(edge != __null);
        SAFE_ASSERT(nextCn->getEdgeNode()->getPreviousChordNode() == cn);
        SAFE_ASSERT((edge->getEnd(0) == e1 && edge->getEnd(1) == e2) || (edge->getEnd(1) == e1 && edge->getEnd(0) == e2));
        return;
    }
    // No edge joins a chord end to itself, and none is recorded across a gap.
    if (e1 == e2) return;
    if (!adjacentInSequence(cn, nextCn)) return;

    ChordEdgePtr edge;
    // Reuses an existing edge between the two ends if this chord's list at e1 holds one.
    for (ChordEdgePtr e = edges[e1.second]; e != nullptr; e = e->getNextEdge(_linkIndex(e, e1.second))) {
        if (e->getOtherEnd(e1) == e2) {
            edge = e;
            break;
        }
    }
    if (edge == nullptr) {
        // A new edge is linked into this chord at e1's end and into nextChord at e2's end, so both
        // lists see it.
        edge = ChordEdgePtr::allocate();
        edge->clear();
        edge->set(e1, e2);
        edge->setThisEdge(edge);
        addEdge(edge, e1.second);
        nextChord->addEdge(edge, e2.second);
    }
    edge->insert(cn);
    if (markDirty) edge->setDirtyFlag();
}

// Withdraws what addToEdges recorded. Pairs that addToEdges would skip (same end or a gap) must
// have no edge node, and a pair not recorded is left alone.
void Chord::removeFromEdges(ChordNodePtr cn, Chord* nextChord, ChordNodePtr nextCn) {
    checkPair(this, cn, nextChord, nextCn);
    const ChordEnd e1 = leavingEnd(cn);
    const ChordEnd e2 = enteringEnd(nextCn);
    if (e1 == e2 || !adjacentInSequence(cn, nextCn)) {
        SAFE_ASSERT(nextCn->getEdgeNode() == __null);
        return;
    }
    if (nextCn->getEdgeNode() == nullptr) return;
    ChordEdgePtr edge = nextCn->getEdgeNode()->getEdge();
    edge->erase(cn);
    SAFE_ASSERT(nextCn->getEdgeNode() == __null);
    // The last crossing is gone, so the edge is unlinked from both chords and freed; no edge stays
    // without crossings.
    if (edge->getNumNodes() == 0) {
        removeEdge(edge, e1.second);
        nextChord->removeEdge(edge, e2.second);
        edge->clear();
        edge.free();
    }
}
