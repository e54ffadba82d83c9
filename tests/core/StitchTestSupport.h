// Alignment records built from hand-written rows, for the stitch aligner,
// chimera manager and repair driver tests.
#pragma once

#include <string>

#include "DiffAlign.h"
#include "SeqUtil.h"

namespace stitchtest {

// A record in new storage with the given orig rows. Coordinates: query
// start/end as DiffAlign keeps them (start above end on strand 1).
inline void setAlign(DiffAlign& a, int strand, int qStart, int qEnd, int sStart, int sEnd, const std::string& qRow,
                     const std::string& sRow, int subjId = 0, int queryId = 0) {
    a.clear();
    a.strand = strand;
    a.queryStart = qStart;
    a.queryEnd = qEnd;
    a.subjStart = sStart;
    a.subjEnd = sEnd;
    a.subjId = subjId;
    a.queryId = queryId;
    a.initNewStorage();
    a.origQalignBuf.append(qRow.data(), (int)qRow.size());
    a.origSalignBuf.append(sRow.data(), (int)sRow.size());
    a.computeStats();
    a.score = 2 * a.ident - 3 * a.diff;
}

// Identical rows: a gap-free match of `bases`.
inline void setMatch(DiffAlign& a, int strand, int qStart, int qEnd, int sStart, int sEnd, const std::string& bases,
                     int subjId = 0, int queryId = 0) {
    setAlign(a, strand, qStart, qEnd, sStart, sEnd, bases, bases, subjId, queryId);
}

inline std::string origQ(DiffAlign& a) { return a.getOrigQalign(); }
inline std::string origS(DiffAlign& a) { return a.getOrigSalign(); }

// "qs..qe/ss..se" of a record.
inline std::string coords(const DiffAlign& a) {
    return std::to_string(a.queryStart) + ".." + std::to_string(a.queryEnd) + "/" + std::to_string(a.subjStart) +
           ".." + std::to_string(a.subjEnd);
}

}  // namespace stitchtest
