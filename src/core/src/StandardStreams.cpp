/*
 * Finds which of standard input, output and error are closed and reopens each closed one on
 * /dev/null, input read-only and the others write-only, so later opens cannot take those
 * descriptors. Returns false when an open or dup2 fails.
 */
#include "StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Only EBADF counts as closed; other fcntl failures report the descriptor as open.
bool isClosed(int fd) { return fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

}  // namespace

bool holdClosedStandardStreams(ClosedStandardStreams& closed) {
    closed.input = isClosed(STDIN_FILENO);
    closed.output = isClosed(STDOUT_FILENO);
    closed.error = isClosed(STDERR_FILENO);
    const struct {
        bool closed;
        int fd;
        int flags;
    } STREAMS[] = {{closed.input, STDIN_FILENO, O_RDONLY},
                   {closed.output, STDOUT_FILENO, O_WRONLY},
                   {closed.error, STDERR_FILENO, O_WRONLY}};
    // Opened in order, each takes the lowest free descriptor: its own.
    for (const auto& s : STREAMS) {
        if (!s.closed) continue;
        const int fd = open("/dev/null", s.flags);
        if (fd < 0) return false;
        if (fd != s.fd) {
            const int held = dup2(fd, s.fd);
            close(fd);
            if (held < 0) return false;
        }
    }
    return true;
}
