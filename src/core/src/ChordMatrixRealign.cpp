// Realignment: moving bases of nodes across runs of their own gaps, so that
// a base lands in a column whose character matches it or that carries a
// larger share of that base, and folding columns that few nodes fill into
// their neighbours. Every move is recorded for the caller.
#include <cstdio>

#include "ChordMatrix.h"
#include "ChordScratch.h"
#include "Context.h"
#include "SeqUtil.h"

namespace {

typedef std::vector<std::vector<int> > PctTable;

threadstatic<stringbuffer> nodeseqbuf;
threadstatic<PctTable> realignAllPctsBuf;
threadstatic<stringbuffer> realignColCharsBuf;
threadstatic<std::vector<int> > leftShiftPosListBuf;
threadstatic<std::vector<std::pair<int, int> > > rightShiftPosListBuf;

// The per-call view of a chord: column characters, base percentages and the
// character buffer into which nodes are written at their columns.
struct RealignView {
    Chord* chord;
    char* seq;
    stringbuffer* seqBuf;
    const char* cols;
    PctTable* pcts;

    explicit RealignView(Chord* c) : chord(c) {
        seqBuf = &chordWideBuffer(nodeseqbuf);
        seq = seqBuf->getText();
        PctTable& table = *realignAllPctsBuf;
        if (table.size() < (size_t)MAX_CHORD_LEN) table.resize(MAX_CHORD_LEN, std::vector<int>(8, 0));
        c->fillColAllCharPcts(table);
        pcts = &table;
        stringbuffer& colText = *realignColCharsBuf;
        colText.clear();
        c->getColChars(colText, 0, c->getLength());
        cols = colText.getText();
    }
    int pct(int col, char ch) const { return (*pcts)[col][SeqUtil::charToThreeBits(ch)]; }
    void fill(ChordNodePtr cn) { chord->fillNodeSequence(cn, *seqBuf); }
};

// Searches the run of gaps next to e in one direction for a better column
// for ch: the first column whose character is ch, then among further
// columns of ch only a larger share; before any such column, any larger
// share. anyN: an N moves to the farthest gap of the run.
int searchRun(const RealignView& v, int e, int step, int start, int end, char ch, bool anyN, bool& found) {
    int best = e;
    found = false;
    for (int j = e + step; j >= start && j < end && v.seq[j] == '-'; j += step) {
        const bool better = (anyN && ch == 'N') || v.pct(best, ch) < v.pct(j, ch);
        if (!found) {
            if (v.cols[j] == ch) {
                best = j;
                found = true;
            } else if (better) {
                best = j;
            }
        } else if (v.cols[j] == ch && better) {
            best = j;
        }
    }
    return best;
}

// A side that found a column of ch wins; else a side that moved at all
// (an N moves without gaining share, and must not be moved onto itself);
// else the larger share.
int chooseTarget(const RealignView& v, int e, char ch, int L, bool foundL, int R, bool foundR) {
    if (foundL && !foundR) return L;
    if (foundR && !foundL) return R;
    if (!foundL && L == e) return R;
    if (!foundR && R == e) return L;
    return v.pct(L, ch) < v.pct(R, ch) ? R : L;
}

void reportBadNodeText(const RealignView& v, ChordNodePtr cn, int from, int to, int round) {
    printf("ChordNode error, shift %d to %d, round %d:\n", from, to, round);
    printf("    New nodeseq:  ");
    fwrite(v.seq + cn->getChordOffset(), 1, (size_t)cn->getChordLength(), stdout);
    printf("\n");
    fflush(stdout);
    safeAssert("status", __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

void finishShift(Chord* chord) {
    chord->trimGaps();
    chord->trim();
    chord->recomputeColDepthDiff();
    chord->markEdgesDirty();
}

typedef ChordMatrix::RealignMoves Moves;

// Pass 1: single bases move across the gap run beside them.
bool realignSingleBases(ChordMatrix* m, Chord* chord, RealignView& v, Moves& moves) {
    bool any = false;
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) {
        v.fill(cn);
        const int start = cn->getChordOffset(), end = cn->getChordEndOffset();
        int count = 0;
        for (int e = start; e < end; e++) {
            const char ch = v.seq[e];
            bool hint = false;
            if (e - 1 > start && v.seq[e - 1] == '-')
                for (int j = e - 1; j >= start + 1 && v.seq[j] == '-' && !hint; j--)
                    hint = v.cols[j] == ch && v.pct(j, ch) > v.pct(e, ch);
            if (ch == '-' || ch == 'N' || (ch == v.cols[e] && !hint)) continue;

            bool foundL = false, foundR = false;
            const int L = start < e ? searchRun(v, e, -1, start, end, ch, false, foundL) : e;
            const int R = searchRun(v, e, 1, start, end, ch, false, foundR);
            if (L == e && R == e) continue;
            const int target = chooseTarget(v, e, ch, L, foundL, R, foundR);
            if (count == 0) m->removeFromEdges(cn);
            count++;
            moves.push_back(std::make_pair(cn->getSeqId(), std::make_pair(e, target)));
            std::swap(v.seq[e], v.seq[target]);
            if (!chord->resetNodeSequence(cn, *v.seqBuf, true, INTNULL)) reportBadNodeText(v, cn, e, target, count);
        }
        if (count > 0) {
            chord->trimNode(cn);
            m->addToEdges(cn, true);
            any = true;
        }
    }
    return any;
}

// Pass 2: bases after gap runs shift left, column by column.
bool realignShiftLeft(Chord* chord, RealignView& v, Moves& moves) {
    const int length = chord->getLength();
    std::vector<int>& target = *leftShiftPosListBuf;
    if (target.size() < (size_t)std::max(length, MAX_CHORD_LEN)) target.resize((size_t)std::max(length, MAX_CHORD_LEN));
    std::fill(target.begin(), target.end(), INTNULL);

    // A column's target is itself when some node has bases at it and the
    // column before; else the rightmost start of a gap run before it.
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) {
        v.fill(cn);
        int g = INTNULL;
        for (int u = cn->getChordOffset() + 1; u < cn->getChordEndOffset(); u++) {
            if (v.seq[u] == '-') {
                if (g == INTNULL) g = u;
                continue;
            }
            if (v.seq[u - 1] != '-')
                target[u] = u;
            else if (target[u] == INTNULL || g > target[u])
                target[u] = g;
            g = INTNULL;
        }
    }
    int minCol = INTNULL, maxCol = INTNULL;
    for (int u = 0; u < length; u++) {
        if (target[u] == INTNULL || target[u] == u) continue;
        if (minCol == INTNULL || target[u] < minCol) minCol = target[u];
        maxCol = u;
    }
    if (!!(minCol == INTNULL) != !!(maxCol == INTNULL))
        safeAssert("!(minCol == INTNULL xor maxCol == INTNULL)", __FILE__, __LINE__, __PRETTY_FUNCTION__);
    if (minCol == INTNULL) return false;

    bool any = false;
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) {
        const int start = cn->getChordOffset(), end = cn->getChordEndOffset();
        if (!(start <= maxCol && minCol < end)) continue;
        bool filled = false, moved = false;
        int newFirst = INTNULL;
        for (int u = start; u < end; u++) {
            int t = target[u];
            if (t == INTNULL || t == u) continue;
            if (!filled) {
                v.fill(cn);
                filled = true;
            }
            const char ch = v.seq[u];
            if (ch == '-') continue;
            if (ch != 'N' && u - t > 1) {
                int best = INTNULL;
                for (int k = t; k < u; k++)
                    if (v.cols[k] == ch && (best == INTNULL || v.pct(k, ch) > v.pct(best, ch))) best = k;
                if (best == INTNULL || v.pct(best, ch) < v.pct(u, ch)) continue;
                target[u] = t = best;
            }
            const int shiftCol = t, offset = start;
            if (!(v.seq[shiftCol] == '-' || shiftCol < offset))
                safeAssert("nodeseq[shiftCol] == '-' || shiftCol < offset", __FILE__, __LINE__, __PRETTY_FUNCTION__);
            if (u > start) {
                std::swap(v.seq[u], v.seq[t]);
            } else {
                v.seq[t] = ch;
                for (int k = t + 1; k <= u; k++) v.seq[k] = '-';
                newFirst = t;
            }
            moves.push_back(std::make_pair(cn->getSeqId(), std::make_pair(u, t)));
            moved = true;
        }
        if (moved) {
            const bool status = chord->resetNodeSequence(cn, *v.seqBuf, true, newFirst);
            if (!status) safeAssert("status", __FILE__, __LINE__, __PRETTY_FUNCTION__);
            any = true;
        }
    }
    if (any) finishShift(chord);
    return any;
}

// Pass 3: bases before gap runs shift right.
bool realignShiftRight(Chord* chord, RealignView& v, Moves& moves) {
    const int length = chord->getLength();
    std::vector<std::pair<int, int> >& target = *rightShiftPosListBuf;
    const size_t size = (size_t)std::max(length, MAX_CHORD_LEN);
    if (target.size() < size) target.resize(size);
    for (std::pair<int, int>& t : target) t.first = INTNULL;

    // The mirror of the left shift: the leftmost end of a gap run after a
    // base, unless some node has bases at the column and the next.
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) {
        v.fill(cn);
        int g = INTNULL;
        for (int u = cn->getChordEndOffset() - 2; u >= cn->getChordOffset(); u--) {
            if (v.seq[u] == '-') {
                if (g == INTNULL) g = u;
                continue;
            }
            if (v.seq[u + 1] != '-')
                target[u].first = u;
            else if (target[u].first == INTNULL || (g != INTNULL && g < target[u].first))
                target[u].first = g;
            g = INTNULL;
        }
    }
    int minCol = INTNULL, maxCol = INTNULL;
    for (int u = 0; u < length; u++) {
        const int t = target[u].first;
        if (t == INTNULL || t == u) continue;
        if (minCol == INTNULL) minCol = u;
        if (maxCol == INTNULL || t > maxCol) maxCol = t;
    }
    if (!!(minCol == INTNULL) != !!(maxCol == INTNULL))
        safeAssert("!(minCol == INTNULL xor maxCol == INTNULL)", __FILE__, __LINE__, __PRETTY_FUNCTION__);

    bool any = false;
    if (minCol != INTNULL) {
        for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) {
            const int start = cn->getChordOffset(), end = cn->getChordEndOffset(), last = end - 1;
            if (!(start <= maxCol && minCol < end)) continue;
            bool filled = false, moved = false;
            for (int u = last; u >= start; u--) {
                int t = target[u].first;
                if (t == INTNULL || t == u) continue;
                if (!filled) {
                    v.fill(cn);
                    filled = true;
                }
                const char ch = v.seq[u];
                if (ch == '-') continue;
                const int shiftCol = t, endOffset = end;
                if (!(v.seq[shiftCol] == '-' || shiftCol >= endOffset))
                    safeAssert("nodeseq[shiftCol] == '-' || shiftCol >= endOffset", __FILE__, __LINE__,
                               __PRETTY_FUNCTION__);
                if (ch != 'N' && t - u >= 2) {
                    int best = INTNULL;
                    for (int k = t; k > u; k--)
                        if (v.cols[k] == ch && (best == INTNULL || v.pct(k, ch) > v.pct(best, ch))) best = k;
                    if (best == INTNULL || v.pct(best, ch) < v.pct(u, ch)) continue;
                    target[u].first = t = best;
                }
                if (u < last) {
                    std::swap(v.seq[u], v.seq[t]);
                } else {
                    // The node grows to the right; the newly covered
                    // columns count it.
                    cn->setChordLength(cn->getChordLength() + (t - end + 1));
                    v.seq[t] = ch;
                    for (int k = u + 1; k <= t; k++) chord->asmChangeColDepth(k, 1);
                    for (int k = u; k < t; k++) v.seq[k] = '-';
                }
                moves.push_back(std::make_pair(cn->getSeqId(), std::make_pair(u, t)));
                moved = true;
            }
            if (moved) {
                const bool status = chord->resetNodeSequence(cn, *v.seqBuf, true, INTNULL);
                if (!status) safeAssert("status", __FILE__, __LINE__, __PRETTY_FUNCTION__);
                any = true;
            }
        }
    }
    if (any) finishShift(chord);
    return any;
}

}  // namespace

// The percentages are taken once per call: a later pass runs only when the
// earlier ones changed nothing.
bool ChordMatrix::realignChord(Chord* chord, RealignMoves& moves) {
    if (!chord->needsRealign) return false;
    _checkModify(chord);
    RealignView v(chord);
    if (realignSingleBases(this, chord, v, moves)) return true;
    if (realignShiftLeft(chord, v, moves)) return true;
    if (realignShiftRight(chord, v, moves)) return true;
    chord->needsRealign = false;
    return false;
}

bool ChordMatrix::mapRealignChord(Chord* chord, RealignMoves& moves) {
    SAFE_ASSERT(context->isMapping());
    if (!chord->needsRealign) return false;
    _checkModify(chord);
    RealignView v(chord);
    bool any = false;
    for (ChordNodePtr cn = chord->getNodeList(); cn != nullptr; cn = cn->getChordNext()) {
        v.fill(cn);
        const int start = cn->getChordOffset(), end = cn->getChordEndOffset(), last = end - 1;
        int count = 0;
        for (int e = start; e < end; e++) {
            const char ch = v.seq[e];
            if (ch == '-' || ch == v.cols[e]) continue;
            // A base is not moved away from a neighbour equal to it.
            bool foundL = false, foundR = false;
            int L = e, R = e;
            if ((e == last || v.seq[e + 1] != ch) && start < e && v.seq[e - 1] == '-')
                L = searchRun(v, e, -1, start, end, ch, true, foundL);
            if ((e - 1 <= start || v.seq[e - 1] != ch) && e + 1 < end && v.seq[e + 1] == '-')
                R = searchRun(v, e, 1, start, end, ch, true, foundR);
            if (L == e && R == e) continue;
            const int target = chooseTarget(v, e, ch, L, foundL, R, foundR);
            removeFromEdges(cn);
            count++;
            moves.push_back(std::make_pair(cn->getSeqId(), std::make_pair(e, target)));
            std::swap(v.seq[e], v.seq[target]);
            if (!chord->resetNodeSequence(cn, *v.seqBuf, true, INTNULL)) reportBadNodeText(v, cn, e, target, count);
        }
        if (count > 0) {
            chord->trimNode(cn);
            addToEdges(cn, true);
            any = true;
        }
    }
    return any;
}
