// Batches of byte-range reads from open files, each served into a buffer of
// its own rounded up to whole memory pages; filled buffers come back one at
// a time with the caller's id. PreadPageReader is the implementation.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct PageReadRequest {
    int fd;
    int id;
    uint32_t size;    // requested size rounded up by calcBufSize
    uint64_t offset;  // not rounded
    unsigned char* buffer;
};

class PageReader {
public:
    PageReader();
    virtual ~PageReader();
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    virtual void start() = 0;
    virtual void clear();
    // The next filled buffer with its request's id, or (-1, null).
    virtual std::pair<int, unsigned char*> next() = 0;

    static int getPageSize();
    // Slots per batch, from the system configuration.
    static int getAioMax();
    int calcBufSize(unsigned int n);
    // Queues a request; returns the number queued since clear().
    int add(int fd, int id, uint64_t offset, uint32_t size);

    int lastError;
    int nextIndex;
    uint32_t requestCount;
    bool done;
    unsigned char** buffers;  // aioMax slots, kept across batches
    std::vector<PageReadRequest> requests;

    static int pageSize;
    static int aioMax;
    static const std::pair<int, unsigned char*> defaultReturn;
};
