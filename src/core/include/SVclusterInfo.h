// Index record of one end of a structural-variant cluster, for callers that
// walk each reference in ascending position.
#pragma once

#include <vector>

struct clusterInfo {
    int refId;
    int start;
    int end;
    int clusterIdx;  // index into the manager's cluster list
    bool isFirstEnd;
};

struct svClusterInfoSorter {
    bool operator()(const clusterInfo& a, const clusterInfo& b) const {
        if (a.refId != b.refId) return a.refId < b.refId;
        if (a.start != b.start) return a.start < b.start;
        return a.end < b.end;
    }
};

// Steps `cursor` past the records that sort before (refId, start) and
// returns the record at (refId, start), moving the cursor beyond it; null
// (cursor left on the next record) when no record starts there.
inline const clusterInfo* nextSectionInfo(const std::vector<clusterInfo>& infos, int& cursor, int refId, int start) {
    const int n = (int)infos.size();
    while (cursor < n) {
        const clusterInfo& r = infos[(size_t)cursor];
        if (r.refId > refId || (r.refId == refId && r.start >= start)) break;
        ++cursor;
    }
    if (cursor >= n) return nullptr;
    const clusterInfo& r = infos[(size_t)cursor];
    if (r.refId != refId || r.start != start) return nullptr;
    ++cursor;
    return &r;
}
