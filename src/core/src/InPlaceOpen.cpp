/*
 * Opens a file for writing by truncating it in place, so the existing file is written rather than
 * replaced. It is created only when absent, and errno is preserved on every failure.
 */
#include "InPlaceOpen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

int openRetrying(const char* path, int flags) {
    int fd;
    // Retries open when a signal interrupts it.
    do fd = open(path, flags, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

int openExistingInPlace(const char* path) { return openRetrying(path, O_WRONLY | O_TRUNC | O_CLOEXEC); }

FILE* openInPlace(const char* path) {
    int fd = openExistingInPlace(path);
    if (fd < 0 && errno == ENOENT) fd = openRetrying(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return nullptr;
    FILE* fp = fdopen(fd, "w");
    if (fp == nullptr) {
        // close may change errno, so fdopen's error is restored after it.
        const int error = errno;
        close(fd);
        errno = error;
    }
    return fp;
}
