/*
 * Writes and reads fixed-width numbers in binary files. The writers pack values with setuint16 and
 * setuint32 and stop on a short write through SAFE_ASSERT; the 64-bit writer emits the high 32
 * bits first. The readers fetch one byte at a time, reversing byte positions when the file's order
 * differs from the host's, then copy the bytes into the value. short, int and float are therefore
 * read in host order, and a short read is fatal. openFile and getBytes report failures through die
 * and fatal.
 */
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
        // A big-endian 4-byte value 00 00 00 01 read on a little-endian host fills b[3], b[2],
        // b[1], b[0] in turn, so b[0] gets the 01 byte and the value reads 1.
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

template <typename V>
static V readAs(FILE* fp, bool bigEndian) {
    unsigned char b[sizeof(V)] = {};
    readValue(fp, b, sizeof(V), bigEndian);
    V v;
    memcpy(&v, b, sizeof(V));
    return v;
}

short readshort(FILE* fp) { return readAs<short>(fp, false); }
int readint(FILE* fp) { return readAs<int>(fp, false); }
float readfloat(FILE* fp) { return readAs<float>(fp, false); }
uint32_t readUnsignedInt32(FILE* fp, bool bigEndian) { return readAs<uint32_t>(fp, bigEndian); }
uint64_t readUnsignedInt64(FILE* fp, bool bigEndian) { return readAs<uint64_t>(fp, bigEndian); }

void getBytes(FILE* fp, unsigned int n, void* buf, const char* path) {
    if (fread(buf, 1, n, fp) != n) fatal("Error:  getBytes() unable to read SFF file:  %s\n", path);
}

void getBytes(FILE* fp, unsigned int n, void* buf, const std::string& path) { getBytes(fp, n, buf, path.c_str()); }

FILE* openFile(const std::string& path, const std::string& mode) {
    FILE* fp = fopen64(path.c_str(), mode.c_str());
    if (!fp) die("Error:  Unable to open file %s in mode '%s'.\n", path.c_str(), mode.c_str());
    return fp;
}
