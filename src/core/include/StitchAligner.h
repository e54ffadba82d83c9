// Joins the two pieces of a split alignment: one query against one subject,
// aligned in two DiffAlign records that are adjacent on one sequence and
// separated by up to 100 unaligned bases on the other (or that overlap).
//
// Terms: the first piece is the one with the smaller subject start. The
// primary side is the sequence whose gap between the pieces is not the
// larger one (the subject when the query gap exceeds the subject gap, else
// the query); the stitched primary row gets gap characters where the
// secondary row gets the bases lying between the pieces.
//
// One pair is held at a time: isSplit stores it, trim and stitch work on it.
// The pieces belong to the caller. One aligner serves one thread.
#pragma once

#include <string>

#include "DiffAlign.h"
#include "stringbuffer.h"

class SeqCache;
class SeqRegions;

class StitchAligner {
public:
    // Most bases that may lie between two pieces on either side.
    static const int MAX_SPLIT_GAP = 100;

    StitchAligner(int minKeptLength, double minKeptIdentity);
    StitchAligner(const StitchAligner&) = delete;
    StitchAligner& operator=(const StitchAligner&) = delete;

    // Orders a and b into first and second and runs detection(); on true the
    // pair, its gaps, sides and piecesOverlap stay stored.
    bool isSplit(DiffAlign& a, DiffAlign& b);
    // The split test on the stored pair; fills the side coordinates on
    // acceptance.
    bool detection();
    void initCoords();

    // Cuts overlapping pieces back until they meet on both sides. False when
    // a cut would leave a piece under minKeptLength columns or minKeptIdentity
    // percent; the pieces are then as they were before the call.
    bool trim();
    // Whether the first piece without its last cutFirst columns and the second
    // without its first cutSecond columns both keep enough columns and
    // identity (indel form). Changes nothing.
    bool checkTrimmed(int cutFirst, int cutSecond);

    // Builds the joined alignment into `out` (a cleared record). Secondary
    // subject bases come from the read store's references with useRefBases,
    // else from `regions`. `query` is the read in the orientation opposite to
    // the pair's strand: its reverse complement for a forward pair, the read
    // itself for a reverse pair. False (out partly filled) when more than 100
    // bases lie between the pieces.
    bool stitch(DiffAlign& out, SeqRegions& regions, bool useRefBases, SeqCache* cache, const std::string& query);
    // The `len` secondary-side bases that follow the first piece, in the
    // orientation of the aligned strings. lBound is the first piece's
    // secondary start.
    void getMidChunk(int lBound, int len, bool useOrig, std::string& chunk, SeqRegions& regions, bool useRefBases,
                     SeqCache* cache, const std::string& query);
    // The secondary side's indel-form row of a piece.
    const std::string& ng(DiffAlign* piece);
    // Recounts a stitched alignment (old storage) and scores it 2/-3.
    void countAlignStats(DiffAlign& aln);
    // Row lengths and base counts against the coordinates; true or the run
    // ends.
    bool isValid(DiffAlign& aln);

    // Pair predicates.
    bool isIntersectButNotSplit(DiffAlign& a, DiffAlign& b);
    void getStartEndPoints(DiffAlign& a, DiffAlign& b, bool useSubject);
    bool isRepeat(DiffAlign& a, DiffAlign& b);

    int minKeptLength;
    double minKeptIdentity;
    int strand;
    DiffAlign* first;
    DiffAlign* second;
    bool queryGapLarger;
    bool piecesOverlap;
    int subjGap;
    int queryGap;
    int splitPos;
    int primStart1, primEnd1, secStart1, secEnd1;
    int primStart2, primEnd2, secStart2, secEnd2;
    int hi1, lo1, hi2, lo2;
    int subjId;
    int queryId;
    stringbuffer refBuffer;

private:
    // One cut of the overlap at the least gap cost; false when refused.
    bool _cutOnce();
    // Rows of a piece by side, in old storage, editable.
    std::string& _primRow(DiffAlign* piece);
    std::string& _secRow(DiffAlign* piece);
    std::string& _origPrimRow(DiffAlign* piece);
    std::string& _origSecRow(DiffAlign* piece);
    // Whether the secondary side is the query read reverse-complemented.
    bool _secondaryIsReverseQuery() const { return queryGapLarger && strand == 1; }
    bool _primaryIsReverseQuery() const { return !queryGapLarger && strand == 1; }
};
