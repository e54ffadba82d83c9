#include "StandardStreams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a child process: closes the descriptors `close0..2` says, holds the
// closed ones and reports, as its exit status, a bit for each closed one
// found, 8 when a descriptor is not open on the null device afterwards,
// and 16 when the next file opened takes a descriptor below 3.
int runChild(bool close0, bool close1, bool close2) {
    const pid_t pid = fork();
    if (pid == 0) {
        const bool closing[] = {close0, close1, close2};
        for (int fd = 0; fd < 3; ++fd)
            if (closing[fd]) close(fd);
        ClosedStandardStreams closed;
        if (!holdClosedStandardStreams(closed)) _exit(64);
        int status = (closed.input ? 1 : 0) | (closed.output ? 2 : 0) | (closed.error ? 4 : 0);
        struct stat null, st;
        stat("/dev/null", &null);
        for (int fd = 0; fd < 3; ++fd)
            if (closing[fd] && (fstat(fd, &st) != 0 || st.st_rdev != null.st_rdev || !S_ISCHR(st.st_mode)))
                status |= 8;
        const int next = open("/dev/null", O_RDONLY);
        if (next < 3) status |= 16;
        _exit(status);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(StandardStreams, ClosedOnesAreFoundAndHeldOnTheNullDevice) {
    for (int mask = 0; mask < 8; ++mask) {
        SCOPED_TRACE(mask);
        EXPECT_EQ(runChild(mask & 1, mask & 2, mask & 4), mask);
    }
}
