// Region prefixes of run-directory arguments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "regions.h"

// Each row gives an argument, the regions expected (the return value is their count) and the path
// left over. A range expands and a repeat folds away, so "3-5,4" gives 3, 4 and 5. A reversed
// range, trailing comma, double range, stray letter or empty path gives no regions, and the whole
// argument stays the path. Only the first colon splits, so "1:a:b" keeps "a:b".
TEST(Regions, PrefixesAndPaths) {
    const struct {
        const char* argument;
        std::vector<int> regions;
        const char* path;
    } cases[] = {
        {"1,3-5,7:R_dir/D_dir", {1, 3, 4, 5, 7}, "R_dir/D_dir"},
        {"3-5,4:dir", {3, 4, 5}, "dir"},
        {"0,999:d", {0, 999}, "d"},
        {"5-3:dir", {}, "5-3:dir"},
        {"1,:dir", {}, "1,:dir"},
        {"1-2-3:dir", {}, "1-2-3:dir"},
        {"a1:dir", {}, "a1:dir"},
        {"1x:dir", {}, "1x:dir"},
        {"12:", {}, "12:"},
        {"R_dir/D_dir", {}, "R_dir/D_dir"},
        {"1:a:b", {1}, "a:b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        std::string path;
        // Seeded with 42 so the test sees the function clear the vector rather than append to it.
        std::vector<int> regions = {42};
        EXPECT_EQ(parseFileWithRegions(c.argument, path, regions), int(c.regions.size()));
        EXPECT_EQ(regions, c.regions);
        EXPECT_EQ(path, c.path);
    }
}

// With HOME at /home/user1, a leading ~ becomes HOME and ~user2 becomes /home/user2. Under /root,
// ~user2 stays as written. A ~ later in the path is left alone.
TEST(Regions, HomeDirectories) {
    const struct {
        const char* home;
        const char* argument;
        const char* path;
    } cases[] = {
        {"/home/user1", "1:~/runs", "/home/user1/runs"},
        {"/home/user1", "1:~user2/runs", "/home/user2/runs"},
        {"/root", "1:~user2/runs", "~user2/runs"},
        {"/home/user1", "1:runs/~x", "runs/~x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        // setenv changes HOME for the rest of this process, not just this row.
        setenv("HOME", c.home, 1);
        std::string path;
        std::vector<int> regions;
        parseFileWithRegions(c.argument, path, regions);
        EXPECT_EQ(path, c.path);
    }
}

TEST(RegionsDeathTest, RegionsAbove999) {
    for (const char* argument : {"1000:dir", "5-1200:dir"}) {
        SCOPED_TRACE(argument);
        // The message names the first number above 999: 1000 in the first argument, and 1200, the
        // end of the range, in the second.
        std::string expected = std::string("Error: Invalid region:  ") + (argument[0] == '1' ? "1000" : "1200") + "\n";
        EXPECT_EXIT(
            {
                std::string path;
                std::vector<int> regions;
                parseFileWithRegions(argument, path, regions);
            },
            testing::ExitedWithCode(255), testing::Eq(expected));
    }
}
