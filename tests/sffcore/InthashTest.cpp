/*
 * The string-keyed int table is tested here. A missing key reads as -1. A second add replaces the
 * value. The empty key is valid. A stored -1 can only be told from a missing key with
 * inthashExists. Keys added with flag 1 are kept independent of the caller's buffer. Hundreds of
 * thousands of keys, including high-byte and very long ones, are found again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inthash.h"

TEST(Inthash, AddGetExistsReplace) {
    void* t = inthashNew();
    EXPECT_EQ(inthashGet(t, "A"), -1);
    EXPECT_EQ(inthashExists(t, "A"), 0);
    inthashAdd(t, "A", 5, 1);
    inthashAdd(t, "", 7, 1);
    inthashAdd(t, "A", 9, 1);  // second value wins, one entry
    EXPECT_EQ(inthashGet(t, "A"), 9);
    EXPECT_EQ(inthashGet(t, ""), 7);
    EXPECT_EQ(inthashExists(t, "AB"), 0);
    // A stored -1 looks like a missing key to inthashGet alone.
    inthashAdd(t, "M", -1, 1);
    EXPECT_EQ(inthashGet(t, "M"), -1);
    EXPECT_EQ(inthashExists(t, "M"), 1);
}

TEST(Inthash, CopiedKeysOutliveTheCallersBuffer) {
    void* t = inthashNew();
    char buf[16] = "KEY1";
    inthashAdd(t, buf, 1, 1);
    // The buffer now reads "KEY2". KEY1 must still be found, because adding with flag 1 kept the
    // key apart from buf.
    buf[3] = '2';
    inthashAdd(t, buf, 2, 1);
    EXPECT_EQ(inthashGet(t, "KEY1"), 1);
    EXPECT_EQ(inthashGet(t, "KEY2"), 2);
    static const char kept[] = "KEPT";
    // Here flag 0 is used only with a key in static storage, which lasts as long as the table.
    inthashAdd(t, kept, 3, 0);
    EXPECT_EQ(inthashGet(t, "KEPT"), 3);
}

TEST(Inthash, ManyKeysAndHighBytes) {
    void* t = inthashNew();
    std::vector<std::string> keys;
    for (int i = 0; i < 300000; i++) keys.push_back("GXYZ123" + std::to_string(i));
    // Bytes of 0x80 and above, and a 5000-byte key, must hash and compare like any others.
    keys.push_back("\xFF\xFE\x80 high");
    keys.push_back(std::string(5000, '\xFF'));
    for (size_t i = 0; i < keys.size(); i++) inthashAdd(t, keys[i].c_str(), int(i), 1);
    for (size_t i = 0; i < keys.size(); i++) ASSERT_EQ(inthashGet(t, keys[i].c_str()), int(i)) << i;
    // The last generated key uses i = 299999, so "GXYZ123300000" was never added.
    EXPECT_EQ(inthashExists(t, "GXYZ123300000"), 0);
}
