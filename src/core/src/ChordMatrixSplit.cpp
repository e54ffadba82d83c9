// Changing the shape of the chord graph without aligning anything: cutting
// a chord at a column, moving chosen nodes into a chord of their own,
// reverse-complementing a chord, and deleting chords and nodes. The edges of
// the nodes involved are taken off before the change and recorded again
// afterwards.
#include <algorithm>
#include <cstdlib>

#include "ChordEditSupport.h"
#include "ChordMatrix.h"
#include "ChordScratch.h"
#include "SeqCache.h"

void ChordMatrix::_checkModify(Chord* chord) const {
    if (!chordCache->canModify(chord->getId()))
        safeAssert("canModify(chord->getId())", __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

void ChordMatrix::_replaceRefNode(ChordNodePtr cn, ChordNodePtr replacement) {
    if (!seqCache->isRefSeq(cn->getSeqId())) return;
    std::map<int, std::vector<ChordNodePtr> >::iterator it = refListIndex.find(cn->getSeqId());
    if (it == refListIndex.end()) return;
    // An entry names a node that starts at or before its piece's first
    // position, so only the pieces that begin inside the node can name it.
    // A null entry makes lookups start at the nearest earlier piece.
    std::vector<ChordNodePtr>& index = it->second;
    const int last = std::min((int)index.size() - 1, (cn->getSeqAbsEnd() - 1) / REF_PIECE_LEN);
    for (int k = std::max(0, (cn->getSeqAbsStart() - 1) / REF_PIECE_LEN); k <= last; k++)
        if (index[k] == cn) index[k] = replacement;
}

Chord* ChordMatrix::splitChord(Chord* chord, int offset, int splitMode, bool) {
    if (offset == 0 || offset == chord->getLength()) return nullptr;
    SAFE_ASSERT(offset > 0);
    SAFE_ASSERT(offset < chord->getLength());
    SAFE_ASSERT(splitMode == 0 || splitMode == 1);
    _checkModify(chord);

    // Checked before anything changes, so that a node that cannot be split
    // leaves the chord whole.
    ChordNodePtr bad = chordedit::findUnsplittableNode(chord, offset);
    if (bad != nullptr) {
        bool ok = true;
        chord->splitNode(bad, offset, &ok);  // prints the node's diagnostic block
        // No chord print here: printing the alignment re-reads every read
        // from its file, which a failure report must not depend on.
        safeAssert("ok", __FILE__, __LINE__, __PRETTY_FUNCTION__);
        return nullptr;
    }

    Chord* newChord = new Chord(isAssemblyProject());
    chordCache->addChord(newChord);
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) removeFromEdges(cn);
    chordedit::cutChord(chord, newChord, offset, splitMode);
    for (Chord* c : {chord, newChord}) {
        for (ChordNodePtr cn = c->getNodeList(); cn != nullptr; cn = cn->getChordNext()) addToEdges(cn, true);
        c->markEdgesDirty();
    }
    return newChord;
}

bool ChordMatrix::checkAddChordColumn(Chord* chord, int n) {
    _checkModify(chord);
    if (chord->addColumnCheck(n)) return true;
    SAFE_ASSERT(chord->getLength() > 10);

    const int length = chord->getLength();
    const int mid = length / 2;
    const int from = std::max(10, mid - 15);
    const int to = std::min(mid + 16, length - 10);
    // e: a change of character between base columns; d: between any two
    // neighbouring columns. Each is replaced only by a strictly closer one.
    int e = INTNULL, d = INTNULL;
    char lastBase = 0;
    bool haveBase = false;
    for (int i = from; i < to; i++) {
        const char ch = chord->getColChar(i);
        if (chord->isConsensusCol(i)) {
            if (haveBase && ch != lastBase && (e == INTNULL || abs(i - mid) < abs(e - mid))) e = i;
            lastBase = ch;
            haveBase = true;
        }
        if (i > 0 && ch != chord->getColChar(i - 1) && (d == INTNULL || abs(i - mid) < abs(d - mid))) d = i;
    }
    splitChord(chord, e != INTNULL ? e : d != INTNULL ? d : mid, 0, true);
    return false;
}

Chord* ChordMatrix::divideChord(Chord* chord, std::vector<ChordNodePtr>& nodes) {
    static threadstatic<stringbuffer> colCharsBuf;
    static threadstatic<std::vector<int> > spbuf;
    static threadstatic<std::vector<ChordNodePtr> > nodesBuf;
    static threadstatic<std::vector<uint32_t> > chosenBuf;
    _checkModify(chord);
    // Checked first: a chord with tags is refused before anything changes.
    SAFE_ASSERT(chord->getTagList() == __null);

    for (ChordNodePtr cn : nodes)
        if (cn->getChordId() == chord->getId()) removeFromEdges(cn);

    stringbuffer& cols = *colCharsBuf;
    cols.clear();
    chord->getColChars(cols, 0, chord->getLength());
    std::vector<int>& spaces = chordScratch(spbuf, MAX_CHORD_LEN);
    chordedit::listSpaces(chord, spaces);
    Chord* newChord = new Chord(0, chord->getLength(), cols, spaces, isAssemblyProject());
    chordCache->addChord(newChord);

    std::vector<uint32_t>& chosen = chordScratch(chosenBuf, 64);
    for (ChordNodePtr cn : nodes) chosen.push_back(cn.getValue());
    std::sort(chosen.begin(), chosen.end());
    std::vector<ChordNodePtr>& all = chordScratch(nodesBuf, 64);
    chordedit::detachNodes(chord, all);
    // Both lists end in the reverse of their former order.
    for (ChordNodePtr cn : all) {
        const bool moves = std::binary_search(chosen.begin(), chosen.end(), cn.getValue());
        Chord* target = moves ? newChord : chord;
        cn->setChordId(target->getId());
        target->updateList(cn);
    }
    for (Chord* c : {chord, newChord}) {
        c->recomputeColDepthDiff();
        c->needsRealign = true;
        c->trim();
        c->trimGaps();
        c->trim();
        c->resetNumNodes();
    }
    for (ChordNodePtr cn = newChord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) addToEdges(cn, true);
    chord->markEdgesDirty();
    newChord->markEdgesDirty();
    return newChord;
}

void ChordMatrix::flipChord(Chord* chord) {
    _checkModify(chord);
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) removeFromEdges(cn);
    chord->flip();
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) addToEdges(cn, true);
    chord->markEdgesDirty();
}

void ChordMatrix::removeChord(Chord* chord) {
    _checkModify(chord);
    while (chord->getNodeList() != nullptr) {
        ChordNodePtr cn = chord->getNodeList();
        removeFromEdges(cn);
        removeFromSeqList(cn);
        _replaceRefNode(cn, ChordNodePtr());
        chord->removeFromList(cn, false);
        ChordNode::deleteNode(cn);
    }
    chordCache->removeChord(chord);
    delete chord;
}

void ChordMatrix::removeNodeFromChords(ChordNodePtr cn) {
    if (cn->getChordId() == INTNULL) return;
    Chord* chord = _chordOf(cn);
    _checkModify(chord);
    removeFromEdges(cn);
    removeFromSeqList(cn);
    _replaceRefNode(cn, ChordNodePtr());
    chord->removeFromList(cn, true);
    if (chord->getNumNodes() != 0) {
        chord->trim();
        chord->markEdgesDirty();
    } else {
        chordCache->removeChord(chord);
        delete chord;
    }
    ChordNode::deleteNode(cn);
}
