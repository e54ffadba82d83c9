// Whole-block input and output: a mapped file and a trickling pipe give the
// same bytes to the same walk; gathered writes land byte for byte.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BlockReader.h"
#include "BlockWriter.h"
#include "OutputPlan.h"
#include "Failure.h"
#include "PendingOutputs.h"
#include "PlannedOutputs.h"
#include "RTUtil.h"
#include "TestSupport.h"

using namespace testsupport;

namespace {

// Bytes that differ from place to place, so a piece from the wrong offset shows.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245 + 12345;
        s[i] = char(x >> 24);
    }
    return s;
}

bool isLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void commitOutputs() {
    std::string failed;
    ASSERT_TRUE(pendingOutputsCommit(failed)) << failed;
}

}  // namespace

TEST(BlockReader, FileAndPipeGiveTheSameWalk) {
    TempDir dir;
    // Larger than a block, so the stream buffer has to grow for the big piece.
    const std::string data = pattern(3 * BlockReader::BLOCK + 1000);
    writeFile(dir.file("in"), data);
    const size_t steps[] = {16, 1, 4000, 2 * BlockReader::BLOCK + 7, 31, 100000};
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "pipe" : "file");
        std::unique_ptr<PipeFeed> feed(stream ? new PipeFeed(data, 4093) : nullptr);
        BlockReader in;
        if (stream) in.attach(feed->readFd, false);
        else ASSERT_TRUE(in.open(dir.file("in")));
        EXPECT_EQ(in.seekable(), !stream);
        uint64_t at = 0;
        for (size_t i = 0; at < data.size(); i++) {
            size_t want = steps[i % 6], got = 0;
            const unsigned char* p = in.peek(want, got);
            ASSERT_EQ(got, std::min<uint64_t>(want, data.size() - at)) << "at " << at;
            ASSERT_EQ(std::string((const char*)p, got), data.substr(at, got)) << "at " << at;
            in.advance(got);
            at += got;
            EXPECT_EQ(in.position(), at);
        }
        size_t got = 1;
        in.peek(1, got);
        EXPECT_EQ(got, 0u);
        // Back to bytes still at hand; a stream holds no more than its buffer.
        EXPECT_EQ(in.seek(10), !stream);
        if (!stream) {
            const unsigned char* p = in.peek(5, got);
            EXPECT_EQ(std::string((const char*)p, got), data.substr(10, 5));
        }
    }
}

// A damaged index can send a mapped walk far past the end of a small file:
// the reader finds nothing there and leaves the rest of the process's
// memory (libraries, heap) as it was.
TEST(BlockReader, APositionPastTheEndFindsNothing) {
    TempDir dir;
    const std::string data = pattern(100);
    writeFile(dir.file("in"), data);
    BlockReader in;
    ASSERT_TRUE(in.open(dir.file("in")));
    for (uint64_t offset : {uint64_t(6) << 20, uint64_t(1) << 30, uint64_t(1) << 40, uint64_t(0)}) {
        ASSERT_TRUE(in.seek(offset));
        size_t got = 1;
        const unsigned char* p = in.peek(16, got);
        EXPECT_EQ(std::string((const char*)p, got), offset == 0 ? data.substr(0, 16) : "");
    }
    std::string text = std::to_string(12345) + "after the walk";
    EXPECT_EQ(text, "12345after the walk");
}

TEST(BlockWriter, GatheredPiecesLandInOrder) {
    TempDir dir;
    const std::string big = pattern(BlockWriter::BUFFER + 123);
    std::string expected;
    BlockWriter out;
    ASSERT_TRUE(out.open(dir.file("out")));
    out.put("head", 4);
    expected += "head";
    // More small pieces than one write takes, between copied bytes.
    for (size_t i = 0; i < 3000; i++) {
        out.putStable(big.data() + i, 1 + i % 50);
        expected.append(big, i, 1 + i % 50);
        if (i % 7 == 0) {
            out.put("-", 1);
            expected += "-";
        }
    }
    out.put(big.data(), big.size());  // more than the buffer holds
    expected += big;
    out.putStable(big.data(), big.size());
    expected += big;
    EXPECT_EQ(out.position(), expected.size());
    ASSERT_TRUE(out.flush());
    ASSERT_TRUE(out.writeAt(1, "EA", 2));
    expected.replace(1, 2, "EA");
    ASSERT_TRUE(out.close());
    commitOutputs();
    EXPECT_TRUE(readFile(dir.file("out")) == expected);
}

TEST(BlockWriter, AFullDiskIsReportedByClose) {
    if (!pathExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    BlockWriter out;
    ASSERT_TRUE(out.open("/dev/full"));
    out.put("x", 1);  // held in the buffer: the failure shows at the end
    EXPECT_FALSE(out.close());
}

// A regular file is replaced whole when the run succeeds, and not before:
// until then the old bytes stay readable (a merge may be reading them).
TEST(BlockWriter, ReplacesARegularFileOnlyWhenTheRunSucceeds) {
    const struct {
        const char* what;
        std::function<void(const TempDir&)> setup;
        const char* given;   // the output path
        const char* lands;   // where the new bytes are found
        const char* before;  // its content until the commit ("" = none)
        std::vector<std::string> after;
        mode_t mode;         // of the file replaced, or of a new file
    } CASES[] = {
        {"an earlier file, private", [](const TempDir& d) { writeFile(d.file("out"), "old");
             chmod(d.file("out").c_str(), 0600); }, "out", "out", "old", {"out"}, 0600},
        {"a name not yet taken", [](const TempDir&) {}, "out", "out", "", {"out"}, 0644},
        {"a link to a file", [](const TempDir& d) { writeFile(d.file("target"), "old");
             chmod(d.file("target").c_str(), 0640); symlink("target", d.file("link").c_str()); },
         "link", "target", "old", {"link", "target"}, 0640},
        {"a link to no file yet", [](const TempDir& d) { symlink("made", d.file("link").c_str()); }, "link", "made",
         "", {"link", "made"}, 0644},
    };
    const mode_t oldMask = umask(022);
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.setup(dir);
        const size_t namesBefore = namesIn(dir.path()).size();
        BlockWriter out;
        EXPECT_EQ(planOutput(dir.file(c.given)).way, OutputPlan::REPLACED);
        ASSERT_TRUE(out.open(dir.file(c.given)));
        EXPECT_TRUE(out.replacing());
        out.put("new", 3);
        ASSERT_TRUE(out.close());
        EXPECT_EQ(pathExists(dir.file(c.lands)) ? readFile(dir.file(c.lands)) : "", c.before);
        EXPECT_EQ(namesIn(dir.path()).size(), namesBefore + 1);  // the temporary file
        commitOutputs();
        EXPECT_EQ(readFile(dir.file(c.lands)), "new");
        EXPECT_EQ(modeOf(dir.file(c.lands)), c.mode);
        EXPECT_EQ(namesIn(dir.path()), c.after);
        EXPECT_EQ(isLink(dir.file(c.given)), std::string(c.given) == "link");
    }
    umask(oldMask);
}

// A file the process may not write stays as it is: refused, as writing it
// in place was.
TEST(BlockWriter, RefusesAFileItMayNotWrite) {
    TempDir dir;
    writeFile(dir.file("out"), "old");
    chmod(dir.file("out").c_str(), 0444);
    ActingAsNobody::hand(dir.path());
    ActingAsNobody::hand(dir.file("out"));
    ActingAsNobody nobody;
    BlockWriter out;
    EXPECT_FALSE(out.open(dir.file("out")));
    EXPECT_EQ(readFile(dir.file("out")), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out"});
}

// Where the process may make no file beside it, an existing file is written
// in place, as before outputs were replaced; a new name is refused.
TEST(BlockWriter, WritesInPlaceWhereNoFileCanBeMadeBeside) {
    TempDir dir;
    writeFile(dir.file("out"), "old");
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    ActingAsNobody::hand(dir.path());
    ActingAsNobody::hand(dir.file("out"));
    ActingAsNobody nobody;
    EXPECT_EQ(planOutput(dir.file("out")).way, OutputPlan::WRITTEN_IN_PLACE);
    BlockWriter out;
    ASSERT_TRUE(out.open(dir.file("out")));
    EXPECT_FALSE(out.replacing());
    out.put("new", 3);
    EXPECT_TRUE(out.close());
    EXPECT_EQ(readFile(dir.file("out")), "new");
    EXPECT_FALSE(out.open(dir.file("other")));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out"});
    chmod(dir.path().c_str(), 0700);
}

// What is not a regular file is written where it is: the bytes arrive at
// once, and nothing is made beside it.
TEST(BlockWriter, WritesPipesInPlace) {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    int fifoRead = ::open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifoRead, 0);
    const struct {
        const char* what;
        std::string path;
        int readFd;
    } CASES[] = {
        {"a pipe by its descriptor", "/dev/fd/" + std::to_string(fds[1]), fds[0]},
        {"a named pipe", dir.file("fifo"), fifoRead},
        {"the null device", "/dev/null", -1},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        BlockWriter out;
        ASSERT_TRUE(out.open(c.path));
        EXPECT_FALSE(out.replacing());
        out.put("bytes", 5);
        ASSERT_TRUE(out.close());
        if (c.readFd < 0) continue;
        char got[16];
        ASSERT_EQ(read(c.readFd, got, sizeof got), 5);
        EXPECT_EQ(std::string(got, 5), "bytes");
    }
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"fifo"});
    for (int fd : {fds[0], fds[1], fifoRead}) ::close(fd);
}

// The mode a replacement keeps is that of the file at the name when the
// output was planned: what another user puts there later, before the output
// is opened or while it is written, sets nothing.
TEST(BlockWriter, KeepsTheModeOfTheFileThereWhenPlanned) {
    // What is put at the name, by another user in a sticky directory.
    const std::function<void(const TempDir&)> FILE_777 = [](const TempDir& d) {
        writeFile(d.file("out"), "planted");
        chmod(d.file("out").c_str(), 0777);
    };
    const std::function<void(const TempDir&)> SETUID_LINK = [](const TempDir& d) {
        writeFile(d.file("setuid"), "planted");
        chmod(d.file("setuid").c_str(), 04755);
        symlink("setuid", d.file("out").c_str());
    };
    const struct {
        const char* what;
        bool held;  // planned before it is opened (as a run's checks do)
        std::function<void(const TempDir&)> put;
    } CASES[] = {
        {"a file of mode 777 while it is written", false, FILE_777},
        {"a link to a set-user-id file while it is written", false, SETUID_LINK},
        {"a file of mode 777 between the plan and the open", true, FILE_777},
        {"a link to a set-user-id file between the plan and the open", true, SETUID_LINK},
    };
    const mode_t oldMask = umask(022);
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string out = dir.file("out");
        if (c.held) {
            holdOutputPlan(out, planOutput(out));
            c.put(dir);
        }
        BlockWriter w;
        ASSERT_TRUE(w.open(out));
        w.put("new", 3);
        if (!c.held) c.put(dir);
        ASSERT_TRUE(w.close());
        commitOutputs();
        EXPECT_EQ(readFile(out), "new");
        EXPECT_FALSE(isLink(out));
        EXPECT_EQ(modeOf(out), mode_t(0644));
    }
    umask(oldMask);
}

// Another user's file or FIFO in a sticky directory that anyone may write,
// which the user may write but not replace, is written in place: opening it
// to create, which the kernel's protections refuse there, is not asked.
TEST(BlockWriter, WritesAnotherUsersFileInAStickyDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the files to another user";
    KernelProtection regular("protected_regular", 1), fifos("protected_fifos", 1);
    if (!regular.set() || !fifos.set()) GTEST_SKIP() << "cannot turn the protections on";
    TempDir dir;
    makeAnotherUsersFileAndFifo(dir, "old");
    int fifoRead = ::open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifoRead, 0);
    {
        ActingAsNobody nobody;
        for (const char* name : {"file", "fifo"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(planOutput(dir.file(name)).way, OutputPlan::WRITTEN_IN_PLACE);
            BlockWriter w;
            ASSERT_TRUE(w.open(dir.file(name)));
            w.put("new", 3);
            EXPECT_TRUE(w.close());
        }
    }
    EXPECT_EQ(readFile(dir.file("file")), "new");
    char got[8];
    ASSERT_EQ(read(fifoRead, got, sizeof got), 3);
    EXPECT_EQ(std::string(got, 3), "new");
    ::close(fifoRead);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"fifo", "file"}));
}

// A write that fails (here: past the file size limit) leaves the earlier
// file as it was and removes the temporary one at once.
TEST(BlockWriter, AFailedWriteLeavesTheEarlierFile) {
    TempDir dir;
    writeFile(dir.file("out"), "old");
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    sighandler_t savedSignal = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    BlockWriter out;
    bool opened = out.open(dir.file("out"));
    const std::string big = pattern(100000);
    out.putStable(big.data(), big.size());
    bool closed = out.close();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedSignal);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(closed);
    commitOutputs();
    EXPECT_EQ(readFile(dir.file("out")), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out"});
}

// Only a run that ends through doExit(0) puts its outputs in place; every
// other end leaves the earlier file and no temporary file.
TEST(BlockWriterDeathTest, OnlyASuccessfulRunReplaces) {
    const struct {
        const char* what;
        std::function<void(BlockWriter&, const std::string&)> end;
        int status;
        const char* stderrText;
        const char* content;
    } CASES[] = {
        {"success", [](BlockWriter& w, const std::string&) { w.close(); doExit(0); }, 0, "^$", "new"},
        {"failure", [](BlockWriter& w, const std::string&) { w.close(); doExit(-1); }, 255, "^$", "old"},
        {"die after the close", [](BlockWriter& w, const std::string&) { w.close(); die("Error:  stop\n"); }, 255,
         "^Error:  stop\n$", "old"},
        {"die while writing", [](BlockWriter&, const std::string&) { die("Error:  stop\n"); }, 255,
         "^Error:  stop\n$", "old"},
        {"a plain exit", [](BlockWriter& w, const std::string&) { w.close(); exit(0); }, 0, "^$", "old"},
        // The destination became a directory: the rename fails at the end.
        {"a destination that cannot be replaced",
         [](BlockWriter& w, const std::string& path) {
             w.close();
             unlink(path.c_str());
             mkdir(path.c_str(), 0700);
             mkdir((path + "/inside").c_str(), 0700);
             doExit(0);
         },
         255, "^Error:  Unable to write output file:  .*/out\n$", nullptr},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("out");
        writeFile(path, "old");
        EXPECT_EXIT(
            {
                BlockWriter w;
                if (!w.open(path)) exit(9);
                w.put("new", 3);
                c.end(w, path);
            },
            testing::ExitedWithCode(c.status), c.stderrText);
        if (c.content) {
            EXPECT_EQ(readFile(path), c.content);
        }
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out"});
    }
}
