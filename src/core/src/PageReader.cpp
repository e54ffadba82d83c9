/*
 * Prepares a batch of file reads: add puts each request into the next slot with its own zeroed
 * buffer, rounded up to whole pages, and clear resets the counts so the next batch reuses the same
 * slots, buffers and request entries. The number of slots is the system's asynchronous request
 * limit, read once into aioMax, and the constructor allocates that many buffer pointers.
 */
#include "PageReader.h"

#include <unistd.h>

#include <cstring>

#include "Util.h"

namespace {
// Used when the system sets no limit on asynchronous requests.
const long DEFAULT_AIO_MAX = 1024;
// A batch never needs more slots than this; it bounds the slot array.
const long MAX_AIO_MAX = 65536;

// sysconf gives -1 when the system sets no limit, so any value of zero or below falls back to
// DEFAULT_AIO_MAX, and larger limits are capped at MAX_AIO_MAX.
int readAioMax() {
    long n = sysconf(_SC_AIO_MAX);
    if (n <= 0) n = DEFAULT_AIO_MAX;
    return (int)(n > MAX_AIO_MAX ? MAX_AIO_MAX : n);
}
}  // namespace

int PageReader::pageSize = 0;
int PageReader::aioMax = readAioMax();
const std::pair<int, unsigned char*> PageReader::defaultReturn(-1, nullptr);

PageReader::PageReader() : lastError(0), nextIndex(0), requestCount(0), done(false) {
    // getAioMax runs before memset reads aioMax, so a zero left when this object is built before
    // aioMax's own initializer has run is replaced first.
    buffers = (unsigned char**)safeMalloc((unsigned int)(getAioMax() * sizeof(unsigned char*)));
    memset(buffers, 0, (size_t)aioMax * sizeof(unsigned char*));
}

PageReader::~PageReader() {
    if (atexitFlag) return;
    for (int i = 0; i < aioMax; i++) safeFree(buffers[i]);
    safeFree(buffers);
}

int PageReader::getPageSize() {
    if (pageSize == 0) pageSize = getpagesize();
    return pageSize;
}

int PageReader::getAioMax() {
    if (aioMax <= 0) aioMax = readAioMax();
    return aioMax;
}

int PageReader::calcBufSize(unsigned int n) {
    unsigned int page = (unsigned int)getPageSize();
    if (n <= page) return (int)page;
    // Example with 4096-byte pages: n = 5000 gives 8192, and any n up to 4096, zero included,
    // gives 4096.
    return (int)((n + page - 1) / page * page);
}

int PageReader::add(int fd, int id, uint64_t offset, uint32_t size) {
    // Nothing may be written past the slot array.
    SAFE_ASSERT(requestCount < (uint32_t)aioMax);
    uint32_t slot = requestCount;
    unsigned int bufSize = (unsigned int)calcBufSize(size);
    SAFE_ASSERT(bufSize >= size && bufSize < 0xFFFFFFFFu);
    buffers[slot] = (unsigned char*)safeRealloc(buffers[slot], bufSize + 1);
    // The byte past bufSize is zeroed too, so a read that fills the buffer is still followed by a
    // zero byte.
    memset(buffers[slot], 0, bufSize + 1);
    PageReadRequest request = {fd, id, bufSize, offset, buffers[slot]};
    if (slot == requests.size())
        requests.push_back(request);
    else if (slot < requests.size())
        requests[slot] = request;
    else
        SAFE_ASSERT(0);
    return (int)++requestCount;
}

void PageReader::clear() {
    nextIndex = 0;
    requestCount = 0;
    done = false;
}
