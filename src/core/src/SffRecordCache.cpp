#include "SffRecordCache.h"

#include <unistd.h>

#include <cerrno>

#include "Util.h"

namespace SffRecordCache {

namespace {
const unsigned int FIXED_HEADER = 16;
unsigned char buf[BUFFER_SIZE];
std::string lastFilename;
uint64_t lastOffset = 0;
uint64_t lastSize = 0;  // bytes of the record held in buf, from its start

void seekTo(FILE* fp, uint64_t offset, const std::string& baseName) {
    if (fseeko64(fp, (off64_t)offset, SEEK_SET) != 0)
        fatal("Error:  getBytes() unable to read SFF file:  %s\n", baseName.c_str());
}
}  // namespace

void invalidate() {
    lastFilename.clear();
    lastSize = 0;
}

void fetch(FILE* fp, const std::string& path, const std::string& baseName, uint64_t offset, uint64_t size,
           int numFlows, int flowgramBytes, const unsigned char* pagebuf, SffRecord& rec) {
    const unsigned char* b = pagebuf;
    if (pagebuf) {
        // The caller's bytes are not copied into buf: a later fetch of the
        // same record without pagebuf must read it for real.
        invalidate();
    } else {
        b = buf;
        if (lastFilename != path || lastOffset != offset) {
            lastFilename = path;
            lastOffset = offset;
            lastSize = 0;
            if (size >= 1 && size < BUFFER_SIZE) {
                ssize_t got;
                do {
                    got = pread(fileno(fp), buf, (size_t)size, (off_t)offset);
                } while (got < 0 && errno == EINTR);
                if (got < 0) {
                    invalidate();
                    die("Error:  Unable to read SFF file entry.\n");
                }
                lastSize = (uint64_t)got;  // a short read is completed below
            }
        }
    }

    // Where the FILE stands after the buffered reads below; -1 = unknown.
    uint64_t filePos = UINT64_MAX;
    if (!pagebuf && lastSize < FIXED_HEADER) {
        seekTo(fp, offset, baseName);
        if (fread(buf, 1, FIXED_HEADER, fp) != FIXED_HEADER) {
            invalidate();
            die("Error:  Unable to read SFF entry.\n");
        }
        lastSize = FIXED_HEADER;
        filePos = offset + FIXED_HEADER;
    }

    rec.headerLength = getuint16(b);
    rec.nameLength = getuint16(b + 2);
    rec.numBases = getuint32(b + 4);
    rec.clipQualLeft = getuint16(b + 8);
    rec.clipQualRight = getuint16(b + 10);
    rec.clipAdapterLeft = getuint16(b + 12);
    rec.clipAdapterRight = getuint16(b + 14);
    if (rec.numBases == 0) {
        invalidate();
        die("Error:  SFF read error at offset %d.\n", (int)(uint32_t)offset);
    }

    // flowgramBytes is set by the caller, not read from this record.
    SAFE_ASSERT(flowgramBytes >= 2);
    // Every size comes from the file: prove the record fits the buffer and
    // the work arrays before a byte is copied (sums in 64 bits).
    uint64_t data = (uint64_t)numFlows * (uint64_t)flowgramBytes + 3ull * rec.numBases;
    data = (data + 7) / 8 * 8;
    uint64_t total = rec.headerLength + data;
    if (rec.headerLength < FIXED_HEADER + rec.nameLength || rec.nameLength > MAX_NAME || rec.numBases > MAX_BASES ||
        numFlows < 0 || numFlows > MAX_FLOWS || total > BUFFER_SIZE) {
        invalidate();
        die("Error:  SFF read at offset %llu of file %s is corrupt or too large (header %u bytes, name %u "
            "characters, %u bases, %d flows).\n",
            (unsigned long long)offset, baseName.c_str(), rec.headerLength, rec.nameLength, rec.numBases, numFlows);
    }
    if (pagebuf && size > 0 && total > size) {
        die("Error:  SFF read at offset %llu of file %s is larger (%llu bytes) than its recorded size (%llu "
            "bytes).\n",
            (unsigned long long)offset, baseName.c_str(), (unsigned long long)total, (unsigned long long)size);
    }
    rec.dataLength = (unsigned int)data;

    if (!pagebuf && lastSize < rec.headerLength) {
        if (filePos != offset + FIXED_HEADER) seekTo(fp, offset + FIXED_HEADER, baseName);
        lastSize = FIXED_HEADER;  // until the rest has arrived
        getBytes(fp, rec.headerLength - FIXED_HEADER, buf + FIXED_HEADER, baseName);
        lastSize = rec.headerLength;
        filePos = offset + rec.headerLength;
    }
    if (!pagebuf && lastSize < total) {
        if (filePos != offset + rec.headerLength) seekTo(fp, offset + rec.headerLength, baseName);
        lastSize = rec.headerLength;
        getBytes(fp, rec.dataLength, buf + rec.headerLength, baseName);
        lastSize = total;
    }
    rec.name = b + FIXED_HEADER;
    rec.data = b + rec.headerLength;
}

}  // namespace SffRecordCache
