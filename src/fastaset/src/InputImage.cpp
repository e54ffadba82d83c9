#include "InputImage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "OwnedDescriptor.h"
#include "StreamInput.h"
#include "Util.h"

namespace {

size_t spanOf(size_t size) {
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return (size / page + 1) * page;
}

// The file's pages, then an anonymous zero page: the byte after the file's
// last one is 0 even when the size is a whole number of pages.
const char* mapWithEnd(int fd, size_t size) {
    size_t span = spanOf(size);
    void* area = mmap(nullptr, span, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    void* file = mmap(area, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0);
    if (file == MAP_FAILED) {
        munmap(area, span);
        return nullptr;
    }
    // Every page is read: setting them all up in one call costs less than a
    // fault for each (a kernel without the call faults them in as before).
    madvise(file, size, MADV_POPULATE_READ);
    return (const char*)file;
}

// A stream read to its end into memory of its own.
const char* readAll(int fd, size_t& size) {
    size_t cap = size_t(1) << 20;
    char* buf = (char*)malloc(cap);
    size = 0;
    for (;;) {
        if (!buf) die("Error:  The computation ran out of memory and is unable to continue.\n");
        if (cap - size < 2) {
            buf = (char*)realloc(buf, cap *= 2);
            continue;
        }
        ssize_t n = read(fd, buf + size, cap - size - 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size += (size_t)n;
    }
    buf[size] = 0;
    return buf;
}

// The file open on `fd`, whose status is `st`.
void loadImage(int fd, const struct stat& st, InputImage& image) {
    image = InputImage();
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        image.size = (size_t)st.st_size;
        image.data = mapWithEnd(fd, image.size);
        image.mapped = image.data != nullptr;
    }
    if (!image.mapped) image.data = readAll(fd, image.size);
}

}  // namespace

bool openInputImage(const char* path, InputImage& image) {
    int fd;
    do fd = open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0) st.st_mode = 0;  // read as a stream
    loadImage(fd, st, image);
    close(fd);
    return true;
}

FoundImage openFoundImage(const char* path, InputImage& image) {
    const OwnedDescriptor fd{openWithoutWaiting(AT_FDCWD, path)};
    struct stat st;
    // A socket, or a device without a driver, cannot be opened at all: it
    // is there all the same.
    if (fd.fd < 0)
        return stat(path, &st) == 0 && !S_ISREG(st.st_mode) ? FoundImage::NOT_REGULAR : FoundImage::MISSING;
    if (fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return FoundImage::NOT_REGULAR;
    loadImage(fd.fd, st, image);
    return FoundImage::OPENED;
}

void closeInputImage(InputImage& image) {
    if (image.mapped) {
        munmap(const_cast<char*>(image.data), spanOf(image.size));
    } else if (image.data) {
        free(const_cast<char*>(image.data));
    }
    image = InputImage();
}
