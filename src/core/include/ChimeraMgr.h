// Resolves two alignments of one read that claim the same read bases (or,
// on one subject, the same subject bases): classifies the pair, then cuts
// the shared bases from one piece or the other at the point that leaves the
// fewest differences, or at an annotated exon boundary when the reference
// annotation is available.
//
// Terms: d1 and d2 are the pair in the caller's order. The overlap side is
// the sequence on which the pieces share bases; the trim end of a piece is 1
// for its end (last columns) and 0 for its start. The pieces are edited in
// place and belong to the caller. One manager serves one thread.
#pragma once

#include <string>
#include <vector>

#include "DiffAlign.h"
#include "stringbuffer.h"

class Context;
class SequenceAnnotator;

class ChimeraMgr {
public:
    // Least columns a cut piece keeps.
    static const int MIN_KEPT_COLUMNS = 10;
    // How far (in reference positions) into a piece an exon boundary is sought.
    static const int EXON_SEARCH_WINDOW = 10;

    ChimeraMgr(int minKeptLength, double minKeptIdentity);
    ChimeraMgr(const ChimeraMgr&) = delete;
    ChimeraMgr& operator=(const ChimeraMgr&) = delete;

    // Stores the pair and classifies it; true when they share bases and must
    // be trimmed. isIdentical and isContained tell redundant pairs.
    bool needsTrim(DiffAlign* d1, DiffAlign* d2);
    // Cuts the pair of the last needsTrim. const1/const2: that piece keeps
    // all its bases (not both). False when no allowed cut exists; the pieces
    // are then as they were before the call.
    bool trim(bool const1, bool const2);
    // Whether (a, b) without `cols` columns at the trim end keeps at least
    // 10 columns and minKeptIdentity percent identical columns.
    bool checkTrimmed(DiffAlign* piece, int cols, int trimAtEnd, const stringbuffer& a, const stringbuffer& b);
    // Cuts `cols` columns from (qa, sa) at the trim end, moves the piece's
    // coordinates, installs the strings as its orig pair and recounts it.
    bool newTruncate(DiffAlign* piece, int trimAtEnd, int cols, stringbuffer& qa, stringbuffer& sa);
    // Recomputes the moved ends from the base counts of the new strings:
    // a is the overlap side's row, b the other side's.
    void alterCoords(DiffAlign* piece, int trimAtEnd, const stringbuffer& a, const stringbuffer& b);
    int getSplitSideAnchor(DiffAlign* piece, int trimAtEnd, bool overlapSide);
    // A step of n along the piece on the overlap side (GA) or the other side
    // (NGA).
    int GA(DiffAlign* piece, int pos, int n);
    int NGA(DiffAlign* piece, int pos, int n);
    // Row lengths and base counts against the coordinates; true or the run
    // ends.
    bool isValid(DiffAlign* piece);

    // Exon boundaries.
    int lookupExon(int margin);
    int getSplitBaseFromExonBoundary(int boundary, int& cols1, int& cols2, const stringbuffer& q1,
                                     const stringbuffer& s1, const stringbuffer& q2, const stringbuffer& s2);
    bool checkForExonCorrection(DiffAlign* d1, DiffAlign* d2);

    void countAlignStats(DiffAlign* piece);
    int getSplitBase(int n);
    void chop(stringbuffer& s, int atEnd, int n);
    int scan(int dir, const stringbuffer& s, bool returnPos, int n, std::vector<int>* gaps);

    int minKeptLength;  // kept for the owner; the checks use MIN_KEPT_COLUMNS
    double minKeptIdentity;
    DiffAlign* d1;
    DiffAlign* d2;
    int d1TrimAtEnd;
    int d2TrimAtEnd;
    bool isIdentical;
    bool isContained;
    int sharedBases;
    bool subjOverlap;
    bool queryOverlap;
    bool queryOnly;
    std::string accno;
    int qLo1, qHi1, qLo2, qHi2;
    int sStart1, sEnd1, sStart2, sEnd2;
    bool const1;
    bool const2;
    bool exonMode;
    SequenceAnnotator* annotator;
    Context* context;

private:
    bool _trim(bool keepFirst, bool keepSecond);
    // The cut at an annotated boundary: 1 made, 0 refused, -1 no boundary.
    int _exonCut(stringbuffer& q1, stringbuffer& s1, stringbuffer& q2, stringbuffer& s2);
    void _printPair();
};
