// Linking nodes into a chord and out of it, with the counters kept in step.
#include "Chord.h"
#include "ChordScratch.h"

void Chord::updateList(ChordNodePtr cn) {
    SAFE_ASSERT(cn->getChordId() == getId());
    // Counters are built once the node count passes the threshold. This happens before cn is
    // linked, so the _countNode call below adds cn exactly once.
    if (numNodes > CHORD_THICKNESS_THRESHOLD && !colDepthType) {
        initializeColInfoArrays();
        recomputeColDepthDiff();
    }
    // The chord grows when the node ends past its current length.
    setLengthIfMax(cn->getChordEndOffset());
    cn->setChordNext(nodeList);
    nodeList = cn;
    numNodes++;
    if (colDepthType) _countNode(cn, 1);
}

void Chord::removeFromList(ChordNodePtr cn, bool updateCounts) {
    SAFE_ASSERT(cn->getChordId() == getId());
    // Counts must come out while the node still has its diffs and offset. mergeNodes passes false
    // so the merged node keeps cn2's counts.
    if (colDepthType && updateCounts) _countNode(cn, -1);
    ChordNodePtr prev;
    ChordNodePtr node = nodeList;
    // Linear search from the head; a node missing from the list is fatal.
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
    // The node is left unlinked and without a chord id. Edges are marked dirty and a realignment
    // is requested.
    cn->setChordNext(ChordNodePtr());
    cn->setChordId(INTNULL);
    markEdgesDirty();
    needsRealign = true;
}

namespace {

// Scratch difference list of addToList, one per thread.
threadstatic<std::vector<std::pair<int, char> > > addToListDiffsBuf;

}  // namespace

// aligned is node-relative text of at least the node's length, and identical skips reading it
// altogether.
void Chord::addToList(ChordNodePtr cn, const stringbuffer& aligned, bool identical) {
    SAFE_ASSERT(cn->getChordId() == getId());
    SAFE_ASSERT(cn->getChordEndOffset() < MAX_CHORD_LEN);
    ChordDiffList& diffs = chordScratch(addToListDiffsBuf, 500);
    if (!identical) {
        // The text must cover the node's span.
        SAFE_ASSERT(aligned.getLen() >= cn->getChordLength());
        const char* align = aligned.getText();
        const int offset = cn->getChordOffset();
        int gapcnt = 0;
        for (int i = 0; i < cn->getChordLength(); i++) {
            const char x = align[i];
            if (x == '-') gapcnt++;
            const int c = offset + i;
            if (c < chordLength) {
                // Inside the chord only characters that differ from the consensus become
                // differences, at their offset in the node.
                if (x != getConsChar(c)) {
                    SAFE_ASSERT(getColChar(offset+i) != '*');
                    diffs.push_back(std::make_pair(i, x));
                }
            } else {
                // The node runs past the chord: its characters become the new
                // columns. A flag left there by an earlier, longer chord would
                // turn the column into a space column, so it is cleared.
                SAFE_ASSERT(align[i] != '-');
                setColChar(c, x);
                spaces_set(c, false);
                needsRealign = true;
            }
        }
        // The sequence positions covered plus the gaps must equal the node length, on either
        // strand.
        SAFE_ASSERT(! ( (cn->getSeqStrand() == 0 && cn->getSeqEnd() - cn->getSeqStart() + gapcnt != cn->getChordLength()) || (cn->getSeqStrand() == 1 && cn->getSeqStart() - cn->getSeqEnd() + gapcnt != cn->getChordLength()) ));
    }
    // updateList extends the chord to cover any new columns and counts the node with its old
    // differences. The differences are then counted out, replaced and counted in again.
    updateList(cn);
    if (colDepthType) _countNodeDiffs(cn, -1);
    cn->setDiffs(diffs);
    if (colDepthType) _countNodeDiffs(cn, 1);
}

// Scans the ascending differences and stops once an offset passes the column. A column with no
// difference shows the consensus character.
char Chord::_nodeChar(ChordNodePtr cn, int col) const {
    const int offset = col - cn->getChordOffset();
    for (int k = 0; k < cn->getNumDiffs(); k++) {
        const unsigned v = cn->getDiffVal(k);
        if (ChordNode::diffOffset(v) == offset) return ChordNode::diffChar(v);
        if (ChordNode::diffOffset(v) > offset) break;
    }
    return getConsChar(col);
}

// Appends to out without clearing it; withGaps false drops '-' characters.
void Chord::getNodeSequence(ChordNodePtr cn, stringbuffer& out, bool withGaps) const {
    SAFE_ASSERT(cn->getChordId() == getId());
    ChordNodeDiffIter it(cn);
    for (int j = 0; j < cn->getChordLength(); j++) {
        char x;
        if (j == it.getOffset()) {
            x = it.getChar();
            ++it;
        } else {
            x = getConsChar(cn->getChordOffset() + j);
        }
        if (withGaps || x != '-') out.append(x);
    }
}

// Overwrites only the node's own columns of news, which must already be at least as long as the
// node's end offset.
void Chord::fillNodeSequence(ChordNodePtr cn, stringbuffer& news) const {
    SAFE_ASSERT(cn->getChordId() == getId());
    if (!(news.getLen() >= cn->getChordEndOffset()))
        safeAssert("news.length() >= cn->getChordEndOffset()", __FILE__, __LINE__, __PRETTY_FUNCTION__);
    ChordNodeDiffIter it(cn);
    char* text = news.getText();
    for (int j = 0; j < cn->getChordLength(); j++) {
        const int c = cn->getChordOffset() + j;
        if (j == it.getOffset()) {
            text[c] = it.getChar();
            ++it;
        } else {
            text[c] = getConsChar(c);
        }
    }
}

void Chord::addToTagList(TagChordNode* tn) {
    tn->next = tagList;
    tagList = tn;
}

// The tag list is singly linked, so removal searches from the head for the predecessor.
void Chord::removeFromTagList(TagChordNode* tn) {
    TagChordNode* cn = tn;
    SAFE_ASSERT(cn != __null);
    if (tagList == tn) {
        tagList = tn->next;
        return;
    }
    TagChordNode* prev = tagList;
    while (prev && prev->next != tn) prev = prev->next;
    SAFE_ASSERT(prev != __null);
    if (prev) prev->next = tn->next;
}

// tn and next merge only when they share chord and strand and do not overlap in the strand's
// direction. next is then emptied (no chord, range 0..0) but stays linked.
void Chord::mergeTagNodes(TagChordNode* tn, TagChordNode* next) {
    TagChordNode* cn = tn;
    SAFE_ASSERT(cn->getSeqNext() == next);
    if (next->chordId != tn->chordId || next->tagStrand != tn->tagStrand) return;
    if (tn->tagStrand == 0) {
        if (tn->tagEnd > next->tagStart) return;
        tn->tagEnd = next->tagEnd;
    } else {
        if (next->tagEnd > tn->tagStart) return;
        tn->tagStart = next->tagStart;
    }
    next->chordId = INTNULL;
    next->tagStart = 0;
    next->tagEnd = 0;
}

// Visits each column of the node that shows a gap. That is either a '-' difference or a column for
// which isNonDiffGapCol holds and the node has no difference.
ChordCNSpaceIter::ChordCNSpaceIter(const Chord* ch, ChordNodePtr node)
    : chord(ch),
      cn(node),
      startCol(node->getChordOffset()),
      col(node->getChordOffset()),
      endCol(node->getChordEndOffset()),
      diffIter(node) {
    _position();
}

ChordCNSpaceIter& ChordCNSpaceIter::operator++() {
    SAFE_ASSERT(col < endCol);
    // The difference iterator is moved past the column being left, so _position starts on the next
    // difference.
    if (col == startCol + diffIter.getOffset()) ++diffIter;
    col++;
    _position();
    return *this;
}

void ChordCNSpaceIter::_position() {
    while (col < endCol) {
        if (col == startCol + diffIter.getOffset()) {
            if (diffIter.getChar() == '-') return;
            ++diffIter;
        } else if (chord->isNonDiffGapCol(col)) {
            return;
        }
        col++;
    }
}
