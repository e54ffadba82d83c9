// Per-reference depth of stored intervals (typically the spans of read pairs
// that mapped as true pairs): the depth at a position, the mean depth of a
// region and the segments whose depth stays at or below a limit. The depth
// table is built lazily from the intervals by the first query after a
// change. One thread at a time, queries included (they move the cursors).
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class DepthMap {
public:
    // One end of one interval.
    struct DepthEntry {
        int subjId;
        int pos;
        int otherPos;  // the interval's other end
        bool isStart;  // lower end
        int tag;       // the caller's value (0 in end entries); not compared
    };

    // By subject, position and other end; at equal values a start entry
    // comes first. The tag takes no part, so an interval is stored once.
    struct ltDepthEntry {
        bool operator()(const DepthEntry& a, const DepthEntry& b) const {
            if (a.subjId != b.subjId) return a.subjId < b.subjId;
            if (a.pos != b.pos) return a.pos < b.pos;
            if (a.otherPos != b.otherPos) return a.otherPos < b.otherPos;
            return a.isStart && !b.isStart;
        }
    };

    struct SubjDepthInfo {
        int minPos;
        int maxPos;
        int maxLength;  // longest interval of the subject, in positions
    };

    using EntrySet = std::set<DepthEntry, ltDepthEntry>;

    DepthMap() = default;
    // The cursors point into the map's own containers.
    DepthMap(const DepthMap&) = delete;
    DepthMap& operator=(const DepthMap&) = delete;

    // Stores [min(start, end), max(start, end)]; false for a one-position
    // interval or one already stored.
    bool addDepthEntry(int subjId, int start, int end, int tag);
    void makeDepthMap();
    // The depth after all entries at the greatest entry position not above
    // pos: an interval no longer counts at its own last position.
    int getDepthAtPos(int subjId, int pos);
    // -1.0 for a subject without intervals.
    float getAvgDepthOfRegion(int subjId, int start, int end);
    // Segments (first, last) of depth at most maxDepth; false when the map
    // holds no interval.
    bool coverageList(int subjId, int maxDepth, std::vector<std::pair<int, int>>& segments);
    // Ids of an own id space, handed out consecutively from 0.
    int getSubjIdFromAccno(const std::string& accno);

    int getMaxEntryLength() const { return maxEntryLength; }

    EntrySet depthEntries;
    EntrySet::const_iterator entryCursor = depthEntries.end();
    std::map<int, std::map<int, int>> depthMap;
    std::map<int, SubjDepthInfo> subjDepthInfo;
    std::map<int, SubjDepthInfo>::iterator infoCursor = subjDepthInfo.end();
    int maxEntryLength = 0;
    bool mapMade = false;
    int subjCount = -1;
    std::map<std::string, int> accnoToSubjId;

private:
    // The stored depth of an entry position of the subject.
    int depth(int subjId, int pos);
    // The subject's bounds record, or null.
    SubjDepthInfo* _findInfo(int subjId);
};
