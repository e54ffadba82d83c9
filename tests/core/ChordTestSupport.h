// Small builders for chord-model tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Chord.h"
#include "stringbuffer.h"

namespace chordtest {

inline stringbuffer sb(const std::string& s) {
    stringbuffer b;
    b.append(s.data(), (int)s.size());
    return b;
}

inline std::string str(const stringbuffer& b) { return std::string(b.getText(), b.getLen()); }

// Columns from text in which lower case marks a space column.
inline Chord* makeChord(int id, const std::string& cols, bool assembly) {
    std::vector<int> spaces;
    for (size_t i = 0; i < cols.size(); i++)
        if (islower((unsigned char)cols[i])) spaces.push_back((int)i);
    return new Chord(id, (int)cols.size(), sb(cols), spaces, assembly);
}

// A node with its range, columns and differences set, not yet linked.
inline ChordNodePtr makeNode(int chordId, int seqId, int seqFrom, int seqTo, int offset, int length,
                             const std::vector<std::pair<int, char> >& diffs = {}) {
    ChordNodePtr cn = ChordNode::newNode();
    cn->setChordId(chordId);
    cn->setSeqId(seqId);
    cn->setSeqRange(seqFrom, seqTo);
    cn->setChordOffset(offset);
    cn->setChordLength(length);
    cn->setDiffs(diffs);
    return cn;
}

inline std::vector<std::pair<int, char> > diffsOf(ChordNodePtr cn) {
    std::vector<std::pair<int, char> > out;
    for (int k = 0; k < cn->getNumDiffs(); k++) {
        unsigned v = cn->getDiffVal(k);
        out.push_back(std::make_pair(ChordNode::diffOffset(v), ChordNode::diffChar(v)));
    }
    return out;
}

// Unlinks and frees every node, so the chord can be deleted.
inline void dropNodes(Chord* chord) {
    while (chord->getNodeList() != nullptr) {
        ChordNodePtr cn = chord->getNodeList();
        chord->removeFromList(cn, true);
        ChordNode::deleteNode(cn);
    }
}

}  // namespace chordtest

namespace chordtest {

// The node's characters, gaps included.
inline std::string nodeText(const Chord& chord, ChordNodePtr cn) {
    stringbuffer out;
    chord.getNodeSequence(cn, out, true);
    return str(out);
}

// Lays a node into the chord from its aligned text.
inline ChordNodePtr addNode(Chord* chord, int seqId, int seqFrom, int seqTo, int offset, const std::string& text) {
    ChordNodePtr cn = makeNode(chord->getId(), seqId, seqFrom, seqTo, offset, (int)text.size());
    chord->addToList(cn, sb(text), false);
    return cn;
}

// The chord's columns with space columns in lower case.
inline std::string columns(const Chord& chord) {
    std::string s;
    for (int c = 0; c < chord.getLength(); c++) s += chord.spaces_test(c) ? (char)tolower(chord.getColChar(c)) : chord.getColChar(c);
    return s;
}

}  // namespace chordtest
