/*
 * Tests the run-region helpers. parseFileWithRegions splits an argument of the form "regions:path"
 * into a sorted region list without duplicates and the path, expanding a leading tilde. It ends
 * the program on a region of 1000 or more. linkRunRegionFlowsets finds the sff files of the wanted
 * regions under a run directory and links them into a destination directory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "RunRegions.h"
#include "TestSupport.h"

// The region list runs up to the first colon, so "5,1,5:a:b" keeps "a:b" as its path. An empty
// path, a reversed range, an empty item, an open range, a double range or a foreign separator
// makes the whole argument a plain path with no regions.
TEST(RunRegions, ParsesRegionListsOrTakesPlainPaths) {
    const struct {
        const char* argument;
        const char* path;
        std::vector<int> regions;
    } CASES[] = {
        {"1,3-5:run/dir", "run/dir", {1, 3, 4, 5}},
        {"7:x", "x", {7}},
        {"2-2,0:x", "x", {0, 2}},
        {"5,1,5:a:b", "a:b", {1, 5}},
        {"run/dir", "run/dir", {}},
        {"a1:x", "a1:x", {}},
        {"1:", "1:", {}},
        {"5-3:x", "5-3:x", {}},
        {"1,,2:x", "1,,2:x", {}},
        {"1,:x", "1,:x", {}},
        {"1-:x", "1-:x", {}},
        {"1-2-3:x", "1-2-3:x", {}},
        {"1;2:x", "1;2:x", {}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.argument);
        std::string path;
        std::vector<int> regions;
        // The return value is the number of distinct regions, so 0 marks an argument taken as a
        // plain path.
        EXPECT_EQ(parseFileWithRegions(nullptr, c.argument, path, regions), static_cast<int>(c.regions.size()));
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(regions, c.regions);
    }
}

// "~/" takes HOME itself, while "~name" takes the directory beside HOME: with HOME "/home/u1",
// "~u2" becomes "/home/u2".
TEST(RunRegions, ExpandsHomeWithoutLimit) {
    const char* saved = getenv("HOME");
    const std::string keep = saved ? saved : "";
    std::string path;
    std::vector<int> regions;
    setenv("HOME", "/home/u1", 1);
    parseFileWithRegions(nullptr, "1:~/data", path, regions);
    EXPECT_EQ(path, "/home/u1/data");
    parseFileWithRegions(nullptr, "1:~u2/data", path, regions);
    EXPECT_EQ(path, "/home/u2/data");
    // A HOME with no slash gives no parent directory for "~u2", so the path stays as written.
    setenv("HOME", "home", 1);
    parseFileWithRegions(nullptr, "1:~u2/data", path, regions);
    EXPECT_EQ(path, "~u2/data");
    // A HOME of over 20,000 characters is joined whole, so the expansion has no fixed buffer
    // limit.
    const std::string longHome = "/" + std::string(20000, 'h');
    setenv("HOME", longHome.c_str(), 1);
    parseFileWithRegions(nullptr, "1:~/d", path, regions);
    EXPECT_EQ(path, longHome + "/d");
    if (saved) setenv("HOME", keep.c_str(), 1);
    else unsetenv("HOME");
}

// Each case exits with code 255 and names the first region of 1000 or above. In "998-1001" that
// region is 1000, not the end of the range.
TEST(RunRegionsDeath, RegionAboveTheLimitEndsTheProgram) {
    std::string path;
    std::vector<int> regions;
    EXPECT_EXIT(parseFileWithRegions(nullptr, "1000:x", path, regions), testing::ExitedWithCode(255),
                "^Error: Invalid region:  1000\n$");
    EXPECT_EXIT(parseFileWithRegions(nullptr, "998-1001:x", path, regions), testing::ExitedWithCode(255),
                "^Error: Invalid region:  1000\n$");
    EXPECT_EXIT(parseFileWithRegions(nullptr, "2,12345678:x", path, regions), testing::ExitedWithCode(255),
                "^Error: Invalid region:  12345678\n$");
    EXPECT_EXIT(parseFileWithRegions(nullptr, "2147483647:x", path, regions), testing::ExitedWithCode(255),
                "^Error: Invalid region:  2147483647\n$");
}

// In these names a file's region is the two digits after a nine-character prefix, in a name ending
// in ".sff". "short01.sff", "ABCDEFG0x.sff" and the ".txt" file therefore belong to no region.
TEST(RunRegions, LinksRequestedRegionFiles) {
    testsupport::TempDir run, dest;
    EXPECT_EQ(mkdir((run.path() + "/sff").c_str(), 0700), 0);
    for (const char* name : {"ABCDEFG01.sff", "ABCDEFG02.sff", "XYZXYZX02.sff", "ABCDEFG03.sff", "short01.sff",
                             "ABCDEFG0x.sff", "ABCDEFG01.txt"})
        testsupport::writeFile(run.path() + "/sff/" + name, "data");
    // A file already at a link's name does not stop the link: it is replaced.
    testsupport::writeFile(dest.file("ABCDEFG01.sff"), "stale");  // replaced by the link

    // Each entry pairs a wanted region with the name found for it, and the call fills in the
    // names.
    std::vector<std::pair<int, std::string> > wanted = {{1, ""}, {2, ""}, {9, ""}};
    // Three links are made: one for region 1 and both files of region 2. Region 9 has no file and
    // keeps an empty name, and the region 3 file is not wanted.
    EXPECT_EQ(linkRunRegionFlowsets(run.path(), wanted, dest.path()), 3);
    EXPECT_EQ(wanted[0].second, "ABCDEFG01.sff");
    EXPECT_TRUE(wanted[1].second == "ABCDEFG02.sff" || wanted[1].second == "XYZXYZX02.sff");
    EXPECT_EQ(wanted[2].second, "");
    char target[4096] = {0};
    // The link holds the absolute path of the file under the run's sff directory.
    ASSERT_GT(readlink(dest.file("ABCDEFG01.sff").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), run.path() + "/sff/ABCDEFG01.sff");
    EXPECT_TRUE(testsupport::pathExists(dest.file("XYZXYZX02.sff")));
    EXPECT_FALSE(testsupport::pathExists(dest.file("ABCDEFG03.sff")));

    // A run directory with no sff subdirectory links nothing and returns 0.
    testsupport::TempDir noSff;
    EXPECT_EQ(linkRunRegionFlowsets(noSff.path(), wanted, dest.path()), 0);
}
