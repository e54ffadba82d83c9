/*
 * Clusters single-ended break points. A point joins a cluster of the same reference and
 * orientation when its position lies near the cluster's bounds. The cluster later takes its most
 * frequent position and writes summary lines. Point indexes refer to the manager's sorted point
 * list.
 */
#include <algorithm>
#include <cstdint>

#include "SVfalsePair.h"
#include "SVpointMgr.h"
#include "SVtext.h"
#include "SeqCache.h"
#include "Util.h"

bool sortSVpointFn(const SVpoint& a, const SVpoint& b) {
    if (a.refId != b.refId) return a.refId < b.refId;
    if (a.pos != b.pos) return a.pos < b.pos;
    // Orders by reference, then position, then set orientation before clear.
    return a.dir && !b.dir;
}

void SVpoint::display(stringbuffer& out, SeqCache* readStore) const {
    SAFE_ASSERT(readStore != nullptr);
    svAppendf(out, "%20s %9d     %c\n", svAccno(readStore, seqId).c_str(), pos, dir ? '+' : '-');
}

// The first point fixes reference, orientation and bounds. A later point is rejected only when it
// lies more than a window beyond the far bound and also more than half a window beyond the near
// one. E.g. window 20, bounds 100..110: 85 is rejected (below 90 and below 90), 91 is accepted,
// and 121 is rejected (above 120 and above 120).
int SVpointCluster::add(const SVpoint& point, int idx) {
    if (pointIdx.empty()) {
        refId = point.refId;
        dir = point.dir;
        minPos = maxPos = point.pos;
    } else {
        if (point.refId != refId) return refMismatch;
        if (point.dir != dir) return dirMismatch;
        // Within W of the far bound or W/2 of the near one.
        const int64_t p = point.pos, w = window, half = window / 2;
        if ((p < maxPos - w && p < minPos - half) || (p > minPos + w && p > maxPos + half)) return posOutOfRange;
        minPos = std::min(minPos, point.pos);
        maxPos = std::max(maxPos, point.pos);
    }
    // The position is kept and duplicates are counted even when the index is already in the set;
    // in that case duplicate is returned.
    posList.push_back(point.pos);
    if (point.isDuplicate) ++dups;
    return pointIdx.insert(idx).second ? addOkay : duplicate;
}

// The effective position is the mode of all added positions.
void SVpointCluster::setEffectivePos() { effPos = getMode(posList); }

void SVpointCluster::getSectionSeqIds(int refId, int start, int end, std::vector<int>& seqIds,
                                      const std::vector<SVpoint>& pointList) const {
    for (int i : pointIdx) {
        const SVpoint& p = pointList[(size_t)i];
        if (p.refId == refId && p.pos >= start && p.pos <= end) seqIds.push_back(p.seqId);
    }
}

float SVpointCluster::frequency() const {
    // Points as a percentage of coverage, or 0 when there is no coverage.
    return coverage == 0 ? 0.0f : (float)points / (float)coverage * 100.0f;
}

// Builds a metadata line and a display line; the display line uses the reference accession and the
// effective position when a read store is given.
void SVpointCluster::summary(SeqCache* readStore) {
    stringbuffer meta, line;
    svAppendf(meta, "%d\t%d\t%s\t%s", refId, maxPos, svDirText(dir), region.c_str());
    line.append('>');
    if (readStore != nullptr)
        svAppendf(line, "%s\t%d\t%s\t%s", svAccno(readStore, refId).c_str(), effPos, svDirText(dir), region.c_str());
    else
        line.append(meta.getText(), meta.getLen());
    // The second end is unknown: "?" columns, no region, no distance.
    for (stringbuffer* out : {&meta, &line}) svAppendf(*out, "\t?\t?\t?\t\t%d\t%3.2f\t-\tPoint", coverage, frequency());
    const int* e = evidenceCounts;
    svAppendf(meta, "\t%d\t%d\t%d\t%d", e[0], e[1], e[2], e[3]);
    // The evidence counts join the display line only when the project asks for extended columns.
    if (svExtendedColumns(readStore)) svAppendf(line, "\t%d\t%d\t%d\t%d", e[0], e[1], e[2], e[3]);
    const int* x = extraCounts;
    svAppendf(meta, "\t%d\t%d\t%d\t%d\t?\t?\t?\t?\t?\t?\t?\t?\t1", x[0], x[1], x[2], x[3]);

    // Texts of an earlier summary are kept; the new lines follow them.
    if (metaText == nullptr)
        metaText.reset(new stringbuffer(meta));
    else
        metaText->append(meta.getText(), meta.getLen());
    if (summaryText == nullptr)
        summaryText.reset(new stringbuffer(line));
    else
        summaryText->append(line.getText(), line.getLen());
}
