// The discordant observations of a project and their clusters: collects
// observations (addFP), clusters them per reference pair and orientation,
// prunes outliers and merges neighbours, sets effective break points,
// coverage and frequency from a depth map of true-pair spans, and offers a
// forward-only lookup of cluster ends by position. One thread at a time.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "SVclusterInfo.h"
#include "SVfalsePair.h"

class DepthMap;
class OutputFile;
class SeqCache;

class SVfalsePairMgr {
public:
    static constexpr int RPminAllClusterSize = 2;  // pair mode
    static constexpr int RRminAllClusterSize = 2;  // read-read mode

    // Four slots, index 2 x dir1 + dir2; each maps first-end position to
    // second-end position to the cluster filed there.
    using PosMap = std::map<int, std::map<int, SVfalsePairCluster*>>;
    using DirMapType = std::array<PosMap, 4>;
    using ClusterSlot = SVfalsePairCluster**;

    // Reference ids used later lie in 0 .. numRefs - 1.
    SVfalsePairMgr(bool readReadMode, int numRefs);
    ~SVfalsePairMgr();
    SVfalsePairMgr(const SVfalsePairMgr&) = delete;
    SVfalsePairMgr& operator=(const SVfalsePairMgr&) = delete;

    // A is the end the caller gives first (in pair mode its first mate). An
    // observation with posA equal to posB is ignored.
    void addFP(int refIdA, int posA, bool dirA, int refIdB, int posB, bool dirB, int seqId, const stringbuffer& accno,
               bool flag, int queryJump);

    // The whole pipeline, once. Pair mode needs the read store; without a
    // depth map pair mode clusters nothing (window 0).
    void prep(SeqCache* readStore, DepthMap* depthMap, float unused);

    void makeClusters(SeqCache* readStore);
    void mergeClusters(std::vector<ClusterSlot>& slots);
    bool mergeTest(SVfalsePairCluster* a, SVfalsePairCluster* b);
    void pruneOutlyingPairsFromClusters();
    void setEffectiveCoords();
    void setDepthAndCoverage(DepthMap* depthMap);
    void determineHCPval();
    void setAvgQueryJumps();
    void buildInfoIndex();

    // The cluster whose end starts at (refId, start), or null; callers walk
    // each reference in ascending position, the cursor only moves forward.
    SVfalsePairCluster* getSectionClusters(int refId, int start, int& end, bool& isFirstEnd, std::vector<int>& seqIds);

    // ---- Judgement and reports (SVpairMgrReport.cpp) ----
    bool isAtLeastLCcluster(const SVfalsePairCluster* c) const;
    bool isHCcluster(const SVfalsePairCluster* c, SeqCache* readStore) const;
    // Pair mode: summary and pair lines of every cluster of 10 % or more.
    void display(SeqCache* readStore, DepthMap* depthMap);

    std::vector<SVfalsePair> pairList;
    int window = 0;
    int mergeDistance = 0;
    OutputFile* reportFile = nullptr;  // owned
    bool readReadMode;
    float hcPval = 0;
    std::vector<std::unique_ptr<std::map<int, DirMapType>>> refMaps;  // by refId1
    std::vector<SVfalsePairCluster*> clusters;  // owned; null once merged away
    std::vector<clusterInfo> clusterInfos;
    int infoCursor = 0;
    int sectionClusterIdx = 0;

private:
    PosMap& _slotMap(const SVfalsePair& pair);
    // Ends the feeding of a cluster: kept when large enough, else deleted.
    void _closeCluster(SVfalsePairCluster* c);
};
