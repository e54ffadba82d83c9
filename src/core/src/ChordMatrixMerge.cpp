// Making one chord of two: concatenation of chords that follow each other
// along the sequences, and merging of chords that cover the same stretch by
// aligning their consensus strings. Both end by joining the consecutive
// nodes of a sequence that now lie side by side.
#include <cctype>

#include "ChordEditSupport.h"
#include "ChordMatrix.h"
#include "ChordScratch.h"
#include "DiffUtil.h"

namespace {

stringbuffer& emptied(threadstatic<stringbuffer>& buf) {
    stringbuffer& b = *buf;
    b.clear();
    return b;
}

// Withdraws the sequence crossings of every node in the chord, before its columns or offsets
// change.
void removeChordNodeEdges(ChordMatrix* m, Chord* chord) {
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) m->removeFromEdges(cn);
}

void addChordNodeEdges(ChordMatrix* m, Chord* chord) {
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) m->addToEdges(cn, true);
}

// Puts the tag list of from, in its order, in front of chord's; the tags
// get chord's id and move right by shift columns.
void takeTags(Chord* chord, Chord* from, int shift) {
    // from's list is emptied before chord's is set, so no tag ends up on two lists.
    static threadstatic<std::vector<TagChordNode*> > tagsBuf;
    std::vector<TagChordNode*>& tags = chordScratch(tagsBuf, 16);
    chordedit::getTagList(from, tags);
    for (TagChordNode* t : tags) {
        t->chordId = chord->getId();
        t->tagStart += shift;
        t->tagEnd += shift;
    }
    chordedit::getTagList(chord, tags);
    chordedit::setTagList(from, std::vector<TagChordNode*>());
    chordedit::setTagList(chord, tags);
}

// Widens [s, e) of the chord to whole runs of equal column characters.
void widenToRuns(const Chord* chord, int& s, int& e) {
    while (s > 0 && chord->getColChar(s) == chord->getColChar(s - 1)) s--;
    while (e > 0 && e < chord->getLength() && chord->getColChar(e) == chord->getColChar(e - 1)) e++;
}

// Private copies of chords, with copies of their nodes, on which a merge's
// cuts are tried. Copied nodes keep their sequence neighbours, and a copy of
// a chain head stands in as the head while the trial runs, so that the
// detangle consensus sees the same chain ends.
class MergeTrial {
public:
    // Holds a reference to the matrix's chain heads, which copy swaps temporarily.
    explicit MergeTrial(std::vector<ChordNodePtr>& heads) : heads(heads) {}
    // Heads are restored first, then every copied node is unlinked and deleted with its chord;
    // this runs on every return from a trial.
    ~MergeTrial() {
        for (std::pair<int, ChordNodePtr>& h : swapped) heads.at(h.first) = h.second;
        for (Chord* c : chords) {
            while (c->getNodeList() != nullptr) {
                ChordNodePtr cn = c->getNodeList();
                c->removeFromList(cn, false);
                ChordNode::deleteNode(cn);
            }
            delete c;
        }
    }
    MergeTrial(const MergeTrial&) = delete;
    MergeTrial& operator=(const MergeTrial&) = delete;

    // Builds a copy with the same columns, spaces and a negative id, then copies each node's
    // range, offsets and diffs. Nodes are walked back to front. Copied nodes share their next link
    // with the originals.
    Chord* copy(const Chord* chord) {
        static threadstatic<stringbuffer> colsBuf;
        static threadstatic<std::vector<int> > spacesBuf, diffsBuf;
        static threadstatic<std::vector<ChordNodePtr> > nodesBuf;
        stringbuffer& cols = emptied(colsBuf);
        chord->getColChars(cols, 0, chord->getLength());
        std::vector<int>& spaces = chordScratch(spacesBuf, MAX_CHORD_LEN);
        chordedit::listSpaces(chord, spaces);
        Chord* c = new Chord(nextId(), chord->getLength(), cols, spaces, chord->isAssembly);
        chords.push_back(c);
        if (chord->hasCounters() && !c->hasCounters()) {
            // Sized for every column before the nodes are counted in.
            c->initializeColInfoArrays();
            c->recomputeColDepthDiff();
        }
        std::vector<ChordNodePtr>& nodes = chordScratch(nodesBuf, 64);
        for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) nodes.push_back(cn);
        std::vector<int>& diffs = *diffsBuf;
        for (size_t i = nodes.size(); i-- > 0;) {
            ChordNodePtr cn = nodes[i];
            ChordNodePtr n = ChordNode::newNode();
            n->clear();
            n->setChordId(c->getId());
            n->setSeqId(cn->getSeqId());
            n->setSeqRange(cn->getSeqStart(), cn->getSeqEnd());
            n->setChordOffset(cn->getChordOffset());
            n->setChordLength(cn->getChordLength());
            diffs.clear();
            for (int k = 0; k < cn->getNumDiffs(); k++) diffs.push_back((int)cn->getDiffVal(k));
            n->setDiffVals(diffs);
            n->setSeqNext(cn->getSeqNext());
            if (heads.at(cn->getSeqId()) == cn) {
                swapped.push_back(std::make_pair(cn->getSeqId(), cn));
                heads.at(cn->getSeqId()) = n;
            }
            c->updateList(n);
        }
        // Column counts are recomputed once every copied node is in.
        c->recomputeColDepthDiff();
        return c;
    }

    // Cuts the copy as splitChord would; false when a node cannot be split.
    bool cut(Chord* chord, int offset, int mode, bool assembly) {
        // A cut at either edge of the chord leaves it whole, so it needs no work.
        if (offset == 0 || offset == chord->getLength()) return true;
        if (chordedit::findUnsplittableNode(chord, offset) != nullptr) return false;
        Chord* piece = new Chord(assembly);
        piece->setId(nextId());
        chords.push_back(piece);
        chordedit::cutChord(chord, piece, offset, mode);
        return true;
    }

private:
    // Ids no chord of the cache has.
    int nextId() { return -100 - (int)chords.size(); }

    std::vector<ChordNodePtr>& heads;
    std::vector<Chord*> chords;
    std::vector<std::pair<int, ChordNodePtr> > swapped;
};

}  // namespace

// Joins each node with its sequence successor where the chord allows, moving reference index
// entries to the survivor. The absorbed node is marked with an INTNULL chord id and swept out
// below.
void ChordMatrix::mergeChordNodes(Chord* chord) {
    bool marked = false;
    for (ChordNodePtr a = chord->getNodeList(); a != nullptr; a = a->getChordNext()) {
        ChordNodePtr b = a->getSeqNext();
        if (b == nullptr || !chord->canMergeNodes(a, b)) continue;
        chord->mergeNodes(a, b, false);
        _replaceRefNode(b, a);
        b->setChordId(INTNULL);
        marked = true;
    }
    if (marked) {
        ChordNodePtr prev;
        // Middle nodes are unlinked by relinking their predecessor, which skips the node count.
        // resetNumNodes then recounts.
        for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr;) {
            ChordNodePtr next = cn->getChordNext();
            if (cn->getChordId() != INTNULL) {
                prev = cn;
            } else {
                if (prev == nullptr) {
                    // The head is unlinked in one step; its counts stay with
                    // the node that absorbed it.
                    cn->setChordId(chord->getId());
                    chord->removeFromList(cn, false);
                } else {
                    prev->setChordNext(next);
                }
                ChordNode::deleteNode(cn);
            }
            cn = next;
        }
        chord->resetNumNodes();
    }
    // Tag nodes of this chord followed in sequence by a tag of the same chord are joined as well.
    for (TagChordNode* t = chord->getTagList(); t; t = t->next)
        if (t->chordId == chord->getId() && t->seqNext && t->seqNext->chordId == t->chordId)
            chord->mergeTagNodes(t, t->seqNext);
}

// Appends nextChord's columns and nodes to chord, after trimming trimEnd columns off chord's end
// and trimStart off nextChord's start. Returns chord, or null with nothing changed when the result
// would exceed 999 columns. nextChord is deleted.
Chord* ChordMatrix::concatChords(Chord* chord, int trimEnd, Chord* nextChord, int trimStart, bool) {
    static threadstatic<stringbuffer> newColCharsBuf;
    static threadstatic<std::vector<int> > spbuf, spbuf2;
    SAFE_ASSERT(chord != nextChord);
    // Lengths 600 and 450 with trims 30 and 20 give 570 + 430 = 1000, which is refused.
    if (chord->getLength() - trimEnd + nextChord->getLength() - trimStart > 999) return nullptr;
    if (!(chordCache->canModify(chord->getId()) && chordCache->canModify(nextChord->getId())))
        safeAssert("canModify(chord->getId()) && canModify(nextChord->getId())", __FILE__, __LINE__,
                   __PRETTY_FUNCTION__);

    // Mode 0 keeps the columns before the offset in chord and mode 1 keeps those from it on; the
    // split-off pieces are not returned to the caller.
    if (trimEnd > 0) splitChord(chord, chord->getLength() - trimEnd, 0, false);
    if (trimStart > 0) splitChord(nextChord, trimStart, 1, false);
    removeChordNodeEdges(this, chord);
    removeChordNodeEdges(this, nextChord);

    const int L = chord->getLength();
    stringbuffer& cols = emptied(newColCharsBuf);
    chord->getColChars(cols, 0, L);
    nextChord->getColChars(cols, 0, nextChord->getLength());
    std::vector<int>& spaces = chordScratch(spbuf, MAX_CHORD_LEN);
    std::vector<int>& nextSpaces = chordScratch(spbuf2, MAX_CHORD_LEN);
    chordedit::listSpaces(chord, spaces);
    chordedit::listSpaces(nextChord, nextSpaces);
    // nextChord's spaces shift by L: with L = 40, a space at 3 becomes 43.
    for (int c : nextSpaces) spaces.push_back(c + L);
    chord->setColumns(cols, spaces);

    while (nextChord->getNodeList() != nullptr) {
        ChordNodePtr cn = nextChord->getNodeList();
        nextChord->removeFromList(cn, false);
        cn->setChordId(chord->getId());
        cn->setChordOffset(cn->getChordOffset() + L);
        cn->setChordNext(ChordNodePtr());
        chord->updateList(cn);
    }
    // The tags move with the same shift L as the nodes.
    takeTags(chord, nextChord, L);
    chordCache->removeChord(nextChord);
    delete nextChord;

    // Only after the nodes share one chord can consecutive pieces of a sequence be joined; edges
    // are recorded last, on the final nodes.
    mergeChordNodes(chord);
    chord->trimGaps();
    chord->trim();
    chord->needsRealign = true;
    addChordNodeEdges(this, chord);
    chord->markEdgesDirty();
    return chord;
}

// Clears out, then writes the detangle or the ordinary consensus across the whole chord.
void ChordMatrix::_consensus(Chord* chord, bool detangle, stringbuffer& out) const {
    out.clear();
    if (detangle)
        getChordDetangleConsensus(chord, out, true, true);
    else
        chord->getConsensus(out, 0, chord->getLength(), true, true);
}

namespace {

// One aligner per thread, shared by trial and real merges.
threadstatic<DiffUtil> diffUtilBuf;

// Aligns the two consensus strings; false when the merge must be refused.
bool alignConsensus(const stringbuffer& cons1, const stringbuffer& cons2, stringbuffer& aligned1,
                    stringbuffer& aligned2) {
    aligned1.clear();
    aligned2.clear();
    const int n = diffUtilBuf->align(cons1, cons2, aligned1, aligned2, false, false, true);
    return !(n < cons1.getLen() || aligned1.getLen() >= 999);
}

}  // namespace

// Runs the merge's cuts, flip and alignment on copies; true when the merge
// would go ahead (or cannot be judged on copies: the real cut then reports).
bool ChordMatrix::_tryMerge(Chord* chord1, int s1, int e1, Chord* chord2, int s2, int e2, bool flip2, bool detangle,
                            stringbuffer& cons1, stringbuffer& cons2) {
    static threadstatic<stringbuffer> aligned1Buf, aligned2Buf;
    MergeTrial trial(seqList);
    const bool assembly = isAssemblyProject();
    Chord* c1 = trial.copy(chord1);
    Chord* c2 = trial.copy(chord2);
    if (e1 < c1->getLength()) {
        if (!trial.cut(c1, e1, 0, assembly)) return true;
        if (c1->getLength() != e1) return false;
    }
    if (s1 > 0 && !trial.cut(c1, s1, 1, assembly)) return true;
    if (e2 < c2->getLength()) {
        if (!trial.cut(c2, e2, 0, assembly)) return true;
        if (c2->getLength() != e2) return false;
    }
    if (s2 > 0 && !trial.cut(c2, s2, 1, assembly)) return true;
    if (flip2) c2->flip();
    _consensus(c1, detangle, cons1);
    _consensus(c2, detangle, cons2);
    return alignConsensus(cons1, cons2, *aligned1Buf, *aligned2Buf);
}

// Cuts both chords down to their widened ranges, aligns their consensus strings, and pads each
// with gap columns. Then chord2's nodes and tags move into chord1, and chord2 is deleted. Returns
// chord1, or null when refused.
Chord* ChordMatrix::mergeChords(Chord* chord1, int start1, int length1, Chord* chord2, int start2, int length2,
                                bool flip2, bool, bool useDetangleConsensus, bool, Chord** left1, Chord** right1,
                                Chord** left2, Chord** right2, const std::vector<std::pair<int, int> >*) {
    static threadstatic<stringbuffer> strbuf1, strbuf2, qalignbuf, salignbuf, addbufbuf, nodeseqbuf;
    static threadstatic<stringbuffer> trialCons1Buf, trialCons2Buf;
    SAFE_ASSERT(chord1 != chord2);
    if (!(chordCache->canModify(chord1->getId()) && chordCache->canModify(chord2->getId())))
        safeAssert("canModify(chord1->getId()) && canModify(chord2->getId())", __FILE__, __LINE__,
                   __PRETTY_FUNCTION__);
    // Output pieces start null, so a refused merge reports none.
    for (Chord** out : {left1, right1, left2, right2})
        if (out) *out = nullptr;

    // Half-open ranges: start 10 with length 20 gives [10, 30).
    int s1 = start1, e1 = start1 + length1, s2 = start2, e2 = start2 + length2;
    widenToRuns(chord1, s1, e1);
    widenToRuns(chord2, s2, e2);

    // A refused merge must leave the graph as it was: the cuts are tried on
    // copies first.
    stringbuffer& trialCons1 = *trialCons1Buf;
    stringbuffer& trialCons2 = *trialCons2Buf;
    if (!_tryMerge(chord1, s1, e1, chord2, s2, e2, flip2, useDetangleConsensus, trialCons1, trialCons2))
        return nullptr;

    Chord *l1 = nullptr, *r1 = nullptr, *l2 = nullptr, *r2 = nullptr;
    // The right cut comes first, so s1 still counts from the original column 0; a left cut first
    // would shift every later offset by s1.
    if (e1 < chord1->getLength()) {
        r1 = splitChord(chord1, e1, 0, false);
        if (chord1->getLength() != e1) return nullptr;  // not reached: the trial refuses first
    }
    if (s1 > 0) l1 = splitChord(chord1, s1, 1, false);
    if (e2 < chord2->getLength()) {
        r2 = splitChord(chord2, e2, 0, false);
        if (chord2->getLength() != e2) return nullptr;
    }
    if (s2 > 0) l2 = splitChord(chord2, s2, 1, false);

    removeChordNodeEdges(this, chord1);
    removeChordNodeEdges(this, chord2);
    // Flipping reverses chord2, so its left and right pieces change sides.
    if (flip2) {
        chord2->flip();
        std::swap(l2, r2);
    }

    stringbuffer& cons1 = *strbuf1;
    stringbuffer& cons2 = *strbuf2;
    stringbuffer& aligned1 = *qalignbuf;
    stringbuffer& aligned2 = *salignbuf;
    _consensus(chord1, useDetangleConsensus, cons1);
    _consensus(chord2, useDetangleConsensus, cons2);
    if (!alignConsensus(cons1, cons2, aligned1, aligned2)) {
        // Not reached: the trial gave the same strings.
        addChordNodeEdges(this, chord1);
        addChordNodeEdges(this, chord2);
        return nullptr;
    }
    if (left1) *left1 = l1;
    if (right1) *right1 = r1;
    if (left2) *left2 = l2;
    if (right2) *right2 = r2;

    // Gap columns, so that column c of both chords is alignment column c.
    stringbuffer& add = *addbufbuf;
    // Each run of '-' in one aligned string becomes columns added to that chord at i, filled with
    // the other side's characters in uppercase. For "AC--GT" against "ACTTGT", chord1 gets "TT" at
    // column 2.
    for (int i = 0; i < aligned1.getLen();) {
        const bool gap1 = aligned1[i] == '-';
        if (!gap1 && aligned2[i] != '-') {
            i++;
            continue;
        }
        const stringbuffer& gapped = gap1 ? aligned1 : aligned2;
        const stringbuffer& other = gap1 ? aligned2 : aligned1;
        add.clear();
        int j = i;
        for (; j < gapped.getLen() && gapped[j] == '-'; j++) add.append((char)toupper((unsigned char)other[j]));
        (gap1 ? chord1 : chord2)->addColumns(i, add);
        i = j;
    }

    // Room for sequences that cross from one chord into the other inside
    // the merged range.
    int lo = INTNULL, hi = INTNULL;
    bool direction = false;
    for (Chord* from : {chord1, chord2}) {
        Chord* to = from == chord1 ? chord2 : chord1;
        for (ChordNodePtr a = from->getNodeList(); a != nullptr; a = a->getChordNext()) {
            ChordNodePtr b = a->getSeqNext();
            if (b == nullptr || b->getChordId() != to->getId()) continue;
            if (a->getSeqAbsEnd() + 1 != b->getSeqAbsStart() || a->getSeqStrand() != b->getSeqStrand()) continue;
            if (!(b->getChordOffset() < a->getChordEndOffset() && a->getChordOffset() < b->getChordEndOffset()))
                continue;
            const bool forward = a->getSeqStrand() == 0;
            const int from0 = forward ? b->getChordOffset() : a->getChordOffset();
            const int to0 = forward ? a->getChordEndOffset() : b->getChordEndOffset();
            if (lo == INTNULL) direction = (from == chord1) == forward;
            if (lo == INTNULL || from0 < lo) lo = from0;
            if (hi == INTNULL || to0 > hi) hi = to0;
        }
    }
    // Only when every column from lo to hi holds one character c in both chords, and the length
    // stays within 999: hi-lo copies of c are added, at opposite sides in the two chords, pushing
    // the pieces apart.
    if (lo != INTNULL && chord1->getLength() + hi - lo <= 999) {
        const char c = chord1->getColChar(lo);
        bool same = true;
        for (int k = lo; k < hi && same; k++) same = chord1->getColChar(k) == c && chord2->getColChar(k) == c;
        if (same) {
            add.clear();
            for (int k = lo; k < hi; k++) add.append(c);
            chord1->addColumns(direction ? hi : lo, add);
            chord2->addColumns(direction ? lo : hi, add);
        }
    }

    stringbuffer& nodeseq = *nodeseqbuf;
    // Each node's text is read from chord2 before it is removed, so chord1 can place it.
    while (chord2->getNodeList() != nullptr) {
        ChordNodePtr cn = chord2->getNodeList();
        nodeseq.clear();
        chord2->getNodeSequence(cn, nodeseq, true);
        chord2->removeFromList(cn, false);
        cn->setChordId(chord1->getId());
        cn->setChordNext(ChordNodePtr());
        chord1->addToList(cn, nodeseq, false);
    }
    takeTags(chord1, chord2, 0);

    mergeChordNodes(chord1);
    chord1->trimGaps();
    chord1->trim();
    chord1->needsRealign = true;
    addChordNodeEdges(this, chord1);
    chord1->markEdgesDirty();

    // chord2 leaves the cache and its id is nulled before it is deleted.
    chordCache->removeChord(chord2);
    chord2->setId(INTNULL);
    delete chord2;
    return chord1;
}
