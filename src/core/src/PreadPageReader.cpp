#include "PreadPageReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Util.h"

std::pair<int, unsigned char*> PreadPageReader::next() {
    if (done || (uint32_t)nextIndex >= requestCount) {
        done = true;
        return defaultReturn;
    }
    PageReadRequest& r = requests[nextIndex];
    // One positioned read; it returns less only at the end of the file (the
    // rest of the buffer stays zero) or when interrupted.
    uint32_t got = 0;
    while (got < r.size) {
        ssize_t n = pread(r.fd, r.buffer + got, r.size - got, (off_t)(r.offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            lastError = errno;
            done = true;
            // The caller would otherwise just see the batch end early.
            warn("Warning:  Unable to read %u bytes at offset %llu for read %d (%s); the rest of the batch is not "
                 "read.\n",
                 (unsigned)r.size, (unsigned long long)r.offset, r.id, strerror(lastError));
            return defaultReturn;
        }
        if (n == 0) break;
        got += (uint32_t)n;
    }
    nextIndex++;
    if ((uint32_t)nextIndex >= requestCount) done = true;
    r.buffer[r.size] = 0;
    return std::make_pair(r.id, r.buffer);
}
