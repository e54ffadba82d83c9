#include "ScfOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Failure.h"
#include "PathClash.h"

static const char WRITE_FAILED[] = "Error:  Unable to write SCF file:  %s\n";

static void refuseIfInput(const std::string& path, const FileIdentity& output, const TracedInput& input) {
    if (findPathClash(input.found, {output}, ClashRules()).kind != PathClash::OUTPUT_IS_INPUT) return;
    die("Error:  Output file %s is the input file %s.\n", path.c_str(), input.name.c_str());
    exit(255);  // die returns only while the process is already exiting
}

void ftRefuseOutputIsInput(const std::string& path, bool noFollow, const TracedInput& input) {
    struct stat st;
    // The open will not follow it: a link there is no file to clash with.
    if (noFollow && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return;
    refuseIfInput(path, identifyFile(path), input);
}

int ftOpenOutput(const std::string& path, bool noFollow, const TracedInput& input) {
    ftRefuseOutputIsInput(path, noFollow, input);
    // Not truncated on opening: the name may lead elsewhere by now, so the
    // file opened is judged again, and cut only once it is not the input.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0);
    int fd = open(path.c_str(), flags, 0666);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) die(WRITE_FAILED, path.c_str());
    refuseIfInput(path, identifyStat(st), input);
    // As O_TRUNC does: only a regular file has a length to cut.
    if (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) die(WRITE_FAILED, path.c_str());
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
