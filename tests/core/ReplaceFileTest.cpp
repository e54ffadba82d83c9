// Writing a file beside its path and renaming it into place: the content
// lands whole, no temporary file stays, and the file gets the mode a plainly
// created file would have under the process's umask.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "ReplaceFile.h"
#include "TestSupport.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

TEST(ReplaceFile, ReplacesWholeWithTheUmaskMode) {
    const struct { mode_t umaskValue; mode_t expected; } CASES[] = {{022, 0644}, {027, 0640}, {077, 0600}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.umaskValue);
        TempDir dir;
        const std::string path = dir.file("state");
        writeFile(path, std::string(100, 'x'));
        const mode_t old = umask(c.umaskValue);
        std::string temp;
        FILE* fp = openReplacement(path, temp);
        ASSERT_NE(fp, nullptr);
        fputs("new\n", fp);
        EXPECT_TRUE(commitReplacement(fp, temp, path));
        umask(old);
        EXPECT_EQ(readFile(path), "new\n");
        EXPECT_FALSE(testsupport::pathExists(temp));
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.expected);
    }
}

TEST(ReplaceFile, MissingDirectoryGivesNoFile) {
    TempDir dir;
    std::string temp;
    EXPECT_EQ(openReplacement(dir.file("missing/state"), temp), nullptr);
}

}  // namespace
