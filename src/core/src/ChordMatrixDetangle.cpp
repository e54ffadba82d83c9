// Extended chord depths: a node also counts at the columns between it and
// the chord end on the side where its sequence runs on into another chord.
#include <cctype>

#include "ChordMatrix.h"

// A node counts toward the 5' figure when it touches column 0 or its sequence continues before it;
// the 3' figure is the mirror case at the chord's end.
std::pair<int, int> ChordMatrix::getDetangleEndDepths(Chord* chord) const {
    const int len = chord->getLength();
    int fivePrime = 0, threePrime = 0;
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) {
        if (cn->getChordOffset() == 0 || !isSeqStartChordNode(cn)) fivePrime++;
        if (cn->getChordEndOffset() == len || !isSeqEndChordNode(cn)) threePrime++;
    }
    return std::make_pair(fivePrime, threePrime);
}

// A node covering col counts 1. A node lying right of col counts when its sequence runs on before
// it, and one lying left counts when it stops short of the chord end and its sequence runs on
// after it. For length 10, a node at 3..7 that is not a sequence start counts at column 1.
int ChordMatrix::getDetangleDepth(Chord* chord, int col) const {
    const int len = chord->getLength();
    int depth = 0;
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) {
        const int o = cn->getChordOffset(), e = cn->getChordEndOffset();
        if (col >= o && col < e)
            depth++;
        else if (col < o)
            depth += isSeqStartChordNode(cn) ? 0 : 1;
        else if (e < len)
            depth += isSeqEndChordNode(cn) ? 0 : 1;
    }
    return depth;
}

// Plain column depths are raised by the same run-on rule; baseDepth keeps the character depths
// unchanged.
void ChordMatrix::_detangleDepths(Chord* chord, std::vector<int>& depth, std::vector<int>& baseDepth) const {
    const int len = chord->getLength();
    chord->getColDepth(depth);
    chord->getColAllCharDepth(baseDepth);
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) {
        const int o = cn->getChordOffset(), e = cn->getChordEndOffset();
        if (o != 0 && !isSeqStartChordNode(cn))
            for (int c = 0; c < o; c++) depth[c]++;
        if (e < len && !isSeqEndChordNode(cn))
            for (int c = e; c < len; c++) depth[c]++;
    }
}

namespace {

// Per-thread vectors; the reserve is made only the first time the buffer is used on a thread.
std::vector<int>& scratch(threadstatic<std::vector<int> >& buf, size_t reserve) {
    std::vector<int>& v = *buf;
    if (buf.wasNew()) v.reserve(reserve);
    return v;
}

// Consensus when character depth is at least half the extended depth: with depth 9, a baseDepth of
// 5 passes (10 >= 9) and 4 fails.
bool isConsensus(int depth, int baseDepth) { return baseDepth * 2 >= depth; }

}  // namespace

// Adds into the caller's counters without resetting them, so several chords can be summed.
void ChordMatrix::getChordDetangleConsInfo(Chord* chord, int& consensusColumns, int& depthSum, int& columns) const {
    static threadstatic<std::vector<int> > colDepthBuf, colCharBuf;
    std::vector<int>& depth = scratch(colDepthBuf, 300);
    std::vector<int>& baseDepth = scratch(colCharBuf, 300);
    _detangleDepths(chord, depth, baseDepth);
    for (int c = 0; c < chord->getLength(); c++) {
        if (isConsensus(depth[c], baseDepth[c])) consensusColumns++;
        depthSum += depth[c];
        columns++;
    }
}

// Appends each consensus column's character to out and its index to cols, leaving both paired in
// column order.
void ChordMatrix::getChordDetangleConsCols(Chord* chord, stringbuffer& out, std::vector<int>& cols) const {
    static threadstatic<std::vector<int> > colDepthBuf, colCharBuf;
    std::vector<int>& depth = scratch(colDepthBuf, MAX_CHORD_LEN);
    std::vector<int>& baseDepth = scratch(colCharBuf, MAX_CHORD_LEN);
    _detangleDepths(chord, depth, baseDepth);
    for (int c = 0; c < chord->getLength(); c++) {
        if (!isConsensus(depth[c], baseDepth[c])) continue;
        out.append(chord->getColChar(c));
        cols.push_back(c);
    }
}

// With keepAll, a non-consensus column is kept as its lowercase character or as '-'; otherwise it
// is dropped.
void ChordMatrix::getChordDetangleConsensus(Chord* chord, stringbuffer& out, bool keepAll, bool lowerCase) const {
    static threadstatic<std::vector<int> > colDepthBuf, colCharBuf;
    std::vector<int>& depth = scratch(colDepthBuf, MAX_CHORD_LEN);
    std::vector<int>& baseDepth = scratch(colCharBuf, MAX_CHORD_LEN);
    _detangleDepths(chord, depth, baseDepth);
    for (int c = 0; c < chord->getLength(); c++) {
        if (isConsensus(depth[c], baseDepth[c]))
            out.append(chord->getColChar(c));
        else if (keepAll)
            out.append(lowerCase ? (char)tolower((unsigned char)chord->getColChar(c)) : '-');
    }
}
