/*
 * Tests ChimericSegmentMgr, which collects seven-number segments and groups them by their first
 * number. The manager sorts the segments when they are queried or written, sorting again after any
 * new add. writeAll prints one tab-separated line per segment in that order, and out-of-range
 * lookups end the process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ChimericSegmentMgr.h"

namespace {

std::string dump(ChimericSegmentMgr& mgr) {
    char* text = nullptr;
    size_t size = 0;
    // writeAll's output is captured in memory, and the buffer is freed after being copied out.
    FILE* f = open_memstream(&text, &size);
    mgr.writeAll(f);
    fclose(f);
    std::string out(text, size);
    free(text);
    return out;
}

TEST(ChimericSegmentMgrTest, EmptyManager) {
    ChimericSegmentMgr mgr;
    EXPECT_EQ(0, mgr.getNumSeqs());
    EXPECT_EQ(0, mgr.getNumSegmentsForSeq(0));
    EXPECT_EQ("", dump(mgr));
}

TEST(ChimericSegmentMgrTest, SortedAndGroupedBySequence) {
    ChimericSegmentMgr mgr;
    ChimericSegment segs[] = {{2, 5, 9, 10, 11, 12, -13}, {1, 7, 0, 1, 2, 3, 4}, {2, 3, 4, 5, 6, 7, 8}};
    for (ChimericSegment& s : segs) mgr.addSegment(s);
    // Lines are ordered by sequence, then by the second number: 3 before 5 within sequence 2.
    EXPECT_EQ("1\t7\t0\t1\t2\t3\t4\n"
              "2\t3\t4\t5\t6\t7\t8\n"
              "2\t5\t9\t10\t11\t12\t-13\n",
              dump(mgr));
    EXPECT_EQ(2, mgr.getNumSeqs());
    EXPECT_EQ(1, mgr.getNumSegmentsForSeq(1));
    EXPECT_EQ(2, mgr.getNumSegmentsForSeq(2));
    EXPECT_EQ(0, mgr.getNumSegmentsForSeq(3));
    EXPECT_EQ(5, mgr.getSegment(2, 1).sortKey2);

    // Adding after a query sorts again on the next one.
    ChimericSegment early = {2, 3, 1, 0, 0, 0, 0};
    mgr.addSegment(early);
    EXPECT_EQ(3, mgr.getNumSegmentsForSeq(2));
    // With equal second numbers the third decides: 1 comes before 4.
    EXPECT_EQ(1, mgr.getSegment(2, 0).sortKey3);
    EXPECT_EQ(4, mgr.getSegment(2, 1).sortKey3);
    EXPECT_EQ(7, mgr.getSegment(1, 0).sortKey2);
}

TEST(ChimericSegmentMgrDeathTest, SegmentOutOfRange) {
    ChimericSegmentMgr mgr;
    ChimericSegment s = {4, 0, 0, 0, 0, 0, 0};
    mgr.addSegment(s);
    // An index past the segments of a sequence, an unknown sequence or a negative index all fail
    // the same assertion.
    EXPECT_DEATH(mgr.getSegment(4, 1), "Assertion:  false");
    EXPECT_DEATH(mgr.getSegment(5, 0), "Assertion:  false");
    EXPECT_DEATH(mgr.getSegment(4, -1), "Assertion:  false");
}

}  // namespace
