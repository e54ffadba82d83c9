// A descriptor closed on every way out of the scope that owns it.
#pragma once

#include <unistd.h>

struct OwnedDescriptor {
    int fd;
    ~OwnedDescriptor() {
        if (fd >= 0) close(fd);
    }
};
