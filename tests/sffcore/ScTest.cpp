// The read collection numbers records through the owner's seqSetId; this
// test is the owner here.
#include <gtest/gtest.h>

#include <vector>

#include "sc.h"

namespace {

// id stays -1 until a collection numbers the record through seqSetId.
struct TestRecord {
    int id = -1;
};

}  // namespace

// Defined here to meet the collection's call into its owner; it stores the index the collection
// assigns.
void seqSetId(void* seq, int id) { static_cast<TestRecord*>(seq)->id = id; }

// 200001 adds make the collection grow. Each add returns the new index, which also lands in the
// record. Every 997th record and the last are spot-checked.
TEST(Sc, AddsNumbersAndGrows) {
    void* sc = scNew();
    EXPECT_EQ(scGetNumSeq(sc), 0);
    std::vector<TestRecord> records(200001);
    for (size_t i = 0; i < records.size(); i++) ASSERT_EQ(scAddSeq(sc, &records[i]), int(i));
    EXPECT_EQ(scGetNumSeq(sc), 200001);
    for (size_t i = 0; i < records.size(); i += 997) {
        EXPECT_EQ(scGetSeq(sc, int(i)), &records[i]);
        EXPECT_EQ(records[i].id, int(i));
    }
    EXPECT_EQ(scGetSeq(sc, 200000), &records[200000]);
}

// b goes in at 1 in all, then at 0 in picked. seqSetId overwrites id, so b keeps only 0, while all
// still holds b at 1.
TEST(Sc, ARecordTakesItsIndexInTheLastCollection) {
    TestRecord a, b;
    void* all = scNew();
    void* picked = scNew();
    scAddSeq(all, &a);
    scAddSeq(all, &b);
    scAddSeq(picked, &b);
    EXPECT_EQ(b.id, 0);
    EXPECT_EQ(scGetSeq(all, 1), &b);
}

TEST(ScDeathTest, IndexOutsideTheCollection) {
    TestRecord a;
    void* sc = scNew();
    scAddSeq(sc, &a);
    // Below zero, one past the last, and far out: each exits with 255.
    for (int index : {-1, 1, 100000}) {
        SCOPED_TRACE(index);
        EXPECT_EXIT(scGetSeq(sc, index), testing::ExitedWithCode(255), "^Error:  Invalid parameter in scGetSeq\\.\n$");
    }
}
