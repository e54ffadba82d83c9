// Two paths name the same file when they lead to one device and inode, or,
// for a name not there yet, to the one place writing it would create it:
// through hard and symbolic links, "..", and links whose target is missing
// (chains of them, relative targets taken from each link's directory).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "FileIdentity.h"
#include "PathLinks.h"
#include "TestSupport.h"

using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// file, hard -> file, soft -> file; dangle -> made (missing);
// sub/chain -> ../dangle (a chain ending at made); sub/far -> ../other/x
// (a missing target in a directory that is there); loop1 <-> loop2.
void layout(const TempDir& dir) {
    writeFile(dir.file("file"), "x");
    writeFile(dir.file("other"), "x");
    ASSERT_EQ(link(dir.file("file").c_str(), dir.file("hard").c_str()), 0);
    ASSERT_EQ(symlink("file", dir.file("soft").c_str()), 0);
    ASSERT_EQ(symlink("made", dir.file("dangle").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("dir").c_str(), 0755), 0);
    ASSERT_EQ(symlink("../dangle", dir.file("sub/chain").c_str()), 0);
    ASSERT_EQ(symlink("../dir/x", dir.file("sub/far").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("dir").c_str(), dir.file("dirlink").c_str()), 0);
    ASSERT_EQ(symlink("loop2", dir.file("loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", dir.file("loop2").c_str()), 0);
}

}  // namespace

TEST(FileIdentity, PathsToOneFileAreTheSame) {
    TempDir dir;
    layout(dir);
    const struct {
        const char* a;
        const char* b;
        bool same;
    } CASES[] = {
        {"file", "file", true},
        {"file", "hard", true},
        {"file", "soft", true},
        {"file", "sub/../file", true},
        {"file", "other", false},
        {"dangle", "made", true},           // the link's target, not there yet
        {"sub/chain", "made", true},        // a chain of two, relative to each link
        {"sub/chain", "dangle", true},
        {"sub/far", "dir/x", true},
        {"sub/far", "dirlink/x", true},     // the directory resolved
        {"sub/far", "sub/x", false},        // not the link's own directory
        {"dangle", "dangle2", false},
        {"made", "sub/made", false},
        {"soft", "dangle", false},          // a file there and a name not there
        {"loop1", "loop2", false},          // a loop leads nowhere to compare
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::string(c.a) + " and " + c.b);
        FileIdentity a = identifyFile(dir.file(c.a)), b = identifyFile(dir.file(c.b));
        EXPECT_EQ(sameFile(a, b), c.same);
        EXPECT_EQ(sameFile(b, a), c.same);
    }
    // Relative and absolute spellings meet.
    char* here = get_current_dir_name();
    const std::string cwd = here;
    free(here);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_TRUE(sameFile(identifyFile("dangle"), identifyFile(dir.file("made"))));
    EXPECT_TRUE(sameFile(identifyFile("./sub/chain"), identifyFile("made")));
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

TEST(FileIdentity, WhatAPathIs) {
    TempDir dir;
    layout(dir);
    FileIdentity file = identifyFile(dir.file("soft"));
    EXPECT_TRUE(file.exists);
    EXPECT_TRUE(file.regular);
    FileIdentity directory = identifyFile(dir.file("dirlink"));
    EXPECT_TRUE(directory.exists);
    EXPECT_FALSE(directory.regular);
    FileIdentity missing = identifyFile(dir.file("sub/chain"));
    EXPECT_FALSE(missing.exists);
    char* real = realpath(dir.path().c_str(), nullptr);
    EXPECT_EQ(missing.name, std::string(real) + "/made");
    free(real);

    std::string next;
    ASSERT_TRUE(followLink(dir.file("sub/chain"), next));
    EXPECT_EQ(next, dir.file("sub/../dangle"));
    ASSERT_TRUE(followLink(dir.file("dirlink"), next));
    EXPECT_EQ(next, dir.file("dir"));
    EXPECT_FALSE(followLink(dir.file("file"), next));
    EXPECT_FALSE(followLink(dir.file("nothing"), next));
}

// The first path added that names a file is the one found, by number.
TEST(FileIdentity, SetFindsTheFirstEarlierPath) {
    TempDir dir;
    layout(dir);
    FileIdentitySet set;
    for (const char* name : {"file", "dangle", "other", "hard", "made"}) set.add(identifyFile(dir.file(name)));
    const struct {
        const char* path;
        long found;
    } CASES[] = {{"soft", 0}, {"hard", 0}, {"sub/chain", 1}, {"other", 2}, {"dir/x", -1}, {"sub/other", -1}};
    for (const auto& c : CASES) EXPECT_EQ(set.find(identifyFile(dir.file(c.path))), c.found) << c.path;
}
