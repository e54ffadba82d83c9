#include "KeptInput.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "StreamInput.h"

namespace {

// Closes the descriptor of the look-up on every way out.
struct LookupDescriptor {
    int fd;
    ~LookupDescriptor() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

std::string keptInputPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

KeptInput keepInput(const char* name) {
    KeptInput input;
    // O_PATH finds the file without opening it: no FIFO is opened, and a
    // file this user may not read is still found, to be named as such.
    const LookupDescriptor found{open(name, O_PATH | O_CLOEXEC)};
    if (found.fd < 0 || fstat(found.fd, &input.st) != 0) {
        input.lookupError = errno;
        return input;
    }
    if (isStreamInput(input.st, -1)) {
        input.stream = true;
        return input;
    }
    const std::string again = keptInputPath(found.fd);
    input.fd = open(again.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (input.fd < 0) {
        input.openError = errno;
    } else if (isStreamInput(input.st, input.fd)) {
        close(input.fd);
        input.fd = -1;
        input.stream = true;
        return input;
    } else {
        // Non-blocking only so that opening a device could not wait.
        const int flags = fcntl(input.fd, F_GETFL);
        if (flags != -1) fcntl(input.fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    char* resolved = realpath(again.c_str(), nullptr);
    if (resolved != nullptr) {
        input.resolved = resolved;
        free(resolved);
    }
    return input;
}

void allowKeptInputs() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);  // left as it was where it cannot be raised
}
