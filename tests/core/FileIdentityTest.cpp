// Two paths name the same file when they lead to one device and inode, or,
// for a name not there yet, to the one place writing it would create it:
// one directory (by device and inode) and one last component, through hard
// and symbolic links, "..", bind mounts, and links whose target is missing
// (chains of them, relative targets taken from each link's directory).
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "FileIdentity.h"
#include "PathLinks.h"
#include "PathNames.h"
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
    // A name not there yet: its directory's device and inode, and its last
    // component, whichever way the directory is reached.
    struct stat top;
    ASSERT_EQ(stat(dir.path().c_str(), &top), 0);
    for (const char* path : {"sub/chain", "made", "sub/../made", "dirlink/../made/"}) {
        SCOPED_TRACE(path);
        FileIdentity missing = identifyFile(dir.file(path));
        EXPECT_FALSE(missing.exists);
        EXPECT_EQ(missing.dev, top.st_dev);
        EXPECT_EQ(missing.ino, top.st_ino);
        EXPECT_EQ(missing.name, "made");
    }

    std::string next;
    ASSERT_TRUE(followLink(dir.file("sub/chain"), next));
    EXPECT_EQ(next, dir.file("sub/../dangle"));
    ASSERT_TRUE(followLink(dir.file("dirlink"), next));
    EXPECT_EQ(next, dir.file("dir"));
    EXPECT_FALSE(followLink(dir.file("file"), next));
    EXPECT_FALSE(followLink(dir.file("nothing"), next));
}

// A name resolves to its absolute name only where that is the file the
// kernel found by it: another file there gives "", and a name that leads
// nowhere fails with the reason.
TEST(FileIdentity, ResolvedOnlyAsTheFileFound) {
    TempDir dir;
    layout(dir);
    char* top = realpath(dir.path().c_str(), nullptr);
    ASSERT_NE(top, nullptr);
    const std::string real = top;
    free(top);
    const FileIdentity file = identifyFile(dir.file("file"));
    const struct {
        const char* path;
        FileIdentity found;
        int error;  // of a name that cannot be resolved
        std::string resolved;
    } CASES[] = {
        {"soft", file, 0, real + "/file"},
        {"sub/../hard", file, 0, real + "/hard"},
        {"dirlink/", identifyFile(dir.file("dir")), 0, real + "/dir"},
        {"other", file, 0, ""},
        {"dangle", file, ENOENT, ""},
        {"loop1", file, ELOOP, ""},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.path);
        std::string resolved = "stale";
        errno = 0;
        const bool found = resolveAsFound(dir.file(c.path).c_str(), c.found, resolved);
        const int error = errno;
        EXPECT_EQ(found, c.error == 0);
        if (!found) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(resolved, c.resolved);
    }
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

// A directory bind-mounted at a second place is one directory: a name not
// there yet meets its twin through either place, and through a link into
// the other.
TEST(FileIdentity, NamesNotThereYetMeetThroughABindMount) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("A").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("B").c_str(), 0755), 0);
    if (mount(dir.file("A").c_str(), dir.file("B").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here";
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{dir.file("B")};  // before the directory is removed
    ASSERT_EQ(symlink("../B/x.fna", dir.file("A/x.qual").c_str()), 0);
    EXPECT_TRUE(sameFile(identifyFile(dir.file("A/x.fna")), identifyFile(dir.file("B/x.fna"))));
    EXPECT_TRUE(sameFile(identifyFile(dir.file("A/x.fna")), identifyFile(dir.file("A/x.qual"))));
    EXPECT_FALSE(sameFile(identifyFile(dir.file("A/x.fna")), identifyFile(dir.file("B/y.fna"))));
}

// The directory and the last component of a path are its two halves as the
// kernel makes a name: trailing slashes belong to neither.
TEST(PathNames, DirectoryAndLastComponentAgree) {
    const struct {
        const char* path;
        const char* directory;
        const char* last;
    } CASES[] = {
        {"name", ".", "name"},        {"dir/name", "dir", "name"}, {"dir/name/", "dir", "name"},
        {"dir/name//", "dir", "name"}, {"/name", "/", "name"},     {"/dir/name/", "/dir", "name"},
        {"/", "/", ""},               {"", ".", ""},               {"./name", ".", "name"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(pathDirectory(c.path), c.directory);
        EXPECT_EQ(pathLastComponent(c.path), c.last);
    }
}
