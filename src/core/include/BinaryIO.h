// Big-endian integers in memory and in FILE streams, exact-length reads and
// a checked file opener. Readers work on unaligned buffers on any host.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline unsigned int getuint8(const unsigned char* b) { return b[0]; }
inline unsigned int getuint16(const unsigned char* b) { return (unsigned(b[0]) << 8) | b[1]; }
inline unsigned int getuint32(const unsigned char* b) {
    return (unsigned(b[0]) << 24) | (unsigned(b[1]) << 16) | (unsigned(b[2]) << 8) | b[3];
}
inline uint64_t getuint64(const unsigned char* b) {
    return (uint64_t(getuint32(b)) << 32) | getuint32(b + 4);
}
// Four base-255 digits (0..254), most significant first.
inline unsigned int getuint4_255(const unsigned char* b) {
    return ((unsigned(b[0]) * 255 + b[1]) * 255 + b[2]) * 255 + b[3];
}

inline void setuint8(unsigned char* b, unsigned int v) { b[0] = (unsigned char)v; }
inline void setuint16(unsigned char* b, unsigned int v) {
    b[0] = (unsigned char)(v >> 8);
    b[1] = (unsigned char)v;
}
inline void setuint32(unsigned char* b, unsigned int v) {
    b[0] = (unsigned char)(v >> 24);
    b[1] = (unsigned char)(v >> 16);
    b[2] = (unsigned char)(v >> 8);
    b[3] = (unsigned char)v;
}

// Big-endian writers; a failed write is a failed internal check.
void writeuint1(FILE* fp, unsigned char v);
void writeuint2(FILE* fp, unsigned short v);
void writeuint4(FILE* fp, unsigned int v);
void writeuint8(FILE* fp, uint64_t v);

// Byte-at-a-time readers; a missing byte is fatal ("Premature end-of-file").
short readshort(FILE* fp);  // host order
int readint(FILE* fp);      // host order
float readfloat(FILE* fp);  // host order
uint32_t readUnsignedInt32(FILE* fp, bool bigEndian);
uint64_t readUnsignedInt64(FILE* fp, bool bigEndian);

// Reads exactly n bytes into `buf`; fewer is fatal, naming `path`.
void getBytes(FILE* fp, unsigned int n, void* buf, const char* path);
void getBytes(FILE* fp, unsigned int n, void* buf, const std::string& path);

// fopen64 that dies with "Error:  Unable to open file ..." on failure.
FILE* openFile(const std::string& path, const std::string& mode);
