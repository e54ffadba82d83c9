/*
 * Helps split a chord at a column into two chords. cutChord saves each side's column characters
 * and space columns, splits every node at the cut, detaches all nodes and hands each to the left
 * or right chord, shifting right-side offsets by the cut. Tags are divided the same way, a
 * straddling tag into two linked records, after which both chords stamp their ids on their tags,
 * are marked for realignment, recounted and trimmed. findUnsplittableNode lets a caller first look
 * for a node whose cut would not match its sequence bases.
 */
#include "ChordEditSupport.h"

#include "ChordScratch.h"

namespace chordedit {

namespace {

stringbuffer& emptied(threadstatic<stringbuffer>& buf) {
    stringbuffer& b = *buf;
    b.clear();
    return b;
}

// A node splits cleanly when its characters other than gaps are exactly
// the bases of its sequence range.
bool splitsCleanly(const Chord* chord, ChordNodePtr cn) {
    int gaps = 0;
    for (ChordCNSpaceIter it(chord, cn); !it.atEnd(); ++it) gaps++;
    // E.g. a node of 10 columns with 2 gaps splits cleanly only over 8 bases.
    return cn->getChordLength() - gaps == cn->getSeqLength();
}

}  // namespace

ChordNodePtr findUnsplittableNode(Chord* chord, int offset) {
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) {
        // Only nodes that strictly straddle the offset are checked; one that starts or ends there
        // needs no split.
        const bool spans = cn->getChordOffset() < offset && offset < cn->getChordEndOffset();
        if (spans && !splitsCleanly(chord, cn)) return cn;
    }
    return ChordNodePtr();
}

void listSpaces(const Chord* chord, std::vector<int>& out) {
    if (chord->getNumSpaces() == 0) return;
    // Appends; columns at or beyond MAX_CHORD_LEN are not tested.
    for (int c = 0; c < chord->getLength() && c < MAX_CHORD_LEN; c++)
        if (chord->spaces_test(c)) out.push_back(c);
}

void getTagList(const Chord* chord, std::vector<TagChordNode*>& out) {
    for (TagChordNode* tn = chord->getTagList(); tn; tn = tn->next) out.push_back(tn);
}

void setTagList(Chord* chord, const std::vector<TagChordNode*>& list) {
    while (chord->getTagList()) chord->removeFromTagList(chord->getTagList());
    // Entries are added from the last to the first.
    for (size_t i = list.size(); i-- > 0;) chord->addToTagList(list[i]);
}

void detachNodes(Chord* chord, std::vector<ChordNodePtr>& out) {
    while (chord->getNodeList() != nullptr) {
        ChordNodePtr cn = chord->getNodeList();
        // Removing the head is one step; the counters are rebuilt by the caller.
        chord->removeFromList(cn, false);
        out.push_back(cn);
    }
}

void cutChord(Chord* chord, Chord* other, int offset, int splitMode) {
    static threadstatic<stringbuffer> colCharsBuf1, colCharsBuf2;
    static threadstatic<std::vector<int> > spacesbuf, spacesbuf1, spacesbuf2;
    static threadstatic<std::vector<ChordNodePtr> > nodesBuf;
    static threadstatic<std::vector<TagChordNode*> > tagsBuf, leftTagsBuf, rightTagsBuf;

    const int length = chord->getLength();
    stringbuffer& leftCols = emptied(colCharsBuf1);
    stringbuffer& rightCols = emptied(colCharsBuf2);
    // Column characters and spaces are captured before splitting changes the chord.
    chord->getColChars(leftCols, 0, offset);
    chord->getColChars(rightCols, offset, length - offset);
    std::vector<int>& spaces = chordScratch(spacesbuf, MAX_CHORD_LEN);
    std::vector<int>& leftSpaces = chordScratch(spacesbuf1, MAX_CHORD_LEN);
    std::vector<int>& rightSpaces = chordScratch(spacesbuf2, MAX_CHORD_LEN);
    listSpaces(chord, spaces);
    // Right-side spaces are shifted: with a cut at 50, space column 63 becomes 13.
    for (int c : spaces) (c < offset ? leftSpaces : rightSpaces).push_back(c < offset ? c : c - offset);

    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr;) {
        // The next node is taken before the split.
        ChordNodePtr next = cn->getChordNext();
        bool ok = true;
        chord->splitNode(cn, offset, &ok);
        SAFE_ASSERT(ok);
        cn = next;
    }

    std::vector<ChordNodePtr>& nodes = chordScratch(nodesBuf, 64);
    detachNodes(chord, nodes);
    chord->setLength(0);
    // With splitMode 0 the chord keeps the left part and other takes the right; otherwise the
    // roles swap.
    Chord* leftChord = splitMode == 0 ? chord : other;
    Chord* rightChord = splitMode == 0 ? other : chord;
    for (ChordNodePtr cn : nodes) {
        Chord* target = leftChord;
        if (cn->getChordOffset() >= offset) {
            target = rightChord;
            // A node starting at 60 with a cut at 50 starts at 10 in the right chord.
            cn->setChordOffset(cn->getChordOffset() - offset);
        }
        cn->setChordId(target->getId());
        target->updateList(cn);
    }
    chord->resetNumNodes();
    other->resetNumNodes();

    // Each list is built by putting tag nodes at its front.
    std::vector<TagChordNode*>& tags = chordScratch(tagsBuf, 16);
    std::vector<TagChordNode*>& leftTags = chordScratch(leftTagsBuf, 16);
    std::vector<TagChordNode*>& rightTags = chordScratch(rightTagsBuf, 16);
    getTagList(chord, tags);
    for (TagChordNode* t : tags) {
        if (t->tagEnd <= offset) {
            leftTags.insert(leftTags.begin(), t);
        } else if (t->tagStart >= offset) {
            t->tagStart -= offset;
            t->tagEnd -= offset;
            rightTags.insert(rightTags.begin(), t);
        } else {
            // The piece first in the sequence's direction keeps the record.
            TagChordNode* n = new TagChordNode(*t);
            n->tagStart = 0;
            n->seqNext = t->seqNext;
            t->seqNext = n;
            // A tag over 40..70 cut at 50 becomes 40..50 on the left and 0..20 on the right; on
            // strand 0 the original record keeps the left piece, otherwise the right one, and the
            // copy follows it in the sequence chain.
            const int oldStart = t->tagStart, oldEnd = t->tagEnd;
            if (t->tagStrand == 0) {
                t->tagEnd = offset;
                n->tagEnd = oldEnd - offset;
                leftTags.insert(leftTags.begin(), t);
                rightTags.insert(rightTags.begin(), n);
            } else {
                n->tagStart = oldStart;
                n->tagEnd = offset;
                t->tagStart = 0;
                t->tagEnd = oldEnd - offset;
                leftTags.insert(leftTags.begin(), n);
                rightTags.insert(rightTags.begin(), t);
            }
        }
    }
    leftChord->setColumns(leftCols, leftSpaces);
    rightChord->setColumns(rightCols, rightSpaces);
    setTagList(leftChord, leftTags);
    setTagList(rightChord, rightTags);
    // Every tag on either chord is stamped with its chord's id.
    for (Chord* c : {chord, other})
        for (TagChordNode* t = c->getTagList(); t; t = t->next) t->chordId = c->getId();

    for (Chord* c : {chord, other}) {
        c->needsRealign = true;
        // Counters are rebuilt from the new node lists before trimming.
        c->recomputeColDepthDiff();
        c->trimGaps();
        c->trim();
    }
}

}  // namespace chordedit
