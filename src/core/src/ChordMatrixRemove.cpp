// Taking whole sequences out of the chord graph.
#include <map>
#include <set>

#include "ChordMatrix.h"

// Removes each sequence whose renumber entry has a false second field, then rebuilds seqList from
// the kept sequences in index order, giving their nodes the first field as id; e.g.
// {0:(0,true),1:(0,false),2:(1,true)} drops sequence 1 and renumbers 2 to 1.
bool ChordMatrix::removeSequences(std::map<int, std::pair<int, bool> >& renumber) {
    std::set<int> touched;
    for (std::map<int, std::pair<int, bool> >::iterator it = renumber.begin(); it != renumber.end(); ++it) {
        if (it->second.second) continue;
        const int seqId = it->first;
        // Edges are taken off for the whole chain first, while every node of it still exists.
        for (ChordNodePtr cn = seqList.at(seqId); cn != nullptr; cn = cn->getSeqNext()) removeFromEdges(cn);
        for (ChordNodePtr cn = seqList.at(seqId); cn != nullptr;) {
            // The next node is read before deleteNode frees the current one.
            ChordNodePtr next = cn->getSeqNext();
            Chord* chord = _chordOf(cn);
            chord->removeFromList(cn, true);
            if (chord->getNumNodes() == 0) {
                chordCache->removeChord(chord);
                // A chord emptied here may already be in touched from an earlier sequence, which
                // is why the trim loop checks for null.
                delete chord;
            } else {
                touched.insert(chord->getId());
            }
            ChordNode::deleteNode(cn);
            cn = next;
        }
        seqList.at(seqId) = ChordNodePtr();
    }

    // Trimming waits until every removal is done, so a chord that loses nodes of several sequences
    // is trimmed once.
    for (int chordId : touched) {
        Chord* chord = chordCache->getChord(chordId);
        if (chord) chord->trim();
    }

    std::vector<ChordNodePtr> newList;
    newList.reserve(seqList.size());
    for (int i = 0; i < (int)seqList.size(); i++) {
        std::map<int, std::pair<int, bool> >::iterator it = renumber.find(i);
        // An index absent from renumber is inserted as (0,false), so it is left out of the new
        // list and the caller's map gains that entry.
        if (it == renumber.end()) it = renumber.insert(std::make_pair(i, std::make_pair(0, false))).first;
        if (!it->second.second) continue;
        newList.push_back(seqList[i]);
        const int newId = it->second.first;
        if (newId != i)
            for (ChordNodePtr cn = seqList[i]; cn != nullptr; cn = cn->getSeqNext()) cn->setSeqId(newId);
    }
    seqList.swap(newList);
    return true;
}

void ChordMatrix::removeSeqListFromChords(const std::set<int>& seqIds) {
    // Counts, per chord, the nodes that belong to the given sequences.
    std::map<int, int> counts;
    for (int seqId : seqIds)
        for (ChordNodePtr cn = seqList.at(seqId); cn != nullptr; cn = cn->getSeqNext()) counts[cn->getChordId()]++;

    std::set<int> whole;
    for (const std::pair<const int, int>& c : counts) {
        Chord* chord = chordCache->getChord(c.first);
        // When those nodes are all of the chord's nodes, the chord is deleted whole rather than
        // node by node, and its edges go here.
        if (c.second == chord->getNumNodes()) {
            whole.insert(c.first);
            removeChordEdges(chord);
        }
    }

    std::set<int> touched;
    for (int seqId : seqIds) {
        // Chord ids are gathered before removeSeqFromChords clears the sequence's list entry.
        for (ChordNodePtr cn = seqList.at(seqId); cn != nullptr; cn = cn->getSeqNext()) touched.insert(cn->getChordId());
        removeSeqFromChords(seqId, whole, false);
    }

    for (int chordId : whole) {
        Chord* chord = chordCache->getChord(chordId);
        // Nodes of a whole chord are still in its list, with seqId INTNULL, and are freed here
        // together with the chord.
        for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr;) {
            ChordNodePtr next = cn->getChordNext();
            ChordNode::deleteNode(cn);
            cn = next;
        }
        chordCache->removeChord(chord);
        delete chord;
    }

    for (int chordId : touched) {
        Chord* chord = chordCache->getChord(chordId);
        if (!chord) continue;
        chord->trim();
        chord->trimGaps();
        chord->trim();
    }
}

// Removes one sequence's nodes from their chords and clears its seqList entry; nodes in skipChords
// only lose their sequence id and stay for the caller to free, and a chord left with no nodes is
// deleted.
void ChordMatrix::removeSeqFromChords(int seqId, const std::set<int>& skipChords, bool trimNow) {
    for (ChordNodePtr cn = seqList.at(seqId); cn != nullptr; cn = cn->getSeqNext()) removeFromEdges(cn);
    for (ChordNodePtr cn = seqList.at(seqId); cn != nullptr;) {
        ChordNodePtr next = cn->getSeqNext();
        Chord* chord = _chordOf(cn);
        if (!chordCache->canModify(chord->getId()))
            safeAssert("canModify(chord->getId())", __FILE__, __LINE__, __PRETTY_FUNCTION__);
        if (skipChords.count(chord->getId())) {
            cn->setSeqId(INTNULL);
        } else {
            chord->removeFromList(cn, true);
            if (chord->getNumNodes() != 0) {
                if (trimNow) chord->trim();
                // trimNow false leaves trimming to the caller, as removeSeqListFromChords does
                // once at the end.
                chord->markEdgesDirty();
            } else {
                chordCache->removeChord(chord);
                delete chord;
            }
            ChordNode::deleteNode(cn);
        }
        cn = next;
    }
    seqList.at(seqId) = ChordNodePtr();
}
