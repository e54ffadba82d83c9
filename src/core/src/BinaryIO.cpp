#include "BinaryIO.h"

#include <cstring>

#include "Failure.h"

void writeuint1(FILE* fp, unsigned char v) {
    size_t n = fwrite(&v, 1, 1, fp);
    SAFE_ASSERT(n > 0);
}

void writeuint2(FILE* fp, unsigned short v) {
    unsigned char b[2];
    setuint16(b, v);
    size_t n = fwrite(b, 2, 1, fp);
    SAFE_ASSERT(n > 0);
}

void writeuint4(FILE* fp, unsigned int v) {
    unsigned char b[4];
    setuint32(b, v);
    size_t n = fwrite(b, 4, 1, fp);
    SAFE_ASSERT(n > 0);
}

void writeuint8(FILE* fp, uint64_t v) {
    unsigned char b[8];
    setuint32(b, (unsigned int)(v >> 32));
    setuint32(b + 4, (unsigned int)v);
    size_t n = fwrite(b, 8, 1, fp);
    SAFE_ASSERT(n > 0);
}

// Reads `size` bytes one at a time into `value`'s storage: in host order, or
// from the highest byte down when the file is big-endian on a little-endian host.
static void readValue(FILE* fp, unsigned char* value, int size, bool bigEndian) {
    for (int i = 0; i < size; ++i) {
        int at = i;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        if (bigEndian) at = size - 1 - i;
#else
        if (!bigEndian) at = size - 1 - i;
#endif
        if (fread(value + at, 1, 1, fp) != 1) {
            fatal("Error:  Premature end-of-file reached.\n");
            return;
        }
    }
}

short readshort(FILE* fp) {
    unsigned char b[2] = {0, 0};
    readValue(fp, b, 2, false);
    short v;
    memcpy(&v, b, 2);
    return v;
}

int readint(FILE* fp) {
    unsigned char b[4] = {0, 0, 0, 0};
    readValue(fp, b, 4, false);
    int v;
    memcpy(&v, b, 4);
    return v;
}

float readfloat(FILE* fp) {
    unsigned char b[4] = {0, 0, 0, 0};
    readValue(fp, b, 4, false);
    float v;
    memcpy(&v, b, 4);
    return v;
}

uint32_t readUnsignedInt32(FILE* fp, bool bigEndian) {
    unsigned char b[4] = {0, 0, 0, 0};
    readValue(fp, b, 4, bigEndian);
    uint32_t v;
    memcpy(&v, b, 4);
    return v;
}

uint64_t readUnsignedInt64(FILE* fp, bool bigEndian) {
    unsigned char b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    readValue(fp, b, 8, bigEndian);
    uint64_t v;
    memcpy(&v, b, 8);
    return v;
}

void getBytes(FILE* fp, unsigned int n, void* buf, const char* path) {
    if (fread(buf, 1, n, fp) != n) fatal("Error:  getBytes() unable to read SFF file:  %s\n", path);
}

void getBytes(FILE* fp, unsigned int n, void* buf, const std::string& path) { getBytes(fp, n, buf, path.c_str()); }

FILE* openFile(const std::string& path, const std::string& mode) {
    FILE* fp = fopen64(path.c_str(), mode.c_str());
    if (!fp) die("Error:  Unable to open file %s in mode '%s'.\n", path.c_str(), mode.c_str());
    return fp;
}
