// ChimeraMgr: pair classification, the least-difference cut and the checks.
#include "ChimeraMgr.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Context.h"
#include "Failure.h"
#include "SeqUtil.h"

// queryOnly starts true, so needsTrim ignores subject containment and subject overlap until it is
// cleared.
ChimeraMgr::ChimeraMgr(int minKeptLength, double minKeptIdentity)
    : minKeptLength(minKeptLength),
      minKeptIdentity(minKeptIdentity),
      d1(nullptr),
      d2(nullptr),
      d1TrimAtEnd(0),
      d2TrimAtEnd(0),
      isIdentical(false),
      isContained(false),
      sharedBases(0),
      subjOverlap(false),
      queryOverlap(false),
      queryOnly(true),
      qLo1(0), qHi1(0), qLo2(0), qHi2(0),
      sStart1(0), sEnd1(0), sStart2(0), sEnd2(0),
      const1(false),
      const2(false),
      exonMode(false),
      annotator(nullptr),
      context(nullptr) {}

// Classifies the pair and fills the state trim works from: the shared base count and, per piece,
// whether the cut falls at its alignment end (1) or start (0). Returns true only for an overlap
// that is neither identical nor a containment.
bool ChimeraMgr::needsTrim(DiffAlign* a, DiffAlign* b) {
    d1 = a;
    d2 = b;
    queryOverlap = subjOverlap = isIdentical = isContained = false;
    sharedBases = 0;
    qLo1 = std::min(d1->queryStart, d1->queryEnd);
    qHi1 = std::max(d1->queryStart, d1->queryEnd);
    qLo2 = std::min(d2->queryStart, d2->queryEnd);
    qHi2 = std::max(d2->queryStart, d2->queryEnd);

    const bool sameSubject = d1->subjId == d2->subjId;
    if (sameSubject) {
        sStart1 = d1->subjStart;
        sEnd1 = d1->subjEnd;
        sStart2 = d2->subjStart;
        sEnd2 = d2->subjEnd;
        // Identical means the same query span and subject span on one subject; it is reported
        // rather than trimmed.
        if (qLo1 == qLo2 && qHi1 == qHi2 && sStart1 == sStart2 && sEnd1 == sEnd2) {
            isIdentical = true;
            return false;
        }
    }
    // Query containment is checked whatever the subjects are.
    if ((qLo2 >= qLo1 && qHi2 <= qHi1) || (qLo1 >= qLo2 && qHi1 <= qHi2)) {
        isContained = true;
        return false;
    }
    if (!queryOnly && sameSubject &&
        ((sStart2 >= sStart1 && sEnd2 <= sEnd1) || (sStart1 >= sStart2 && sEnd1 <= sEnd2))) {
        isContained = true;
        return false;
    }

    int h = 0, qTrim1 = 0, qTrim2 = 0;
    // d2 begins inside d1: d1 10-100 and d2 91-150 share h = 10. The overlap is d1's high query
    // end, which is its alignment end on strand 0 and its start on strand 1; for d2 it is the low
    // end, so the reverse holds.
    if (qLo1 <= qLo2 && qLo2 <= qHi1) {
        queryOverlap = true;
        h = qHi1 - qLo2 + 1;
        qTrim1 = d1->strand == 0 ? 1 : 0;
        qTrim2 = d2->strand == 1 ? 1 : 0;
    } else if (qLo1 <= qHi2 && qHi2 <= qHi1) {
        queryOverlap = true;
        h = qHi2 - qLo1 + 1;
        qTrim1 = d1->strand == 1 ? 1 : 0;
        qTrim2 = d2->strand == 0 ? 1 : 0;
    }

    int e = 0, sTrim1 = 0, sTrim2 = 0;
    if (!queryOnly && sameSubject) {
        // Subject coordinates are taken as ascending, so the piece starting lower on the subject
        // is always the one cut at its end.
        if (sStart1 <= sStart2 && sStart2 <= sEnd1) {
            subjOverlap = true;
            e = sEnd1 - sStart2 + 1;
            sTrim1 = 1;
            sTrim2 = 0;
        } else if (sStart2 <= sStart1 && sStart1 <= sEnd2) {
            subjOverlap = true;
            e = sEnd2 - sStart1 + 1;
            sTrim1 = 0;
            sTrim2 = 1;
        }
    }

    // The larger overlap wins, a tie going to the query; the loser's flag is cleared, so at most
    // one of queryOverlap and subjOverlap stays set.
    if (h < e) {
        queryOverlap = false;
        sharedBases = e;
        d1TrimAtEnd = sTrim1;
        d2TrimAtEnd = sTrim2;
    } else {
        subjOverlap = false;
        sharedBases = h;
        d1TrimAtEnd = qTrim1;
        d2TrimAtEnd = qTrim2;
    }
    return queryOverlap || subjOverlap;
}

// Coordinate at the trim end, on the chosen overlap's side when overlapSide is true and on the
// other side when false.
int ChimeraMgr::getSplitSideAnchor(DiffAlign* piece, int trimAtEnd, bool overlapSide) {
    const bool useQuery = overlapSide == queryOverlap;
    if (useQuery) return trimAtEnd == 1 ? piece->queryEnd : piece->queryStart;
    return trimAtEnd == 1 ? piece->subjEnd : piece->subjStart;
}

// With NGA, moves n bases along the alignment: whichever side is the overlap, the query coordinate
// runs backwards on strand 1 and the subject always forwards.
int ChimeraMgr::GA(DiffAlign* piece, int pos, int n) { return queryOverlap && piece->strand == 1 ? pos - n : pos + n; }

int ChimeraMgr::NGA(DiffAlign* piece, int pos, int n) { return subjOverlap && piece->strand == 1 ? pos - n : pos + n; }

void ChimeraMgr::alterCoords(DiffAlign* piece, int trimAtEnd, const stringbuffer& a, const stringbuffer& b) {
    // One less than the base count, since coordinates are inclusive: 10 bases from start 100 end
    // at 109.
    const int na = SeqUtil::countBases(a) - 1;
    const int nb = SeqUtil::countBases(b) - 1;
    // The overlap side is the query unless the subject overlap was chosen.
    int& overStart = subjOverlap ? piece->subjStart : piece->queryStart;
    int& overEnd = subjOverlap ? piece->subjEnd : piece->queryEnd;
    int& otherStart = subjOverlap ? piece->queryStart : piece->subjStart;
    int& otherEnd = subjOverlap ? piece->queryEnd : piece->subjEnd;
    if (trimAtEnd == 1) {
        overEnd = GA(piece, overStart, na);
        otherEnd = NGA(piece, otherStart, nb);
    } else {
        overStart = GA(piece, overEnd, -na);
        otherStart = NGA(piece, otherEnd, -nb);
    }
}

// Measures the piece not held constant (d2 unless const2 is set); the result is n bases inward
// from its trim-end coordinate on the overlap side.
int ChimeraMgr::getSplitBase(int n) {
    DiffAlign* piece = const2 ? d1 : d2;
    const int trimAtEnd = piece == d1 ? d1TrimAtEnd : d2TrimAtEnd;
    const int anchor = getSplitSideAnchor(piece, trimAtEnd, true);
    return GA(piece, anchor, trimAtEnd == 1 ? -n : n);
}

bool ChimeraMgr::trim(bool keepFirst, bool keepSecond) {
    const1 = keepFirst;
    const2 = keepSecond;
    SAFE_ASSERT(!(const1 && const2));
    // A nested cut may be refused after an outer one was made: the pieces
    // then go back to their state before this call, never half-trimmed.
    DiffAlign* const a = d1;
    DiffAlign* const b = d2;
    const DiffAlign savedA(*a);
    const DiffAlign savedB(*b);
    if (_trim(keepFirst, keepSecond)) return true;
    *a = savedA;
    *b = savedB;
    // Nested calls overwrite the classification and the keep flags, so both are rebuilt for the
    // restored pieces.
    needsTrim(a, b);
    const1 = keepFirst;
    const2 = keepSecond;
    return false;
}

bool ChimeraMgr::_trim(bool keepFirst, bool keepSecond) {
    const1 = keepFirst;
    const2 = keepSecond;

    stringbuffer q1, s1, q2, s2;
    d1->getAlign(q1, s1);
    d2->getAlign(q2, s2);

    // A non-negative exon cut is final, 1 meaning success; a negative one falls through to the
    // difference-based cut.
    if (!const1 && !const2 && exonMode && queryOverlap && d1->strand == d2->strand) {
        const int exon = _exonCut(q1, s1, q2, s2);
        if (exon >= 0) return exon == 1;
    }

    // The o rows are on the overlap side, whose bases are being shared out; the x rows are the
    // opposite rows.
    const stringbuffer& o1 = subjOverlap ? s1 : q1;
    const stringbuffer& x1 = subjOverlap ? q1 : s1;
    const stringbuffer& o2 = subjOverlap ? s2 : q2;
    const stringbuffer& x2 = subjOverlap ? q2 : s2;

    // Differences (realvec) and columns (colvec) up to each shared base,
    // walked from the trim end; a gap column joins the base before it.
    std::vector<int> realvec1(1, 0), colvec1(1, 0), realvec2(1, 0), colvec2(1, 0);
    // Walking columns A match, gap, C mismatch gives realvec [0, 0, 2] and colvec [0, 2, 3], so
    // giving up one base removes two columns; the gap counts as a difference. Returns the
    // differences in the walked part.
    auto walk = [&](const stringbuffer& o, const stringbuffer& x, int trimAtEnd, std::vector<int>& realvec,
                    std::vector<int>& colvec) {
        const int len = o.getLen();
        int diffs = 0, cols = 0, bases = 0;
        for (int k = 0; k < len && bases < sharedBases; k++) {
            const int c = trimAtEnd == 1 ? len - 1 - k : k;
            cols++;
            if (x[c] != o[c]) diffs++;
            if (o[c] == '-') {
                colvec.back() = cols;
            } else {
                bases++;
                realvec.push_back(diffs);
                colvec.push_back(cols);
            }
        }
        return diffs;
    };
    const int total1 = walk(o1, x1, d1TrimAtEnd, realvec1, colvec1);
    SAFE_ASSERT((int) realvec1.size() == sharedBases + 1);
    const int total2 = walk(o2, x2, d2TrimAtEnd, realvec2, colvec2);
    SAFE_ASSERT((int) realvec2.size() == sharedBases + 1);

    // On equal cost, later candidates (d2 giving up more) win when d1's
    // subject coordinate at its trim end is the lower one.
    const int anchor1 = d1TrimAtEnd == 1 ? d1->subjEnd : d1->subjStart;
    const int anchor2 = d2TrimAtEnd == 1 ? d2->subjEnd : d2->subjStart;
    const bool preferLater = anchor1 < anchor2;
    // Keeping d1 whole allows only i = sharedBases, so d2 gives up every shared base; keeping d2
    // whole allows only i = 0.
    const int lo = const1 ? sharedBases : 0;
    const int hi = const2 ? 0 : sharedBases;
    int best = INT_MAX, mincol1 = -1, mincol2 = -1;
    for (int i = lo; i <= hi; i++) {
        // i shared bases go from d2 and j from d1, so each shared base is kept by exactly one
        // piece; cost counts the differences both pieces still keep inside the overlap.
        const int j = sharedBases - i;
        const int cost = (total1 - realvec1[(size_t)j]) + (total2 - realvec2[(size_t)i]);
        if (cost < best || (cost == best && preferLater)) {
            best = cost;
            mincol1 = colvec1[(size_t)j];
            mincol2 = colvec2[(size_t)i];
        }
    }
    SAFE_ASSERT(mincol1 != -1);

    // Both kept parts must pass; after cutting, the pair is reclassified and cut again while any
    // overlap remains.
    const bool ok1 = checkTrimmed(d1, mincol1, d1TrimAtEnd, o1, x1);
    const bool ok2 = checkTrimmed(d2, mincol2, d2TrimAtEnd, o2, x2);
    if (ok1 && ok2) {
        newTruncate(d1, d1TrimAtEnd, mincol1, q1, s1);
        newTruncate(d2, d2TrimAtEnd, mincol2, q2, s2);
        isValid(d1);
        isValid(d2);
        if (needsTrim(d1, d2)) return _trim(const1, const2);
        return true;
    }
    // When one piece fails, retry with the failing piece kept whole and every shared base taken
    // from the other; with a piece already held constant, failure is final.
    if (!const1 && !const2) return ok1 ? _trim(false, true) : _trim(true, false);
    return false;
}

// Kept columns are those left after removing cols from the trim end; they need at least
// MIN_KEPT_COLUMNS and a percent of equal columns at or above minKeptIdentity, so 135 equal in 150
// kept gives 90.
bool ChimeraMgr::checkTrimmed(DiffAlign*, int cols, int trimAtEnd, const stringbuffer& a, const stringbuffer& b) {
    const int kept = a.getLen() - cols;
    if (kept < MIN_KEPT_COLUMNS) return false;
    const int from = trimAtEnd == 1 ? 0 : cols;
    int matches = 0;
    for (int c = from; c < from + kept; c++)
        if (a[c] == b[c]) matches++;
    return (float)matches / (float)kept * 100 >= minKeptIdentity;
}

// Shifts each coordinate by the bases its row loses, then stores the shortened rows as the new
// original alignment and clears the derived rows before recomputing stats. On strand 1, cutting
// the alignment end raises queryEnd. The trimmed flag is set even when cols is 0.
bool ChimeraMgr::newTruncate(DiffAlign* piece, int trimAtEnd, int cols, stringbuffer& qa, stringbuffer& sa) {
    if (cols > 0) {
        const int len = qa.getLen();
        const int qStep = piece->strand == 1 ? -1 : 1;  // along the query from start to end
        if (trimAtEnd == 1) {
            for (int c = len - cols; c < len; c++) {
                if (sa[c] != '-') piece->subjEnd--;
                if (qa[c] != '-') piece->queryEnd -= qStep;
            }
            qa.erase(len - cols, len);
            sa.erase(len - cols, len);
        } else {
            for (int c = 0; c < cols; c++) {
                if (sa[c] != '-') piece->subjStart++;
                if (qa[c] != '-') piece->queryStart += qStep;
            }
            qa.erase(0, cols);
            sa.erase(0, cols);
        }
        piece->initNewStorage();
        piece->origQalignBuf.clear();
        piece->origQalignBuf.append(qa.getText(), qa.getLen());
        piece->origSalignBuf.clear();
        piece->origSalignBuf.append(sa.getText(), sa.getLen());
        piece->qalignBuf.clear();
        piece->salignBuf.clear();
    }
    if (trimAtEnd == 1)
        piece->isRightTrimmed = true;
    else
        piece->isLeftTrimmed = true;
    piece->computeStats();
    return true;
}

void ChimeraMgr::_printPair() {
    printf("d1 has subjId %d, d2 has subjId %d\n", d1 ? d1->subjId : -1, d2 ? d2->subjId : -1);
}

// Checks that each row pair has equal length and that base counts match the coordinate spans,
// printing the pair before asserting on a mismatch.
bool ChimeraMgr::isValid(DiffAlign* piece) {
    stringbuffer qa, sa, oqa, osa;
    piece->getIndelAlign(qa, sa);
    piece->getAlign(oqa, osa);
    if (qa.getLen() != sa.getLen() || oqa.getLen() != osa.getLen()) SAFE_ASSERT(false);
    const int qBases = SeqUtil::countBases(qa);
    if (qBases != std::abs(piece->queryStart - piece->queryEnd) + 1) {
        printf("ERROR: Accno = %s, QueryId = %d, Qalign has %d bases, but queryEnd = %d, and queryStart = %d\n",
               accno.c_str(), piece->queryId, qBases, piece->queryEnd, piece->queryStart);
        _printPair();
        fflush(stdout);
        SAFE_ASSERT(false);
    }
    const int sBases = SeqUtil::countBases(sa);
    if (sBases != piece->subjEnd - piece->subjStart + 1) {
        printf("ERROR: Accno = %s, QueryId = %d, Salign has %d bases, but subjEnd = %d, and subjStart = %d\n",
               accno.c_str(), piece->queryId, sBases, piece->subjEnd, piece->subjStart);
        _printPair();
        fflush(stdout);
        SAFE_ASSERT(false);
    }
    return true;
}

void ChimeraMgr::countAlignStats(DiffAlign* piece) {
    isValid(piece);
    const std::string& qa = piece->getQalign();
    const std::string& sa = piece->getSalign();
    const std::string& origQa = piece->getOrigQalign();
    const std::string& origSa = piece->getOrigSalign();
    int ident = 0, del = 0, diff = 0;
    for (size_t j = 0; j < qa.size(); j++) {
        // ident needs a subject base equal to the query; diff counts each gap character, so a
        // column gapped in both rows counts twice. sub, from the original alignment, counts
        // mismatches between two bases.
        if (sa[j] != '-' && qa[j] == sa[j]) ident++;
        if (sa[j] == '-') del++;
        if (qa[j] == '-') diff++;
        if (sa[j] == '-') diff++;
    }
    int origdiff = 0, sub = 0;
    for (size_t j = 0; j < origQa.size(); j++) {
        if (origQa[j] == '-' || origSa[j] == '-')
            origdiff++;
        else if (origQa[j] != origSa[j])
            sub++;
    }
    piece->ident = ident;
    piece->del = del;
    piece->sub = sub;
    piece->diff = diff;
    piece->origdiff = origdiff;
    piece->errors = sub;
    const ContextOptions defaults;
    // Scores use the context's options when one is set, otherwise default options.
    const ContextOptions& opt = context ? *(const ContextOptions*)context : defaults;
    piece->score = ident * opt.overlapMatchIdentScore + diff * opt.overlapMatchDiffScore;
}

// Drops n characters from the end when atEnd is nonzero, else from the start.
void ChimeraMgr::chop(stringbuffer& s, int atEnd, int n) {
    const std::string kept = atEnd ? s.substr(0, s.getLen() - n) : s.substr(n, s.getLen() - n);
    s.clear();
    s.append(kept.data(), (int)kept.size());
}

// Passes n bases from the end (dir 1) or start, then any gaps right after. On "AC--G" from the
// start with n 2 it returns position 4; from the end with n 1 it returns 3, counted from the end.
// Without returnPos it returns the gaps passed before the n-th base, and gaps gets, per base, the
// gaps seen before it.
int ChimeraMgr::scan(int dir, const stringbuffer& s, bool returnPos, int n, std::vector<int>* gaps) {
    const int len = s.getLen();
    const int step = dir == 1 ? -1 : 1;
    int pos = dir == 1 ? len - 1 : 0;
    if (!returnPos && gaps) gaps->clear();
    int bases = 0, gapsPassed = 0;
    while (bases < n) {
        // Asking for more bases than s holds trips this.
        SAFE_ASSERT(pos >= 0 && pos < len);
        if (s[pos] == '-') {
            gapsPassed++;
        } else {
            bases++;
            if (!returnPos && gaps) gaps->push_back(gapsPassed);
        }
        pos += step;
    }
    while (pos >= 0 && pos < len && s[pos] == '-') pos += step;
    if (!returnPos) return gapsPassed;
    return dir == 1 ? len - pos - 1 : pos;
}
