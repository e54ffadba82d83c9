// The kernel's protection of links: a link in a sticky directory that
// anyone may write is followed only by its owner, or when the directory's
// owner owns it, and only while the protection is on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "LinkProtection.h"
#include "TestSupport.h"

using testsupport::TempDir;
using testsupport::writeFile;

namespace {

const uid_t ME = 1000, DIR_OWNER = 2000, OTHER = 3000;

struct stat directory(uid_t owner, mode_t mode) {
    struct stat dir = {};
    dir.st_uid = owner;
    dir.st_mode = S_IFDIR | mode;
    return dir;
}

}  // namespace

TEST(LinkProtection, TheRule) {
    const struct {
        const char* link;
        uid_t linkOwner;
        mode_t dirMode;
        bool on;
        bool forbidden;
    } CASES[] = {
        {"another user's link in /tmp", OTHER, 01777, true, true},
        {"... with the protection off", OTHER, 01777, false, false},
        {"... in a directory that is not sticky", OTHER, 0777, true, false},
        {"... in a sticky directory only its group may write", OTHER, 01775, true, false},
        {"... in a sticky directory others may only read", OTHER, 01755, true, false},
        {"the follower's own link", ME, 01777, true, false},
        {"the directory owner's link", DIR_OWNER, 01777, true, false},
        {"the directory owner's link, protection off", DIR_OWNER, 01777, false, false},
        {"root's link in a directory root does not own", 0, 01777, true, true},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(linkFollowForbidden(c.linkOwner, directory(DIR_OWNER, c.dirMode), ME, c.on), c.forbidden);
    }
    // Root is not exempt: it may not follow another user's link either.
    EXPECT_TRUE(linkFollowForbidden(OTHER, directory(DIR_OWNER, 01777), 0, true));
}

TEST(LinkProtection, TheSettingIsReadFromItsFile) {
    TempDir dir;
    const struct {
        const char* text;
        bool on;
    } CASES[] = {{"1\n", true}, {"2\n", true}, {"0\n", false}, {"", false}, {"x\n", false}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.text);
        writeFile(dir.file("setting"), c.text);
        EXPECT_EQ(linkProtectionOn(dir.file("setting").c_str()), c.on);
    }
    EXPECT_FALSE(linkProtectionOn(dir.file("missing").c_str()));
}

// Links on disk: whose they are and where, the setting from a file the test
// writes. Giving a link to another user needs root.
TEST(LinkProtection, LinksOnDisk) {
    TempDir dir;
    writeFile(dir.file("on"), "1\n");
    writeFile(dir.file("off"), "0\n");
    writeFile(dir.file("target"), "x");
    const uid_t me = geteuid();
    const bool root = me == 0;
    const struct {
        const char* where;
        mode_t dirMode;
        uid_t dirOwner, linkOwner;
        const char* setting;
        bool forbidden;
    } CASES[] = {
        {"own link in a sticky world-writable directory", 01777, me, me, "on", false},
        {"own link, protection off", 01777, me, me, "off", false},
        {"another user's link in a sticky world-writable directory", 01777, 65534, 4000, "on", true},
        {"... with the protection off", 01777, 65534, 4000, "off", false},
        {"... in a directory that is not sticky", 0777, 65534, 4000, "on", false},
        {"... in a sticky directory others may not write", 01775, 65534, 4000, "on", false},
        {"the directory owner's link", 01777, 65534, 65534, "on", false},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.where);
        if (!root && (c.dirOwner != me || c.linkOwner != me)) continue;
        const std::string s = dir.file("s");
        ASSERT_EQ(mkdir(s.c_str(), 0700), 0);
        ASSERT_EQ(symlink(dir.file("target").c_str(), (s + "/link").c_str()), 0);
        if (root) {
            ASSERT_EQ(lchown((s + "/link").c_str(), c.linkOwner, c.linkOwner), 0);
            ASSERT_EQ(chown(s.c_str(), c.dirOwner, c.dirOwner), 0);
        }
        ASSERT_EQ(chmod(s.c_str(), c.dirMode), 0);
        const std::string setting = dir.file(c.setting);
        EXPECT_EQ(linkFollowForbidden(s + "/link", setting.c_str()), c.forbidden);
        // Not a link: nothing to follow.
        EXPECT_FALSE(linkFollowForbidden(dir.file("target"), setting.c_str()));
        EXPECT_FALSE(linkFollowForbidden(s + "/missing", setting.c_str()));
        testsupport::removeTree(s);
    }
}

// A link is judged in the directory that holds it, reached through any link
// on the way, as the kernel reaches it: the kernel follows a directory link
// in the middle of a path even where it would refuse it as the last one.
TEST(LinkProtection, ALinkReachedThroughADirectoryLink) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the links to another user";
    testsupport::KernelProtection protection("protected_symlinks", 1);
    if (!protection.set()) GTEST_SKIP() << "cannot turn the protection of links on";
    TempDir dir;
    writeFile(dir.file("target"), "x");
    const std::string s = dir.file("s");
    ASSERT_EQ(mkdir(s.c_str(), 0755), 0);
    ASSERT_EQ(chown(s.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(s.c_str(), 01777), 0);
    ASSERT_EQ(symlink(dir.file("target").c_str(), (s + "/link").c_str()), 0);
    ASSERT_EQ(symlink(".", (s + "/here").c_str()), 0);
    for (const char* name : {"link", "here"}) ASSERT_EQ(lchown((s + "/" + name).c_str(), 4000, 4000), 0);
    const std::string path = s + "/here/link";
    EXPECT_TRUE(linkFollowForbidden(path));
    // As the kernel has it.
    EXPECT_EQ(open(path.c_str(), O_RDONLY | O_CLOEXEC), -1);
    EXPECT_EQ(errno, EACCES);
}
