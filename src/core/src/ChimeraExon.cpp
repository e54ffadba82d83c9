// ChimeraMgr: placing the junction of two pieces at an annotated exon
// boundary of the reference, either as the trim point or by moving columns
// from one piece to the other.
#include <cstdlib>

#include "AnnotatedRegion.h"
#include "ChimeraMgr.h"
#include "Failure.h"
#include "SequenceAnnotator.h"

namespace {

// Walks the rows from one end: `bases` base characters of `counted`, then
// on past every column with a gap in either row. Answers the columns passed.
int columnsFromEnd(const stringbuffer& counted, const stringbuffer& other, int trimAtEnd, int bases) {
    const int len = counted.getLen();
    auto at = [&](const stringbuffer& row, int k) { return row[trimAtEnd == 1 ? len - 1 - k : k]; };
    // With counted "AC-GT", other "ACTG-", trimAtEnd 0 and bases 2, the count stops at k=2, the
    // gap column moves it to 3, and "G"/"G" ends the walk, giving 3.
    int k = 0;
    for (int seen = 0; k < len && seen < bases; k++)
        if (at(counted, k) != '-') seen++;
    while (k < len && (at(counted, k) == '-' || at(other, k) == '-')) k++;
    return k;
}

}  // namespace

// Searches the annotated transcript regions of d2's subject for a region start or end near d2's
// trimmed end. For a trimmed end the window runs from sharedBases + EXON_SEARCH_WINDOW before
// subjEnd to `margin` after it; a trimmed start mirrors this. Returns the first boundary found, or
// -1.
int ChimeraMgr::lookupExon(int margin) {
    if (!annotator) return -1;
    const int anchor = d2TrimAtEnd == 1 ? d2->subjEnd : d2->subjStart;
    int lo, hi;
    if (d2TrimAtEnd == 1) {
        lo = anchor - sharedBases - EXON_SEARCH_WINDOW;
        hi = anchor + margin;
    } else {
        lo = anchor - margin;
        hi = anchor + sharedBases + EXON_SEARCH_WINDOW;
    }
    SequenceAnnotator::AnnotatedSeq* seq = annotator->getAnnotatedSequence(d2->subjId);
    // A window lying wholly below position 1 cannot hold a boundary; otherwise the low end is
    // raised to 1 for the lookup.
    if (hi < 1) return -1;
    std::vector<AnnotatedRegion*> regions;
    seq->transcriptRegions->getOverlappingRegions(d2->subjId, (unsigned)std::max(lo, 1), (unsigned)hi, regions);
    for (const AnnotatedRegion* r : regions) {
        const long long start = r->start, end = r->end;
        // A region's start is tried before its end.
        if (lo <= start && start <= hi) return (int)start;
        if (lo <= end && end <= hi) return (int)end;
    }
    return -1;
}

// Turns a subject boundary inside d2 into the columns to cut from each piece and the query
// position of the new junction. Returns -1 when the boundary lies outside d2's subject span or no
// orientation case applies.
int ChimeraMgr::getSplitBaseFromExonBoundary(int boundary, int& cols1, int& cols2, const stringbuffer& q1,
                                             const stringbuffer& s1, const stringbuffer& q2, const stringbuffer& s2) {
    if (boundary < d2->subjStart || boundary > d2->subjEnd) return -1;
    const int subjAnchor = d2TrimAtEnd == 1 ? d2->subjEnd : d2->subjStart;
    const int queryAnchor = d2TrimAtEnd == 1 ? d2->queryEnd : d2->queryStart;
    const int trimBases2 = std::abs(subjAnchor - boundary);

    // d2: trimBases2 subject bases from its trim end, then past gap columns;
    // count the query bases of every column cut.
    const int len2 = q2.getLen();
    auto col2 = [&](int k) { return d2TrimAtEnd == 1 ? len2 - 1 - k : k; };
    int k = 0, count = 0;
    // count also takes in query bases from the gap columns cut after the boundary.
    for (int seen = 0; k < len2 && seen < trimBases2; k++) {
        if (s2[col2(k)] != '-') seen++;
        if (q2[col2(k)] != '-') count++;
    }
    while (k < len2 && (q2[col2(k)] == '-' || s2[col2(k)] == '-')) {
        if (q2[col2(k)] != '-') count++;
        k++;
    }
    cols2 = k;

    const bool forward2 = d2->strand == 0;
    int junction = -1;
    // The junction is queryAnchor + count when d2 is trimmed at its start on strand 0 or at its
    // end otherwise. It is queryAnchor - count when d1 is trimmed at its end on strand 0 or at its
    // start otherwise.
    if ((d2TrimAtEnd == 0 && forward2) || (d2TrimAtEnd == 1 && !forward2))
        junction = queryAnchor + count;
    else if ((d1TrimAtEnd == 1 && forward2) || (d1TrimAtEnd == 0 && !forward2))
        junction = queryAnchor - count;

    // d1 gives up the shared query bases that d2 keeps.
    const int trimBases1 = std::max(0, sharedBases - count);
    cols1 = columnsFromEnd(q1, s1, d1TrimAtEnd, trimBases1);
    return junction;
}

// Returns -1 without a usable boundary and 0 when either trim fails checkTrimmed, before anything
// is cut; 1 after both pieces are truncated.
int ChimeraMgr::_exonCut(stringbuffer& q1, stringbuffer& s1, stringbuffer& q2, stringbuffer& s2) {
    const int boundary = lookupExon(0);
    if (boundary == -1) return -1;
    int cols1 = 0, cols2 = 0;
    if (getSplitBaseFromExonBoundary(boundary, cols1, cols2, q1, s1, q2, s2) == -1) return -1;
    if (!checkTrimmed(d1, cols1, d1TrimAtEnd, q1, s1) || !checkTrimmed(d2, cols2, d2TrimAtEnd, q2, s2)) return 0;
    newTruncate(d1, d1TrimAtEnd, cols1, q1, s1);
    newTruncate(d2, d2TrimAtEnd, cols2, q2, s2);
    isValid(d1);
    isValid(d2);
    return 1;
}

// Sets d1, d2 and the member state that lookupExon reads, then shifts whole columns off d2's
// trimmed end toward the boundary. Each moved query base goes to d1 only when the pieces are
// adjacent in the query. All four working strings of a piece change together.
bool ChimeraMgr::checkForExonCorrection(DiffAlign* a, DiffAlign* b) {
    if (!a || !b) return false;
    d1 = a;
    d2 = b;
    if (d1->strand != d2->strand || d1->subjId != d2->subjId) return false;
    qLo1 = d1->queryStart;
    qHi1 = d1->queryEnd;
    qLo2 = d2->queryStart;
    qHi2 = d2->queryEnd;
    sharedBases = 0;
    // The piece whose subject span ends first is trimmed at its end, and the other at its start.
    if (d1->subjEnd < d2->subjStart) {
        d1TrimAtEnd = 1;
        d2TrimAtEnd = 0;
    } else {
        d1TrimAtEnd = 0;
        d2TrimAtEnd = 1;
    }
    queryOverlap = true;
    subjOverlap = false;

    const int boundary = lookupExon(0);
    if (boundary == -1) return false;

    stringbuffer q1, s1, oq1, os1, q2, s2, oq2, os2;
    d1->getIndelAlign(q1, s1);
    d1->getAlign(oq1, os1);
    d2->getIndelAlign(q2, s2);
    d2->getAlign(oq2, os2);

    const bool adjacent = d1->strand == 0 ? std::abs(qHi2 - qLo1) == 1 : std::abs(qHi1 - qLo2) == 1;
    int moves = 0;
    if (d2TrimAtEnd == 0 && boundary > d2->subjStart) {
        // Columns from d2's start to d1's end.
        const int wanted = boundary - d2->subjStart;
        // Stops at the wanted count or before a gap in the next column, and always leaves at least
        // one column. The query base goes into both of d1's rows, so the moved column reads as a
        // match.
        while (moves < wanted && q2.getLen() > 1 && q2[1] != '-' && s2[1] != '-') {
            const char c = q2[0];
            q2.erase(0);
            s2.erase(0);
            oq2.erase(0);
            os2.erase(0);
            if (adjacent) {
                q1.append(c);
                s1.append(c);
                oq1.append(c);
                os1.append(c);
            }
            moves++;
        }
    } else if (d2TrimAtEnd == 1 && boundary < d2->subjEnd) {
        // Columns from d2's end to d1's start.
        const int wanted = d2->subjEnd - boundary;
        while (moves < wanted && q2.getLen() > 1 && q2[q2.getLen() - 2] != '-' && s2[s2.getLen() - 2] != '-') {
            const char c = q2[q2.getLen() - 1];
            q2.erase(q2.getLen() - 1);
            s2.erase(s2.getLen() - 1);
            oq2.erase(oq2.getLen() - 1);
            os2.erase(os2.getLen() - 1);
            if (adjacent) {
                q1.insert(0, c);
                s1.insert(0, c);
                oq1.insert(0, c);
                os1.insert(0, c);
            }
            moves++;
        }
    }
    // Nothing is installed unless at least one column moved and d2's trim passes checkTrimmed.
    if (moves == 0) return false;
    if (!checkTrimmed(d2, moves, d2TrimAtEnd, q2, s2)) return false;

    auto install = [](DiffAlign* piece, const stringbuffer& q, const stringbuffer& s, const stringbuffer& oq,
                      const stringbuffer& os) {
        // The four buffers are replaced first, because alterCoords then derives the coordinates
        // from the new rows.
        piece->initNewStorage();
        piece->origQalignBuf.clear();
        piece->origQalignBuf.append(oq.getText(), oq.getLen());
        piece->origSalignBuf.clear();
        piece->origSalignBuf.append(os.getText(), os.getLen());
        piece->qalignBuf.clear();
        piece->qalignBuf.append(q.getText(), q.getLen());
        piece->salignBuf.clear();
        piece->salignBuf.append(s.getText(), s.getLen());
    };
    install(d1, q1, s1, oq1, os1);
    install(d2, q2, s2, oq2, os2);
    alterCoords(d1, d1TrimAtEnd, q1, s1);
    alterCoords(d2, d2TrimAtEnd, q2, s2);
    isValid(d1);
    isValid(d2);
    return true;
}
