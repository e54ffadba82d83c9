// A descriptor closed on every way out of the scope that owns it. One owner
// at a time: it moves, never copies, and release() hands it over by hand.
#pragma once

#include <unistd.h>

struct OwnedDescriptor {
    int fd;

    explicit OwnedDescriptor(int descriptor = -1) : fd(descriptor) {}
    ~OwnedDescriptor() {
        if (fd >= 0) close(fd);
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    OwnedDescriptor(OwnedDescriptor&& other) noexcept : fd(other.release()) {}
    OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept {
        if (this != &other) {
            if (fd >= 0) close(fd);
            fd = other.release();
        }
        return *this;
    }

    // The descriptor, which the caller now closes; this one owns none.
    int release() {
        const int given = fd;
        fd = -1;
        return given;
    }
};
