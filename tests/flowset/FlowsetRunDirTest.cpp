// Run analysis directories, region lists and the workspace: the binary on
// directory fixtures, and the workspace module in process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "FlowsetFixtures.h"
#include "RTUtil.h"
#include "RunDirectory.h"
#include "RunList.h"
#include "SFFInput.h"
#include "SffToolsProxy.h"
#include "StickyLinks.h"
#include "Workspace.h"
#include "sc.h"

using namespace flowsettest;
using testsupport::TempDir;
using testsupport::pathExists;
using testsupport::resolved;
using testsupport::writeFile;

namespace {

// An analysis directory with one SFF file per listed region; region r holds
// reads named <prefix><r>_1 and <prefix><r>_2.
std::string runDirectory(const TempDir& dir, const std::string& name, const std::vector<int>& regions,
                         const std::string& prefix = "GXYZ123") {
    std::string d = dir.file(name);
    mkdir(d.c_str(), 0755);
    mkdir((d + "/sff").c_str(), 0755);
    writeFile(d + "/analysisParms.parse", "");
    for (int region : regions) {
        File f;
        std::string r = (region < 10 ? "0" : "") + std::to_string(region);
        f.reads = {makeRead(prefix + r + "_1", "TCAGTTGACA", 400), makeRead(prefix + r + "_2", "TCAGGGCA", 400)};
        write(dir, name + "/sff/" + prefix + r + ".sff", f);
    }
    return d;
}

std::vector<std::string> readsOf(const std::vector<std::string>& regions, const std::string& prefix = "GXYZ123") {
    std::vector<std::string> n;
    for (const std::string& r : regions) {
        n.push_back(prefix + r + "_1");
        n.push_back(prefix + r + "_2");
    }
    return n;
}

}  // namespace

TEST(FlowsetRunDirectory, RegionsAreReadThroughTheWorkspace) {
    TempDir dir;
    std::string d = runDirectory(dir, "D_x", {1, 2, 3});
    writeFile(d + "/sff/notes.sff", "x");
    writeFile(d + "/sff/GXYZ123001.sff", "x");
    const struct {
        std::string arg;
        std::vector<std::string> regions;
    } CASES[] = {
        {d, {"01", "02", "03"}},
        {"2:" + d, {"02"}},
        {"3,1:" + d, {"01", "03"}},
        {"2-3:" + d, {"02", "03"}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.arg);
        auto r = flowset({"-o", dir.file("out.sff"), c.arg});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(names(readBack(dir.file("out.sff"))), readsOf(c.regions));
        EXPECT_FALSE(pathExists(dir.file("out.sff.workspace")));
    }
    // Two directories share one workspace; a plain file between them too.
    std::string e = runDirectory(dir, "D_y", {5}, "HABC456");
    File f;
    f.reads = {makeRead("PLAIN", "TCAGT", 400)};
    std::string plain = write(dir, "plain.sff", f);
    auto r = flowset({"-o", dir.file("out.sff"), "1:" + d, plain, "5:" + e});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected = readsOf({"01"});
    expected.push_back("PLAIN");
    for (const std::string& n : readsOf({"05"}, "HABC456")) expected.push_back(n);
    EXPECT_EQ(names(readBack(dir.file("out.sff"))), expected);
    EXPECT_FALSE(pathExists(dir.file("out.sff.workspace")));
}

// The run directory is judged and read without /proc: in a mount namespace
// whose /proc is empty the run writes what it writes with /proc.
TEST(FlowsetRunDirectory, ReadWithoutProc) {
    if (testsupport::UNDER_SANITIZER) GTEST_SKIP() << "the sanitizers need /proc and descriptors of their own";
    TempDir dir;
    runDirectory(dir, "D_x", {1, 2});
    symlink("D_x", dir.file("L").c_str());
    testsupport::RunOptions options;
    options.cwd = dir.path();
    auto script = [&](const std::string& text) {
        return testsupport::runProgram("/bin/sh", {"-c", text, testsupport::binPath("flowset")}, options);
    };
    const std::string run = "\"$0\" -o out.sff 2:L/";
    const auto want = script(run + " && mv out.sff want.sff");
    ASSERT_EQ(want.status, 0) << want.err;
    if (script("unshare -m sh -c 'mount -t tmpfs none /proc && test ! -e /proc/self'").status != 0)
        GTEST_SKIP() << "cannot make a mount namespace without /proc";
    const auto r = script("unshare -m sh -c 'mount -t tmpfs none /proc && " + run + "' \"$0\"");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, want.err);
    EXPECT_EQ(r.out, want.out);
    EXPECT_TRUE(testsupport::readFile(dir.file("out.sff")) == testsupport::readFile(dir.file("want.sff")));
}

// A region-prefixed directory names no existing path; as the last argument
// after -s or -si it is still the input, not a scheme.
TEST(FlowsetRunDirectory, LastArgumentAfterSplitIsTheInput) {
    TempDir dir;
    std::string d = runDirectory(dir, "D_x", {1, 2});
    auto r = flowset({"-umid", "none", "-si", "2:" + d}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Default scheme: a line per MID and one for -umid, counting region 2's reads.
    int lines = 0, reads = 0;
    for (size_t at = 0; (at = r.out.find(":  ", at)) != std::string::npos; at++, lines++)
        reads += atoi(r.out.c_str() + at + 3);
    EXPECT_EQ(lines, 37) << r.out;
    EXPECT_EQ(reads, 2) << r.out;
    EXPECT_FALSE(pathExists(dir.file("QelReads.sff.workspace")));
}

// Only region 1 is checked up front; a later region of another flow count
// must not be copied under the run's header.
TEST(FlowsetRunDirectory, RegionOfAnotherFlowCountIsRefusedUnlessConverting) {
    TempDir dir;
    std::string d = runDirectory(dir, "D_x", {1});
    File f;
    f.numFlows = 800;
    f.reads = {makeRead("GXYZ12302_1", "TCAGTTGACA", 800)};
    write(dir, "D_x/sff/GXYZ12302.sff", f);
    auto r = flowset({"-o", dir.file("out.sff"), d});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  SFF files for 100 and 200 cycle runs given.  Unable to create SFF file.\n");
    EXPECT_FALSE(pathExists(dir.file("out.sff")));
    EXPECT_FALSE(pathExists(dir.file("out.sff.workspace")));
    r = flowset({"-c", "100", "-o", dir.file("out.sff"), d});
    ASSERT_EQ(r.status, 0) << r.err;
    Output o = readBack(dir.file("out.sff"));
    EXPECT_EQ(o.header.numFlows, 400);
    EXPECT_EQ(names(o), (std::vector<std::string>{"GXYZ12301_1", "GXYZ12301_2", "GXYZ12302_1"}));
}

TEST(FlowsetRunDirectory, BadDirectoriesAreRefused) {
    TempDir dir;
    std::string d = runDirectory(dir, "D_x", {1, 2});
    std::string mixed = runDirectory(dir, "D_mixed", {1});
    writeFile(mixed + "/sff/HABC12302.sff", "x");
    std::string noMarker = runDirectory(dir, "D_nomarker", {1});
    unlink((noMarker + "/analysisParms.parse").c_str());
    std::string other = runDirectory(dir, "D_other", {1});
    unlink((other + "/analysisParms.parse").c_str());
    writeFile(other + "/QelDataProcessingDir.xml", "");
    std::string noOne = runDirectory(dir, "D_no1", {2});
    const struct {
        std::string arg;
        int status;
        std::string err;
    } CASES[] = {
        {"3:" + d, 255, "Error:  No data found for region 3 of " + d + ".\n"},
        {"150:" + d, 255, "Error:  No data found for region 150 of " + d + ".\n"},
        {"1000:" + d, 255, "Error: Invalid region:  1000\n"},
        {mixed, 255, "Error:  sff sub-directory of analysis directory contains non-standard sff files:  " +
                         std::string(realpath(mixed.c_str(), nullptr)) + "/sff\n"},
        {noMarker, 255, "Error:  Directory does not contain standard Qel analysis files:  " + noMarker + "\n"},
        {other, 0, ""},
        {noOne, 255, "Error:  No data found for region 1 of " + noOne + ".\n"},
        {"2:" + noOne, 0, ""},
        {"5-3:" + d, 255, "Error:  File/Directory not found:  5-3:" + d + "\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.arg);
        auto r = flowset({"-o", dir.file("out.sff"), c.arg});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(pathExists(dir.file("out.sff.workspace")));
    }
}

// A region file to be linked that is a FIFO, socket, directory or device
// is refused by name before the workspace is made, without waiting; a
// marker of any kind is looked at, not opened, and marks the directory: the
// run is timed, so that one that waits fails (124) rather than hangs.
// Region files not linked are not looked at.
TEST(FlowsetRunDirectory, FilesThatAreNoRegularFilesAreRefusedWithoutWaiting) {
    // Entries replaced are kept under this suffix, which no marker or
    // region file name ends in.
    static const std::string KEPT = ".kept";
    using Make = std::function<bool(const std::string&)>;
    const Make removed = [](const std::string&) { return true; };
    const Make fifo = [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; };
    const Make directory = [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; };
    std::vector<int> sockets;
    const Make socket = [&](const std::string& path) {
        sockets.push_back(testsupport::boundSocket(path));
        return sockets.back() >= 0;
    };
    const Make devNull = [](const std::string& path) { return symlink("/dev/null", path.c_str()) == 0; };
    // To the file that was there, which the test keeps under another name.
    const Make linkToIt = [](const std::string& path) {
        return symlink((path.substr(path.rfind('/') + 1) + KEPT).c_str(), path.c_str()) == 0;
    };
    using Message = std::function<std::string(const std::string&)>;
    const Message stream = [](const std::string& path) {
        return "Error:  SFF input must be a file, not a pipe, FIFO, socket or terminal:  " + path + "\n";
    };
    const Message notRegular = [](const std::string& path) { return "Error:  Not a regular file:  " + path + "\n"; };
    const std::string PARMS = "analysisParms.parse", XML = "QelDataProcessingDir.xml";
    const std::string R2 = "sff/GXYZ12302.sff", R3 = "sff/GXYZ12303.sff";
    const struct {
        const char* what;
        std::string regions;                             // the argument's region prefix
        std::vector<std::pair<std::string, Make>> changes;  // entries of the run directory made anew
        Message err;  // naming the last entry changed; none: the run works
        std::vector<std::string> reads;
    } CASES[] = {
        {"the marker a FIFO", "1:", {{PARMS, fifo}}, nullptr, readsOf({"01"})},
        {"the marker a directory", "", {{PARMS, directory}}, nullptr, readsOf({"01", "02", "03"})},
        {"the marker a link to a device", "1:", {{PARMS, devNull}}, nullptr, readsOf({"01"})},
        {"the second marker a FIFO, the first missing", "", {{PARMS, removed}, {XML, fifo}}, nullptr,
         readsOf({"01", "02", "03"})},
        {"a later region a FIFO", "1,2:", {{R2, fifo}}, stream, {}},
        {"a later region a FIFO, all regions", "", {{R2, fifo}}, stream, {}},
        {"a later region a socket", "1-3:", {{R3, socket}}, stream, {}},
        {"a later region a directory", "", {{R2, directory}}, notRegular, {}},
        {"a later region a link to a device", "2,3:", {{R3, devNull}}, notRegular, {}},
        {"the first region a directory", "2:", {{R2, directory}}, notRegular, {}},
        {"the second marker a FIFO, the first there", "1:", {{XML, fifo}}, nullptr, readsOf({"01"})},
        {"a region not asked for a FIFO", "1,3:", {{R2, fifo}}, nullptr, readsOf({"01", "03"})},
        {"a region a link to a file", "", {{R2, linkToIt}}, nullptr, readsOf({"01", "02", "03"})},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string d = runDirectory(dir, "D", {1, 2, 3});
        for (const auto& change : c.changes) {
            const std::string entry = d + "/" + change.first;
            rename(entry.c_str(), (entry + KEPT).c_str());  // where it was there
            ASSERT_TRUE(change.second(entry));
        }
        const std::string out = dir.file("run.sff");
        auto r = testsupport::runProgram("/usr/bin/timeout",
                                         {"20", testsupport::binPath("flowset"), "-o", out, c.regions + d});
        EXPECT_FALSE(pathExists(out + ".workspace"));
        if (!c.err) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(names(readBack(out)), c.reads);
            continue;
        }
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err(resolved(d) + "/" + c.changes.back().first));
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(pathExists(out));
    }
    for (int s : sockets) close(s);
}

// In process: a region file is read through its workspace link, after the
// check. A FIFO put in its place since is refused by name, not waited on.
TEST(FlowsetRunDirectory, ARegionSwappedForAFifoAfterItsCheckIsNotWaitedOn) {
    TempDir dir;
    const std::string d = runDirectory(dir, "D", {1});
    const std::string link = dir.file("GXYZ12301.sff");
    ASSERT_EQ(symlink((d + "/sff/GXYZ12301.sff").c_str(), link.c_str()), 0);
    ASSERT_EQ(unlink((d + "/sff/GXYZ12301.sff").c_str()), 0);
    ASSERT_EQ(mkfifo((d + "/sff/GXYZ12301.sff").c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            alarm(20);  // a reader that waits ends by the alarm, not the status expected
            readFlowset(link.c_str(), link.c_str(), -1, scNew(), manifestNew(), nullptr, nullptr, nullptr, 0, nullptr,
                        0, 0, 0);
        },
        testing::ExitedWithCode(255),
        "^Error:  SFF input must be a file, not a pipe, FIFO, socket or terminal:  " + link + "\n$");
}

// While the kernel protects links, an input behind another user's link in a
// sticky directory that anyone may write is refused by name, by root or
// anyone, as an output there is: an SFF file, and a run directory, which
// is not reached by resolving the link's text instead, also where a
// trailing slash, given or in a link's text, is what makes the kernel
// follow the link. The directory owner's link is followed.
TEST(FlowsetRunDirectory, InputsBehindALinkTheUserMayNotFollowAreRefused) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    testsupport::KernelProtection protection("protected_symlinks", 1);
    if (!protection.set()) GTEST_SKIP() << "cannot turn the protection of links on";
    using testsupport::ANOTHER_USER;
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    runDirectory(dir, "D_x", {1});
    File f;
    f.reads = {makeRead("PLAIN", "TCAGT", 400)};
    write(dir, "plain.sff", f);
    testsupport::makeStickyLinks(dir, "s",
                                 {{"plain.sff", "../plain.sff", ANOTHER_USER}, {"run", "../D_x", ANOTHER_USER},
                                  {"own.sff", "../plain.sff", 65534}, {"ownrun", "../D_x", 65534}});
    // The user's own link to that link, whose text ends in "/": the kernel
    // judges s/run there too.
    ASSERT_EQ(mkdir(dir.file("a").c_str(), 0755), 0);
    ASSERT_EQ(symlink("../s/run/", dir.file("a/runslash").c_str()), 0);
    auto refusal = [](const std::string& input) { return testsupport::forbiddenInputError(input, input); };
    const struct {
        const char* what;
        const char* input;
        std::string err;
        std::vector<std::string> reads;  // where err is ""
    } CASES[] = {
        {"another user's link to an SFF file", "s/plain.sff", refusal("s/plain.sff"), {}},
        {"another user's link to a run directory", "s/run", refusal("s/run"), {}},
        {"the same with a region list", "1:s/run", refusal("s/run"), {}},
        {"a run directory link with a trailing slash", "s/run/", testsupport::forbiddenInputError("s/run/", "s/run"),
         {}},
        {"the same with a region list", "1:s/run//", testsupport::forbiddenInputError("s/run//", "s/run"), {}},
        {"a link whose text ends in a slash, to another user's link to a run directory", "a/runslash",
         testsupport::forbiddenInputError("a/runslash", "a/../s/run"), {}},
        {"an SFF file link with a trailing slash", "s/plain.sff/",
         testsupport::forbiddenInputError("s/plain.sff/", "s/plain.sff"), {}},
        {"the directory owner's link", "s/own.sff", "", {"PLAIN"}},
        {"the directory owner's link to a run directory, with a trailing slash", "s/ownrun/", "", readsOf({"01"})},
    };
    for (const char* user : {"", "nobody"}) {
        for (const auto& c : CASES) {
            SCOPED_TRACE(std::string(c.what) + " as " + (*user ? user : "root"));
            testsupport::RunOptions options;
            options.cwd = dir.path();
            auto r = testsupport::runProgramAs(user, "flowset", {"-o", "out.sff", c.input}, options);
            EXPECT_FALSE(pathExists(dir.file("out.sff.workspace")));
            if (c.err.empty()) {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(names(readBack(dir.file("out.sff"))), c.reads);
                unlink(dir.file("out.sff").c_str());
                continue;
            }
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, c.err);
            EXPECT_FALSE(pathExists(dir.file("out.sff")));
        }
    }
}

TEST(FlowsetRunDirectory, WorkspaceIsRemovedAfterFailures) {
    TempDir dir;
    std::string d = runDirectory(dir, "D_x", {1});
    File bad;
    bad.reads = {makeRead("B1", "TCAGT", 400)};
    bad.numReadsField = 2;
    std::string badCount = write(dir, "badcount.sff", bad);
    bad.numReadsField = -1;
    bad.key = "GGGG";
    std::string badKey = write(dir, "badkey.sff", bad);
    // Refused after the workspace exists; and a reading error through doExit.
    for (const std::string& second : {badKey, badCount}) {
        auto r = flowset({"-o", dir.file("out.sff"), d, second});
        EXPECT_EQ(r.status, 255) << second;
        EXPECT_EQ(r.err.rfind("Error:  ", 0), 0u) << r.err;
        EXPECT_FALSE(pathExists(dir.file("out.sff.workspace"))) << second;
        EXPECT_FALSE(pathExists(dir.file("out.sff")));
    }
    // -volumecheck prepares the workspace and removes it.
    auto r = flowset({"-volumecheck", "-o", dir.file("out.sff"), d});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(pathExists(dir.file("out.sff.workspace")));
    EXPECT_FALSE(pathExists(dir.file("out.sff")));
}

TEST(FlowsetRunDirectory, OutputPathWithShellCharactersRunsNothing) {
    TempDir dir;
    std::string d = runDirectory(dir, "D_x", {1});
    std::string out = dir.file("o'u\"t; touch pwned1 $(touch pwned2) `touch pwned3`'.sff");
    auto r = flowset({"-o", out, d}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names(readBack(out)), readsOf({"01"}));
    EXPECT_FALSE(pathExists(out + ".workspace"));
    for (const char* f : {"pwned1", "pwned2", "pwned3"}) EXPECT_FALSE(pathExists(dir.file(f))) << f;
    // Through the MID split names as well.
    r = flowset({"-s", "-o", out, d}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* f : {"pwned1", "pwned2", "pwned3"}) EXPECT_FALSE(pathExists(dir.file(f))) << f;
    EXPECT_FALSE(pathExists(out + ".workspace"));
}

// In process: the workspace is private and only this run's links become
// inputs, even when somebody drops files into it.
TEST(FlowsetWorkspace, PrivateAndRegistersOnlyItsOwnLinks) {
    TempDir dir;
    std::string d = runDirectory(dir, "D_x", {1, 2});
    std::string e = runDirectory(dir, "D_y", {7});
    std::string workspace = dir.file("a'b;$(x).workspace");
    createMIDProxy("", 0);
    parseFileMIDs("plain");
    std::vector<FlowsetInput> inputs;
    RunDirectory first, second;
    ASSERT_EQ(checkAnalysisDirectory(d.c_str(), first, 0, nullptr, 0), 1);
    workspaceAddRunDirectory(workspace, first, 0, nullptr, true, inputs);
    struct stat st;
    ASSERT_EQ(lstat(workspace.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(lstat((workspace + "/tmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_NE(RTGetWorkspace(), nullptr);
    EXPECT_EQ(std::string(RTGetWorkspace()), workspace);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].path, workspace + "/GXYZ12301.sff");
    EXPECT_EQ(inputs[1].path, workspace + "/GXYZ12302.sff");
    EXPECT_EQ(inputs[0].midHandle, -1);

    writeFile(workspace + "/tmp/planted.sff", "x");
    writeFile(workspace + "/planted2.sff", "x");
    std::vector<int> regions = {7};
    ASSERT_EQ(checkAnalysisDirectory(e.c_str(), second, 1, regions.data(), 0), 1);
    workspaceAddRunDirectory(workspace, second, 1, regions.data(), true, inputs);
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[2].path, workspace + "/GXYZ12307.sff");
    char target[4096];
    ssize_t n = readlink(inputs[2].path.c_str(), target, sizeof target - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(target, n), std::string(realpath(e.c_str(), nullptr)) + "/sff/GXYZ12307.sff");

    // Removal takes the links, never their targets.
    EXPECT_TRUE(removeTree(workspace.c_str()));
    EXPECT_FALSE(pathExists(workspace));
    EXPECT_TRUE(pathExists(e + "/sff/GXYZ12307.sff"));
    EXPECT_TRUE(removeTree(workspace.c_str()));  // already gone
    deleteMIDProxy();
}

TEST(FlowsetWorkspace, SetupOutputDirectory) {
    TempDir dir;
    std::string d = dir.file("made");
    setupOutputDirectory(d.c_str());
    struct stat st;
    ASSERT_EQ(stat(d.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    setupOutputDirectory(d.c_str());  // an existing directory is fine
    writeFile(dir.file("file"), "x");
    std::string f = dir.file("file");
    EXPECT_EXIT(setupOutputDirectory(f.c_str()), testing::ExitedWithCode(255), "^Error:  Not a directory:  " + f + "\n$");
    std::string deep = dir.file("no/such");
    EXPECT_EXIT(setupOutputDirectory(deep.c_str()), testing::ExitedWithCode(255),
                "^Unable to create output directory:  " + deep + "\n$");
}

// Either marker marks a run directory where its name leads to a file of any
// kind as the kernel looks it up (one the user may not read, a directory, a
// FIFO, a socket, a device): it is looked at, never opened, so the run
// neither waits nor is refused, and writes what it writes with two plain
// markers. A name that leads to no file (none, a dangling link, a link
// loop) marks nothing. By root and by a user who is not root, who may not
// read a marker of mode 000; timed, so that a run that waits fails (124).
TEST(FlowsetRunDirectory, EitherMarkerThereOfAnyKindMarksTheDirectory) {
    using Make = std::function<bool(const std::string&)>;
    std::vector<int> sockets;
    const struct {
        const char* what;
        Make make;
        bool there;
    } FORMS[] = {
        {"a regular file", [](const std::string& p) { writeFile(p, ""); return true; }, true},
        {"a regular file nobody may read",
         [](const std::string& p) {
             writeFile(p, "x");
             return chmod(p.c_str(), 0) == 0;
         },
         true},
        {"a directory", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }, true},
        {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }, true},
        {"a socket",
         [&](const std::string& p) {
             sockets.push_back(testsupport::boundSocket(p));
             return sockets.back() >= 0;
         },
         true},
        {"a link to a device", [](const std::string& p) { return symlink("/dev/null", p.c_str()) == 0; }, true},
        {"a dangling link", [](const std::string& p) { return symlink("nowhere", p.c_str()) == 0; }, false},
        {"a link to itself",
         [](const std::string& p) { return symlink(p.substr(p.rfind('/') + 1).c_str(), p.c_str()) == 0; }, false},
        {"absent", [](const std::string&) { return true; }, false},
    };
    const std::string MARKERS[] = {"analysisParms.parse", "QelDataProcessingDir.xml"};

    TempDir first;
    const std::string wantOut = first.file("want.sff");
    const auto want = flowset({"-o", wantOut, runDirectory(first, "D", {1})});
    ASSERT_EQ(want.status, 0) << want.err;
    const std::string wantBytes = testsupport::readFile(wantOut);

    std::vector<std::string> users = {""};
    if (testsupport::canRunAsNobody()) users.push_back("nobody");
    for (const std::string& user : users) {
        for (const auto& form : FORMS) {
            for (int at : {0, 1}) {
                for (bool otherThere : {true, false}) {
                    SCOPED_TRACE(std::string(form.what) + " as the " + (at == 0 ? "first" : "second") + " marker, " +
                                 (otherThere ? "the other a regular file" : "no other") +
                                 (user.empty() ? "" : ", as " + user));
                    TempDir dir;
                    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
                    const std::string d = runDirectory(dir, "D", {1});
                    ASSERT_EQ(unlink((d + "/" + MARKERS[0]).c_str()), 0);
                    ASSERT_TRUE(form.make(d + "/" + MARKERS[at]));
                    if (otherThere) writeFile(d + "/" + MARKERS[1 - at], "");
                    const std::string out = dir.file("out.sff");
                    const auto r = testsupport::runProgramAs(user, "/usr/bin/timeout",
                                                             {"20", testsupport::binPath("flowset"), "-o", out, d});
                    EXPECT_FALSE(pathExists(out + ".workspace"));
                    if (form.there || otherThere) {
                        EXPECT_EQ(r.status, 0) << r.err;
                        EXPECT_EQ(r.err, "");
                        EXPECT_EQ(r.out, want.out);
                        EXPECT_TRUE(pathExists(out) && testsupport::readFile(out) == wantBytes);
                        continue;
                    }
                    EXPECT_EQ(r.status, 255);
                    EXPECT_EQ(r.err, "Error:  Directory does not contain standard Qel analysis files:  " + d + "\n");
                    EXPECT_EQ(r.out, "");
                    EXPECT_FALSE(pathExists(out));
                }
            }
        }
    }
    for (int s : sockets) close(s);
}

// A run directory's region files are read through links in the workspace,
// which is gone when the run ends: the refusals and errors that name one
// name the region file in the run directory, where the user finds it, also
// when the directory is given through a link.
TEST(FlowsetRunDirectory, MessagesNameTheRegionFileInTheRunDirectory) {
    const auto setUp = [](const TempDir& dir) {
        runDirectory(dir, "R", {1});
        ASSERT_EQ(chmod(dir.file("R/sff/GXYZ12301.sff").c_str(), 0666), 0);  // any user opens it for 3<>
        ASSERT_EQ(symlink("R", dir.file("L").c_str()), 0);
        runDirectory(dir, "Rcount", {1});
        File wrongCount;
        wrongCount.reads = {makeRead("GXYZ12302_1", "TCAGT", 400)};
        wrongCount.numReadsField = 2;
        write(dir, "Rcount/sff/GXYZ12302.sff", wrongCount);
        runDirectory(dir, "Rcut", {1, 2});
        ASSERT_EQ(truncate(dir.file("Rcut/sff/GXYZ12302.sff").c_str(), 100), 0);
        runDirectory(dir, "Rlocked", {1, 2});
        ASSERT_EQ(chmod(dir.file("Rlocked/sff/GXYZ12302.sff").c_str(), 0), 0);
        // Another user's region file in a sticky directory: written in
        // place by a user who is not root, who may not replace it.
        runDirectory(dir, "Rsticky", {1});
        ASSERT_EQ(chmod(dir.file("Rsticky/sff").c_str(), 01777), 0);
        ASSERT_EQ(chmod(dir.file("Rsticky/sff/GXYZ12301.sff").c_str(), 0666), 0);
    };
    const std::string DESCRIPTOR = " and cannot be replaced:  it names an open descriptor, which is written where it "
                                   "stands.\n";
    const struct {
        const char* what;
        const char* user;  // the only user who meets the case; null: any
        std::string script;  // $0 is flowset
        std::string err;     // "<dir>" stands for the directory, links resolved
    } CASES[] = {
        {"an output through a descriptor on the region file", nullptr,
         "ln -s /dev/fd/3 o.sff && exec \"$0\" -o o.sff R 3<> R/sff/GXYZ12301.sff",
         "Error:  Output file o.sff is the input file <dir>/R/sff/GXYZ12301.sff" + DESCRIPTOR},
        {"the same, the directory given through a link", nullptr,
         "ln -s /dev/fd/3 o.sff && exec \"$0\" -o o.sff 1:L/ 3<> R/sff/GXYZ12301.sff",
         "Error:  Output file o.sff is the input file <dir>/R/sff/GXYZ12301.sff" + DESCRIPTOR},
        {"an output written in place over the region file", "nobody",
         "exec \"$0\" -o Rsticky/sff/GXYZ12301.sff Rsticky",
         "Error:  Output file Rsticky/sff/GXYZ12301.sff is the input file <dir>/Rsticky/sff/GXYZ12301.sff" +
             testsupport::NOT_REPLACEABLE_HERE},
        {"a later region whose read count is wrong", nullptr, "exec \"$0\" -o o.sff Rcount",
         "Error:  Number of reads found in SFF file does not equal number_of_reads field:  "
         "<dir>/Rcount/sff/GXYZ12302.sff\n"},
        {"a later region cut short", nullptr, "exec \"$0\" -o o.sff 1,2:Rcut",
         "Error:  Unable to read SFF file:  <dir>/Rcut/sff/GXYZ12302.sff\n"},
        {"a later region the user may not read", "nobody", "exec \"$0\" -o o.sff Rlocked",
         "Error:  Unable to read SFF file:  <dir>/Rlocked/sff/GXYZ12302.sff\n"},
    };
    std::vector<std::string> users = {""};
    if (testsupport::canRunAsNobody()) users.push_back("nobody");
    for (const std::string& user : users) {
        for (const auto& c : CASES) {
            if (c.user && user != c.user) continue;
            SCOPED_TRACE(std::string(c.what) + (user.empty() ? "" : ", as " + user));
            TempDir dir;
            setUp(dir);
            ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
            testsupport::RunOptions options;
            options.cwd = dir.path();
            const auto r = testsupport::runProgramAs(user, "/bin/sh", {"-c", c.script, testsupport::binPath("flowset")},
                                                     options);
            std::string err = c.err;
            err.replace(err.find("<dir>"), 5, resolved(dir.path()));
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.err, err);
            EXPECT_FALSE(pathExists(dir.file("o.sff.workspace")));
            EXPECT_FALSE(pathExists(dir.file("Rsticky/sff/GXYZ12301.sff.workspace")));
        }
    }
}
