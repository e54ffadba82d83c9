/*
 * Finishes a cluster of false pairs for output. It picks the side whose pairs form the larger
 * share of coverage, multiplies per-library t-test p-values of the member log spans, and averages
 * how far member spans exceed each library's mean distance. summary builds, once per cluster, a
 * meta text with numeric reference ids and all count columns, and a '>' summary line that names
 * references by accession when a read store is given. display and showHistogram print the member
 * pairs and their span excess.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "DepthMap.h"
#include "MathUtils.h"
#include "OutputFile.h"
#include "PairedEndInfo.h"
#include "SVfalsePair.h"
#include "SVtext.h"
#include "SeqCache.h"

namespace {
// A percentage of supporting pairs; an end without coverage counts 0
// rather than a quotient that is not a number.
float percentOf(int pairs, int coverage) {
    // For example, 3 pairs over coverage 12 give 25.
    return coverage == 0 ? 0.0f : (float)pairs / (float)coverage * 100.0f;
}

PairedEndLogLibrary& libraryOf(SeqCache* readStore, int seqId) {
    return readStore->pairInfo->logLibraries.at(readStore->getLibraryId(seqId));
}
}  // namespace

void SVfalsePairCluster::computeFinalFrequency() {
    const float f1 = percentOf(pairs1, coverage1);
    const float f2 = percentOf(pairs2, coverage2);
    // The side with the larger percentage wins; a tie goes to side 1.
    if (f2 <= f1) {
        frequency = f1;
        coverage = coverage1;
        pairs = pairs1;
        finalSide = 1;
    } else {
        frequency = f2;
        coverage = coverage2;
        pairs = pairs2;
        finalSide = 2;
    }
}

bool SVfalsePairCluster::skipCluster(DepthMap* depthMap) const {
    if (readReadMode || depthMap == nullptr || refId1 != refId2) return false;
    // A same-reference cluster is skipped when the average depth from its lowest first end to its
    // highest second end exceeds ten per member, for example depth 41 against 4 members.
    return depthMap->getAvgDepthOfRegion(refId1, minPos1, maxPos2) > 10.0f * (float)size();
}

float SVfalsePairCluster::getPval(SeqCache* readStore, const std::vector<SVfalsePair>& pairList) const {
    std::map<int, std::vector<float>> logSpans;  // by library, ascending
    for (int i : pairIdx) {
        const SVfalsePair& p = pairList[i];
        logSpans[readStore->getLibraryId(p.seqId)].push_back((float)std::log((double)std::abs(p.pos2 - p.pos1)));
    }
    float p = 1.0f;
    for (const auto& entry : logSpans) {
        PairedEndLogLibrary& lib = readStore->pairInfo->logLibraries.at(entry.first);
        // Library statistics are recomputed here when stale, so this call can change the shared
        // library state.
        if (!lib.upToDate) lib.calculateAll();
        float pValue = 1.0f;
        MathUtils::oneSampleTTest(entry.second, lib.abMean, lib.abStdDev, pValue);
        // The libraries' p-values are multiplied into one figure.
        p *= pValue;
    }
    return p;
}

int SVfalsePairCluster::determineDistance(SeqCache* sc, const std::vector<SVfalsePair>& pairList) const {
    if (sc == nullptr) safeAssert("sc != __null", __FILE__, __LINE__, __PRETTY_FUNCTION__);
    // Pairs across two references have no distance and give INT_MAX.
    if (refId1 != refId2) return 2147483647;
    float sum = 0;
    for (int i : pairIdx) {
        const SVfalsePair& p = pairList[i];
        sum += (float)(p.pos2 - p.pos1 - libraryOf(sc, p.seqId).getMeanABBaseDist());
    }
    // The result is the mean excess of span over the library's mean distance, truncated: spans
    // 5200 and 5400 with a mean of 5000 give 300.
    return (int)(sum / (float)size());
}

void SVfalsePairCluster::summary(SeqCache* readStore, DepthMap* depthMap,
                                 const std::vector<SVfalsePair>* pairList) {
    (void)depthMap;
    if (readReadMode && !finalFreqDone) {
        computeFinalFrequency();
        finalFreqDone = true;
    }
    stringbuffer meta, line;
    svAppendf(meta, "%d\t%d\t%s\t%s\t%d", refId1, effPos1, svDirText(dir1), region1.c_str(), refId2);
    line.append('>');
    if (readStore != nullptr) {
        svAppendf(line, "%s\t%d\t%s\t%s\t%s", svAccno(readStore, refId1).c_str(), effPos1, svDirText(dir1),
                  region1.c_str(), svAccno(readStore, refId2).c_str());
    } else {
        // Without a read store, both texts start with the numeric reference ids, and the summary
        // line is prefixed by '>'.
        line.append(meta.getText(), meta.getLen());
    }

    std::string distanceText = "-";
    const char* kind = readReadMode ? "Point" : "Region";
    if (refId1 == refId2) {
        if (readReadMode) {
            // Point clusters take the distance from the effective coordinates: one less when dir1
            // is set and dir2 is not, one more otherwise.
            distanceText = std::to_string(dir1 && !dir2 ? effPos2 - effPos1 - 1 : effPos2 - effPos1 + 1);
        } else if (dir1 && !dir2) {
            // Without the pair list an uncomputed distance shows as "-".
            if (distance == -2 && pairList != nullptr) distance = determineDistance(readStore, *pairList);
            if (distance != -2) distanceText = std::to_string(distance);
        } else {
            distanceText = std::to_string(effPos2 - effPos1 - 1);
        }
    }
    // Both texts get the same second-end, coverage, frequency, distance and kind columns.
    for (stringbuffer* out : {&meta, &line})
        svAppendf(*out, "\t%d\t%s\t%s\t%d\t%3.2f\t%s\t%s", effPos2, svDirText(dir2), region2.c_str(), coverage,
                  frequency, distanceText.c_str(), kind);

    const int* e = evidenceCounts;
    svAppendf(meta, "\t%d\t%d\t%d\t%d", e[0], e[1], e[2], e[3]);
    // The evidence counts always end the meta text, but they reach the summary line only with the
    // extended columns.
    if (svExtendedColumns(readStore)) svAppendf(line, "\t%d\t%d\t%d\t%d", e[0], e[1], e[2], e[3]);
    const int* x = extraCounts;
    const int* d = detailCounts;
    svAppendf(meta, "\t%d\t%d\t%d\t%d", x[0], x[1], x[2], x[3]);
    svAppendf(meta, "\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d", d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], finalSide);

    addMetaBuf(meta);
    addSummaryBuf(line);
}

void SVfalsePairCluster::addMetaBuf(const stringbuffer& text) {
    // A cluster's summary is made once.
    if (metaText != nullptr) SAFE_ASSERT(false);
    metaText.reset(new stringbuffer(text));
}

void SVfalsePairCluster::addSummaryBuf(const stringbuffer& text) {
    if (summaryText != nullptr) SAFE_ASSERT(false);
    summaryText.reset(new stringbuffer(text));
}

void SVfalsePairCluster::display(stringbuffer& out, SeqCache* readStore,
                                 const std::vector<SVfalsePair>& pairList) const {
    // Prints one line per member pair, in the order pairIdx holds them, then a blank line closes
    // the cluster.
    for (int i : pairIdx) pairList[i].display(out, readStore);
    out.append('\n');
}

void SVfalsePairCluster::showHistogram(SeqCache* readStore, OutputFile* out,
                                       const std::vector<SVfalsePair>& pairList) const {
    if (readReadMode) return;
    SAFE_ASSERT(readStore != nullptr);
    const char* orientation = !dir1 ? (!dir2 ? "inverted, 3' to 3'" : "reverse, 3' to 5'")
                                    : (!dir2 ? "forward, 5' to 3'" : "inverted, 5' to 5'");
    std::string title = "\n" + std::to_string(size()) + " mate pairs " + orientation;
    out->print("%s, coverage = %d, frequency = %2.2f\n", title.c_str(), pairs, frequency);

    const bool acrossRefs = refId1 != refId2;
    out->print("From ");
    if (acrossRefs) out->print("refAccno %s, ", svAccno(readStore, refId1).c_str());
    if (!region1.empty()) out->print("region %s, ", region1.c_str());
    out->print("position %d", effPos1);
    out->print(" to ");
    if (acrossRefs) out->print("refAccno %s, ", svAccno(readStore, refId2).c_str());
    if (!region2.empty() && region2 != region1) out->print("region %s, ", region2.c_str());
    out->print("position %d\n", effPos2);
    // Pairs across references have no span to show, so only the header is printed.
    if (acrossRefs) return;

    std::vector<int> excess;  // span beyond the library's mean distance
    for (int i : pairIdx) {
        const SVfalsePair& p = pairList[i];
        excess.push_back(p.pos2 - p.pos1 - libraryOf(readStore, p.seqId).getMeanABBaseDist());
    }
    // Up to ten values are listed sorted, each with its sign.
    if (excess.size() <= 10) {
        std::sort(excess.begin(), excess.end());
        for (int d : excess) out->print("%+d\n", d);
        return;
    }
    const int lo = *std::min_element(excess.begin(), excess.end());
    const int hi = *std::max_element(excess.begin(), excess.end());
    // Ten bins span lo to hi with a width of at least 1. With lo -50 and hi 50 the width is 10 and
    // hi would fall in bin 10, so the index is capped at 9.
    int width = (int)std::ceil((double)(hi - lo) / 10.0);
    if (width == 0) width = 1;
    int counts[10] = {};
    for (int d : excess) counts[std::min((d - lo) / width, 9)]++;
    // Each bin prints its lower bound and its count.
    for (int b = 0; b < 10; ++b) out->print("%+d\t%d\n", lo + b * width, counts[b]);
    out->print("\n");
}
