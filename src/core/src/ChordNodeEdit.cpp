// Editing nodes already in a chord: merge, split, gap normalisation and
// replacement of a node's characters.
#include <pthread.h>

#include <cstdio>

#include "Chord.h"
#include "ChordScratch.h"

namespace {

typedef ChordDiffList DiffList;

// Per-thread scratch, reused by every call.
threadstatic<DiffList> mergeDiffsBuf;
threadstatic<DiffList> splitAllBuf, splitFirstBuf, splitSecondBuf;
threadstatic<DiffList> trimNodeDiffsBuf;
threadstatic<stringbuffer> trimNodeSeqBuf;
threadstatic<DiffList> resetDiffsBuf;

DiffList& scratch(threadstatic<DiffList>& buf, size_t reserve) { return chordScratch(buf, reserve); }

void appendDiffs(ChordNodePtr cn, int raise, DiffList& out) {
    for (int k = 0; k < cn->getNumDiffs(); k++) {
        const unsigned v = cn->getDiffVal(k);
        out.push_back(std::make_pair(ChordNode::diffOffset(v) + raise, ChordNode::diffChar(v)));
    }
}

}  // namespace

bool Chord::canMergeNodes(ChordNodePtr cn1, ChordNodePtr cn2) const {
    // Both nodes must belong to this chord, to the same sequence and to the same strand.
    if (cn1->getChordId() != id || cn2->getChordId() != id) return false;
    if (cn1->getSeqId() != cn2->getSeqId() || cn1->getSeqStrand() != cn2->getSeqStrand()) return false;
    int gap;
    // On the forward strand cn1 must end in the chord at or before cn2 starts and its sequence
    // range must run straight into cn2's. On the reverse strand the chord order is swapped.
    // Example: cn1 ending at column 30 and cn2 starting at 35 gives a gap of 5.
    if (cn1->getSeqStrand() == 0) {
        if (cn1->getChordEndOffset() > cn2->getChordOffset()) return false;
        if (cn1->getSeqStart() + cn1->getSeqLength() != cn2->getSeqStart()) return false;
        gap = cn2->getChordOffset() - cn1->getChordEndOffset();
    } else {
        if (cn2->getChordEndOffset() > cn1->getChordOffset()) return false;
        if (cn2->getSeqStart() - cn2->getSeqLength() != cn1->getSeqStart()) return false;
        gap = cn1->getChordOffset() - cn2->getChordEndOffset();
    }
    // Outside assembly chords, nodes far apart stay separate.
    return isAssembly || gap <= 50;
}

void Chord::mergeNodes(ChordNodePtr cn1, ChordNodePtr cn2, bool deleteSecond) {
    // On the reverse strand cn2 lies to the left in the chord, so the merged span runs from the
    // leftmost offset to the rightmost end. Example: left at 10..30 and right ending at 60 give
    // offset 10 and length 50.
    const bool forward = cn1->getSeqStrand() == 0;
    ChordNodePtr left = forward ? cn1 : cn2;
    ChordNodePtr right = forward ? cn2 : cn1;
    const int newOffset = left->getChordOffset();
    const int newLength = right->getChordEndOffset() - newOffset;
    const int seqFrom = forward ? cn1->getSeqStart() : cn2->getSeqStart();
    const int seqTo = forward ? cn2->getSeqEnd() : cn1->getSeqEnd();

    DiffList& diffs = scratch(mergeDiffsBuf, 100);
    // Left differences, then the gap columns, then right differences raised to the merged frame:
    // the list comes out in ascending offset order, which _nodeChar's early stop relies on.
    appendDiffs(left, 0, diffs);
    // The columns between the two parts are gaps of the merged node.
    for (int c = left->getChordEndOffset(); c < right->getChordOffset(); c++) {
        // Columns for which isNonDiffGapCol holds get no difference entry, and only the other
        // columns raise the column difference count; every bridged column raises the depth.
        const bool space = isNonDiffGapCol(c);
        if (!space) diffs.push_back(std::make_pair(c - newOffset, '-'));
        if (colDepthType) {
            asmChangeColDepth(c, 1);
            if (!space) asmChangeColDiff(c, 1);
        }
    }
    appendDiffs(right, right->getChordOffset() - newOffset, diffs);

    // cn1 becomes the merged node and takes over cn2's place in the sequence chain by linking to
    // cn2's successor.
    cn1->setChordOffset(newOffset);
    cn1->setChordLength(newLength);
    cn1->setSeqRange(seqFrom, seqTo);
    cn1->setDiffs(diffs);
    cn1->setSeqNext(cn2->getSeqNext());
    if (deleteSecond) {
        // Its counts stay: they now stand for the merged node.
        removeFromList(cn2, false);
        ChordNode::deleteNode(cn2);
    }
}

ChordNodePtr Chord::splitNode(ChordNodePtr cn, int col, bool* ok) {
    SAFE_ASSERT(cn->getChordId() == getId());
    const int o = cn->getChordOffset();
    const int n = cn->getChordLength();
    // A column at or outside the node's ends leaves nothing to split. That is reported as success
    // with a null node. Example: offset 10, length 20 splits only for col 11 to 29.
    if (!(o < col && col < o + n)) {
        if (ok) *ok = true;
        return ChordNodePtr();
    }
    // Example: offset 10, length 20, col 15 gives len1 5 and len2 15, and a difference at offset 7
    // moves to offset 2 of the second part.
    const int len1 = col - o;
    const int len2 = o + n - col;
    DiffList& all = scratch(splitAllBuf, 200);
    DiffList& first = scratch(splitFirstBuf, 100);
    DiffList& second = scratch(splitSecondBuf, 100);
    appendDiffs(cn, 0, all);
    for (const auto& d : all) {
        if (d.first < len1)
            first.push_back(d);
        else
            second.push_back(std::make_pair(d.first - len1, d.second));
    }
    int gapcnt1 = 0, gapcnt2 = 0;
    // Gap columns are counted on each side of the split, and the characters of each part are its
    // length minus its gaps.
    for (ChordCNSpaceIter it(this, cn); !it.atEnd(); ++it) (it.getCol() < col ? gapcnt1 : gapcnt2)++;
    const int charcnt1 = len1 - gapcnt1;
    const int charcnt2 = len2 - gapcnt2;
    const int strand = cn->getSeqStrand();
    const int start1 = cn->getSeqStart();
    const int end2 = cn->getSeqEnd();
    // The first part ends charcnt1 positions from the start, in the strand's direction. The second
    // part must then use up exactly the rest of the node's sequence range.
    const int end1 = strand == 0 ? start1 + charcnt1 : start1 - charcnt1;
    const int start2 = end1;
    const bool consistent = strand == 0 ? end2 - end1 == charcnt2 : end1 - end2 == charcnt2;
    if (!consistent) {
        printf("Thread:  %ld\n", (long)pthread_self());
        printf("SplitNode problem:  split offset is %d, orig node %d:%d..%d  for seq %d:%d..%d:  ", col, cn->getChordId(), o, o + n,
               cn->getSeqId(), start1, end2);
        for (const auto& d : all) printf("%d/%c  ", d.first, d.second);
        stringbuffer text;
        getNodeSequence(cn, text, true);
        printf("\n      %s\n", text.c_str());
        printf("   Spaces list:  ");
        for (ChordCNSpaceIter it(this, cn); !it.atEnd(); ++it) printf("%d   ", it.getCol());
        printf("\n");
        printf("   charcnt1=%d  charcnt2=%d  gapcnt1=%d  gapcnt2=%d  start1=%d  end1=%d  start2=%d  end2=%d\n", charcnt1, charcnt2,
               gapcnt1, gapcnt2, start1, end1, start2, end2);
        printf("   len1=%d  len2=%d\n", len1, len2);
        fflush(stdout);
        if (ok) {
            *ok = false;
            return ChordNodePtr();
        }
        // Without a caller to tell, the checks below report the failure.
    }
    SAFE_ASSERT(! ( (strand == 0 && end1 - start1 != charcnt1) || (strand == 1 && start1 - end1 != charcnt1) ));
    SAFE_ASSERT(! ( (strand == 0 && end2 - start2 != charcnt2) || (strand == 1 && start2 - end2 != charcnt2) ));

    // The new node gets the same chord and sequence ids and is linked directly after cn in both
    // the sequence chain and the chord list.
    ChordNodePtr nn = ChordNode::newNode();
    nn->setChordId(cn->getChordId());
    nn->setSeqId(cn->getSeqId());
    // The left part takes the first list; cn keeps the lower positions.
    ChordNodePtr leftPart = strand == 0 ? cn : nn;
    ChordNodePtr rightPart = strand == 0 ? nn : cn;
    leftPart->setChordOffset(o);
    leftPart->setChordLength(len1);
    leftPart->setSeqRange(start1, end1);
    leftPart->setDiffs(first);
    rightPart->setChordOffset(col);
    rightPart->setChordLength(len2);
    rightPart->setSeqRange(end1, end2);
    rightPart->setDiffs(second);

    nn->setSeqNext(cn->getSeqNext());
    cn->setSeqNext(nn);
    nn->setChordNext(cn->getChordNext());
    cn->setChordNext(nn);
    // numNodes is raised here directly, without updateList, so no column counter is touched by a
    // split.
    numNodes++;
    if (ok) *ok = true;
    return nn;
}

void Chord::trimNode(ChordNodePtr cn) {
    // The node's characters are written at their chord columns in a chord-wide buffer, so the node
    // can widen into neighbouring columns.
    stringbuffer& buf = chordWideBuffer(trimNodeSeqBuf);
    fillNodeSequence(cn, buf);
    char* seq = buf.getText();
    int s = cn->getChordOffset();
    int len = cn->getChordLength();
    if (len == 0) return;

    // Trimming is needed when the node begins inside a run of equal column characters, starts or
    // ends on a gap, or has a gap that could change places with the next column's matching
    // character.
    bool needed = (s > 0 && getColChar(s - 1) == getColChar(s)) || seq[s] == '-' || seq[s + len - 1] == '-';
    for (int j = s; !needed && j < s + len - 1; j++)
        needed = seq[j] == '-' && getColChar(j) == getColChar(j + 1) && seq[j + 1] == getColChar(j + 1);
    if (!needed) return;

    // The node's non-gap characters are counted here, and the later assertion checks that the
    // rewrite keeps the same count.
    int charcnt = 0;
    for (int j = s; j < s + len; j++)
        if (seq[j] != '-') charcnt++;

    // Take in the neighbouring columns that continue the first and last runs.
    while (s > 0 && getColChar(s - 1) == getColChar(s)) {
        s--;
        len++;
        seq[s] = '-';
    }
    while (s + len < chordLength && getColChar(s + len) == getColChar(s + len - 1)) {
        seq[s + len] = '-';
        len++;
    }
    // Move every gap to the right end of its run of equal column characters.
    bool moved = false;
    // Gaps move right through runs where the column characters are equal and the node's next
    // character matches them. Example: "-A" over two columns whose character is A becomes "A-".
    for (int k0 = s + len - 2; k0 >= s; k0--) {
        for (int k = k0; k < s + len - 1; k++) {
            const char x = seq[k + 1];
            if (seq[k] != '-' || x != getColChar(k + 1) || getColChar(k) != x) break;
            seq[k] = x;
            seq[k + 1] = '-';
            moved = true;
        }
    }
    // Gap columns left at either end, including the ones taken in above, are cut off the node.
    while (len > 0 && seq[s] == '-') {
        s++;
        len--;
    }
    while (len > 0 && seq[s + len - 1] == '-') len--;
    if (!moved && s == cn->getChordOffset() && len == cn->getChordLength()) return;

    // The node is counted out and in again whole, so that the counters of
    // every chord that keeps them stay exact.
    if (colDepthType) {
        markEdgesDirty();
        _countNode(cn, -1);
    }
    cn->setChordOffset(s);
    cn->setChordLength(len);
    DiffList& diffs = scratch(trimNodeDiffsBuf, 100);
    int newcharcnt = 0;
    // New differences are relative to the new offset, and any character that matches the consensus
    // is dropped.
    for (int k = s; k < s + len; k++) {
        if (seq[k] != '-') newcharcnt++;
        if (seq[k] != getConsChar(k)) diffs.push_back(std::make_pair(k - s, seq[k]));
    }
    SAFE_ASSERT(newcharcnt == charcnt);
    cn->setDiffs(diffs);
    if (colDepthType) _countNode(cn, 1);
}

bool Chord::resetNodeSequence(ChordNodePtr cn, const stringbuffer& text, bool chordWide, int newOffset) {
    const int offset = cn->getChordOffset();
    // INTNULL keeps the offset. A smaller offset widens the node to the left, and each newly
    // covered column gains one unit of depth.
    const int newoffset = newOffset == INTNULL ? offset : newOffset;
    SAFE_ASSERT(newoffset <= offset);
    // Node-relative text has no characters left of the node.
    SAFE_ASSERT(chordWide || newoffset == offset);
    SAFE_ASSERT(newoffset >= 0);
    const int end = offset + cn->getChordLength();
    SAFE_ASSERT(text.getLen() >= (chordWide ? end : end - offset));

    DiffList& diffs = scratch(resetDiffsBuf, 100);
    for (int i = newoffset; i < end; i++) {
        // Chord-wide text is indexed by column and node text by position in the node. Only
        // chord-wide text can reach columns left of the node.
        const char x = chordWide ? text[i] : text[i - offset];
        if (x != getConsChar(i)) diffs.push_back(std::make_pair(i - newoffset, x));
        if (i < offset && colDepthType) asmChangeColDepth(i, 1);
    }
    // Difference counts come out before setDiffs and go back in after it, so the counters follow
    // the new list exactly.
    if (colDepthType) _countNodeDiffs(cn, -1);
    if (newoffset != offset) {
        cn->setChordOffset(newoffset);
        cn->setChordLength(cn->getChordLength() + offset - newoffset);
    }
    cn->setDiffs(diffs);
    checkNode(cn);
    if (colDepthType) _countNodeDiffs(cn, 1);
    return true;
}
