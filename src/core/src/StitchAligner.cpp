// StitchAligner: the split test, stitching and statistics.
#include "StitchAligner.h"

#include <cstdlib>

#include "AlignRowStats.h"
#include "Failure.h"
#include "SeqCache.h"
#include "SeqRegions.h"
#include "SeqUtil.h"

namespace {

// Converts a piece to the storage whose row strings the accessors return; the assert requires the
// conversion to set the flag.
void toOldStorage(DiffAlign* piece) {
    if (!piece->oldStorageFlag) piece->doConversionToOldStorage();
    SAFE_ASSERT(piece->oldStorageFlag);
}

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

StitchAligner::StitchAligner(int minKeptLength, double minKeptIdentity)
    : minKeptLength(minKeptLength),
      minKeptIdentity(minKeptIdentity),
      strand(0),
      first(nullptr),
      second(nullptr),
      queryGapLarger(false),
      piecesOverlap(false),
      subjGap(0),
      queryGap(0),
      splitPos(0),
      primStart1(0), primEnd1(0), secStart1(0), secEnd1(0),
      primStart2(0), primEnd2(0), secStart2(0), secEnd2(0),
      hi1(0), lo1(0), hi2(0), lo2(0),
      subjId(-1),
      queryId(-1),
      refBuffer(128) {}

// Orders the pieces by subject start for detection; different strands or equal subject starts are
// never a split and leave first and second null.
bool StitchAligner::isSplit(DiffAlign& a, DiffAlign& b) {
    first = second = nullptr;
    if (a.strand != b.strand) return false;
    strand = a.strand;
    if (a.subjStart == b.subjStart) return false;
    if (a.subjStart < b.subjStart) {
        first = &a;
        second = &b;
    } else {
        first = &b;
        second = &a;
    }
    return detection();
}

bool StitchAligner::detection() {
    piecesOverlap = false;
    // A split needs one subject and one query, the second piece ending later on the subject, and
    // both query ends advancing, upward on strand 0 and downward otherwise.
    if (first->subjId != second->subjId || first->queryId != second->queryId) return false;
    if (first->subjEnd >= second->subjEnd) return false;
    if (strand == 0) {
        if (second->queryStart <= first->queryStart || second->queryEnd <= first->queryEnd) return false;
    } else {
        if (first->queryStart <= second->queryStart || first->queryEnd <= second->queryEnd) return false;
    }
    // A gap of 1 means the pieces touch; 0 or less means they overlap.
    subjGap = second->subjStart - first->subjEnd;
    queryGap = strand == 0 ? second->queryStart - first->queryEnd : first->queryEnd - second->queryStart;
    // The side with the larger gap becomes secondary and receives the bases between the pieces,
    // while the primary row gets gap characters: subject gap 1 and query gap 5 put four read bases
    // in the query row.
    queryGapLarger = queryGap > subjGap;

    const int sg = subjGap, qg = queryGap;
    bool accept;
    // Accepted: bases skipped on one side only, or an overlap; sg 5 with qg 1 passes, sg 3 with qg
    // 4 does not.
    if (inRange(sg, 1, MAX_SPLIT_GAP) && qg == 1) {
        accept = true;
    } else if (sg == 1 && inRange(qg, 1, MAX_SPLIT_GAP)) {
        accept = true;
    } else if (inRange(sg, 2, MAX_SPLIT_GAP) && inRange(qg, 2, MAX_SPLIT_GAP)) {
        accept = false;  // unaligned bases on both sides
    } else if ((inRange(sg, 1, MAX_SPLIT_GAP) && qg <= 0) || (sg <= 0 && inRange(qg, 1, MAX_SPLIT_GAP)) ||
               (sg <= 0 && qg <= 0)) {
        accept = true;
        piecesOverlap = true;
    } else {
        accept = false;  // a gap beyond the limit
    }
    if (!accept) return false;

    initCoords();
    subjId = first->subjId;
    queryId = first->queryId;
    return true;
}

void StitchAligner::initCoords() {
    if (queryGapLarger) {
        primStart1 = first->subjStart;
        primEnd1 = first->subjEnd;
        secStart1 = first->queryStart;
        secEnd1 = first->queryEnd;
        primStart2 = second->subjStart;
        primEnd2 = second->subjEnd;
        secStart2 = second->queryStart;
        secEnd2 = second->queryEnd;
    } else {
        primStart1 = first->queryStart;
        primEnd1 = first->queryEnd;
        secStart1 = first->subjStart;
        secEnd1 = first->subjEnd;
        primStart2 = second->queryStart;
        primEnd2 = second->queryEnd;
        secStart2 = second->subjStart;
        secEnd2 = second->subjEnd;
    }
}

std::string& StitchAligner::_primRow(DiffAlign* piece) {
    toOldStorage(piece);
    return queryGapLarger ? piece->salign : piece->qalign;
}

std::string& StitchAligner::_secRow(DiffAlign* piece) {
    toOldStorage(piece);
    return queryGapLarger ? piece->qalign : piece->salign;
}

std::string& StitchAligner::_origPrimRow(DiffAlign* piece) {
    toOldStorage(piece);
    return queryGapLarger ? piece->origSalign : piece->origQalign;
}

std::string& StitchAligner::_origSecRow(DiffAlign* piece) {
    toOldStorage(piece);
    return queryGapLarger ? piece->origQalign : piece->origSalign;
}

const std::string& StitchAligner::ng(DiffAlign* piece) { return queryGapLarger ? piece->getQalign() : piece->getSalign(); }

bool StitchAligner::stitch(DiffAlign& out, SeqRegions& regions, bool useRefBases, SeqCache* cache,
                           const std::string& query) {
    // Reruns detection to refresh gaps, coordinates and ids, so isSplit must have accepted the
    // pieces first.
    detection();

    out.queryId = second->queryId;
    out.subjId = second->subjId;
    out.queryStart = first->queryStart;
    out.subjStart = first->subjStart;
    out.queryEnd = second->queryEnd;
    out.subjEnd = second->subjEnd;
    out.strand = first->queryStart >= second->queryEnd ? 1 : 0;
    out.isStitched = true;

    // Secondary extent from the first piece's start to the second's end, measured downward for a
    // reverse query.
    const int span = _secondaryIsReverseQuery() ? secStart1 - secEnd2 : secEnd2 - secStart1;

    // The current rows are joined, then the original rows; either failing refuses the stitch.
    if (!_joinRows(false, span, out, regions, useRefBases, cache, query)) return false;
    if (!_joinRows(true, span, out, regions, useRefBases, cache, query)) return false;
    countAlignStats(out);
    return true;
}

bool StitchAligner::_joinRows(bool useOrig, int span, DiffAlign& out, SeqRegions& regions, bool useRefBases,
                              SeqCache* cache, const std::string& query) {
    auto primRow = [&](DiffAlign* piece) -> std::string& { return useOrig ? _origPrimRow(piece) : _primRow(piece); };
    auto secRow = [&](DiffAlign* piece) -> std::string& { return useOrig ? _origSecRow(piece) : _secRow(piece); };
    // Missing secondary bases: with pieces at 100..149 and 155..204, span 104 minus 50 and 50
    // bases plus 1 gives 5, positions 150..154. An overlap counts as 0 and the rows are joined
    // directly.
    int n = span - SeqUtil::countBases(secRow(first)) - SeqUtil::countBases(secRow(second)) + 1;
    if (n > MAX_SPLIT_GAP) return false;
    if (n < 0) n = 0;
    std::string chunk;
    getMidChunk(secStart1, n, useOrig, chunk, regions, useRefBases, cache, query);
    // A chunk of another length means the bases were not available, so the stitch is refused.
    if ((int)chunk.size() != n) return false;
    // n gap characters opposite the chunk keep both rows equally long.
    std::string prim = primRow(first) + std::string((size_t)n, '-') + primRow(second);
    std::string sec = secRow(first) + chunk + secRow(second);
    out.initOldStorage();
    std::string& outQuery = useOrig ? out.origQalign : out.qalign;
    std::string& outSubj = useOrig ? out.origSalign : out.salign;
    if (queryGapLarger) {
        outSubj.swap(prim);
        outQuery.swap(sec);
    } else {
        outQuery.swap(prim);
        outSubj.swap(sec);
    }
    return true;
}

void StitchAligner::getMidChunk(int lBound, int len, bool useOrig, std::string& chunk, SeqRegions& regions,
                                bool useRefBases, SeqCache* cache, const std::string& query) {
    chunk.clear();
    // Nothing lies between adjacent pieces; no bases are fetched.
    if (len <= 0) return;
    // b counts the first piece's secondary bases, so lBound + b is the first position past it.
    const int b = SeqUtil::countBases(useOrig ? _origSecRow(first) : _secRow(first));
    if (!queryGapLarger) {
        // The subject lies between the pieces.
        if (useRefBases) {
            refBuffer.clear();
            // Fetches from the first piece's start through the gap and keeps len bases from offset
            // b.
            cache->getRefBasesSubstring(subjId, refBuffer, lBound, lBound + b + len);
            SAFE_ASSERT(b + len <= refBuffer.getLen());
            chunk = refBuffer.substr(b, len);
        } else {
            // A window with text must hold the whole gap; when none does, the
            // chunk stays empty and the stitch is refused.
            const int from = lBound + b;
            for (const SeqChunk& c : regions.chunks) {
                if (c.seqId != subjId || !c.filled || !c.seq || c.lBound > from || c.uBound < from + len - 1) continue;
                const int offset = from - c.lBound;
                if (offset + len > c.seq->getLen()) continue;
                chunk = c.seq->substr(offset, len);
                break;
            }
        }
        return;
    }
    // The read's bases strictly between the pieces; `query` holds the read
    // in the orientation opposite to the aligned strings.
    const int readLen = (int)query.size();
    int low;  // 1-based read position of the chunk's lowest base
    if (strand == 0) {
        const int p = lBound + b;  // first read position after the first piece
        // Read length 300, p 151 and len 5 give positions 151..155, whose lowest
        // reverse-complement position is 300 - 155 + 1 = 146.
        low = readLen - (p + len - 1) + 1;  // as a position of the reverse complement
    } else {
        // Here lBound is the first piece's highest query position: lBound 200, b 50 and len 5 give
        // 146..150, just below the piece.
        low = lBound - b - len + 1;
    }
    SAFE_ASSERT(low >= 1 && low + len - 1 <= readLen);
    chunk = query.substr((size_t)(low - 1), (size_t)len);
    // Turns the chunk back to the aligned strings' orientation.
    SeqUtil::revcompString(chunk);
}

void StitchAligner::countAlignStats(DiffAlign& aln) {
    isValid(aln);
    countRowStats(aln);
    // 90 identities and 4 differences score 180 - 12 = 168.
    aln.score = 2 * aln.ident - 3 * aln.diff;
}

// Asserts equal row lengths and base counts matching the coordinate spans, with the query span
// taken with abs since reverse pieces run downward.
bool StitchAligner::isValid(DiffAlign& aln) {
    const std::string& qa = aln.getQalign();
    const std::string& sa = aln.getSalign();
    const std::string& origQa = aln.getOrigQalign();
    const std::string& origSa = aln.getOrigSalign();
    SAFE_ASSERT(qa.size() == sa.size());
    SAFE_ASSERT(origQa.size() == origSa.size());
    SAFE_ASSERT(SeqUtil::countBases(qa) == abs(aln.getQueryStart()-aln.getQueryEnd()) +1);
    SAFE_ASSERT(SeqUtil::countBases(sa) == aln.getSubjEnd() - aln.getSubjStart()+1);
    return true;
}

void StitchAligner::getStartEndPoints(DiffAlign& a, DiffAlign& b, bool useSubject) {
    if (useSubject) {
        lo1 = a.subjStart;
        hi1 = a.subjEnd;
        lo2 = b.subjStart;
        hi2 = b.subjEnd;
    } else {
        // Query intervals are normalized because reverse pieces store start above end.
        lo1 = std::min(a.queryStart, a.queryEnd);
        hi1 = std::max(a.queryStart, a.queryEnd);
        lo2 = std::min(b.queryStart, b.queryEnd);
        hi2 = std::max(b.queryStart, b.queryEnd);
    }
}

bool StitchAligner::isRepeat(DiffAlign& a, DiffAlign& b) {
    queryGapLarger = false;
    for (int side = 0; side < 2; side++) {
        getStartEndPoints(a, b, side == 1);
        // L is the longer interval (a on equal lengths), S the shorter.
        int lLo = lo1, lHi = hi1, sLo = lo2, sHi = hi2;
        if (hi2 - lo2 > hi1 - lo1) {
            lLo = lo2;
            lHi = hi2;
            sLo = lo1;
            sHi = hi1;
        }
        if (std::abs(lLo - sLo) <= 10 || std::abs(lHi - sHi) <= 10) return true;
        if (sLo - lLo > 10 && lHi - sHi > 10) return true;
    }
    return false;
}

bool StitchAligner::isIntersectButNotSplit(DiffAlign& a, DiffAlign& b) {
    // isSplit runs first and sets first and second as a side effect; same-strand pieces then
    // intersect on a shared subject start, a subject overlap or a query gap of 0 or less.
    if (isSplit(a, b)) return false;
    if (a.strand != b.strand) return false;
    if (a.subjStart == b.subjStart) return true;
    DiffAlign* f = a.subjStart < b.subjStart ? &a : &b;
    DiffAlign* s = f == &a ? &b : &a;
    if (f->subjEnd >= s->subjStart) return true;
    const int qg = a.strand == 0 ? s->queryStart - f->queryEnd : f->queryEnd - s->queryStart;
    return qg <= 0;
}
