/*
 * removeTree must delete a directory tree depth first. It must remove symbolic links themselves
 * and never the files or directories they point to. A path full of shell syntax must be handled as
 * a plain name. Each edge path must give the expected result.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "FileTree.h"
#include "TestSupport.h"

using namespace testsupport;

TEST(FileTree, RemovesTreeButNotLinkTargets) {
    TempDir dir;
    std::string target = dir.file("run");
    // The name holds quotes, $(…) and a semicolon. If it ever went through a shell, "touch X"
    // would run and create X beside it, which the last check rules out.
    std::string tree = dir.file("a \"b\" $(touch X); 'c'");
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    writeFile(target + "/reads.sff", "data");
    ASSERT_EQ(mkdir(tree.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((tree + "/tmp").c_str(), 0700), 0);
    writeFile(tree + "/tmp/a.sff", "x");
    ASSERT_EQ(symlink((target + "/reads.sff").c_str(), (tree + "/file.sff").c_str()), 0);
    // The link to a directory inside the tree must be unlinked, not descended into, or the
    // target's reads.sff would be deleted.
    ASSERT_EQ(symlink(target.c_str(), (tree + "/tmp/dir").c_str()), 0);

    EXPECT_TRUE(removeTree(tree.c_str()));
    EXPECT_FALSE(pathExists(tree));
    EXPECT_EQ(readFile(target + "/reads.sff"), "data");
    EXPECT_FALSE(pathExists(dir.file("X")));
}

TEST(FileTree, EdgePaths) {
    TempDir dir;
    writeFile(dir.file("plain"), "x");
    ASSERT_EQ(mkdir(dir.file("kept").c_str(), 0700), 0);
    ASSERT_EQ(symlink(dir.file("kept").c_str(), dir.file("link").c_str()), 0);
    // A missing path counts as success. A link to a directory removes only the link, so "kept"
    // remains. A path through a plain file fails, yet it does not exist afterwards.
    const struct {
        const char* what;
        std::string path;
        bool ok;
        bool gone;
    } CASES[] = {
        {"missing path", dir.file("none"), true, true},
        {"plain file", dir.file("plain"), true, true},
        {"link to a directory", dir.file("link"), true, true},
        {"path through a file", dir.file("plain2/x"), false, true},
    };
    // plain2 is created after the cases are built but before they run; the cases hold only path
    // strings.
    writeFile(dir.file("plain2"), "x");
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(removeTree(c.path.c_str()), c.ok);
        EXPECT_EQ(!pathExists(c.path), c.gone);
    }
    EXPECT_TRUE(pathExists(dir.file("kept")));
    EXPECT_TRUE(pathExists(dir.file("plain2")));
}
