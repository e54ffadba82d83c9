#include "ScfOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Failure.h"

static const char WRITE_FAILED[] = "Error:  Unable to write SCF file:  %s\n";

int ftOpenOutput(const std::string& path, bool noFollow) {
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0);
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) die(WRITE_FAILED, path.c_str());
    return fd;
}

void ftWriteAll(int fd, const void* data, size_t size, const std::string& path) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) die(WRITE_FAILED, path.c_str());
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void ftCloseOutput(int fd, const std::string& path) {
    if (close(fd) != 0) die(WRITE_FAILED, path.c_str());
}
