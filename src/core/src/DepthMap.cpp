/*
 * Keeps coverage intervals for each subject and answers depth queries over them. addDepthEntry
 * stores each interval as a start entry and an end entry in the ordered set depthEntries, and
 * clears mapMade. makeDepthMap then sweeps the set to build, for each subject, a map from entry
 * position to running depth. Every query rebuilds that map first if it is stale, and then reads
 * from it or from depthEntries. infoCursor and entryCursor keep their positions between calls, so
 * repeated lookups for one subject skip a search.
 */
#include "DepthMap.h"

#include <algorithm>
#include <cstdint>

#include "Failure.h"

DepthMap::SubjDepthInfo* DepthMap::_findInfo(int subjId) {
    // The cached cursor is reused when it already points at subjId. The result is null when the
    // subject has no interval yet.
    if (infoCursor == subjDepthInfo.end() || infoCursor->first != subjId) infoCursor = subjDepthInfo.find(subjId);
    return infoCursor == subjDepthInfo.end() ? nullptr : &infoCursor->second;
}

bool DepthMap::addDepthEntry(int subjId, int start, int end, int tag) {
    // Start and end may come in either order, and a zero-length interval is refused. (20, 10) is
    // stored as 10..20 with length 11.
    if (start == end) return false;
    const int a = std::min(start, end);
    const int b = std::max(start, end);
    const int length = b - a + 1;
    maxEntryLength = std::max(maxEntryLength, length);

    SubjDepthInfo* info = _findInfo(subjId);
    if (info == nullptr) {
        // A new subject's bounds come from this first interval.
        infoCursor = subjDepthInfo.emplace(subjId, SubjDepthInfo{a, b, length}).first;
        info = &infoCursor->second;
    } else {
        info->maxLength = std::max(info->maxLength, length);
    }

    // A start entry equal to one already in the set makes the call return false before its end
    // entry is added, so every stored start has exactly one end.
    if (!depthEntries.insert(DepthEntry{subjId, a, b, true, tag}).second) return false;
    info->minPos = std::min(info->minPos, a);
    info->maxPos = std::max(info->maxPos, b);
    depthEntries.insert(DepthEntry{subjId, b, a, false, 0});
    // Any new interval makes the depth map stale, so the next query rebuilds it.
    mapMade = false;
    return true;
}

void DepthMap::makeDepthMap() {
    if (mapMade) return;
    depthMap.clear();
    int d = 0;
    int prevSubj = -1;
    std::map<int, int>* positions = nullptr;
    SubjDepthInfo* info = nullptr;
    for (const DepthEntry& e : depthEntries) {
        if (positions == nullptr || e.subjId != prevSubj) {
            // Depth restarts at 0 whenever the subject changes between consecutive entries.
            d = 0;
            prevSubj = e.subjId;
            positions = &depthMap[e.subjId];
            info = _findInfo(e.subjId);
        }
        if (info != nullptr) {
            info->minPos = std::min(info->minPos, e.pos);
            info->maxPos = std::max(info->maxPos, e.pos);
        }
        // Adds 1 at a start and subtracts 1 at an end. With intervals 1..10 and 5..20, positions
        // 1, 5, 10 and 20 get depths 1, 2, 1 and 0.
        d += e.isStart ? 1 : -1;
        // Entries arrive in position order: the last one at a position wins.
        positions->insert(positions->end(), std::make_pair(e.pos, 0))->second = d;
    }
    mapMade = true;
}

int DepthMap::depth(int subjId, int pos) {
    auto diter = depthMap.find(subjId);
    SAFE_ASSERT(diter != depthMap.end());
    auto piter = diter->second.find(pos);
    // This is an exact lookup: pos must already be an entry position of the subject.
    SAFE_ASSERT(piter != diter->second.end());
    return piter->second;
}

int DepthMap::getDepthAtPos(int subjId, int pos) {
    SAFE_ASSERT(depthEntries.size() >= 2);
    makeDepthMap();
    const SubjDepthInfo* info = _findInfo(subjId);
    if (info == nullptr || pos < info->minPos || pos > info->maxPos) return 0;

    // Finds the first entry at or after pos, then steps back when it lies past pos, because the
    // previous entry's depth holds up to the next one. With 1..10 and 5..20, pos 7 lands on 5 and
    // gives 2.
    entryCursor = depthEntries.lower_bound(DepthEntry{subjId, pos, pos, false, 0});
    if (entryCursor != depthEntries.begin() && entryCursor != depthEntries.end() && entryCursor->pos != pos)
        --entryCursor;
    if (entryCursor == depthEntries.end() || entryCursor->subjId != subjId) return 0;
    return depth(subjId, entryCursor->pos);
}

float DepthMap::getAvgDepthOfRegion(int subjId, int start, int end) {
    SAFE_ASSERT(depthEntries.size() >= 2);
    // -1 marks a subject with no interval, so callers can tell it apart from a real average of 0.
    if (_findInfo(subjId) == nullptr) return -1.0f;
    if (end < start) std::swap(start, end);
    if (start < 1) start = 1;
    makeDepthMap();

    // The depth is constant from one entry position up to the next; the
    // last entry position of a subject holds depth 0.
    int64_t sum = 0;
    auto diter = depthMap.find(subjId);
    SAFE_ASSERT(diter != depthMap.end());
    const std::map<int, int>& positions = diter->second;
    for (auto it = positions.begin(); it != positions.end(); ++it) {
        auto next = std::next(it);
        if (next == positions.end()) break;
        const int64_t lo = std::max<int64_t>(it->first, start);
        const int64_t hi = std::min<int64_t>((int64_t)next->first - 1, end);
        // Each step covers [position, next position - 1], clipped to the region. Depth 2 over 5..9
        // with region 7..12 adds 3 * 2 = 6.
        if (lo <= hi) sum += (hi - lo + 1) * it->second;
    }
    // Divides by the region length after start is clipped to 1, so a sum of 6 over 7..12 gives
    // 1.0.
    return (float)sum / (float)((int64_t)end - start + 1);
}

// Lists the ranges where depth stays at or below maxDepth. Each range ends just before a start
// entry lifts the depth above maxDepth, and restarts just after an end entry brings it back down.
// Returns false only when fewer than two entries exist.
bool DepthMap::coverageList(int subjId, int maxDepth, std::vector<std::pair<int, int>>& segments) {
    segments.clear();
    if (depthEntries.size() < 2) return false;
    makeDepthMap();

    // Kept as reports were made: the first segment starts at position 0 and
    // nothing is listed after the subject's last interval.
    bool open = true;
    int openStart = 0;
    int d = 0;
    for (auto it = depthEntries.lower_bound(DepthEntry{subjId, 0, 0, true, 0});
         it != depthEntries.end() && it->subjId == subjId; ++it) {
        if (it->isStart) {
            ++d;
            if (open && d > maxDepth) {
                // Single-position segments are not listed. With maxDepth 0 and intervals 10..20
                // and 30..40, the segments are (0,9) and (21,29).
                if (it->pos - 1 > openStart) segments.emplace_back(openStart, it->pos - 1);
                open = false;
            }
        } else {
            --d;
            if (!open && d <= maxDepth) {
                open = true;
                openStart = it->pos + 1;
            }
        }
    }
    SAFE_ASSERT(open);
    return true;
}

int DepthMap::getSubjIdFromAccno(const std::string& accno) {
    auto it = accnoToSubjId.find(accno);
    if (it != accnoToSubjId.end()) return it->second;
    // Each new accno gets subjCount plus one, and a known accno keeps its id.
    accnoToSubjId.emplace(accno, ++subjCount);
    return subjCount;
}
