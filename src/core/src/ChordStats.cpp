// Column statistics and consensus of a chord, from the counters when the
// chord keeps them, else by walking the nodes.
#include <cctype>

#include "Chord.h"
#include "ChordScratch.h"
#include "SeqUtil.h"

namespace {

threadstatic<std::vector<int> > coldepthbuf, colcharbuf;
threadstatic<std::vector<int> > fillDepthsBuf;
threadstatic<std::vector<int> > markColdepthsBuf, markTmpcoldepthsBuf, markColdiffsBuf;
threadstatic<std::vector<std::vector<int> > > markDepthsBuf;

// n as a percentage of d, rounded half up; 0 for a column no node covers.
int roundedPct(int n, int d) { return d > 0 ? (int)(n * 100.0 / d + 0.5) : 0; }

std::vector<int>& sizedInts(threadstatic<std::vector<int> >& buf, size_t n) {
    std::vector<int>& v = *buf;
    if (v.size() < n) v.resize(n);
    return v;
}

}  // namespace

// A column is consensus unless it is a space column. Example with counters in an assembly: depth 5
// with 3 differing nodes gives 5 < 6, so a space column counts as consensus and an ordinary one
// does not. With 2 differing of 4, nothing is flipped.
bool Chord::isConsensusCol(int col) const {
    const bool space = spaces_test(col);
    // Where more than half of the nodes differ from an assembly column's
    // default, the column counts the other way round.
    if (isAssembly && colDepthType && getColDepthCount(col) < 2 * getColDiffCount(col)) return space;
    return !space;
}

// Appends (column, character) for each consensus column after whatever cons already holds.
// Reserving the whole chord length first means at most one reallocation.
void Chord::getConsList(std::vector<std::pair<int, char> >& cons) const {
    cons.reserve(cons.size() + chordLength);
    for (int c = 0; c < chordLength; c++)
        if (isConsensusCol(c)) cons.push_back(std::make_pair(c, getColChar(c)));
}

// Fills out with the consensus of columns start to start+count-1. A non-consensus column is
// dropped, or with withSpaces it is shown as '-' (or, with lowerSpaces too, as its lower-cased
// character): columns ACGT with column 2 not consensus give ACT, AC-T or ACgT.
void Chord::getConsensus(stringbuffer& out, int start, int count, bool withSpaces, bool lowerSpaces) const {
    out.clear();
    for (int c = start; c < start + count; c++) {
        if (isConsensusCol(c))
            out.append(getColChar(c));
        else if (withSpaces)
            out.append(lowerSpaces ? (char)tolower((unsigned char)getColChar(c)) : '-');
    }
}

// With counters the depths are copied. Otherwise each node adds one to every column from its chord
// offset up to, but not including, its end offset.
void Chord::getColDepth(std::vector<int>& depths) const {
    depths.assign(chordLength, 0);
    if (colDepthType) {
        for (int c = 0; c < chordLength; c++) depths[c] = getColDepthCount(c);
        return;
    }
    for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext())
        for (int c = cn->getChordOffset(); c < cn->getChordEndOffset(); c++) depths[c]++;
}

// Counts, per column, the nodes that hold a base rather than a gap there.
void Chord::getColAllCharDepth(std::vector<int>& depths) const {
    depths.assign(chordLength, 0);
    if (colDepthType) {
        // Columns that isNonDiffGapCol picks start from their diff count, the others from their
        // depth. Each node's gap difference on a non-space column then takes one away.
        for (int c = 0; c < chordLength; c++) depths[c] = isNonDiffGapCol(c) ? getColDiffCount(c) : getColDepthCount(c);
        for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext()) {
            for (int k = 0; k < cn->getNumDiffs(); k++) {
                const unsigned v = cn->getDiffVal(k);
                const int c = cn->getChordOffset() + ChordNode::diffOffset(v);
                if (ChordNode::diffChar(v) == '-' && !spaces_test(c)) depths[c]--;
            }
        }
        return;
    }
    for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext()) {
        // The space iterator yields, in increasing order, the columns where this node has a gap.
        // Those columns are skipped and the iterator is moved on.
        ChordCNSpaceIter gaps(this, cn);
        for (int c = cn->getChordOffset(); c < cn->getChordEndOffset(); c++) {
            if (c == gaps.getCol()) {
                ++gaps;
                continue;
            }
            depths[c]++;
        }
    }
}

// With counters an ordinary column's share is its depth less all its
// differences, so a node with another base there does not count; the walk
// over the nodes counts every base. The two differ exactly at ordinary
// columns with substitutions.
void Chord::getColCharPcts(std::vector<int>& pcts) const {
    // Results are appended after any existing entries, so pcts must arrive empty to be indexed by
    // column.
    if (pcts.capacity() < (size_t)MAX_CHORD_LEN) pcts.reserve(MAX_CHORD_LEN);
    if (colDepthType) {
        for (int c = 0; c < chordLength; c++) {
            const int d = getColDepthCount(c), f = getColDiffCount(c);
            // Example: depth 4 with 1 diff gives 75 on an ordinary column and 25 on a space
            // column.
            pcts.push_back(roundedPct(spaces_test(c) ? f : d - f, d));
        }
        return;
    }
    // Both buffers belong to the calling thread and are reset to zeros over the chord length on
    // each call.
    std::vector<int>& depth = *coldepthbuf;
    std::vector<int>& bases = *colcharbuf;
    depth.assign(chordLength, 0);
    bases.assign(chordLength, 0);
    for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext()) {
        ChordCNSpaceIter gaps(this, cn);
        for (int c = cn->getChordOffset(); c < cn->getChordEndOffset(); c++) {
            depth[c]++;
            if (c == gaps.getCol())
                ++gaps;
            else
                bases[c]++;
        }
    }
    for (int c = 0; c < chordLength; c++) pcts.push_back(roundedPct(bases[c], depth[c]));
}

// Row j gets, per 3-bit code, the percentage of nodes covering column j that hold that character
// there.
void Chord::fillColAllCharPcts(std::vector<std::vector<int> >& pcts) const {
    std::vector<int>& depth = sizedInts(fillDepthsBuf, MAX_CHORD_LEN);
    SAFE_ASSERT((int) pcts.size() >= chordLength);
    for (int j = 0; j < chordLength; j++) {
        // Eight entries are written, one per 3-bit code.
        SAFE_ASSERT(pcts[j].size() >= 8);
        for (int k = 0; k < 8; k++) pcts[j][k] = 0;
        depth[j] = 0;
    }
    if (colDepthType) {
        for (int j = 0; j < chordLength; j++) {
            depth[j] = getColDepthCount(j);
            // The column's own character starts with every covering node (ordinary column) or only
            // the differing nodes (space column). Each node difference below moves one count to
            // the differing character, or just drops it for a gap. Example: an ordinary A column
            // of depth 5 with differences C and '-' ends with A 3 and C 1.
            pcts[j][SeqUtil::charToThreeBits(getColChar(j))] = spaces_test(j) ? getColDiffCount(j) : getColDepthCount(j);
        }
        for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext()) {
            for (int k = 0; k < cn->getNumDiffs(); k++) {
                const unsigned v = cn->getDiffVal(k);
                const int j = cn->getChordOffset() + ChordNode::diffOffset(v);
                const char x = ChordNode::diffChar(v);
                pcts[j][SeqUtil::charToThreeBits(getColChar(j))]--;
                if (x != '-') pcts[j][SeqUtil::charToThreeBits(x)]++;
            }
        }
    } else {
        for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext()) {
            // The iterator gives the node offset of its next difference. Offsets it does not name
            // take the column character, unless the column is a space.
            ChordNodeDiffIter it(cn);
            for (int o = 0; o < cn->getChordLength(); o++) {
                const int j = cn->getChordOffset() + o;
                depth[j]++;
                if (o == it.getOffset()) {
                    if (it.getChar() != '-') pcts[j][SeqUtil::charToThreeBits(it.getChar())]++;
                    ++it;
                } else if (!spaces_test(j)) {
                    pcts[j][SeqUtil::charToThreeBits(getColChar(j))]++;
                }
            }
        }
    }
    // Only codes 0 to 5 are turned into percentages, and a zero count stays zero without dividing.
    // Example: A 3 of depth 5 becomes 60.
    for (int j = 0; j < chordLength; j++)
        for (int k = 0; k <= 5; k++)
            if (pcts[j][k] > 0) pcts[j][k] = roundedPct(pcts[j][k], depth[j]);
}

// For columns start to end-1, sets bits over codes 0 to 3: present if any covering node has that
// character, repeated if more than one does, and frequent if those are also at least a quarter of
// the depth.
void Chord::markColAllCharPcts(int start, int end, std::vector<char>& present, std::vector<char>& repeated,
                               std::vector<char>& frequent) const {
    SAFE_ASSERT(start >= 0 && start <= end && end <= chordLength);
    SAFE_ASSERT((int)present.size() >= end && (int)repeated.size() >= end && (int)frequent.size() >= end);
    std::vector<int>& depth = sizedInts(markColdepthsBuf, MAX_CHORD_LEN);
    std::vector<int>& tmpDepth = sizedInts(markTmpcoldepthsBuf, MAX_CHORD_LEN);
    std::vector<int>& tmpDiff = sizedInts(markColdiffsBuf, MAX_CHORD_LEN);
    std::vector<std::vector<int> >& counts = *markDepthsBuf;
    // The rows persist per thread, eight entries each; only the rows in the range are zeroed
    // below.
    if (counts.size() < (size_t)MAX_CHORD_LEN) counts.resize(MAX_CHORD_LEN, std::vector<int>(8, 0));
    for (int c = start; c < end; c++) {
        for (int k = 0; k < 8; k++) counts[c][k] = 0;
        depth[c] = 0;
    }

    if (colDepthType) {
        for (int c = start; c < end; c++) {
            depth[c] = tmpDepth[c] = getColDepthCount(c);
            tmpDiff[c] = getColDiffCount(c);
        }
        // Each diffCnts entry gives a column, a character and how many nodes have it there.
        // Entries outside the range are skipped.
        for (DiffCntPtr d = diffCnts; d != nullptr; d = d->next) {
            if (d->col < start || d->col >= end) continue;
            counts[d->col][SeqUtil::charToThreeBits(d->ch)] += d->cnt;
            tmpDepth[d->col] -= d->cnt;
            tmpDiff[d->col] -= d->cnt;
        }
        // The rest is split between gap and column character, and a column with a negative
        // remainder gets no split. Example: an ordinary G column of depth 6 with 2 diffs and one
        // listed T gives T 1, G 4 and gap 1.
        for (int c = start; c < end; c++) {
            if (tmpDepth[c] < 0 || tmpDiff[c] < 0) continue;
            const int own = SeqUtil::charToThreeBits(getColChar(c));
            const int gap = SeqUtil::charToThreeBits('-');
            if (spaces_test(c)) {
                counts[c][gap] += tmpDepth[c] - tmpDiff[c];
                counts[c][own] += tmpDiff[c];
            } else {
                counts[c][own] += tmpDepth[c] - tmpDiff[c];
                counts[c][gap] += tmpDiff[c];
            }
        }
    } else {
        for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext()) {
            // Each node is clipped to the range, and its iterator is moved up to the first
            // difference at or after the clipped start.
            const int from = cn->getChordOffset() > start ? cn->getChordOffset() : start;
            const int to = cn->getChordEndOffset() < end ? cn->getChordEndOffset() : end;
            if (from >= to) continue;
            ChordNodeDiffIter it(cn);
            while (cn->getChordOffset() + it.getOffset() < from) ++it;
            for (int c = from; c < to; c++) {
                depth[c]++;
                if (c == cn->getChordOffset() + it.getOffset()) {
                    if (it.getChar() != '-') counts[c][SeqUtil::charToThreeBits(it.getChar())]++;
                    ++it;
                } else if (!spaces_test(c)) {
                    counts[c][SeqUtil::charToThreeBits(getColChar(c))]++;
                }
            }
        }
    }

    for (int c = start; c < end; c++) {
        present[c] = repeated[c] = frequent[c] = 0;
        const char own = getColChar(c);
        if (own == 'N') {
            present[c] = 15;
            continue;
        }
        for (int i = 0; i < 4; i++) {
            const int n = counts[c][i];
            if (n > 0) present[c] |= (char)(1 << i);
            if (n > 1) {
                repeated[c] |= (char)(1 << i);
                // Example: depth 6 with G held by 4 nodes gives 16 >= 6, so G is frequent. A count
                // of 1 is neither repeated nor frequent.
                if (4 * n >= depth[c]) frequent[c] |= (char)(1 << i);
            }
        }
        const int ownCode = SeqUtil::charToThreeBits(own);
        // Outside assemblies, a non-space column's own base with a code below 4 is set in all
        // three masks whatever the counts.
        if (!isAssembly && !intIsColSpace(c) && ownCode < 4) {
            present[c] |= (char)(1 << ownCode);
            repeated[c] |= (char)(1 << ownCode);
            frequent[c] |= (char)(1 << ownCode);
        }
    }
}
