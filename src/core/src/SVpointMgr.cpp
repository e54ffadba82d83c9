/*
 * Gathers break points into clusters per reference and orientation. makeClusters sorts the points
 * and sweeps them through position maps of open clusters. Clusters that a new point passes are
 * closed, and only clusters of two or more points are kept. Their effective positions are then
 * set, and a sorted index is built from which getSectionClusters answers section requests in
 * ascending order.
 */
#include "SVpointMgr.h"

#include <algorithm>

#include "Failure.h"

namespace {
constexpr int SEARCH_REACH = 40;  // positions searched on either side of a point

// Present clusters first, then by reference and effective position.
bool sortSVpointClustersFn(const SVpointCluster* a, const SVpointCluster* b) {
    // Present clusters sort before nulls; two nulls compare equal.
    if (a == nullptr || b == nullptr) return a != nullptr && b == nullptr;
    if (a->refId != b->refId) return a->refId < b->refId;
    return a->effPos < b->effPos;
}
}  // namespace

SVpointMgr::SVpointMgr(int numRefs) {
    // Each reference gets two maps of open clusters keyed by the position of their first point:
    // the first map for clear orientation, the second for set.
    for (int r = 0; r < numRefs; ++r) refMaps.emplace_back(new PosMap, new PosMap);
}

SVpointMgr::~SVpointMgr() {
    for (SVpointCluster* c : clusters) delete c;
    for (auto& maps : refMaps)
        for (PosMap* m : {maps.first.get(), maps.second.get()})
            if (m != nullptr)
                for (auto& slot : *m) delete slot.second;
}

// Takes ownership: clusters of fewer than two points are deleted, all others kept.
void SVpointMgr::_closeCluster(SVpointCluster* c) {
    if (c->size() < 2)
        delete c;
    else
        clusters.push_back(c);
}

// Each sorted point is offered to the open clusters keyed within 40 positions. If any accepts,
// nothing else happens, and the point may join several. Otherwise every cluster in the window is
// closed and removed, and the point starts a new cluster keyed at its position.
void SVpointMgr::makeClusters() {
    std::stable_sort(pointList.begin(), pointList.end(), sortSVpointFn);
    std::vector<PosMap::iterator> inWindow;
    for (int i = 0; i < (int)pointList.size(); ++i) {
        const SVpoint& point = pointList[(size_t)i];
        SAFE_ASSERT(point.refId >= 0 && point.refId < (int)refMaps.size());
        auto& maps = refMaps[(size_t)point.refId];
        SAFE_ASSERT(maps.first != nullptr);
        PosMap& m = point.dir ? *maps.second : *maps.first;

        inWindow.clear();
        // Keys are the positions of each cluster's first point; e.g. a point at 500 reaches
        // clusters keyed 460 to 540.
        for (auto it = m.lower_bound(point.pos - SEARCH_REACH); it != m.end() && it->first <= point.pos + SEARCH_REACH;
             ++it)
            inWindow.push_back(it);
        bool joined = false;
        for (auto it : inWindow)
            if (it->second->add(point, i) == SVpointCluster::addOkay) joined = true;
        if (joined) continue;

        // A point that no cluster takes ends the clusters around it.
        for (auto it : inWindow) {
            _closeCluster(it->second);
            // Erasing one map entry leaves the other iterators in inWindow valid.
            m.erase(it);
        }
        SVpointCluster* c = new SVpointCluster;
        int addVal = c->add(point, i);
        SAFE_ASSERT(addVal == SVpointCluster::addOkay);
        SVpointCluster*& slot = m[point.pos];
        // A cluster still filed here is closed rather than lost.
        if (slot != nullptr) _closeCluster(slot);
        slot = c;
    }
    // The remaining open clusters are closed and the maps freed.
    for (auto& maps : refMaps) {
        for (PosMap* m : {maps.first.get(), maps.second.get()})
            if (m != nullptr)
                for (auto& slot : *m) _closeCluster(slot.second);
        maps.first.reset();
        maps.second.reset();
    }

    // Statistics, effective positions, then sorting; the index below stores positions in clusters,
    // so it must follow the sort.
    getStats();
    setEffectivePos();
    std::stable_sort(clusters.begin(), clusters.end(), sortSVpointClustersFn);
    for (int i = 0; i < (int)clusters.size(); ++i) {
        const SVpointCluster* c = clusters[(size_t)i];
        // Each record starts at the effective position and ends at maxPos.
        if (c != nullptr) clusterInfos.push_back({c->refId, c->effPos, c->maxPos, i, true});
    }
    std::stable_sort(clusterInfos.begin(), clusterInfos.end(), svClusterInfoSorter());
}

// totalPoints adds to its previous value; avgClusterSize is points per kept cluster.
void SVpointMgr::getStats() {
    for (const SVpointCluster* c : clusters)
        if (c != nullptr) totalPoints += c->size();
    avgClusterSize = (float)totalPoints / (float)clusters.size();
}

void SVpointMgr::setEffectivePos() {
    for (SVpointCluster* c : clusters)
        if (c != nullptr) c->setEffectivePos();
}

bool SVpointMgr::isAtLeastLCcluster(const SVpointCluster* c) const {
    // Also needs fewer than half of the points marked duplicate; e.g. 5 points allow at most 2
    // duplicates.
    return c->points >= 2 && c->frequency() >= 10.0f && 2 * c->dups < c->points;
}

// Duplicates must be under a third; e.g. 9 points allow at most 2.
bool SVpointMgr::isHCcluster(const SVpointCluster* c) const {
    return c->points >= 3 && c->frequency() >= 25.0f && c->evidenceCounts[0] > 0 && c->evidenceCounts[1] > 0 &&
           3 * c->dups < c->points;
}

// Walks the index like the pair manager does: records before refId/start are skipped, a match must
// start exactly at start, and the cursor only moves forward.
SVpointCluster* SVpointMgr::getSectionClusters(int refId, int start, int& end, std::vector<int>& seqIds) {
    const int n = (int)clusterInfos.size();
    while (infoCursor < n) {
        const clusterInfo& r = clusterInfos[(size_t)infoCursor];
        if (r.refId > refId || (r.refId == refId && r.start >= start)) break;
        ++infoCursor;
    }
    if (infoCursor >= n) return nullptr;
    const clusterInfo& r = clusterInfos[(size_t)infoCursor];
    if (r.refId != refId || r.start != start) return nullptr;
    end = r.end;
    sectionClusterIdx = r.clusterIdx;
    ++infoCursor;
    SVpointCluster* c = clusters[(size_t)r.clusterIdx];
    if (c != nullptr) c->getSectionSeqIds(refId, start, end, seqIds, pointList);
    return c;
}
