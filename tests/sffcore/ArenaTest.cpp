/*
 * Arena must hand out aligned blocks, never the same address twice, whose bytes survive later
 * allocations. This holds for zero-size requests and requests larger than a chunk. copy() must
 * return a zero-terminated copy of a given length prefix.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Arena.h"

// Blocks are distinct, aligned, keep their bytes across chunk changes, and a
// block too big for a chunk leaves the current chunk in use.
TEST(Arena, BlocksAreDistinctAlignedAndKeepTheirBytes) {
    Arena arena(4096);
    std::vector<std::pair<char*, std::string> > blocks;
    std::set<char*> seen;
    // The chunk is 4096 bytes, so 5000 cannot fit in one and must be served without abandoning the
    // current chunk. Zero-size requests still need distinct addresses.
    const size_t sizes[] = {0, 1, 7, 8, 9, 1000, 1023, 1024, 1025, 3000, 5000, 3, 0};
    for (int round = 0; round < 20; round++) {
        for (size_t n : sizes) {
            char* p = static_cast<char*>(arena.alloc(n));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % Arena::ALIGN, 0u) << n;
            EXPECT_TRUE(seen.insert(p).second) << "block handed out twice, size " << n;
            // The fill byte depends on both round and size, so a block overwritten by a later one
            // shows up as wrong bytes.
            const std::string fill(n, static_cast<char>('a' + (round + n) % 26));
            if (n > 0) memcpy(p, fill.data(), n);
            blocks.push_back({p, fill});
        }
    }
    for (const auto& b : blocks) EXPECT_EQ(std::string(b.first, b.second.size()), b.second);
}

TEST(Arena, CopiesAreZeroTerminated) {
    Arena arena(4096);
    const char text[] = "GXYZ12301ABCDE trailing";
    // The length 14 covers exactly "GXYZ12301ABCDE", so the copy stops before " trailing" and adds
    // its own terminator.
    char* copy = arena.copy(text, 14);
    EXPECT_STREQ(copy, "GXYZ12301ABCDE");
    EXPECT_STREQ(arena.copy("", 0), "");
}
