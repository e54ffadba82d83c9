// How an output will be written, judged as opening it would find it: names
// no file can take are refused with a reason; a link to a directory in the
// middle of the path is followed as the kernel follows it, whatever its
// protection of links says of the same link as a path's last component.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "OutputPlan.h"
#include "TestSupport.h"

using namespace testsupport;

TEST(OutputPlan, NamesNoFileCanTake) {
    TempDir dir;
    writeFile(dir.file("file"), "x");
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    const struct {
        const char* name;
        int error;
        const char* reason;  // the message's, after "cannot be written:  "
    } CASES[] = {
        {"", ENOENT, "the name is empty"},
        {"new/", EISDIR, "a name ending in \"/\" names a directory"},
        {"new//", EISDIR, "a name ending in \"/\" names a directory"},
        {"dangling/", EISDIR, "a name ending in \"/\" names a directory"},
        // As before: what is there gives the system's own reason.
        {"file/", ENOTDIR, "Not a directory"},
        {"sub/", EISDIR, "Is a directory"},
        {"nodir/new", ENOENT, "No such file or directory"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        const std::string path = *c.name ? dir.file(c.name) : "";
        const OutputPlan plan = planOutput(path);
        EXPECT_EQ(plan.way, OutputPlan::UNWRITABLE);
        EXPECT_EQ(plan.error, c.error);
        EXPECT_EQ(unwritableMessage(path, plan, " (-o)"),
                  "Error:  Output file " + path + " (-o) cannot be written:  " + c.reason + ".\n");
    }
}

// Opening a socket fails whatever its permissions say: one named, one a
// link leads to and one a descriptor is open on are refused. The kernel's
// own answer is checked too.
TEST(OutputPlan, ASocketCannotBeOpened) {
    TempDir dir;
    const int sock = boundSocket(dir.file("sock"));
    ASSERT_GE(sock, 0);
    ASSERT_EQ(chmod(dir.file("sock").c_str(), 0666), 0);
    ASSERT_EQ(symlink("sock", dir.file("link").c_str()), 0);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    for (const std::string& path :
         {dir.file("sock"), dir.file("link"), "/proc/self/fd/" + std::to_string(pair[0]),
          "/dev/fd/" + std::to_string(pair[1])}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(open(path.c_str(), O_WRONLY | O_CLOEXEC), -1);
        EXPECT_EQ(errno, ENXIO);
        const OutputPlan plan = planOutput(path);
        EXPECT_EQ(plan.way, OutputPlan::UNWRITABLE);
        EXPECT_EQ(plan.error, ENXIO);
        EXPECT_EQ(unwritableMessage(path, plan, " (-o)"),
                  "Error:  Output file " + path + " (-o) cannot be written:  it is a socket, which cannot be opened.\n");
    }
    // What else the rule meets: a pipe and the null device, also through a
    // descriptor, are written in place as before.
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    for (const std::string& path : {std::string("/dev/null"), "/proc/self/fd/" + std::to_string(pipeFds[1])}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(planOutput(path).way, OutputPlan::WRITTEN_IN_PLACE);
    }
    for (int fd : {sock, pair[0], pair[1], pipeFds[0], pipeFds[1]}) close(fd);
}

// A sticky directory anyone may write holds another user's link to a
// directory. While the kernel protects links, it refuses that link as a
// path's last component but follows it on the way to a name inside: a new
// output there, or an earlier file, is replaced as in any directory, by
// root and by a user who is not root.
TEST(OutputPlan, ALinkToADirectoryOnTheWayIsFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the link to another user";
    KernelProtection protection("protected_symlinks", 1);
    if (!protection.set()) GTEST_SKIP() << "cannot turn the protection of links on";
    TempDir dir;
    makeStickyDirectoryLink(dir);
    const std::string proj = dir.file("s/proj");
    writeFile(dir.file("real/old"), "old");
    ASSERT_EQ(chmod(dir.file("real/old").c_str(), 0666), 0);
    for (bool asNobody : {false, true}) {
        SCOPED_TRACE(asNobody ? "nobody" : "root");
        std::unique_ptr<ActingAsNobody> nobody(asNobody ? new ActingAsNobody : nullptr);
        // The kernel's own answers.
        EXPECT_EQ(faccessat(AT_FDCWD, proj.c_str(), W_OK, AT_EACCESS), -1);
        EXPECT_EQ(faccessat(AT_FDCWD, (proj + "/.").c_str(), W_OK, AT_EACCESS), 0);
        for (const char* name : {"new", "old"}) {
            SCOPED_TRACE(name);
            const OutputPlan plan = planOutput(proj + "/" + name);
            EXPECT_EQ(plan.way, OutputPlan::REPLACED) << strerror(plan.error);
            EXPECT_EQ(plan.target, proj + "/" + name);
            EXPECT_EQ(plan.replaced.exists, std::string(name) == "old");
        }
    }
}
