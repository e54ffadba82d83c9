/*
 * Keeps a pairwise alignment in one of two interchangeable forms and converts between them on
 * demand. The new form keeps the original rows in stringbuffers and builds the split rows, where
 * each substitution becomes two gap columns, only when asked. The old form keeps all four rows as
 * std::string. The flags newStorageFlag and oldStorageFlag say which form is live, and each init
 * or conversion method leaves at most one of them set. Getters of std::string rows convert to the
 * old form first, while flip and querySwitch rewrite the original rows and then recount with
 * computeStats.
 */
#include "DiffAlign.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "SeqUtil.h"
#include "Util.h"

namespace {

// Replaces the buffer's contents with exactly the string's bytes, casting the length to int.
void setBuf(stringbuffer& buf, const std::string& s) {
    buf.clear();
    buf.append(s.data(), (int)s.length());
}

void setBuf(stringbuffer& buf, const stringbuffer& from) {
    buf.clear();
    buf.append(from.getText(), from.getLen());
}

void setString(std::string& s, const stringbuffer& buf) { s.assign(buf.getText(), (size_t)buf.getLen()); }

const char* boolText(bool b) { return b ? "true" : "false"; }

// Walks the columns of one orig pair, tracking the query position of the
// current column.
struct QueryCursor {
    const char* q;
    const char* s;
    int n;
    int i;
    // Query coordinate of column i. advance moves it by step (+1 or -1) only past columns whose
    // query is not a gap, so at a gap column it names the next query base.
    int pos;
    int step;
    bool more() const { return i < n; }
    void advance() {
        if (q[i] != '-') pos += step;
        i++;
    }
};

}  // namespace

DiffAlign::DiffAlign() { _resetFields(); }

void DiffAlign::_resetFields() {
    strand = ident = ins = del = sub = diff = origdiff = errors = score = 0;
    queryId = subjId = 0;
    queryStart = queryEnd = subjStart = subjEnd = 0;
    // alignId starts at -1 while every other number starts at 0; with both storage flags false no
    // rows are held.
    alignId = -1;
    isBestPath = isOverlap = isRepeatException = isStitched = false;
    isLeftTrimmed = isRightTrimmed = false;
    newStorageFlag = oldStorageFlag = false;
}

// Empties the old-form strings but not the buffers; with both flags false the buffers are ignored,
// and initNewStorage empties them before reuse.
void DiffAlign::clear() {
    _resetFields();
    qalign.clear();
    salign.clear();
    origQalign.clear();
    origSalign.clear();
}

// Copies counts, coordinates and flags without recounting. Whatever form other uses, this record
// ends in the new form holding other's original rows; split rows are not copied and get rebuilt on
// first use.
void DiffAlign::assign(DiffAlign& other) {
    clear();
    strand = other.strand;
    ident = other.ident;
    ins = other.ins;
    del = other.del;
    sub = other.sub;
    diff = other.diff;
    origdiff = other.origdiff;
    errors = other.errors;
    score = other.score;
    queryId = other.queryId;
    subjId = other.subjId;
    queryStart = other.queryStart;
    queryEnd = other.queryEnd;
    subjStart = other.subjStart;
    subjEnd = other.subjEnd;
    alignId = other.alignId;
    isBestPath = other.isBestPath;
    isOverlap = other.isOverlap;
    isRepeatException = other.isRepeatException;
    isStitched = other.isStitched;
    isLeftTrimmed = other.isLeftTrimmed;
    isRightTrimmed = other.isRightTrimmed;
    // clear left both flags false, so this call really empties the buffers instead of returning
    // early.
    initNewStorage();
    if (other.newStorageFlag) {
        setBuf(origQalignBuf, other.origQalignBuf);
        setBuf(origSalignBuf, other.origSalignBuf);
    } else if (other.oldStorageFlag) {
        setBuf(origQalignBuf, other.origQalign);
        setBuf(origSalignBuf, other.origSalign);
    }
}

// Counts from the original rows: identity adds to ident, a query gap to ins, a subject gap to del,
// a substitution to sub and 2 to diff; origdiff counts every unequal column. With no rows all
// counts stay 0.
void DiffAlign::computeStats() {
    ident = ins = del = sub = diff = origdiff = errors = 0;
    if (!newStorageFlag && !oldStorageFlag) return;
    const char* q;
    const char* s;
    int n;
    if (newStorageFlag) {
        q = origQalignBuf.getText();
        s = origSalignBuf.getText();
        n = origQalignBuf.getLen();
    } else {
        q = origQalign.c_str();
        s = origSalign.c_str();
        n = (int)origQalign.length();
    }
    // For q="AC-T", s="AGTT": ident 2, sub 1, ins 1, del 0, diff 3, origdiff 2. A gap-over-gap
    // column compares equal and counts as ident.
    for (int i = 0; i < n; i++) {
        if (q[i] == s[i]) {
            ident++;
            continue;
        }
        origdiff++;
        if (q[i] == '-') {
            ins++;
            diff++;
        } else if (s[i] == '-') {
            del++;
            diff++;
        } else {
            sub++;
            diff += 2;
        }
    }
    if (oldStorageFlag) {
        // The Align form holds only identities and one-sided gaps.
        diff = 0;
        // diff becomes the number of unequal columns of the split rows over the shorter row's
        // length.
        size_t m = qalign.length() < salign.length() ? qalign.length() : salign.length();
        for (size_t i = 0; i < m; i++)
            if (qalign[i] != salign[i]) diff++;
    }
}

// Copies gap and identity columns unchanged and writes each substitution as two columns: query
// base against a gap, and subject base against a gap. The query base goes first when it repeats
// the query base before it, or the subject base repeats the one after it, so it sits next to its
// equal; prevFromOutput reads that earlier base from the output, where it may be a gap left by an
// earlier split.
void DiffAlign::splitSubstitutions(const char* oq, const char* os, int n, stringbuffer& outQ, stringbuffer& outS,
                                   bool prevFromOutput) {
    for (int i = 0; i < n; i++) {
        char q = oq[i], s = os[i];
        if (q == '-' || s == '-' || q == s) {
            outQ.append(q);
            outS.append(s);
            continue;
        }
        char prevQ = 0;
        if (i > 0) prevQ = prevFromOutput ? outQ[outQ.getLen() - 1] : oq[i - 1];
        // For oq="CC", os="CA" the query C at i=1 repeats the C before it, giving "CC-" over
        // "C-A"; for oq="AC", os="AA" neither test holds, giving "A-C" over "AA-".
        bool queryFirst = (i > 0 && q == prevQ) || (i + 1 < n && s == os[i + 1]);
        if (queryFirst) {
            outQ.append(q).append('-');
            outS.append('-').append(s);
        } else {
            outQ.append('-').append(q);
            outS.append(s).append('-');
        }
    }
}

// In the new form the split rows are a cache: a non-empty qalignBuf means they are built, and
// shiftGaps, flip and the conversions clear them to force a rebuild.
void DiffAlign::makeAlignFromOrig() {
    if (newStorageFlag) {
        if (qalignBuf.getLen() != 0) return;
        // qalignBuf must already be empty to get here; only salignBuf needs clearing.
        salignBuf.clear();
        splitSubstitutions(origQalignBuf.getText(), origSalignBuf.getText(), origQalignBuf.getLen(), qalignBuf,
                           salignBuf, false);
    } else if (oldStorageFlag) {
        // The buffers serve as scratch in old storage.
        qalignBuf.clear();
        salignBuf.clear();
        splitSubstitutions(origQalign.c_str(), origSalign.c_str(), (int)origQalign.length(), qalignBuf, salignBuf,
                           false);
        setString(qalign, qalignBuf);
        setString(salign, salignBuf);
    }
}

// Does nothing unless in the new form. Otherwise builds missing split rows, copies all four rows
// into strings, and recounts, so diff now comes from the split rows.
void DiffAlign::doConversionToOldStorage() {
    if (!newStorageFlag) return;
    if (qalignBuf.getLen() == 0) makeAlignFromOrig();
    setString(origQalign, origQalignBuf);
    setString(origSalign, origSalignBuf);
    setString(qalign, qalignBuf);
    setString(salign, salignBuf);
    oldStorageFlag = true;
    newStorageFlag = false;
    computeStats();
}

// Copies only the original rows; the split buffers are cleared and rebuilt on demand.
void DiffAlign::doConversionToNewStorage() {
    if (!oldStorageFlag) return;
    setBuf(origQalignBuf, origQalign);
    setBuf(origSalignBuf, origSalign);
    qalignBuf.clear();
    salignBuf.clear();
    newStorageFlag = true;
    oldStorageFlag = false;
    computeStats();
}

// Returns at once when already in the old form, keeping its rows; otherwise the strings start
// empty.
void DiffAlign::initOldStorage() {
    if (oldStorageFlag) return;
    qalign.clear();
    salign.clear();
    origQalign.clear();
    origSalign.clear();
    oldStorageFlag = true;
    newStorageFlag = false;
}

// Returns at once when already in the new form, keeping its rows; otherwise the buffers start
// empty and any old-form strings are left in place but ignored.
void DiffAlign::initNewStorage() {
    if (newStorageFlag) return;
    origQalignBuf.clear();
    origSalignBuf.clear();
    qalignBuf.clear();
    salignBuf.clear();
    oldStorageFlag = false;
    newStorageFlag = true;
}

// With neither form live the conversion does nothing and the assert fails.
const std::string& DiffAlign::_oldStorageRow(const std::string& row) {
    if (!oldStorageFlag) doConversionToOldStorage();
    SAFE_ASSERT(oldStorageFlag);
    return row;
}

const std::string& DiffAlign::getQalign() { return _oldStorageRow(qalign); }
const std::string& DiffAlign::getSalign() { return _oldStorageRow(salign); }
const std::string& DiffAlign::getOrigQalign() { return _oldStorageRow(origQalign); }
const std::string& DiffAlign::getOrigSalign() { return _oldStorageRow(origSalign); }

// Copies the original rows, with substitutions as single columns.
void DiffAlign::getAlign(stringbuffer& qrow, stringbuffer& srow) const {
    SAFE_ASSERT(newStorageFlag || oldStorageFlag);
    if (newStorageFlag) {
        setBuf(qrow, origQalignBuf);
        setBuf(srow, origSalignBuf);
    } else {
        setBuf(qrow, origQalign);
        setBuf(srow, origSalign);
    }
}

// Copies the split rows, building them first in the new form if the cache is empty.
void DiffAlign::getIndelAlign(stringbuffer& qrow, stringbuffer& srow) {
    SAFE_ASSERT(newStorageFlag || oldStorageFlag);
    if (newStorageFlag) {
        if (qalignBuf.getLen() == 0) makeAlignFromOrig();
        setBuf(qrow, qalignBuf);
        setBuf(srow, salignBuf);
    } else {
        setBuf(qrow, qalign);
        setBuf(srow, salign);
    }
}

// Length of the original rows, one column per substitution, so it can be shorter than the split
// rows.
int DiffAlign::getAlignLength() const {
    SAFE_ASSERT(newStorageFlag || oldStorageFlag);
    return newStorageFlag ? origQalignBuf.getLen() : (int)origQalign.length();
}

// Moves gaps in the original rows rightward without changing either sequence, walking right to
// left. A gap left of a mismatch column trades places with that column's base. Left of an identity
// column x/x, it moves when the base to its left in the other row is also x. Otherwise it jumps
// over a run of x/x columns to a column where its own row has x against a different base.
void DiffAlign::shiftGaps() {
    // Old-form input is copied into the new form first; the strings are left as they were.
    if (oldStorageFlag) {
        initNewStorage();
        setBuf(origQalignBuf, origQalign);
        setBuf(origSalignBuf, origSalign);
    }
    char* q = origQalignBuf.getText();
    char* s = origSalignBuf.getText();
    int n = origQalignBuf.getLen();
    // The shorter row bounds the walk.
    if (origSalignBuf.getLen() < n) n = origSalignBuf.getLen();
    // Every move takes a gap further right, so the walk ends.
    int p = n - 1;
    while (p >= 1) {
        bool moved = false;
        if (q[p] != '-' && s[p] != '-') {
            char* gapped = nullptr;
            char* full = nullptr;
            if (q[p - 1] == '-') {
                gapped = q;
                full = s;
            } else if (s[p - 1] == '-') {
                gapped = s;
                full = q;
            }
            if (gapped) {
                char x = gapped[p];
                // For q="-A", s="AA" the s base left of the gap is A, so q becomes "A-". For
                // q="-AC", s="GTC" the A/T mismatch moves the gap, giving "A-C"; the C/C column
                // then stops it because T is not C.
                if (q[p] != s[p] || full[p - 1] == x) {
                    std::swap(gapped[p - 1], gapped[p]);
                    moved = true;
                } else {
                    int e = p;
                    while (e < n && gapped[e] == x && full[e] == x) e++;
                    // After the jump gapped[p-1..e-1] are all x, so the row reads the same bases.
                    if (e < n && gapped[e] == x && full[e] != x && full[e] != '-') {
                        std::swap(gapped[p - 1], gapped[e]);
                        moved = true;
                    }
                }
            }
        }
        // After a move the walk steps right to retry the gap in its new column.
        if (moved)
            p = p + 1 < n ? p + 1 : p - 1;
        else
            p--;
    }
    // The cached split rows no longer match the moved gaps.
    qalignBuf.clear();
    salignBuf.clear();
}

// Turns the alignment to the other strand. It swaps each start with its end, reverse-complements
// both original rows, realigns the gaps and recounts.
void DiffAlign::flip() {
    std::swap(queryStart, queryEnd);
    std::swap(subjStart, subjEnd);
    if (oldStorageFlag) {
        // The orig buffers are unused in old storage: use them as scratch.
        setBuf(origQalignBuf, origQalign);
        setBuf(origSalignBuf, origSalign);
        SeqUtil::revcomplement(origQalignBuf);
        SeqUtil::revcomplement(origSalignBuf);
        SeqUtil::shiftGaps(origQalignBuf, origSalignBuf);
        setString(origQalign, origQalignBuf);
        setString(origSalign, origSalignBuf);
        // Rebuilds the old-form split rows from the new original strings.
        makeAlignFromOrig();
    } else if (newStorageFlag) {
        SeqUtil::revcomplement(origQalignBuf);
        SeqUtil::revcomplement(origSalignBuf);
        qalignBuf.clear();
        salignBuf.clear();
        // Reversal mirrors where gaps sit within runs; shiftGaps pushes them back to the right.
        shiftGaps();
    }
    computeStats();
}

// Given two alignments against the same query, rewrites this one as other's subject (query rows)
// against this subject, paired through shared query positions. Both are converted to the new form,
// and this one is flipped when the two run opposite ways along the query.
void DiffAlign::querySwitch(DiffAlign& other) {
    // Both records' buffers are read while this one's are written, so they must differ.
    SAFE_ASSERT(&other != this);
    if (!newStorageFlag) doConversionToNewStorage();
    if (!other.newStorageFlag) other.doConversionToNewStorage();
    if ((queryStart >= queryEnd) != (other.queryStart >= other.queryEnd)) flip();

    int step = queryStart >= queryEnd ? -1 : 1;
    QueryCursor t{origQalignBuf.getText(), origSalignBuf.getText(), origQalignBuf.getLen(), 0, queryStart, step};
    QueryCursor o{other.origQalignBuf.getText(), other.origSalignBuf.getText(), other.origQalignBuf.getLen(), 0,
                  other.queryStart, step};
    const int& tqpos = t.pos;
    const int& oqpos = o.pos;

    // Output rows: S2 (other's subject) over S1 (this subject).
    stringbuffer& outQ = qalignBuf;
    stringbuffer& outS = salignBuf;
    outQ.clear();
    outS.clear();
    auto emit = [&](char s2, char s1) {
        outQ.append(s2);
        outS.append(s1);
    };

    // Bring the two cursors to the same query position.
    while (t.more() && (oqpos - tqpos) * step > 0) {
        // Subject bases that this alignment has before the other starts have no S2 partner.
        if (t.s[t.i] != '-') emit('-', t.s[t.i]);
        t.advance();
    }
    while (o.more() && (tqpos - oqpos) * step > 0) {
        if (o.s[o.i] != '-') emit(o.s[o.i], '-');
        o.advance();
    }
    // At equal query positions, a query gap in one alignment means its subject base has no
    // partner: it goes out against a gap while the other cursor waits.
    while (t.more() && o.more()) {
        SAFE_ASSERT(tqpos == oqpos);
        char tq = t.q[t.i], oq = o.q[o.i];
        char s1 = t.s[t.i], s2 = o.s[o.i];
        if (tq == '-' && oq == '-') {
            emit(s2, s1);
            t.advance();
            o.advance();
        } else if (oq == '-') {
            emit(s2, '-');
            o.advance();
        } else if (tq == '-') {
            emit('-', s1);
            t.advance();
        } else {
            // A shared query base with gaps in both subjects yields no column.
            if (s2 != '-' || s1 != '-') emit(s2, s1);
            t.advance();
            o.advance();
        }
    }
    // Columns left over in either alignment go out unpaired.
    for (; t.more(); t.advance())
        if (t.s[t.i] != '-') emit('-', t.s[t.i]);
    for (; o.more(); o.advance())
        if (o.s[o.i] != '-') emit(o.s[o.i], '-');

    // Drop leading and trailing columns with a gap, moving the new ends.
    int s1Step = subjStart < subjEnd ? 1 : -1;
    int s2Step = other.subjStart < other.subjEnd ? 1 : -1;
    int newSubjStart = subjStart, newSubjEnd = subjEnd;
    int newQueryStart = other.subjStart, newQueryEnd = other.subjEnd;
    int n = outQ.getLen();
    int lo = 0;
    // A leading column '-' over 'C' is dropped and moves newSubjStart one step in this subject's
    // direction; no end column keeps a gap.
    while (lo < n && (outQ[lo] == '-' || outS[lo] == '-')) {
        if (outS[lo] != '-') newSubjStart += s1Step;
        if (outQ[lo] != '-') newQueryStart += s2Step;
        lo++;
    }
    int hi = n;
    while (hi > lo && (outQ[hi - 1] == '-' || outS[hi - 1] == '-')) {
        hi--;
        if (outS[hi] != '-') newSubjEnd -= s1Step;
        if (outQ[hi] != '-') newQueryEnd -= s2Step;
    }

    // subjId is kept, because this subject stays the subject.
    queryId = other.subjId;
    queryStart = newQueryStart;
    queryEnd = newQueryEnd;
    subjStart = newSubjStart;
    subjEnd = newSubjEnd;
    // outQ and outS alias qalignBuf and salignBuf, so the trimmed rows are copied out before those
    // are cleared.
    origQalignBuf.clear();
    origQalignBuf.append(outQ.getText() + lo, hi - lo);
    origSalignBuf.clear();
    origSalignBuf.append(outS.getText() + lo, hi - lo);
    qalignBuf.clear();
    salignBuf.clear();
    computeStats();
}

// Checks this record against the sequences after converting to the old form; every failure goes
// through SAFE_ASSERT.
void DiffAlign::verify(const std::string& queryseq, int querylen, const stringbuffer* subjseq, int subjlen,
                       int subjOffset) {
    doConversionToOldStorage();
    SAFE_ASSERT(getQalign().size() == getSalign().size());
    SAFE_ASSERT(getOrigQalign().size() == getOrigSalign().size());
    // The expressions are spaced as they are because a failure reports their text.
    SAFE_ASSERT(SeqUtil::countBases(getQalign()) == abs(getQueryStart()-getQueryEnd()) +1);
    // The subject range is taken as ascending here.
    SAFE_ASSERT(SeqUtil::countBases(getSalign()) == getSubjEnd() - getSubjStart()+1);
    // With strand 1 only the length and base-count checks run.
    if (strand == 1) return;

    SAFE_ASSERT(getQueryStart() >= 1 && getQueryStart() <= querylen);
    SAFE_ASSERT(getQueryEnd() >= 1 && getQueryEnd() <= querylen);
    // subjseq starts at subjOffset: with subjOffset 101, subjStart 150 is position 50 in it.
    int SubEffStart = subjStart - subjOffset + 1;
    int SubEffEnd = subjEnd - subjOffset + 1;
    SAFE_ASSERT(SubEffStart >= 1 && SubEffStart <= subjlen);
    SAFE_ASSERT(SubEffEnd >= 1 && SubEffEnd <= subjlen);

    int qstep = queryStart < queryEnd ? 1 : -1;
    // Each non-gap letter must equal the sequence at the next position in the range's direction,
    // and the last one read must sit at the end coordinate.
    for (const std::string* row : {&qalign, &origQalign}) {
        int pos = queryStart;
        int lastpos = pos - qstep;
        // isalpha takes the byte as an unsigned value.
        for (unsigned char ach : *row) {
            SAFE_ASSERT(isalpha(ach) || ach == '-');
            if (ach == '-') continue;
            SAFE_ASSERT(ach == queryseq[pos-1]);
            lastpos = pos;
            pos += qstep;
        }
        SAFE_ASSERT(lastpos == getQueryEnd());
    }

    int sstep = subjStart < subjEnd ? 1 : -1;
    for (const std::string* row : {&salign, &origSalign}) {
        int pos = SubEffStart;
        int lastpos = pos - sstep;
        for (unsigned char ach : *row) {
            SAFE_ASSERT(isalpha(ach) || ach == '-');
            if (ach == '-') continue;
            SAFE_ASSERT(ach == (unsigned char)(*subjseq)[pos - 1]);
            lastpos = pos;
            pos += sstep;
        }
        if (row == &salign) SAFE_ASSERT(lastpos == SubEffEnd);
    }
}

// In the new form this builds the split rows first, so printing fills the cache. alignlen is the
// split-row length in the old form but the original-row length in the new form.
void DiffAlign::print(FILE* f) {
    if (!f) return;
    if (newStorageFlag) makeAlignFromOrig();
    int alignLen = oldStorageFlag ? (int)qalign.length() : (newStorageFlag ? origQalignBuf.getLen() : 0);
    fprintf(f, "Alignment of %d:%d..%d and %d:%d..%d, alignlen=%d, score=%d\n", queryId, queryStart, queryEnd, subjId,
            subjStart, subjEnd, alignLen, score);
    fprintf(f, "  ident=%d  ins=%d  del=%d  sub=%d  diff=%d  origdiff=%d  errors=%d alignId=%d isBestPath=%s\n", ident,
            ins, del, sub, diff, origdiff, errors, alignId, boolText(isBestPath));
    if (oldStorageFlag) {
        fprintf(f, "   OrigAlign:\n      %s\n      %s\n", origQalign.c_str(), origSalign.c_str());
        fprintf(f, "   Align:\n      %s\n      %s\n", qalign.c_str(), salign.c_str());
    } else {
        // Without rows the buffers may hold an earlier alignment: print none.
        const char* empty = "";
        fprintf(f, "   OrigAlign:\n      %s\n      %s\n", newStorageFlag ? origQalignBuf.getText() : empty,
                newStorageFlag ? origSalignBuf.getText() : empty);
        fprintf(f, "   Align:\n      %s\n      %s\n", newStorageFlag ? qalignBuf.getText() : empty,
                newStorageFlag ? salignBuf.getText() : empty);
    }
    fprintf(f, "isLeftTrimmed=%s, isRightTrimmed=%s oldStorageFlag=%s newStorageFlag=%s\n", boolText(isLeftTrimmed),
            boolText(isRightTrimmed), boolText(oldStorageFlag), boolText(newStorageFlag));
}
