#include "StreamInput.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "TestSupport.h"

// Pipes, FIFOs, sockets and terminals are streams; files, directories,
// devices that are no terminal and missing names are not. A FIFO is told
// without waiting for a writer.
TEST(StreamInput, WhatIsAStream) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("file"), "x");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("fifo", dir.file("link").c_str()), 0);
    const std::string sockPath = dir.file("sock");
    const int sock = testsupport::boundSocket(sockPath);
    ASSERT_GE(sock, 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string pipePath = "/proc/self/fd/" + std::to_string(fds[0]);
    const struct {
        std::string path;
        bool stream;
    } CASES[] = {
        {dir.file("file"), false}, {dir.path(), false},     {dir.file("missing"), false},
        {"/dev/null", false},      {dir.file("fifo"), true}, {dir.file("link"), true},
        {sockPath, true},          {pipePath, true},
    };
    for (const auto& c : CASES) EXPECT_EQ(isStreamInput(c.path.c_str()), c.stream) << c.path;
    // A terminal: the far side of a pseudo-terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
        EXPECT_TRUE(isStreamInput(ptsname(master)));
    }
    if (master >= 0) close(master);
    close(fds[0]);
    close(fds[1]);
    close(sock);
}
