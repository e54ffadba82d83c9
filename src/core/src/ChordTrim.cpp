// Rebuilding a chord's columns from its nodes, normalising node gaps, and
// turning a chord into its reverse complement.
#include "Chord.h"
#include "ChordScratch.h"
#include "SeqUtil.h"

namespace {

// trim
threadstatic<std::vector<int> > newIndexBuf;  // new index of each kept column, INTNULL if dropped
// chardepthbuf is filled by _trimNeeded and refilled by trim, holding per-column base depths.
threadstatic<std::vector<int> > newchordspacesbuf, chardepthbuf;
// These hold the new column characters, the new consensus with gaps at spaces, and a chord-wide
// node sequence.
threadstatic<stringbuffer> newcolcharsbuf, newconscharsbuf, trimNodeseqbuf;
threadstatic<ChordDiffList> newdiffbuf;
// trimGaps
threadstatic<std::vector<char> > hpFlagsBuf;
// flip
threadstatic<stringbuffer> colCharsBuf, consCharsBuf, flipNodeseqbuf;
threadstatic<std::vector<int> > tmpspacesbuf;
threadstatic<ChordDiffList> flipDiffBuf;

// Returns the calling thread's buffer, cleared but with its storage kept.
stringbuffer& emptied(threadstatic<stringbuffer>& buf) {
    stringbuffer& b = *buf;
    b.clear();
    return b;
}

}  // namespace

// Counts, per 3-bit code, the non-gap differences that covering nodes have at col. Each node's
// scan stops at the first difference past col, so differences must be ordered by offset.
void Chord::_countDiffBases(int col, int counts[8]) const {
    for (int k = 0; k < 8; k++) counts[k] = 0;
    for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext()) {
        if (col < cn->getChordOffset() || col >= cn->getChordEndOffset()) continue;
        const int offset = col - cn->getChordOffset();
        for (int k = 0; k < cn->getNumDiffs(); k++) {
            const unsigned v = cn->getDiffVal(k);
            if (ChordNode::diffOffset(v) > offset) break;
            if (ChordNode::diffOffset(v) == offset && ChordNode::diffChar(v) != '-')
                counts[SeqUtil::charToThreeBits(ChordNode::diffChar(v))]++;
        }
    }
}

bool Chord::_trimNeeded() const {
    // Example: for d = 7, (7 * 6) / 10 is 4, so 4 differing nodes already require a trim.
    if (colDepthType) {
        for (int c = 0; c < chordLength; c++) {
            const int d = getColDepthCount(c), f = getColDiffCount(c);
            if (d == 0) return true;
            // A space column where no node has a base, or an ordinary one where every node
            // differs, would change.
            if (spaces_test(c) ? f == 0 : f == d) return true;
            // At least 60 % of the nodes differ.
            if (isAssembly && f >= (d * 6) / 10) return true;
        }
        return false;
    }
    // Without counters, only a column in which no node has a base triggers a trim.
    std::vector<int>& bases = *chardepthbuf;
    getColAllCharDepth(bases);
    for (int c = 0; c < chordLength; c++)
        if (bases[c] == 0) return true;
    return false;
}

// Keeps the columns where some node has a base and, in assemblies, re-decides each kept column's
// space flag and character by majority. It then rewrites every node, tag and counter. Nodes are
// read through fillNodeSequence before setColumns replaces the old columns, so the column rebuild
// must come last.
void Chord::trim() {
    const int L = chordLength;
    // An empty chord, or one where _trimNeeded finds nothing, is returned untouched.
    if (L == 0 || !_trimNeeded()) return;

    std::vector<int>& newIndex = *newIndexBuf;
    newIndex.assign(L, INTNULL);
    std::vector<int>& newSpaces = chordScratch(newchordspacesbuf, 300);
    stringbuffer& newcolchars = emptied(newcolcharsbuf);
    stringbuffer& newconschars = emptied(newconscharsbuf);
    std::vector<int>& b = *chardepthbuf;
    if (chardepthbuf.wasNew()) b.reserve(300);
    getColAllCharDepth(b);

    int n = 0;
    for (int c = 0; c < L; c++) {
        const int d = getColDepthCount(c), f = getColDiffCount(c);
        const char x = getColChar(c);
        if (b[c] == 0) continue;  // no node has a base: the column goes
        bool space = spaces_test(c);
        char ch = x;
        if (isAssembly) {
            if (space) {
                // The most frequent base among codes 0 to 4 is chosen, and the lowest code wins a
                // tie. Example: depth 5 with 3 differing and counts A 2, C 1 gives 2 >= 5 - 3, so
                // the column becomes an ordinary A column.
                if (2 * f >= d) {
                    int counts[8];
                    _countDiffBases(c, counts);
                    int m = 0;
                    for (int k = 1; k < 5; k++)
                        if (counts[k] > counts[m]) m = k;
                    const int maxcnt = counts[m];
                    SAFE_ASSERT(maxcnt > 0);
                    // Bases outnumber gaps (or tie): the column takes the majority base.
                    if (maxcnt >= d - f) {
                        space = false;
                        ch = SeqUtil::threeBitsToChar(m);
                    }
                }
            } else if (2 * b[c] < d) {
                space = true;  // fewer than half of the nodes have a base
            } else {
                const int a = d - f;  // nodes agreeing with the column character
                // The most frequent difference base replaces the character only if it beats the
                // agreeing count. Example: with 5 bases and 2 agreeing, T 3 makes T the column
                // character.
                if (a < b[c] - a) {
                    int counts[8];
                    _countDiffBases(c, counts);
                    int m = 0;
                    for (int k = 1; k < 5; k++)
                        if (counts[k] > counts[m]) m = k;
                    const int maxcnt = counts[m];
                    SAFE_ASSERT(maxcnt > 0);
                    if (a < maxcnt) ch = SeqUtil::threeBitsToChar(m);
                }
            }
        }
        if (space) newSpaces.push_back(n);
        newcolchars.append(ch);
        newconschars.append(space ? '-' : ch);
        // newIndex maps each old column to its new index; dropped columns stay INTNULL.
        newIndex[c] = n++;
    }
    const int newchordlen = n;
    if (!(newchordlen == newconschars.getLen()))
        safeAssert("newchordlen == (int) newconschars.size()", __FILE__, __LINE__, __PRETTY_FUNCTION__);
    if (!(newchordlen == newcolchars.getLen()))
        safeAssert("newchordlen == (int) newcolchars.size()", __FILE__, __LINE__, __PRETTY_FUNCTION__);

    // seq is indexed by old chord column and is read only within the node's own columns.
    stringbuffer& seq = chordWideBuffer(trimNodeseqbuf);
    ChordDiffList& diffs = *newdiffbuf;
    if (newdiffbuf.wasNew()) diffs.reserve(300);
    for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext()) {
        fillNodeSequence(cn, seq);
        // The node's new offset is the number of kept columns before its old one.
        int kept = 0;
        for (int c = 0; c < cn->getChordOffset(); c++)
            if (newIndex[c] != INTNULL) kept++;
        const int newOffset = kept;
        diffs.clear();
        int newLength = 0;
        for (int c = cn->getChordOffset(); c < cn->getChordEndOffset(); c++) {
            const int j = newIndex[c];
            if (j == INTNULL) continue;
            newLength++;
            // Differences are taken against the new consensus, as offsets from the node's new
            // start. A gap under a base column, or a base under a space column, therefore becomes
            // a difference.
            if (seq[c] != newconschars[j]) diffs.push_back(std::make_pair(j - newOffset, seq[c]));
        }
        cn->setChordOffset(newOffset);
        cn->setChordLength(newLength);
        cn->setDiffs(diffs);
    }

    // Each tag is clipped to the old chord, then spans its first to one past its last kept column.
    // A tag with no kept column fails the assertion.
    for (TagChordNode* tn = tagList; tn; tn = tn->next) {
        int newo = INTNULL, newe = INTNULL;
        for (int c = tn->tagStart < 0 ? 0 : tn->tagStart; c < tn->tagEnd && c < L; c++) {
            if (newIndex[c] == INTNULL) continue;
            if (newo == INTNULL) newo = newIndex[c];
            newe = newIndex[c] + 1;
        }
        SAFE_ASSERT(newo != INTNULL);
        tn->tagStart = newo;
        tn->tagEnd = newe;
    }

    // Counters are recomputed last, after the nodes carry their new differences and the chord has
    // its new columns.
    markEdgesDirty();
    needsRealign = true;
    setLength(n);
    setColumns(newcolchars, newSpaces);
    recomputeColDepthDiff();
}

// Normalises node gaps with trimNode; flags[c] marks a column whose character repeats the one
// before it. A space column followed by a same-character ordinary one trims every node. Otherwise
// only nodes that may have a gap to move are trimmed.
void Chord::trimGaps() {
    const int L = chordLength;
    std::vector<char>& flags = *hpFlagsBuf;
    // The flag vector only grows; entries beyond the chord length are not read.
    if (flags.size() < (size_t)MAX_CHORD_LEN) flags.resize(MAX_CHORD_LEN);
    if (L > 0) flags[0] = 0;
    for (int c = 1; c < L; c++) {
        flags[c] = getColChar(c) == getColChar(c - 1);
        // A space column followed by an ordinary one of the same character:
        // every node may have a gap to move.
        if (flags[c] && spaces_test(c - 1) && !spaces_test(c)) {
            for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext()) trimNode(cn);
            return;
        }
    }
    for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext()) {
        if (cn->getChordLength() == 0) continue;
        const int p = cn->getChordOffset();
        const int q = p + cn->getChordLength() - 1;
        const char atP = _nodeChar(cn, p), atQ = _nodeChar(cn, q);
        bool shiftable = false;
        int prevCol = -1;
        char prevChar = 0;
        for (int k = 0; k < cn->getNumDiffs() && !shiftable; k++) {
            const unsigned v = cn->getDiffVal(k);
            const int c = p + ChordNode::diffOffset(v);
            const char x = ChordNode::diffChar(v);
            // A base difference matching its repeated column's character, right after the node's
            // own gap difference or a space column, means the gap could shift. c != p keeps c - 1
            // inside the node.
            if (c != p && x != '-' && x == getColChar(c) && flags[c] &&
                ((prevCol == c - 1 && prevChar == '-') || spaces_test(c - 1)))
                shiftable = true;
            prevCol = c;
            prevChar = x;
        }
        // A node starting or ending with a gap, or starting on a repeated column with its
        // character, is trimmed too.
        if (atP == '-' || atQ == '-' || (atP == getColChar(p) && flags[p]) || shiftable) trimNode(cn);
    }
}

// Reverses and complements the columns, mirrors nodes and tags, and rebuilds the counters from the
// new node differences. trimGaps and trim then run on the new columns.
void Chord::flip() {
    const int L = chordLength;
    stringbuffer& flipped = emptied(colCharsBuf);
    for (int c = L - 1; c >= 0; c--) flipped.append(revcompChar(getColChar(c)));
    if (colDepthType) {
        // Depths are only reversed; diff counts are zeroed and rebuilt from each node's new
        // differences below.
        for (int i = 0, j = L - 1; i < j; i++, j--) {
            const int t = getColDepthCount(i);
            _setCounter(colDepths, i, getColDepthCount(j));
            _setCounter(colDepths, j, t);
        }
        for (int c = 0; c < L; c++) _setCounter(colDiffs, c, 0);
        clearDiffCnts();
    }
    std::vector<int>& spaces = chordScratch(tmpspacesbuf, MAX_CHORD_LEN);
    // Old space s maps to L - 1 - s, and walking s downward keeps the new indices ascending.
    // Example: with L 10, space 7 becomes 2.
    for (int s = L - 1; s >= 0; s--)
        if (spaces_test(s)) spaces.push_back(L - 1 - s);
    stringbuffer& cons = emptied(consCharsBuf);
    cons.append(flipped.getText(), flipped.getLen());
    for (int s : spaces) cons[s] = '-';

    stringbuffer& seq = chordWideBuffer(flipNodeseqbuf);
    ChordDiffList& diffs = *flipDiffBuf;
    for (ChordNodePtr cn = nodeList; cn != nullptr; cn = cn->getChordNext()) {
        fillNodeSequence(cn, seq);
        const int o = cn->getChordOffset(), l = cn->getChordLength();
        // Example: with L 10, o 2 and l 3, the node covers new columns 5 to 7, and new column 5
        // holds the complement of old column 4.
        const int newOffset = L - (o + l);
        diffs.clear();
        for (int k = 0; k < l; k++) {
            const char x = revcompChar(seq[o + l - 1 - k]);
            if (x != cons[newOffset + k]) diffs.push_back(std::make_pair(k, x));
        }
        cn->setChordOffset(newOffset);
        cn->setDiffs(diffs);
        // The node's sequence range is mirrored too, in the direction its strand gives.
        const int s = cn->getSeqStart(), n = cn->getSeqLength();
        if (cn->getSeqStrand() == 0)
            cn->setSeqRange(s + n - 1, s - 1);
        else
            cn->setSeqRange(s - n + 1, s + 1);
        if (colDepthType) {
            for (const auto& d : diffs) {
                const int c = newOffset + d.first;
                // Every difference adds to its column's diff count. Base differences other than
                // the column character are also listed in diffCnts.
                if (d.second != '-' && d.second != flipped[c]) addDiffCnt(c, d.second, 1);
                asmChangeColDiff(c, 1);
            }
        }
    }
    markEdgesDirty();
    needsRealign = true;
    // Each tag switches strand and has each coordinate mirrored as L minus its old value.
    for (TagChordNode* tn = tagList; tn; tn = tn->next) {
        tn->tagStrand = tn->tagStrand == 0 ? 1 : 0;
        tn->tagStart = L - tn->tagStart;
        tn->tagEnd = L - tn->tagEnd;
    }
    setColumns(flipped, spaces);
    trimGaps();
    trim();
}
