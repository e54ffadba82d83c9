/*
 * Checks the run-time utilities: the big-endian writers of 1, 2 and 4 bytes, the copied settings
 * for flow order, key sequence, flow count and workspace, and leaving through doExit and die. The
 * first settings test expects the defaults of a fresh process: zero flows and no workspace. The
 * death tests expect an unset flow order and key sequence to stop the program. The workspace tests
 * check that leaving removes the workspace and what it holds. Nothing beside the workspace may be
 * removed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "Failure.h"
#include "RTUtil.h"
#include "TestSupport.h"

using namespace testsupport;

TEST(RTUtil, StoresBigEndian) {
    unsigned char b[4] = {0, 0, 0, 0};
    swriteuint2(b, 0x1234);
    EXPECT_EQ(b[0], 0x12);
    EXPECT_EQ(b[1], 0x34);
    swriteuint4(b, 0x01020304);
    EXPECT_EQ(std::vector<unsigned char>(b, b + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
    // A value with its top bit set must come out byte for byte, with nothing cut off.
    swriteuint4(b, 0xFFFFFFFE);
    EXPECT_EQ(std::vector<unsigned char>(b, b + 4), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFE}));
    // swriteuint1 keeps only the low byte, so 0x1AB stores 0xAB.
    swriteuint1(b, 0x1AB);
    EXPECT_EQ(b[0], 0xAB);
}

TEST(RTUtil, SettingsAreCopies) {
    // These are the defaults, before any setter has run in this process.
    EXPECT_EQ(RTGetNumFlows(), 0);
    EXPECT_EQ(RTGetWorkspace(), nullptr);
    char text[] = "TACG";
    RTSetFlowOrder(text);
    RTSetKeySequence(text);
    // Changing the caller's buffer after the set must not reach the stored text, so both setters
    // must keep their own copies.
    text[0] = 'G';
    EXPECT_STREQ(RTGetFlowOrder(), "TACG");
    EXPECT_STREQ(RTGetKeySequence(), "TACG");
    RTSetNumFlows(400);
    EXPECT_EQ(RTGetNumFlows(), 400);
}

TEST(RTUtilDeathTest, UnsetValuesAndExits) {
    // Reading an unset flow order or key sequence prints the message and exits with 255.
    EXPECT_EXIT(RTGetFlowOrder(), testing::ExitedWithCode(255), "^Error:  The flow order has not been set\\.\n$");
    EXPECT_EXIT(RTGetKeySequence(), testing::ExitedWithCode(255), "^Error:  The key sequence has not been set\\.\n$");
    EXPECT_EXIT(doExit(0), testing::ExitedWithCode(0), "^$");
    // doExit(-1) ends with status 255, the low byte of -1, and prints nothing.
    EXPECT_EXIT(doExit(-1), testing::ExitedWithCode(255), "^$");
}

TEST(RTUtilDeathTest, ExitRemovesTheWorkspaceWhateverItsName) {
    TempDir dir;
    // A quote in the name must neither break the removal nor run anything.
    std::string ws = dir.file("out.sff.work'; touch INJECTED; '");
    std::string sibling = dir.file("keep");
    std::string noTools = dir.file("empty-bin");
    // Makes the workspace, a subdirectory in it, a sibling that must survive, and an empty
    // directory that serves as the whole PATH.
    for (const std::string& d : {ws, ws + "/tmp", sibling, noTools}) ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    writeFile(ws + "/tmp/a.sff", "x");
    EXPECT_EXIT(
        {
            chdir(dir.path().c_str());
            // With no tools on the search path, only direct system calls
            // can remove the workspace.
            setenv("PATH", noTools.c_str(), 1);
            RTSetWorkspace(ws.c_str());
            doExit(3);
        },
        testing::ExitedWithCode(3), "^$");
    // The workspace is gone, its sibling stays, and the command quoted in its name never ran.
    EXPECT_FALSE(pathExists(ws));
    EXPECT_TRUE(pathExists(sibling));
    EXPECT_FALSE(pathExists(dir.file("INJECTED")));
}

TEST(RTUtilDeathTest, ExitThroughTheCoreFailurePathRemovesTheWorkspaceToo) {
    TempDir dir;
    std::string ws = dir.file("out.sff.work");
    ASSERT_EQ(mkdir(ws.c_str(), 0700), 0);
    writeFile(ws + "/a.sff", "x");
    // die prints its message and exits with 255; the workspace set in the child must be gone by
    // then.
    EXPECT_EXIT(
        {
            RTSetWorkspace(ws.c_str());
            die("Error:  Something failed.\n");
        },
        testing::ExitedWithCode(255), "^Error:  Something failed.\n$");
    EXPECT_FALSE(pathExists(ws));
}
