// Linking nodes into a chord and out of it, with the counters kept in step.
#include "Chord.h"

void Chord::updateList(ChordNodePtr cn) {
    SAFE_ASSERT(cn->getChordId() == getId());
    if (numNodes > CHORD_THICKNESS_THRESHOLD && !colDepthType) {
        initializeColInfoArrays();
        recomputeColDepthDiff();
    }
    setLengthIfMax(cn->getChordEndOffset());
    cn->setChordNext(nodeList);
    nodeList = cn;
    numNodes++;
    if (colDepthType) _countNode(cn, 1);
}

void Chord::removeFromList(ChordNodePtr cn, bool updateCounts) {
    SAFE_ASSERT(cn->getChordId() == getId());
    if (colDepthType && updateCounts) _countNode(cn, -1);
    ChordNodePtr prev;
    ChordNodePtr node = nodeList;
    while (node != nullptr && node != cn) {
        prev = node;
        node = node->getChordNext();
    }
    if (node == nullptr) {
        fatal("Error:  Delete error in Chord::chordRemoveFromList().\n");
        return;
    }
    if (prev == nullptr)
        nodeList = cn->getChordNext();
    else
        prev->setChordNext(cn->getChordNext());
    numNodes--;
    cn->setChordNext(ChordNodePtr());
    cn->setChordId(INTNULL);
    markEdgesDirty();
    needsRealign = true;
}
