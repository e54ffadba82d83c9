// Break points: positions on a reference where reads stop aligning, each
// seen in one read with an orientation. Points of one reference and
// orientation that lie close together form a cluster; clusters are indexed
// by position, judged and described in the structural-variant line layout.
// One thread at a time.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SVclusterInfo.h"
#include "stringbuffer.h"

class SeqCache;

struct SVpoint {
    int refId;
    int pos;
    bool dir;
    bool isDuplicate;
    int seqId;

    // One line: accession, position and orientation mark. Needs a read store.
    void display(stringbuffer& out, SeqCache* readStore) const;
};

// By reference, position, then orientation (set first).
bool sortSVpointFn(const SVpoint& a, const SVpoint& b);

class SVpointCluster {
public:
    enum AddResult { addOkay = 0, posOutOfRange = 1, refMismatch = 2, dirMismatch = 3, duplicate = 4 };

    SVpointCluster() = default;
    SVpointCluster(const SVpointCluster&) = delete;
    SVpointCluster& operator=(const SVpointCluster&) = delete;

    int size() const { return (int)pointIdx.size(); }
    int add(const SVpoint& point, int idx);
    void setEffectivePos();
    // Read ids of the members on refId with start <= pos <= end, in index order.
    void getSectionSeqIds(int refId, int start, int end, std::vector<int>& seqIds,
                          const std::vector<SVpoint>& pointList) const;
    // Points per coverage in percent; 0 without coverage.
    float frequency() const;
    // Makes the metadata and summary lines and appends them to the stored texts.
    void summary(SeqCache* readStore);

    std::set<int> pointIdx;
    int refId = 0;
    int minPos = 2147483647, maxPos = 0;
    int effPos = 0;
    std::vector<int> posList;
    bool dir = false;
    int window = 10;
    int points = 0;
    int coverage = 0;
    int dups = 0;
    int evidenceCounts[4] = {};
    int extraCounts[4] = {};
    std::string region;
    std::unique_ptr<stringbuffer> summaryText, metaText;
};

class SVpointMgr {
public:
    explicit SVpointMgr(int numRefs);
    ~SVpointMgr();
    SVpointMgr(const SVpointMgr&) = delete;
    SVpointMgr& operator=(const SVpointMgr&) = delete;

    // Once per manager: sorts the points, clusters them, orders and indexes
    // the clusters.
    void makeClusters();
    void getStats();
    void setEffectivePos();

    bool isAtLeastLCcluster(const SVpointCluster* c) const;
    bool isHCcluster(const SVpointCluster* c) const;

    // The cluster indexed at (refId, start), or null; callers walk each
    // reference in ascending position, the cursor only moves forward.
    SVpointCluster* getSectionClusters(int refId, int start, int& end, std::vector<int>& seqIds);

    using PosMap = std::map<int, SVpointCluster*>;

    std::vector<SVpoint> pointList;
    std::vector<std::pair<std::unique_ptr<PosMap>, std::unique_ptr<PosMap>>> refMaps;  // (clear, set) per reference
    std::vector<SVpointCluster*> clusters;  // owned
    int totalPoints = 0;
    float avgClusterSize = 0;
    std::vector<clusterInfo> clusterInfos;
    int infoCursor = 0;
    int sectionClusterIdx = 0;

private:
    void _closeCluster(SVpointCluster* c);
};
