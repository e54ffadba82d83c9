// An input is looked up once, by the name given, as the kernel opens it:
// what it leads to is judged from that one look-up, a stream is never kept
// (a FIFO never opened), and the file kept is the one read later through
// its descriptor, whatever the name comes to lead to.
#include "KeptInput.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "FileIdentity.h"
#include "StickyLinks.h"
#include "TestSupport.h"

using testsupport::TempDir;
using testsupport::writeFile;

namespace {

std::string realName(const std::string& path) {
    char* r = realpath(path.c_str(), nullptr);
    std::string out = r ? r : "";
    free(r);
    return out;
}

void release(KeptInput& input) {
    if (input.fd >= 0) close(input.fd);
    input.fd = -1;
}

}  // namespace

TEST(KeptInput, WhatANameLeadsTo) {
    TempDir dir;
    writeFile(dir.file("file"), "bytes");
    ASSERT_EQ(mkdir(dir.file("dir").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* target;
    } LINKS[] = {{"link", "file"},         {"fifolink", "fifo"}, {"dangling", "nothere"},
                 {"loop1", "loop2"},       {"loop2", "loop1"}};
    for (const auto& l : LINKS) ASSERT_EQ(symlink(l.target, dir.file(l.name).c_str()), 0);
    const int sock = testsupport::boundSocket(dir.file("sock"));
    ASSERT_GE(sock, 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    const bool terminal = master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0;

    const struct {
        const char* what;
        std::string name;
        int lookupError;
        bool stream;
        std::string resolved;  // also: kept open; "" when not
    } CASES[] = {
        {"a file", dir.file("file"), 0, false, realName(dir.file("file"))},
        {"a link to a file", dir.file("link"), 0, false, realName(dir.file("file"))},
        {"a directory", dir.file("dir"), 0, false, realName(dir.file("dir"))},
        {"a device that is no terminal", "/dev/null", 0, false, "/dev/null"},
        {"a FIFO", dir.file("fifo"), 0, true, ""},
        {"a link to a FIFO", dir.file("fifolink"), 0, true, ""},
        {"a socket", dir.file("sock"), 0, true, ""},
        {"a pipe named by path", "/proc/self/fd/" + std::to_string(fds[0]), 0, true, ""},
        {"a terminal", terminal ? ptsname(master) : "", terminal ? 0 : ENOENT, terminal, ""},
        {"nothing there", dir.file("nothere"), ENOENT, false, ""},
        {"a dangling link", dir.file("dangling"), ENOENT, false, ""},
        {"a loop of links", dir.file("loop1"), ELOOP, false, ""},
        {"a file with a trailing slash", dir.file("file") + "/", ENOTDIR, false, ""},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        KeptInput input = keepInput(c.name.c_str());
        EXPECT_EQ(input.lookupError, c.lookupError);
        EXPECT_EQ(input.stream, c.stream);
        EXPECT_EQ(input.resolved, c.resolved);
        EXPECT_EQ(input.fd >= 0, !c.resolved.empty());
        EXPECT_EQ(input.openError, 0);
        if (input.fd >= 0) {
            EXPECT_TRUE(sameFile(identifyDescriptor(input.fd), identifyFile(c.name)));
            EXPECT_EQ(fcntl(input.fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
            EXPECT_EQ(fcntl(input.fd, F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_RDONLY);
        }
        release(input);
    }
    if (master >= 0) close(master);
    close(fds[0]);
    close(fds[1]);
    close(sock);
}

// The name is not looked up again: after it is given to another file, or
// to a FIFO, the kept descriptor still reads and identifies the file found.
TEST(KeptInput, TheFileFoundIsTheFileKept) {
    TempDir dir;
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "swapped for a FIFO" : "swapped for another file");
        writeFile(dir.file("in"), "first");
        struct stat first;
        ASSERT_EQ(stat(dir.file("in").c_str(), &first), 0);
        KeptInput input = keepInput(dir.file("in").c_str());
        ASSERT_GE(input.fd, 0);
        const std::string resolved = input.resolved;
        if (fifo)
            ASSERT_EQ(mkfifo(dir.file("other").c_str(), 0600), 0);
        else
            writeFile(dir.file("other"), "second");
        ASSERT_EQ(rename(dir.file("other").c_str(), dir.file("in").c_str()), 0);

        EXPECT_EQ(testsupport::readFile(keptInputPath(input.fd)), "first");
        const FileIdentity kept = identifyDescriptor(input.fd);
        EXPECT_EQ(kept.ino, first.st_ino);
        EXPECT_FALSE(sameFile(kept, identifyFile(dir.file("in"))));
        EXPECT_EQ(resolved, realName(dir.path()) + "/in");
        release(input);
        unlink(dir.file("in").c_str());
    }
}

// As a user who is not root: a file found but not readable is told from
// one not reached (a directory not searchable, a link the kernel forbids
// following while it protects links).
TEST(KeptInput, WhatAUserMayNotReach) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and the user nobody";
    testsupport::KernelProtection protection("protected_symlinks", 1);
    if (!protection.set()) GTEST_SKIP() << "cannot turn the protection of links on";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    writeFile(dir.file("secret"), "x");
    writeFile(dir.file("open"), "x");
    ASSERT_EQ(chmod(dir.file("secret").c_str(), 0600), 0);
    ASSERT_EQ(chmod(dir.file("open").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.file("closed").c_str(), 0700), 0);
    writeFile(dir.file("closed/file"), "x");
    testsupport::makeStickyLinks(dir, "s",
                                 {{"other", "../open", testsupport::ANOTHER_USER}, {"own", "../open", 65534}});
    const struct {
        const char* what;
        const char* name;
        int lookupError;
        int openError;
    } CASES[] = {
        {"a file this user may not read", "secret", 0, EACCES},
        {"a file in a directory this user may not search", "closed/file", EACCES, 0},
        {"another user's link in a sticky directory", "s/other", EACCES, 0},
        {"the directory owner's link there", "s/own", 0, 0},
    };
    testsupport::ActingAsNobody nobody;
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        KeptInput input = keepInput(dir.file(c.name).c_str());
        EXPECT_EQ(input.lookupError, c.lookupError);
        EXPECT_EQ(input.openError, c.openError);
        EXPECT_EQ(input.fd >= 0, c.lookupError == 0 && c.openError == 0);
        // A file found is named even when it cannot be read.
        EXPECT_EQ(input.resolved.empty(), c.lookupError != 0);
        release(input);
    }
}

TEST(KeptInput, TheSoftDescriptorLimitIsRaisedToTheHardOne) {
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    if (before.rlim_max <= 64) GTEST_SKIP() << "the hard limit leaves no room below it";
    struct rlimit low = before;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    allowKeptInputs();
    struct rlimit after;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_max);
    EXPECT_EQ(after.rlim_max, before.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
}
