// Index record of one end of a structural-variant cluster, for callers that
// walk each reference in ascending position.
#pragma once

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
