#include "StreamInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool isStreamInput(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && isStreamInput(path, st);
}

bool isStreamInput(const char* path, const struct stat& st) {
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return true;
    if (!S_ISCHR(st.st_mode)) return false;
    const int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const bool terminal = fd >= 0 && isatty(fd);
    if (fd >= 0) close(fd);
    return terminal;
}
