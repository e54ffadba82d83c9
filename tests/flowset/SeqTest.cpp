/*
 * Tests the seq record API. Each record comes from seqNew, has its fields set through the seqSet
 * calls, and is read back only after every record exists, so a later record writing into an
 * earlier one's storage would fail a check. The second test checks two things: bytes stored by
 * reference stay the caller's buffer, and a head is copied when it is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "seq.h"

// Records share large blocks: every record must keep its own values and
// bytes across block boundaries, for records larger than a block and for
// empty ones.
TEST(Seq, RecordsKeepTheirOwnData) {
    // Sizes cover thousands of small records, one record of 40 MiB (size_t(40) << 20 = 41943040
    // bytes), more small ones after it, and empty records.
    const struct {
        const char* what;
        size_t numBytes;
        int count;
    } CASES[] = {
        {"many small records fill several blocks", 3001, 12000},
        {"a record larger than a block", size_t(40) << 20, 1},
        {"small records after the large one", 17, 100},
        {"empty record", 0, 3},
    };
    struct Kept {
        void* seq;
        std::string name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Kept> kept;
    int id = 0;
    for (const auto& c : CASES) {
        for (int i = 0; i < c.count; i++, id++) {
            Kept k;
            // The id % 7 tail gives names of different lengths, e.g. id 9 gives "R9xx".
            k.name = "R" + std::to_string(id) + std::string(id % 7, 'x');
            k.bytes.resize(c.numBytes);
            // Only every 997th byte is marked, with (id + b) cut to a byte, so large records stay
            // cheap to fill; an empty record gets no writes.
            for (size_t b = 0; b < k.bytes.size(); b += 997) k.bytes[b] = (unsigned char)(id + b);
            k.seq = seqNew();
            EXPECT_EQ(reinterpret_cast<uintptr_t>(k.seq) % alignof(uint64_t), 0u) << c.what;
            // A fresh record starts with id -1 and no accno.
            EXPECT_EQ(seqGetId(k.seq), -1);
            EXPECT_EQ(seqGetAccno(k.seq), nullptr);
            seqSetAccno(k.seq, k.name.c_str());
            seqSetBytes(k.seq, int(k.bytes.size()), k.bytes.data());
            seqSetId(k.seq, id);
            // Shifting by 33 puts the offset above 32 bits for every id from 1 on, e.g. id 1 gives
            // 8589934592, so the getter must keep all 64 bits.
            seqSetFileOffset(k.seq, uint64_t(id) << 33);
            seqSetMIDInfo(k.seq, id % 5, id % 3);
            kept.push_back(std::move(k));
        }
    }
    for (size_t i = 0; i < kept.size(); i++) {
        const Kept& k = kept[i];
        SCOPED_TRACE(k.name);
        // Ids run on across all cases, so each record's id equals its place in kept.
        EXPECT_EQ(seqGetId(k.seq), int(i));
        EXPECT_STREQ(seqGetAccno(k.seq), k.name.c_str());
        ASSERT_EQ(seqGetNumBytes(k.seq), int(k.bytes.size()));
        ASSERT_NE(seqGetBytes(k.seq), nullptr);
        EXPECT_TRUE(std::equal(k.bytes.begin(), k.bytes.end(), seqGetBytes(k.seq)));
        EXPECT_EQ(seqGetFileOffset(k.seq), uint64_t(i) << 33);
        EXPECT_EQ(seqGetMIDHandle(k.seq), int(i % 5));
        EXPECT_EQ(seqGetMIDIdx(k.seq), int(i % 3));
    }
}

// A record kept by reference is the caller's bytes, not a copy; a new head
// is a copy of its own, taken when it is set.
TEST(Seq, ReferencedRecordsAndTheirHeads) {
    std::vector<unsigned char> bytes(64);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (unsigned char)i;
    void* plain = seqNew();
    void* clipped = seqNew();
    seqSetBytesRef(plain, 64, bytes.data());
    seqSetBytesRef(clipped, 64, bytes.data());
    std::vector<unsigned char> head(bytes.begin(), bytes.begin() + SEQ_HEAD_BYTES);
    // The head is changed before seqSetHead and reset after it, so reading 0xAA later shows the
    // copy was taken at set time.
    head[8] = 0xAA;
    seqSetHead(clipped, head.data());
    head[8] = 0;
    // Changing the caller's bytes after both sets shows up in the plain record only through
    // pointer equality, which proves it holds no copy.
    bytes[1] = 0xBB;
    EXPECT_EQ(seqGetBytes(plain), bytes.data());
    // Setting a head leaves the byte count at the full 64.
    EXPECT_EQ(seqGetNumBytes(clipped), 64);
    EXPECT_EQ(seqGetHead(plain), nullptr);
    ASSERT_NE(seqGetHead(clipped), nullptr);
    EXPECT_EQ(seqGetHead(clipped)[8], 0xAA);
    // Head byte 1 is still 1 although bytes[1] is now 0xBB, so the head is not read through the
    // referenced bytes.
    EXPECT_EQ(seqGetHead(clipped)[1], 1);
}
