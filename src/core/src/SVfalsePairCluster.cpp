#include "SVfalsePair.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "SeqCache.h"
#include "Util.h"

namespace {
int span(const SVfalsePair& p) { return std::abs(p.pos2 - p.pos1); }
}  // namespace

SVfalsePairCluster::SVfalsePairCluster(int window, bool readReadMode) : window(window), readReadMode(readReadMode) {}

int SVfalsePairCluster::add(int idx, const SVfalsePair& pair, const std::vector<SVfalsePair>& pairList,
                            SeqCache* readStore) {
    (void)pairList;
    if (pairIdx.empty()) {
        dir1 = pair.dir1;
        dir2 = pair.dir2;
        refId1 = pair.refId1;
        refId2 = pair.refId2;
    } else {
        if (pair.dir1 != dir1) return dir1Mismatch;
        if (pair.dir2 != dir2) return dir2Mismatch;
        if (pair.refId1 != refId1) return ref1Mismatch;
        if (pair.refId2 != refId2) return ref2Mismatch;
        if (!readReadMode) {
            if (tooShort && span(pair) >= readStore->getMinTruePairLogThresh(pair.seqId)) return notShortSpan;
            if (tooLong && span(pair) <= readStore->getMaxTruePairLogThresh(pair.seqId)) return notLongSpan;
        }
        int r = withinRange(pair.pos1, pair.pos2);
        if (r != 0) return r;
    }

    pairIdx.insert(idx);
    minPos1 = std::min(minPos1, pair.pos1);
    maxPos1 = std::max(maxPos1, pair.pos1);
    minPos2 = std::min(minPos2, pair.pos2);
    maxPos2 = std::max(maxPos2, pair.pos2);
    posList1.push_back(pair.pos1);
    posList2.push_back(pair.pos2);

    if (!readReadMode && pair.refId1 == pair.refId2 && pair.dir1 != pair.dir2) {
        if (span(pair) < readStore->getMinTruePairLogThresh(pair.seqId))
            tooShort = true;
        else if (span(pair) > readStore->getMaxTruePairLogThresh(pair.seqId))
            tooLong = true;
    }
    return addOkay;
}

int SVfalsePairCluster::withinRange(int p1, int p2) const {
    if (pairIdx.empty()) return 0;
    // 64 bits: a bound minus or plus the window must not wrap.
    const int64_t w = window;
    const int64_t half = window / 2;
    if (!readReadMode) {
        if (p1 < maxPos1 - w || p1 > minPos1 + w) return pos1OutOfRange;
        // A joining first end lies below the lowest second end seen so far.
        if (p1 >= minPos2) return pos1OutOfRange;
        if (p2 < maxPos2 - w || p2 > minPos2 + w) return pos2OutOfRange;
        return 0;
    }
    // A position within W of the far bound or W/2 of the near one joins,
    // so a read-read cluster can widen in steps of W/2.
    auto outside = [&](int64_t p, int64_t lo, int64_t hi) {
        return (p < hi - w && p < lo - half) || (p > lo + w && p > hi + half);
    };
    if (outside(p1, minPos1, maxPos1)) return pos1OutOfRange;
    if (outside(p2, minPos2, maxPos2)) return pos2OutOfRange;
    return 0;
}

bool SVfalsePairCluster::mergeCluster(const SVfalsePairCluster* other, const std::vector<SVfalsePair>& pairList) {
    if (!readReadMode) {
        if (dir1 != other->dir1 || dir2 != other->dir2 || refId1 != other->refId1 || refId2 != other->refId2)
            return false;
        if ((tooShort && !other->tooShort) || (tooLong && !other->tooLong)) return false;
        // A pair within 2 positions at both ends of a member (one added by
        // this merge included) is a near-duplicate and is dropped.
        std::multiset<std::pair<int, int>> ends;
        for (int i : pairIdx) ends.emplace(pairList[i].pos1, pairList[i].pos2);
        for (int i : other->pairIdx) {
            const SVfalsePair& p = pairList[i];
            bool nearDuplicate = false;
            for (auto it = ends.lower_bound({p.pos1 - 2, -2147483647 - 1});
                 it != ends.end() && it->first <= p.pos1 + 2; ++it) {
                if (std::abs(it->second - p.pos2) < 3) {
                    nearDuplicate = true;
                    break;
                }
            }
            if (nearDuplicate) continue;
            pairIdx.insert(i);
            ends.emplace(p.pos1, p.pos2);
        }
    } else {
        pairIdx.insert(other->pairIdx.begin(), other->pairIdx.end());
    }
    // The position lists and span class stay as they are.
    minPos1 = std::min(minPos1, other->minPos1);
    maxPos1 = std::max(maxPos1, other->maxPos1);
    minPos2 = std::min(minPos2, other->minPos2);
    maxPos2 = std::max(maxPos2, other->maxPos2);
    return true;
}

void SVfalsePairCluster::_recomputeBounds(const std::vector<SVfalsePair>& pairList) {
    minPos1 = minPos2 = 2147483647;
    maxPos1 = maxPos2 = 0;
    for (int i : pairIdx) {
        minPos1 = std::min(minPos1, pairList[i].pos1);
        maxPos1 = std::max(maxPos1, pairList[i].pos1);
        minPos2 = std::min(minPos2, pairList[i].pos2);
        maxPos2 = std::max(maxPos2, pairList[i].pos2);
    }
}

bool SVfalsePairCluster::pruneSelfOutliers(const std::vector<SVfalsePair>& pairList) {
    const int n = size();
    if (n <= 2) return false;

    // Means and standard deviations are cut to int as the stored reports
    // were made; with a deviation of 0 any member off the mean is an outlier.
    float sum1 = 0, sum2 = 0, sumSpan = 0;
    for (int i : pairIdx) {
        sum1 += (float)pairList[i].pos1;
        sum2 += (float)pairList[i].pos2;
        sumSpan += (float)(pairList[i].pos2 - pairList[i].pos1);
    }
    const int mean1 = (int)(sum1 / (float)n);
    const int mean2 = (int)(sum2 / (float)n);
    const int meanSpan = (int)(sumSpan / (float)n);
    // Squares in 64 bits: a deviation above 46340 would overflow an int.
    auto sq = [](int64_t d) { return (float)(d * d); };
    float var1 = 0, var2 = 0, varSpan = 0;
    for (int i : pairIdx) {
        var1 += sq((int64_t)pairList[i].pos1 - mean1);
        var2 += sq((int64_t)pairList[i].pos2 - mean2);
        varSpan += sq((int64_t)(pairList[i].pos2 - pairList[i].pos1) - meanSpan);
    }
    const int sd1 = (int)std::sqrt(var1 / (float)n);
    const int sd2 = (int)std::sqrt(var2 / (float)n);
    const int sdSpan = (int)std::sqrt(varSpan / (float)n);

    std::vector<int> outliers;
    for (int i : pairIdx) {
        const SVfalsePair& p = pairList[i];
        if (std::fabs((float)((int64_t)p.pos1 - mean1)) > 2.0f * (float)sd1 ||
            std::fabs((float)((int64_t)p.pos2 - mean2)) > 2.0f * (float)sd2 ||
            std::fabs((float)((int64_t)(p.pos2 - p.pos1) - meanSpan)) > 2.0f * (float)sdSpan)
            outliers.push_back(i);
    }
    if (outliers.empty() || (int)outliers.size() == n) return false;
    for (int i : outliers) pairIdx.erase(i);
    _recomputeBounds(pairList);
    return true;
}

void SVfalsePairCluster::setEffectiveCoords() {
    if (readReadMode) {
        // The lists hold only the pairs added one by one: as the stored
        // reports were made, pairs taken in by a merge do not count here.
        effPos1 = getMode(posList1);
        effPos2 = getMode(posList2);
    } else {
        // The end of the cluster that faces the break point.
        effPos1 = dir1 ? maxPos1 : minPos1;
        effPos2 = dir2 ? maxPos2 : minPos2;
    }
}

void SVfalsePairCluster::setAvgQueryJump(const std::vector<SVfalsePair>& pairList) {
    float sum = 0;
    for (int i : pairIdx) sum += (float)pairList[i].queryJump;
    avgQueryJump = sum / (float)size();
}

void SVfalsePairCluster::getSectionSeqIds(int start, int end, std::vector<int>& seqIds,
                                          const std::vector<SVfalsePair>& pairList) const {
    (void)start;
    (void)end;
    for (int i : pairIdx) seqIds.push_back(pairList[i].seqId);
}
