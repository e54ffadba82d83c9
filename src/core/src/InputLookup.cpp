#include "InputLookup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Failure.h"
#include "OwnedDescriptor.h"
#include "StreamInput.h"

namespace {

bool sameAs(const struct stat& st, const FileIdentity& found) { return sameFile(identifyStat(st), found); }

// Opens `path` for reading when it leads to `found`: the descriptor, else
// -1 with `same` telling whether `path` still leads there (errno is then
// why it could not be opened). A FIFO or device put in its place does not
// make the open wait.
int openIfSame(const std::string& path, const FileIdentity& found, bool& same) {
    const int fd = openWithoutWaiting(AT_FDCWD, path.c_str());
    struct stat st;
    if (fd < 0) {
        const int error = errno;
        same = stat(path.c_str(), &st) == 0 && sameAs(st, found);
        errno = error;
        return -1;
    }
    same = fstat(fd, &st) == 0 && sameAs(st, found);
    if (!same) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

FileIdentity InputLookup::file() const {
    if (lookupError != 0) return FileIdentity();
    return identifyStat(st);
}

InputLookup lookUpInput(const char* name) {
    InputLookup input;
    // O_PATH finds the file without opening it: no FIFO is opened, and a
    // file this user may not read is still found, to be named as such.
    const OwnedDescriptor found{open(name, O_PATH | O_CLOEXEC)};
    if (found.fd < 0 || fstat(found.fd, &input.st) != 0) {
        input.lookupError = errno;
        return input;
    }
    if (isStreamInput(input.st, -1)) {
        input.stream = true;
        return input;
    }
    bool same = false;
    int fd = -1;
    if (resolveAsFound(name, input.file(), input.resolved) && !input.resolved.empty())
        fd = openIfSame(input.resolved, input.file(), same);
    // No absolute name leads there (one longer than PATH_MAX, or through a
    // directory this user may not search): the name as given is read.
    if (!same) {
        input.resolved = name;
        fd = openIfSame(input.resolved, input.file(), same);
    }
    const int openError = errno;
    const OwnedDescriptor reading{fd};
    if (!same) {
        input.changed = true;
        input.resolved.clear();
    } else if (reading.fd < 0) {
        input.openError = openError;
    } else if (isStreamInput(input.st, reading.fd)) {
        input.stream = true;
        input.resolved.clear();
    }
    return input;
}

FILE* openAsFound(const std::string& path, const FileIdentity& found) {
    if (!found.exists) return fopen(path.c_str(), "rb");
    bool same = false;
    const int fd = openIfSame(path, found, same);
    if (!same) {
        die("Error:  Input file %s has changed since it was checked.\n", path.c_str());
        return nullptr;
    }
    if (fd < 0) return nullptr;
    FILE* fp = fdopen(fd, "rb");
    if (fp == nullptr) close(fd);
    return fp;
}
