// Writing a file beside its path and renaming it into place: the content
// lands whole, no temporary file stays, a new file gets the mode a plainly
// created file would have under the process's umask, and the replacement of
// a file keeps its permission bits, owner and group.
#include <gtest/gtest.h>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "ReplaceFile.h"
#include "TestSupport.h"

using testsupport::namesIn;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

void replaceWith(const std::string& path, const std::string& text) {
    StreamReplacement temp;
    FILE* fp = openReplacement(path, temp);
    ASSERT_NE(fp, nullptr) << path;
    fputs(text.c_str(), fp);
    EXPECT_TRUE(commitReplacement(fp, temp, path));
    EXPECT_FALSE(testsupport::pathExists(temp.tempPath));
}

}  // namespace

TEST(ReplaceFile, NewFileGetsTheUmaskMode) {
    const struct { mode_t umaskValue; mode_t expected; } CASES[] = {{022, 0644}, {027, 0640}, {077, 0600}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.umaskValue);
        TempDir dir;
        const std::string path = dir.file("state");
        const mode_t old = umask(c.umaskValue);
        replaceWith(path, "new\n");
        umask(old);
        EXPECT_EQ(readFile(path), "new\n");
        EXPECT_EQ(testsupport::modeOf(path), c.expected);
    }
}

// The earlier file's mode whatever the umask; with root also its owner and
// group, and with them the set-user and set-group bits.
TEST(ReplaceFile, ReplacementKeepsModeOwnerAndGroup) {
    const bool root = geteuid() == 0;
    const struct {
        mode_t mode;
        uid_t uid;  // as root: the owner and group given to the earlier file
        gid_t gid;
    } CASES[] = {
        {0600, 65534, 65534}, {0640, 0, 65534}, {0755, 65534, 0}, {0444, 0, 0}, {02750, 65534, 65534},
        {04755, 65534, 0}, {01644, 0, 0},
    };
    const mode_t oldMask = umask(022);
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        const std::string path = dir.file("state");
        writeFile(path, std::string(100, 'x'));
        if (root) {
            ASSERT_EQ(chown(path.c_str(), c.uid, c.gid), 0);
        }
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        struct stat before, after;
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        replaceWith(path, "new\n");
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(readFile(path), "new\n");
        EXPECT_NE(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
    }
    umask(oldMask);
}

// A user's own set-user and set-group bits stay: writing the data clears
// them, so they are given back before the rename.
TEST(ReplaceFile, AUserKeepsTheSetIdBitsOfItsOwnFile) {
    for (mode_t mode : {04755, 02775, 06750, 04700}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        const std::string path = dir.file("state");
        writeFile(path, std::string(100, 'x'));
        testsupport::ActingAsNobody::hand(dir.path());
        testsupport::ActingAsNobody::hand(path);  // which clears set-id bits
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        {
            testsupport::ActingAsNobody nobody;
            replaceWith(path, "new\n");
        }
        EXPECT_EQ(readFile(path), "new\n");
        EXPECT_EQ(testsupport::modeOf(path), mode);
    }
}

// Names up to the directory's limit are replaced: the temporary name is cut
// to fit beside them, and stays unique.
TEST(ReplaceFile, NamesAtTheLengthLimit) {
    TempDir dir;
    const long most = pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(most, 16);
    for (long length : {most - 8, most - 7, most - 6, most - 1, most}) {
        SCOPED_TRACE(length);
        const std::string name(size_t(length), 'n');
        writeFile(dir.file(name), "old");
        StreamReplacement temp1, temp2;
        FILE* fp1 = openReplacement(dir.file(name), temp1);
        FILE* fp2 = openReplacement(dir.file(name), temp2);
        ASSERT_NE(fp1, nullptr);
        ASSERT_NE(fp2, nullptr);
        EXPECT_NE(temp1.tempPath, temp2.tempPath);
        EXPECT_LE(temp1.tempPath.size() - dir.path().size() - 1, size_t(most));
        EXPECT_EQ(temp1.tempPath.compare(0, dir.path().size() + 1, dir.path() + "/"), 0);
        fputs("one", fp1);
        fputs("two", fp2);
        EXPECT_TRUE(commitReplacement(fp1, temp1, dir.file(name)));
        EXPECT_TRUE(commitReplacement(fp2, temp2, dir.file(name)));
        EXPECT_EQ(readFile(dir.file(name)), "two");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
        unlink(dir.file(name).c_str());
    }
    // A name the directory does not take gets no temporary file either.
    StreamReplacement temp;
    EXPECT_EQ(openReplacement(dir.file(std::string(size_t(most) + 1, 'n')), temp), nullptr);
}

TEST(ReplaceFile, MissingDirectoryGivesNoFile) {
    TempDir dir;
    StreamReplacement temp;
    EXPECT_EQ(openReplacement(dir.file("missing/state"), temp), nullptr);
}

// What the replacement keeps is the file at the name when it was opened:
// whatever another user puts there while the data is written, a file of
// any mode or a link to a set-user-id file, sets nothing.
TEST(ReplaceFile, KeepsTheFileThatWasThereWhenOpened) {
    const struct {
        const char* what;
        bool earlier;  // a file of mode 0640 is there when it is opened
        std::function<void(const TempDir&)> meanwhile;
        mode_t mode;
    } CASES[] = {
        {"a new name, then a file of mode 777", false,
         [](const TempDir& d) {
             writeFile(d.file("out"), "planted");
             chmod(d.file("out").c_str(), 0777);
         },
         0644},
        {"a new name, then a link to a set-user-id file", false,
         [](const TempDir& d) {
             writeFile(d.file("setuid"), "planted");
             chmod(d.file("setuid").c_str(), 04755);
             symlink("setuid", d.file("out").c_str());
         },
         0644},
        {"a file of mode 640, then one of mode 4777", true,
         [](const TempDir& d) {
             unlink(d.file("out").c_str());
             writeFile(d.file("out"), "planted");
             chmod(d.file("out").c_str(), 04777);
         },
         0640},
    };
    const mode_t oldMask = umask(022);
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.earlier) {
            writeFile(dir.file("out"), "earlier");
            chmod(dir.file("out").c_str(), 0640);
        }
        StreamReplacement temp;
        FILE* fp = openReplacement(dir.file("out"), temp);
        ASSERT_NE(fp, nullptr);
        fputs("new\n", fp);
        c.meanwhile(dir);
        EXPECT_TRUE(commitReplacement(fp, temp, dir.file("out")));
        EXPECT_EQ(readFile(dir.file("out")), "new\n");
        EXPECT_EQ(testsupport::modeOf(dir.file("out")), c.mode);
    }
    umask(oldMask);
}
