#include <gtest/gtest.h>

#include <string>

#include "StringSet.h"

namespace {

TEST(StringSet, IdsInAnyOrderAndSkippedIdsAreNull) {
    StringSet set;
    set.put(5, "read5", 5);
    set.put(2, "read2xx", 5);  // only the given length is stored
    set.put(0, "", 0);
    ASSERT_EQ(set.pageIds.size(), 6u);
    EXPECT_STREQ(set.get(5), "read5");
    EXPECT_STREQ(set.get(2), "read2");
    EXPECT_STREQ(set.get(0), "");
    EXPECT_EQ(set.get(1), nullptr);
    EXPECT_EQ(set.get(4), nullptr);
    // Putting again re-points the id; the old text stays where it was.
    const char* old = set.get(5);
    set.put(5, "again", 5);
    EXPECT_STREQ(set.get(5), "again");
    EXPECT_STREQ(old, "read5");
}

TEST(StringSet, PageBoundaries) {
    StringSet set;
    for (int i = 0; i < 32767; i++) set.put(i, "x", 1);
    EXPECT_EQ(set.pages.size(), 1u);
    EXPECT_EQ(set.curPageUsed, 65534);
    set.put(32767, "y", 1);
    EXPECT_EQ(set.pages.size(), 2u);
    EXPECT_EQ(set.curPageUsed, 2);

    // A text longer than a page gets a page exactly its size plus the NUL.
    std::string big(70000, 'b');
    set.put(40000, big.data(), (int)big.size());
    EXPECT_EQ(set.pages.size(), 3u);
    EXPECT_EQ(set.curPageSize, 70001);
    EXPECT_EQ(std::string(set.get(40000)), big);
    set.put(40001, "next", 4);
    EXPECT_EQ(set.pages.size(), 4u);
    EXPECT_EQ(set.curPageSize, 65535);
    EXPECT_STREQ(set.get(32767), "y");
    EXPECT_STREQ(set.get(12345), "x");

    set.clear();
    EXPECT_EQ(set.pageIds.size(), 0u);
    EXPECT_EQ(set.pages.size(), 0u);
    set.put(1, "z", 1);
    EXPECT_STREQ(set.get(1), "z");
}

TEST(StringSetDeathTest, GetOutsideTheIdsIsAnInternalError) {
    StringSet set;
    set.put(0, "a", 1);
    EXPECT_DEATH(set.get(1), "i >= 0 && i < \\(int\\) pageIds.size\\(\\)");
}

}  // namespace
