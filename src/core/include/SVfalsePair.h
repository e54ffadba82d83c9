// Discordant observations and their clusters: a read pair whose mates map
// where a normal pair cannot (pair mode), or one read whose two pieces map
// apart (read-read mode). A cluster gathers the observations that support
// one rearrangement: same references, same orientations, positions within
// a window. Clusters refer to their pairs by index into the manager's list.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "stringbuffer.h"

class DepthMap;
class OutputFile;
class SeqCache;

struct SVfalsePair {
    int refId1;  // the first end is the lower one: refId1 < refId2, or
    int refId2;  // equal references and pos1 < pos2
    int pos1;
    int pos2;
    int seqId;
    bool dir1;
    bool dir2;
    stringbuffer accno;
    bool sameOrder;  // pair mode: the first end is the caller's first mate
    int queryJump;   // read-read mode only

    // One tab-separated line (newline included); ids stand in for
    // accessions without a read store.
    void display(stringbuffer& out, SeqCache* readStore) const;
};

// By first reference, position and orientation (set first), then the same
// for the second end, then read id.
bool ltSVfalsePairFn(const SVfalsePair& a, const SVfalsePair& b);

// "-->" for a set orientation flag, "<--" for a clear one.
const char* svDirText(bool dir);

class SVfalsePairCluster {
public:
    enum AddResult {
        addOkay = 0,
        pos1OutOfRange = 1,
        pos2OutOfRange = 2,
        dir1Mismatch = 4,
        dir2Mismatch = 5,
        ref1Mismatch = 6,
        ref2Mismatch = 7,
        notShortSpan = 8,
        notLongSpan = 9,
    };

    SVfalsePairCluster(int window, bool readReadMode);
    SVfalsePairCluster(const SVfalsePairCluster&) = delete;
    SVfalsePairCluster& operator=(const SVfalsePairCluster&) = delete;

    int size() const { return (int)pairIdx.size(); }

    // Pair mode asks the read store for the span limits of the pair's
    // library when the cluster lies on one reference in opposite
    // orientations.
    int add(int idx, const SVfalsePair& pair, const std::vector<SVfalsePair>& pairList, SeqCache* readStore);
    // 0, or the end (1 or 2) whose position lies outside the window.
    int withinRange(int p1, int p2) const;
    // The caller deletes other after a true result.
    bool mergeCluster(const SVfalsePairCluster* other, const std::vector<SVfalsePair>& pairList);
    bool pruneSelfOutliers(const std::vector<SVfalsePair>& pairList);
    void setEffectiveCoords();
    void setAvgQueryJump(const std::vector<SVfalsePair>& pairList);
    // Every member's read id, in index order; start and end do not restrict it.
    void getSectionSeqIds(int start, int end, std::vector<int>& seqIds, const std::vector<SVfalsePair>& pairList) const;

    // ---- Judgement and report texts (SVfalsePairReport.cpp) ----
    void computeFinalFrequency();
    bool skipCluster(DepthMap* depthMap) const;
    float getPval(SeqCache* readStore, const std::vector<SVfalsePair>& pairList) const;
    int determineDistance(SeqCache* sc, const std::vector<SVfalsePair>& pairList) const;
    // Fills summaryText and metaText, once per cluster. The depth map is
    // not read; pairList is needed for the distance of a same-reference
    // pair-mode cluster with the first end forward and the second reverse.
    void summary(SeqCache* readStore, DepthMap* depthMap, const std::vector<SVfalsePair>* pairList);
    void addMetaBuf(const stringbuffer& text);
    void addSummaryBuf(const stringbuffer& text);
    void display(stringbuffer& out, SeqCache* readStore, const std::vector<SVfalsePair>& pairList) const;
    void showHistogram(SeqCache* readStore, OutputFile* out, const std::vector<SVfalsePair>& pairList) const;

    std::set<int> pairIdx;
    int window;
    bool isOpen = true;
    int minPos1 = 2147483647, maxPos1 = 0;
    int minPos2 = 2147483647, maxPos2 = 0;
    std::vector<int> posList1, posList2;
    int effPos1 = 0, effPos2 = 0;
    bool dir1 = false, dir2 = false;
    int refId1 = 0, refId2 = 0;
    int pairs1 = 0, coverage1 = 0;
    int pairs2 = 0, coverage2 = 0;
    int evidenceCounts[4] = {};
    int extraCounts[4] = {};
    int detailCounts[8] = {};
    int finalSide = 0;
    bool readReadMode;
    std::string region1, region2;
    std::unique_ptr<stringbuffer> summaryText, metaText, pairListText;
    bool tooShort = false, tooLong = false;
    bool finalFreqDone = false;
    float frequency = 0;
    int coverage = 0, pairs = 0;
    int distance = -2;
    float avgQueryJump = -1.0f;

private:
    void _recomputeBounds(const std::vector<SVfalsePair>& pairList);
};
