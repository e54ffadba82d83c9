/*
 * Classifies pair clusters as low or high confidence and writes detail text for each cluster.
 * Confidence rests on the frequency and pair counts that prep sets; in pair mode a same-reference
 * cluster with opposite orientations also needs a p-value at or below hcPval.
 */
#include "SVpairMgr.h"

bool SVfalsePairMgr::isAtLeastLCcluster(const SVfalsePairCluster* c) const {
    // Low confidence needs a frequency of at least 10 percent and at least two pairs.
    return c->frequency >= 10.0f && c->pairs >= 2;
}

// Read-read mode also needs evidence at index 0 and at index 1, counting evidenceCounts and
// detailCounts together.
bool SVfalsePairMgr::isHCcluster(const SVfalsePairCluster* c, SeqCache* readStore) const {
    if (readReadMode)
        return c->pairs >= 3 && c->frequency >= 25.0f && c->evidenceCounts[0] + c->detailCounts[0] > 0 &&
               c->evidenceCounts[1] + c->detailCounts[1] > 0;
    // Spans of a same-reference cluster that fit their libraries are no
    // rearrangement.
    if (readStore != nullptr && c->refId1 == c->refId2 && c->dir1 != c->dir2 &&
        c->getPval(readStore, pairList) > hcPval)
        return false;
    return c->frequency >= 25.0f && c->pairs >= 3;
}

// Pair mode only; clusters under 10 percent frequency are skipped. Each shown cluster's detail
// lines are appended to any text it already holds.
void SVfalsePairMgr::display(SeqCache* readStore, DepthMap* depthMap) {
    if (readReadMode) return;
    for (SVfalsePairCluster* c : clusters) {
        if (c == nullptr || c->frequency < 10.0f) continue;
        c->summary(readStore, depthMap, &pairList);
        stringbuffer lines;
        c->display(lines, readStore, pairList);
        if (c->pairListText == nullptr)
            c->pairListText.reset(new stringbuffer(lines));
        else
            c->pairListText->append(lines.getText(), lines.getLen());
    }
}
