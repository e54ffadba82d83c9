/*
 * Collects chimeric segments and serves them grouped by seqId. Adding marks the list unsorted;
 * every reader first calls prep, which sorts by seqId and then the two sort keys and records where
 * each seqId's run begins, so a sequence's segments form one contiguous, ordered range. writeAll
 * prints them in that order, one tab-separated line each.
 */
#include "ChimericSegmentMgr.h"

#include <algorithm>

#include "Failure.h"

bool sortChimericSegmentsFn(const ChimericSegment& a, const ChimericSegment& b) {
    if (a.seqId != b.seqId) return a.seqId < b.seqId;
    if (a.sortKey2 != b.sortKey2) return a.sortKey2 < b.sortKey2;
    return a.sortKey3 < b.sortKey3;
}

void ChimericSegmentMgr::addSegment(ChimericSegment& segment) {
    segments.push_back(segment);
    prepared = false;
}

void ChimericSegmentMgr::prep() {
    if (prepared) return;
    std::sort(segments.begin(), segments.end(), sortChimericSegmentsFn);
    firstIndex.clear();
    int previous = -1;
    for (size_t i = 0; i < segments.size(); i++) {
        if (segments[i].seqId != previous) {
            firstIndex[segments[i].seqId] = (int)i;
            previous = segments[i].seqId;
        }
    }
    prepared = true;
}

void ChimericSegmentMgr::writeAll(FILE* out) {
    prep();
    for (const ChimericSegment& s : segments)
        fprintf(out, "%d\t%d\t%d\t%d\t%d\t%d\t%d\n", s.seqId, s.sortKey2, s.sortKey3, s.payload1, s.payload2,
                s.payload3, s.payload4);
}

int ChimericSegmentMgr::getNumSeqs() {
    prep();
    return (int)firstIndex.size();
}

// A run ends where the next seqId's begins, or at the end of the list for the last one.
int ChimericSegmentMgr::_endOf(std::map<int, int>::const_iterator it) const {
    ++it;
    return it == firstIndex.end() ? (int)segments.size() : it->second;
}

int ChimericSegmentMgr::getNumSegmentsForSeq(int seqId) {
    prep();
    std::map<int, int>::const_iterator it = firstIndex.find(seqId);
    // An unknown seqId has no segments.
    if (it == firstIndex.end()) return 0;
    return _endOf(it) - it->second;
}

const ChimericSegment& ChimericSegmentMgr::getSegment(int seqId, int k) {
    prep();
    std::map<int, int>::const_iterator it = firstIndex.find(seqId);
    if (it == firstIndex.end() || k < 0 || it->second + k >= _endOf(it)) {
        SAFE_ASSERT(false);
        static const ChimericSegment none = {};  // only while the process is exiting
        return none;
    }
    return segments[(size_t)(it->second + k)];
}
