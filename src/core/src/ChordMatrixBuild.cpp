// Laying references and read pieces into chords, linking new nodes into
// their chains, and the matrix's setup and teardown.
#include <algorithm>

#include "ChordMatrix.h"
#include "SeqCache.h"

// One empty chain head per sequence the cache knows; seqList.at throws for any sequence before
// this has run.
void ChordMatrix::constructorPart2() { seqList.resize((size_t)seqCache->getNumSequences(), ChordNodePtr()); }

// Edges go first, while every chord can still be looked up in the cache for the far ends; then the
// matrix deletes both caches it was given.
ChordMatrix::~ChordMatrix() {
    const int n = chordCache->getNumChords();
    for (int id = 0; id < n; id++) {
        Chord* chord = chordCache->getChord(id);
        if (chord) removeChordEdges(chord);
    }
    delete chordCache;
    delete seqCache;
}

// seqId must be the next new sequence. The bases are cut into REF_PIECE_LEN pieces, the last one
// shorter, and each piece gets its own chord with one node covering it all, with sequence range
// p+1 to p+n+1.
void ChordMatrix::addRefSeq(int seqId, stringbuffer* bases) {
    static stringbuffer piece(128);
    SAFE_ASSERT(seqId == (int)seqList.size());
    seqList.push_back(ChordNodePtr());
    const int len = bases->getLen();
    const std::vector<int> noSpaces;
    for (int p = 0; p < len; p += REF_PIECE_LEN) {
        const int n = std::min(REF_PIECE_LEN, len - p);
        Chord* chord = new Chord(isAssemblyProject());
        chordCache->addChord(chord);
        piece.clear();
        piece.append(bases->getText() + p, n);
        chord->setColumns(piece, noSpaces);
        chord->setLength(n);

        ChordNodePtr cn = ChordNode::newNode();
        cn->setChordId(chord->getId());
        cn->setChordOffset(0);
        cn->setChordLength(n);
        cn->setSeqId(seqId);
        cn->setSeqRange(p + 1, p + n + 1);
        chord->addToList(cn, piece, true);
        addToSeqList(seqId, cn);
    }
}

// The node is linked into its chain first; an overlap there deletes it and returns false before
// the chord changes. It then joins the chord and is merged with chain neighbours in the same chord
// where the chord allows.
bool ChordMatrix::addSeqToChord(Chord* chord, int offset, int length, int seqId, int start, int end,
                                const stringbuffer& bases, bool) {
    if (!chordCache->canModify(chord->getId()))
        safeAssert("canModify(chord->getId())", __FILE__, __LINE__, __PRETTY_FUNCTION__);
    ChordNodePtr node = ChordNode::newNode();
    node->setChordId(chord->getId());
    node->setChordOffset(offset);
    node->setChordLength(length);
    node->setSeqId(seqId);
    node->setSeqRange(start, end);
    if (!addToSeqList(seqId, node)) {
        ChordNode::deleteNode(node);
        return false;
    }
    chord->addToList(node, bases, false);

    // Crossings around both nodes are withdrawn before a merge changes node bounds, then recorded
    // for the survivor.
    ChordNodePtr prev = getPreviousNode(node);
    if (prev != nullptr && prev->getChordId() == chord->getId() && chord->canMergeNodes(prev, node)) {
        removeFromEdges(prev);
        removeFromEdges(node);
        chord->mergeNodes(prev, node, true);
        // prev has absorbed the new node, so the forward check continues from prev.
        node = prev;
        addToEdges(node, false);
    }
    ChordNodePtr next = node->getSeqNext();
    if (next != nullptr && next->getChordId() == chord->getId() && chord->canMergeNodes(node, next)) {
        removeFromEdges(node);
        removeFromEdges(next);
        chord->mergeNodes(node, next, true);
        addToEdges(node, false);
    }
    if (chord->getNumNodes() > 1) chord->trimNode(node);
    return true;
}

void ChordMatrix::_printChain(int seqId) const {
    for (ChordNodePtr c = seqList.at(seqId); c != nullptr; c = c->getSeqNext())
        warn("    %d..%d   %d,%d..%d\n", c->getSeqStart(), c->getSeqEnd(), c->getChordId(), c->getChordOffset(),
             c->getChordOffset() + c->getChordLength());
    warn("\n");
}

// References append at the tail through their piece index, with no overlap check and no edge
// updates. Other sequences are inserted in absolute-position order.
bool ChordMatrix::addToSeqList(int seqId, ChordNodePtr cn) {
    // These at() calls only check that seqId is in range, throwing before anything changes.
    seqList.at(seqId);
    seqCache->scmList.at(seqId);
    if (seqCache->isRefSeq(seqId)) {
        std::vector<ChordNodePtr>& index = refListIndex[seqId];
        ChordNodePtr last = index.empty() ? ChordNodePtr() : index.back();
        if (last == nullptr)
            seqList.at(seqId) = cn;
        else
            last->setSeqNext(cn);
        index.push_back(cn);
        return true;
    }

    ChordNodePtr prev;
    ChordNodePtr c = seqList.at(seqId);
    while (c != nullptr && c->getSeqAbsEnd() < cn->getSeqAbsStart()) {
        prev = c;
        c = c->getSeqNext();
    }
    // With a chain 1..100, 201..300, a new 101..200 fits between, while 150..250 stops at 201..300
    // and overlaps it. The walk already guarantees no overlap with prev.
    if (c != nullptr && cn->getSeqAbsEnd() >= c->getSeqAbsStart()) {
        warn("Error: ChordMatrix::addToSeqList() : sequence region %d..%d already in chords.\n",
             cn->getSeqAbsStart(), cn->getSeqAbsEnd());
        _printChain(seqId);
        return false;
    }
    // Neighbour crossings are withdrawn before relinking, then all three are recorded again and
    // marked dirty.
    if (prev != nullptr) removeFromEdges(prev);
    if (c != nullptr) removeFromEdges(c);
    cn->setSeqNext(c);
    if (prev != nullptr)
        prev->setSeqNext(cn);
    else
        seqList.at(seqId) = cn;
    if (prev != nullptr) addToEdges(prev, true);
    addToEdges(cn, true);
    if (c != nullptr) addToEdges(c, true);
    return true;
}

// Frees every edge at both ends: each time it takes the first edge until the count is 0, unlinking
// it from this chord and from the far chord (this chord itself for an edge that returns to it).
void ChordMatrix::removeChordEdges(Chord* chord) {
    for (int end = 0; end < 2; end++) {
        while (chord->getNumEdges(end) != 0) {
            ChordEdgePtr edge = chord->getEdge(end, 0);
            const ChordEnd other = edge->getOtherEnd(ChordEnd(chord->getId(), end));
            chord->removeEdge(edge, end);
            Chord* otherChord = other.first == chord->getId() ? chord : chordCache->getChord(other.first);
            otherChord->removeEdge(edge, other.second);
            // Clearing unlinks every pair from its later node.
            edge->clear();
            edge.free();
        }
    }
}
