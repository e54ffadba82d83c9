/*
 * Decides whether a path or an open descriptor is a pipe, socket or terminal, and opens files
 * without stalling on a pipe that has no writer.
 */
#include "StreamInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool isStreamInput(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return false;
    if (!S_ISCHR(st.st_mode)) return isStreamInput(st, -1);
    // Opened non-blocking and without becoming a controlling terminal, only so that isatty can be
    // asked.
    const int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const bool terminal = isStreamInput(st, fd);
    if (fd >= 0) close(fd);
    return terminal;
}

int openWithoutWaiting(int dirFd, const char* name) {
    int fd;
    do fd = openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    const int flags = fcntl(fd, F_GETFL);
    // Clears O_NONBLOCK again so that later reads wait for data normally.
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool isStreamInput(const struct stat& st, int fd) {
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return true;
    return S_ISCHR(st.st_mode) && fd >= 0 && isatty(fd);
}
