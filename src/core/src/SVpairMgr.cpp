/*
 * Groups read pairs, or read-to-read links, that join two genome places into clusters and scores
 * them. addFP collects normalized pairs in pairList. prep then sorts the pairs and sweeps them
 * through per-reference maps of open clusters, keyed by the two positions. During the sweep it
 * closes clusters that fall behind and merges neighbours. Afterwards it sets effective coordinates
 * and, with a depth map, coverage and frequency. Clusters are given indexes into pairList, which
 * is sorted once at the start of makeClusters. The refMaps live only during makeClusters;
 * getSectionClusters later walks the sorted clusterInfos index with a cursor that only moves
 * forward.
 */
#include "SVpairMgr.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <tuple>

#include "DepthMap.h"
#include "Failure.h"
#include "OutputFile.h"

namespace {
// Limits a 64-bit search bound to the int range so a window near INT_MIN or INT_MAX does not wrap;
// e.g. pos1 = INT_MAX - 5 with reach 40 gives an upper bound of INT_MAX.
int clampToInt(int64_t v) { return (int)std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, v)); }

// Present clusters first, then by references and effective positions,
// then orientations (clear before set).
bool displaySortFn(const SVfalsePairCluster* a, const SVfalsePairCluster* b) {
    // A present cluster precedes a null one and two nulls compare equal, so stable sorting sends
    // null slots left by merging to the end.
    if (a == nullptr || b == nullptr) return a != nullptr && b == nullptr;
    return std::make_tuple(a->refId1, a->effPos1, a->refId2, a->effPos2, a->dir1, a->dir2) <
           std::make_tuple(b->refId1, b->effPos1, b->refId2, b->effPos2, b->dir1, b->dir2);
}

// Compares references, positions and orientations, ignoring read id and accession; pair mode uses
// it to count a repeated placement once.
bool samePlace(const SVfalsePair& a, const SVfalsePair& b) {
    return a.refId1 == b.refId1 && a.refId2 == b.refId2 && a.pos1 == b.pos1 && a.pos2 == b.pos2 &&
           a.dir1 == b.dir1 && a.dir2 == b.dir2;
}

// One cluster slot of the search window, with its keys for erasing.
struct WindowSlot {
    // Row key (first position) and cell key (second position) of the slot, so that an emptied slot
    // can be found and erased from its map.
    int k1;
    int k2;
    // Points into the map cell itself, so setting it to null marks the cluster as merged away or
    // closed.
    SVfalsePairCluster** slot;
};
}  // namespace

// A negative reference count gives an empty table; each per-reference map is created lazily by
// _slotMap.
SVfalsePairMgr::SVfalsePairMgr(bool readReadMode, int numRefs) : readReadMode(readReadMode) {
    refMaps.resize((size_t)std::max(numRefs, 0));
}

SVfalsePairMgr::~SVfalsePairMgr() {
    // Clusters in clusters are owned here; clusters still filed in refMaps exist only if
    // makeClusters did not finish, and they are freed below.
    for (SVfalsePairCluster* c : clusters) delete c;
    for (auto& byRef : refMaps) {
        if (!byRef) continue;
        for (auto& entry : *byRef)
            for (PosMap& slot : entry.second)
                for (auto& row : slot)
                    for (auto& cell : row.second) delete cell.second;
    }
    // The report file is closed before deletion if it is still open.
    if (reportFile != nullptr) {
        if (reportFile->isOpen()) reportFile->close();
        delete reportFile;
    }
}

void SVfalsePairMgr::addFP(int refIdA, int posA, bool dirA, int refIdB, int posB, bool dirB, int seqId,
                           const stringbuffer& accno, bool flag, int queryJump) {
    // Equal positions on the two ends give no pair, whatever the references.
    if (posA == posB) return;
    // Normalizes the pair so that end 1 is on the lower reference, or on the same reference at the
    // lower position; e.g. (ref 3, 900) and (ref 1, 200) are stored as ref 1/200 then ref 3/900,
    // with the orientations swapped along.
    const bool aFirst = refIdA < refIdB || (refIdA == refIdB && posA < posB);
    // In read-read mode flag and queryJump are kept as given; in pair mode flag records whether A
    // stayed first and queryJump is 0.
    SVfalsePair p{aFirst ? refIdA : refIdB,
                  aFirst ? refIdB : refIdA,
                  aFirst ? posA : posB,
                  aFirst ? posB : posA,
                  seqId,
                  aFirst ? dirA : dirB,
                  aFirst ? dirB : dirA,
                  stringbuffer(accno.getLen() + 2),
                  readReadMode ? flag : aFirst,
                  readReadMode ? queryJump : 0};
    // The accession is copied into a buffer sized two bytes over its length.
    p.accno.append(accno.getText(), accno.getLen());
    pairList.push_back(std::move(p));
}

// Runs the analysis in a fixed order: clustering, then outlier pruning and merging in pair mode,
// then effective coordinates and sorting, then the read-read section index, then depth-based
// coverage. Each step reads what the one before wrote.
void SVfalsePairMgr::prep(SeqCache* readStore, DepthMap* depthMap, float unused) {
    (void)unused;
    if (depthMap != nullptr) {
        // In pair mode the cluster window and the merge distance both come from the depth map's
        // longest entry. Read-read mode always uses a window of 10 and a merge distance of 0, so
        // only clusters with identical effective positions can merge.
        window = readReadMode ? 10 : depthMap->maxEntryLength;
        mergeDistance = readReadMode ? 0 : depthMap->maxEntryLength;
    } else {
        // Kept as reports were made: pair mode without a depth map has a
        // window of 0, so every cluster keeps one pair and is dropped.
        window = readReadMode ? 10 : 0;
        mergeDistance = 0;
    }
    makeClusters(readStore);
    if (!readReadMode) pruneOutlyingPairsFromClusters();
    // Runs again after pruning because merges null out clusters and can move effective positions;
    // the re-sort also sends nulls to the end before indexes are taken.
    setEffectiveCoords();
    // buildInfoIndex stores cluster indexes, so it must follow the final sort.
    buildInfoIndex();
    if (depthMap != nullptr) setDepthAndCoverage(depthMap);
}

// Returns the position map for the pair's reference pair and orientation, creating the
// per-reference map on first use. The four orientation maps are indexed by 2*dir1+dir2, so dir1
// clear with dir2 set is 1 and both set is 3.
SVfalsePairMgr::PosMap& SVfalsePairMgr::_slotMap(const SVfalsePair& pair) {
    SAFE_ASSERT(pair.refId1 >= 0 && pair.refId1 < (int)refMaps.size());
    std::unique_ptr<std::map<int, DirMapType>>& byRef = refMaps[(size_t)pair.refId1];
    if (!byRef) byRef.reset(new std::map<int, DirMapType>);
    return (*byRef)[pair.refId2][2 * (int)pair.dir1 + (int)pair.dir2];
}

// Takes ownership of a finished cluster: below the mode's minimum size it is deleted, otherwise it
// is appended to clusters. Either way the caller must drop its own pointer.
void SVfalsePairMgr::_closeCluster(SVfalsePairCluster* c) {
    c->isOpen = false;
    const int minSize = readReadMode ? RRminAllClusterSize : RPminAllClusterSize;
    if (c->size() < minSize)
        delete c;
    else
        clusters.push_back(c);
}

// Sweeps the sorted pairs once and offers each pair to the clusters filed within 4*window of both
// its positions. Clusters that accept are merged. If none accepts and the last answer was that
// pos1 is out of range, the window's clusters are closed. A pair that no cluster takes starts a
// new cluster filed at its two positions.
void SVfalsePairMgr::makeClusters(SeqCache* readStore) {
    std::stable_sort(pairList.begin(), pairList.end(), ltSVfalsePairFn);
    // Computed in 64 bits so that 4*window and the position sums cannot overflow; e.g. window 10
    // gives reach 40, and pair pos1 1000 searches rows 960 to 1040.
    const int64_t reach = 4 * (int64_t)window;
    std::vector<WindowSlot> inWindow;
    std::vector<ClusterSlot> accepted;

    for (int i = 0; i < (int)pairList.size(); ++i) {
        const SVfalsePair& pair = pairList[(size_t)i];
        // Pair mode counts a placement once, whichever reads show it.
        if (!readReadMode && i > 0 && samePlace(pair, pairList[(size_t)i - 1])) continue;
        PosMap& m = _slotMap(pair);

        inWindow.clear();
        for (auto row = m.lower_bound(clampToInt(pair.pos1 - reach));
             row != m.end() && row->first <= clampToInt(pair.pos1 + reach); ++row) {
            for (auto cell = row->second.lower_bound(clampToInt(pair.pos2 - reach));
                 cell != row->second.end() && cell->first <= clampToInt(pair.pos2 + reach); ++cell)
                if (cell->second != nullptr) inWindow.push_back({row->first, cell->first, &cell->second});
        }

        accepted.clear();
        int last = -1;
        for (const WindowSlot& w : inWindow) {
            // last keeps only the answer of the final add, so the closing test below depends on
            // the last cluster offered, which has the highest keys.
            last = (*w.slot)->add(i, pair, pairList, readStore);
            if (last == SVfalsePairCluster::addOkay) accepted.push_back(w.slot);
        }

        // A pair accepted by several clusters links them, so they are merged into one; slots
        // merged away become null.
        if (accepted.size() > 1) mergeClusters(accepted);
        if (accepted.empty() && last == SVfalsePairCluster::pos1OutOfRange) {
            // The pairs arrive sorted by first end: clusters behind it are done.
            for (const WindowSlot& w : inWindow) {
                _closeCluster(*w.slot);
                *w.slot = nullptr;
            }
        }
        // Slots emptied by merging or closing leave the maps.
        for (const WindowSlot& w : inWindow) {
            if (*w.slot != nullptr) continue;
            // Erasing only after the offering loop keeps every slot pointer in inWindow valid
            // while it is still read; a row is dropped once its last cell is gone.
            auto row = m.find(w.k1);
            row->second.erase(w.k2);
            if (row->second.empty()) m.erase(row);
        }
        // A pair taken by an existing cluster starts nothing new.
        if (!accepted.empty()) continue;

        SVfalsePairCluster* c = new SVfalsePairCluster(window, readReadMode);
        int addVal = c->add(i, pair, pairList, readStore);
        SAFE_ASSERT(addVal == SVfalsePairCluster::addOkay);
        // operator[] creates the row and cell when they are absent, leaving the slot null.
        SVfalsePairCluster*& slot = m[pair.pos1][pair.pos2];
        // A cluster still filed here is closed rather than lost.
        if (slot != nullptr) _closeCluster(slot);
        slot = c;
    }

    // After the sweep every cluster still filed is closed. The maps are then freed and refMaps
    // emptied, so _slotMap cannot be used again.
    for (auto& byRef : refMaps) {
        if (!byRef) continue;
        for (auto& entry : *byRef)
            for (PosMap& slots : entry.second)
                for (auto& row : slots)
                    for (auto& cell : row.second)
                        if (cell.second != nullptr) _closeCluster(cell.second);
        byRef.reset();
    }
    refMaps.clear();

    // Read-read mode averages query jumps; pair mode sets the significance threshold from the
    // number of kept clusters.
    if (readReadMode)
        setAvgQueryJumps();
    else
        determineHCPval();
}

// Merges every accepted cluster into the first present one. A cluster is deleted and its slot
// nulled only when mergeCluster reports success, so refused clusters stay filed.
void SVfalsePairMgr::mergeClusters(std::vector<ClusterSlot>& slots) {
    if (slots.size() < 2) return;
    size_t t = *slots[0] != nullptr ? 0 : 1;
    SVfalsePairCluster* target = *slots[t];
    if (target == nullptr) return;
    for (size_t s = t + 1; s < slots.size(); ++s) {
        SVfalsePairCluster* c = *slots[s];
        if (c == nullptr || !target->mergeCluster(c, pairList)) continue;
        delete c;
        *slots[s] = nullptr;
    }
}

// Two clusters are offered to mergeCluster only with the same references and orientations,
// effective positions within mergeDistance on both ends, and overlapping spans from effPos1 to
// effPos2. Example: mergeDistance 300, a at (1000, 5000), b at (1200, 5100); the offsets of 200
// and 100 pass and the spans overlap, so mergeCluster decides.
bool SVfalsePairMgr::mergeTest(SVfalsePairCluster* a, SVfalsePairCluster* b) {
    if (a == nullptr || b == nullptr) return false;
    if (a->refId1 != b->refId1 || a->dir1 != b->dir1 || a->refId2 != b->refId2 || a->dir2 != b->dir2) return false;
    if (std::abs((int64_t)a->effPos1 - b->effPos1) > mergeDistance) return false;
    if (std::abs((int64_t)a->effPos2 - b->effPos2) > mergeDistance) return false;
    if (!(a->effPos1 <= b->effPos2 && b->effPos1 <= a->effPos2)) return false;
    return a->mergeCluster(b, pairList);
}

// Each cluster whose own outliers were pruned scans its neighbours in sorted order, first
// backwards and then forwards. It merges with the first neighbour that mergeTest accepts; that
// neighbour is deleted and its entry nulled.
void SVfalsePairMgr::pruneOutlyingPairsFromClusters() {
    setEffectiveCoords();
    const int n = (int)clusters.size();
    // A neighbour stops the scan when it lies on another first reference or
    // too far off; the positions are those set above.
    auto tryMerge = [&](SVfalsePairCluster* c, int j, bool& merged) {
        SVfalsePairCluster* other = clusters[(size_t)j];
        // Returning true keeps the scan going past a null entry or a refused neighbour; false ends
        // it on a merge or on a cluster beyond reach.
        if (other == nullptr) return true;
        if (other->size() == 0) SAFE_ASSERT(false);
        // Clusters are sorted by refId1 and then effPos1, so the first neighbour out of reach ends
        // the scan in that direction.
        if (other->refId1 != c->refId1 || std::abs((int64_t)other->effPos1 - c->effPos1) > mergeDistance)
            return false;
        if (mergeTest(c, other)) {
            delete other;
            clusters[(size_t)j] = nullptr;
            merged = true;
            return false;
        }
        return true;
    };
    for (int i = 0; i < n; ++i) {
        SVfalsePairCluster* c = clusters[(size_t)i];
        if (c == nullptr) continue;
        if (c->size() == 0) SAFE_ASSERT(false);
        // Only clusters changed by pruning look for a merge partner.
        if (!c->pruneSelfOutliers(pairList)) continue;
        bool merged = false;
        for (int j = i - 1; j >= 0 && tryMerge(c, j, merged);) --j;
        // A cluster merged backwards is not scanned forwards.
        if (merged) continue;
        for (int k = i + 1; k < n && tryMerge(c, k, merged);) ++k;
    }
}

// Sets each cluster's effective coordinates and re-sorts by them, sending null entries to the end.
void SVfalsePairMgr::setEffectiveCoords() {
    for (SVfalsePairCluster* c : clusters)
        if (c != nullptr) c->setEffectiveCoords();
    std::stable_sort(clusters.begin(), clusters.end(), displaySortFn);
}

// An end's coverage is the cluster's pair count plus the depth at the end's effective position,
// and frequency is pairs as a percentage of coverage. The end with the higher frequency is
// reported. E.g. 4 pairs with depths 12 and 36 give coverages 16 and 40 and frequencies 25 and 10,
// so frequency is 25 and coverage 16. A tie picks end 1.
void SVfalsePairMgr::setDepthAndCoverage(DepthMap* depthMap) {
    for (SVfalsePairCluster* c : clusters) {
        if (c == nullptr) continue;
        const int n = c->size();
        const int d1 = depthMap->getDepthAtPos(c->refId1, c->effPos1);
        const int d2 = depthMap->getDepthAtPos(c->refId2, c->effPos2);
        c->pairs1 = c->pairs2 = n;
        c->coverage1 = n + d1;
        c->coverage2 = n + d2;
        const float f1 = (float)n / (float)c->coverage1 * 100.0f;
        const float f2 = (float)n / (float)c->coverage2 * 100.0f;
        if (f1 < f2) {
            c->frequency = f2;
            c->coverage = c->coverage2;
        } else {
            c->frequency = f1;
            c->coverage = c->coverage1;
        }
        c->pairs = n;
    }
}

// The threshold is 0.05 divided by the number of present clusters; e.g. 50 clusters give 0.001.
void SVfalsePairMgr::determineHCPval() {
    int present = 0;
    for (SVfalsePairCluster* c : clusters)
        if (c != nullptr) ++present;
    // A Bonferroni correction over all clusters.
    hcPval = 0.05f / (float)present;
}

void SVfalsePairMgr::setAvgQueryJumps() {
    for (SVfalsePairCluster* c : clusters)
        if (c != nullptr) c->setAvgQueryJump(pairList);
}

// In read-read mode only, adds one record per cluster end. Each record holds the end's reference,
// range and cluster index, and whether it is end 1. The records are then sorted for
// getSectionClusters.
void SVfalsePairMgr::buildInfoIndex() {
    if (!readReadMode) return;
    for (int i = 0; i < (int)clusters.size(); ++i) {
        const SVfalsePairCluster* c = clusters[(size_t)i];
        if (c == nullptr) continue;
        clusterInfos.push_back({c->refId1, c->minPos1, c->maxPos1, i, true});
        clusterInfos.push_back({c->refId2, c->minPos2, c->maxPos2, i, false});
    }
    std::stable_sort(clusterInfos.begin(), clusterInfos.end(), svClusterInfoSorter());
}

// Returns the cluster whose end record starts exactly at refId/start, and fills in its end, which
// end it is and its read ids in that section. The cursor skips records before the request and only
// moves forward, so requests must come in ascending reference and start order; each record is
// returned at most once.
SVfalsePairCluster* SVfalsePairMgr::getSectionClusters(int refId, int start, int& end, bool& isFirstEnd,
                                                       std::vector<int>& seqIds) {
    const int n = (int)clusterInfos.size();
    while (infoCursor < n) {
        const clusterInfo& r = clusterInfos[(size_t)infoCursor];
        if (r.refId > refId || (r.refId == refId && r.start >= start)) break;
        ++infoCursor;
    }
    if (infoCursor >= n) return nullptr;
    const clusterInfo& r = clusterInfos[(size_t)infoCursor];
    // A record past the request stays under the cursor so that a later call can still match it.
    if (r.refId != refId || r.start != start) return nullptr;
    end = r.end;
    isFirstEnd = r.isFirstEnd;
    ++infoCursor;
    SVfalsePairCluster* c = clusters[(size_t)r.clusterIdx];
    // A null cluster still uses up its record.
    if (c == nullptr) return nullptr;
    sectionClusterIdx = r.clusterIdx;
    c->getSectionSeqIds(start, end, seqIds, pairList);
    return c;
}
