// An input is looked up once, by the name given, as the kernel opens it:
// what it leads to is judged from that one look-up, a FIFO is never opened,
// no descriptor is left open, and a later open reads only the file found,
// whatever the name comes to lead to.
#include "InputLookup.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "FileIdentity.h"
#include "StickyLinks.h"
#include "TestSupport.h"

using testsupport::resolved;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// The descriptors this process has open.
int openDescriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (d == nullptr) return -1;
    while (readdir(d) != nullptr) ++n;
    closedir(d);
    return n;
}

// While it lives, this process works in `path`; then where it was.
struct WorkingIn {
    explicit WorkingIn(const std::string& path)
        : back(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)), entered(back >= 0 && chdir(path.c_str()) == 0) {}
    ~WorkingIn() {
        if (back < 0) return;
        if (fchdir(back) != 0) abort();
        close(back);
    }
    WorkingIn(const WorkingIn&) = delete;
    WorkingIn& operator=(const WorkingIn&) = delete;
    const int back;
    const bool entered;
};

}  // namespace

TEST(InputLookup, WhatANameLeadsTo) {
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
        std::string resolved;  // also: opened for reading; "" when not
    } CASES[] = {
        {"a file", dir.file("file"), 0, false, resolved(dir.file("file"))},
        {"a link to a file", dir.file("link"), 0, false, resolved(dir.file("file"))},
        {"a directory", dir.file("dir"), 0, false, resolved(dir.file("dir"))},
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
    const int before = openDescriptors();
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        InputLookup input = lookUpInput(c.name.c_str());
        EXPECT_EQ(input.lookupError, c.lookupError);
        EXPECT_EQ(input.stream, c.stream);
        EXPECT_FALSE(input.changed);
        EXPECT_EQ(input.resolved, c.resolved);
        EXPECT_EQ(input.openError, 0);
        EXPECT_EQ(openDescriptors(), before);
        if (!input.resolved.empty()) {
            EXPECT_TRUE(sameFile(input.file(), identifyFile(c.name)));
        }
        EXPECT_EQ(input.file().exists, c.lookupError == 0);
    }
    if (master >= 0) close(master);
    close(fds[0]);
    close(fds[1]);
    close(sock);
}

// A later open reads the file found, by its resolved name: after the name
// is given to another file, or to a FIFO, or the file is removed, opening
// it ends the run naming it as changed, and a FIFO is not waited on.
TEST(InputLookup, OnlyTheFileFoundIsOpenedAgain) {
    TempDir dir;
    writeFile(dir.file("in"), "first");
    const InputLookup input = lookUpInput(dir.file("in").c_str());
    ASSERT_EQ(input.resolved, resolved(dir.path()) + "/in");
    FILE* same = openAsFound(input.resolved, input.file());
    ASSERT_NE(same, nullptr);
    char buf[8] = {};
    EXPECT_EQ(fread(buf, 1, sizeof buf, same), 5u);
    EXPECT_STREQ(buf, "first");
    EXPECT_EQ(fcntl(fileno(same), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EXPECT_EQ(fcntl(fileno(same), F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_RDONLY);
    fclose(same);

    const std::string changed = "Error:  Input file " + input.resolved + " has changed since it was checked.\n";
    const struct {
        const char* what;
        std::function<void()> change;
    } CASES[] = {
        {"swapped for another file", [&] { writeFile(dir.file("in"), "second"); }},
        {"swapped for a FIFO", [&] { ASSERT_EQ(mkfifo(dir.file("in").c_str(), 0600), 0); }},
        {"removed", [] {}},
    };
    ASSERT_EQ(rename(dir.file("in").c_str(), dir.file("in.keep").c_str()), 0);
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EXIT(openAsFound(input.resolved, input.file()), testing::ExitedWithCode(255), testing::Eq(changed));
        unlink(dir.file("in").c_str());
    }
    // A name never looked up opens whatever is there.
    FILE* plain = openAsFound(dir.file("in.keep"), FileIdentity());
    ASSERT_NE(plain, nullptr);
    fclose(plain);
}

// As a user who is not root: a file found but not readable is told from
// one not reached (a directory not searchable, a link the kernel forbids
// following while it protects links).
TEST(InputLookup, WhatAUserMayNotReach) {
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
        InputLookup input = lookUpInput(dir.file(c.name).c_str());
        EXPECT_EQ(input.lookupError, c.lookupError);
        EXPECT_EQ(input.openError, c.openError);
        EXPECT_FALSE(input.changed);
        // A file found is named even when it cannot be read.
        EXPECT_EQ(input.resolved.empty(), c.lookupError != 0);
    }
}

// As a user who is not root, working in a directory below one this user
// may not search: a name the kernel finds from there, but no absolute name
// reaches, is opened by the name given, and only as the file found.
TEST(InputLookup, ANameNoAbsoluteNameReachesIsOpenedAsGiven) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and the user nobody";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("closed").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("closed/sub").c_str(), 0755), 0);
    writeFile(dir.file("closed/sub/in"), "first");
    ASSERT_EQ(chmod(dir.file("closed/sub/in").c_str(), 0644), 0);
    const WorkingIn sub(dir.file("closed/sub"));
    ASSERT_TRUE(sub.entered);
    InputLookup input;
    {
        testsupport::ActingAsNobody nobody;
        input = lookUpInput("in");
        FILE* same = openAsFound(input.resolved, input.file());
        ASSERT_NE(same, nullptr);
        char buf[8] = {};
        EXPECT_EQ(fread(buf, 1, sizeof buf, same), 5u);
        fclose(same);
        EXPECT_STREQ(buf, "first");
    }
    EXPECT_EQ(input.lookupError, 0);
    EXPECT_FALSE(input.changed);
    EXPECT_EQ(input.openError, 0);
    EXPECT_EQ(input.resolved, "in");

    ASSERT_EQ(rename("in", "in.keep"), 0);
    writeFile(dir.file("closed/sub/in"), "second");
    EXPECT_EXIT(
        {
            testsupport::ActingAsNobody nobody;
            openAsFound(input.resolved, input.file());
        },
        testing::ExitedWithCode(255), testing::Eq("Error:  Input file in has changed since it was checked.\n"));
}
