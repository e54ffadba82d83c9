// The segments into which chimeric sequences are resolved: fixed records of
// seven integers, kept sorted and grouped by sequence on demand.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

struct ChimericSegment {
    int32_t seqId;  // grouping key, non-negative
    int32_t sortKey2;
    int32_t sortKey3;
    int32_t payload1;
    int32_t payload2;
    int32_t payload3;
    int32_t payload4;
};

// Strict less-than on (seqId, sortKey2, sortKey3).
bool sortChimericSegmentsFn(const ChimericSegment& a, const ChimericSegment& b);

class ChimericSegmentMgr {
public:
    ChimericSegmentMgr() : prepared(false) {}

    void addSegment(ChimericSegment& segment);
    // Sorts the segments and indexes each sequence's first one; once per
    // change.
    void prep();
    // One line of seven tab-separated integers per segment, in sorted order.
    void writeAll(FILE* out);
    int getNumSeqs();
    int getNumSegmentsForSeq(int seqId);
    // The k-th segment (from 0) of a sequence; an unknown id or k out of
    // range is an internal error.
    const ChimericSegment& getSegment(int seqId, int k);

    std::vector<ChimericSegment> segments;
    std::map<int, int> firstIndex;
    bool prepared;

private:
    // One past the last segment of the sequence whose entry is `it`.
    int _endOf(std::map<int, int>::const_iterator it) const;
};
