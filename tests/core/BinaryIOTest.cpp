// Big-endian readers and writers: tables of bytes at the limits, also read at
// odd addresses, and the FILE readers' end-of-file failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "Util.h"

using testsupport::ByteWriter;
using testsupport::TempDir;

namespace {

// Bytes as stored in the file, paired with the value they must read as.
struct Pattern {
    std::vector<unsigned char> bytes;
    uint64_t value;
};

// Copies `bytes` to an odd address so unaligned reads are exercised.
template <class F>
uint64_t readOdd(const std::vector<unsigned char>& bytes, F get) {
    // Zero fill means anything past the pattern reads as 0; 17 bytes leaves room for the offset
    // plus the longest pattern.
    unsigned char buf[17] = {0};
    memcpy(buf + 1, bytes.data(), bytes.size());
    return get(buf + 1);
}

TEST(BinaryIOTest, ReadersDecodeMostSignificantByteFirst) {
    const std::vector<Pattern> u16 = {{{0x01, 0x02}, 258}, {{0x00, 0x00}, 0}, {{0xff, 0xff}, 0xffff}, {{0x80, 0x00}, 0x8000}};
    // 0x01, 0x02 is 1·256 + 2 = 258.
    for (const Pattern& p : u16) EXPECT_EQ(readOdd(p.bytes, getuint16), p.value) << p.value;

    const std::vector<Pattern> u32 = {{{0x00, 0x00, 0x01, 0x00}, 256},
                                      {{0xff, 0xff, 0xff, 0xff}, 0xffffffffu},
                                      {{0x80, 0x00, 0x00, 0x01}, 0x80000001u},
                                      {{0x12, 0x34, 0x56, 0x78}, 0x12345678u}};
    for (const Pattern& p : u32) EXPECT_EQ(readOdd(p.bytes, getuint32), p.value) << p.value;

    // A 1 in the fourth byte of eight is 2^32 = 4294967296.
    const std::vector<Pattern> u64 = {{{0, 0, 0, 0x01, 0, 0, 0, 0}, 4294967296ull},
                                      {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, ~0ull},
                                      {{0x80, 0, 0, 0, 0, 0, 0, 0x01}, 0x8000000000000001ull},
                                      {{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}, 0x0123456789abcdefull}};
    for (const Pattern& p : u64) EXPECT_EQ(readOdd(p.bytes, getuint64), p.value) << p.value;

    EXPECT_EQ(readOdd({0xfe}, getuint8), 254u);
    // getuint4_255 reads the four bytes as base-255 digits: 0,0,1,0 is 255, and 1,0,0,0 is 255^3 =
    // 16581375. 0xfe in each byte gives 254·(255^3 + 255^2 + 255 + 1) = 254·16646656 = 4228250624.
    EXPECT_EQ(readOdd({0x00, 0x00, 0x01, 0x00}, getuint4_255), 255u);
    EXPECT_EQ(readOdd({0xfe, 0xfe, 0xfe, 0xfe}, getuint4_255), 4228250624u);
    EXPECT_EQ(readOdd({0x01, 0x00, 0x00, 0x00}, getuint4_255), 16581375u);
}

TEST(BinaryIOTest, SettersRoundTripThroughReaders) {
    // The 0xaa byte after the value catches a setter that writes more than its width.
    for (unsigned int v : {0u, 1u, 258u, 0x7fffu, 0xffffu}) {
        unsigned char b[3] = {0xaa, 0xaa, 0xaa};
        setuint16(b, v);
        EXPECT_EQ(getuint16(b), v);
        EXPECT_EQ(b[2], 0xaa) << "wrote past the value";
    }
    for (unsigned int v : {0u, 256u, 0x80000001u, 0xffffffffu}) {
        unsigned char b[5] = {0xaa, 0xaa, 0xaa, 0xaa, 0xaa};
        setuint32(b, v);
        EXPECT_EQ(getuint32(b), v);
        EXPECT_EQ(b[4], 0xaa) << "wrote past the value";
    }
    unsigned char b[1];
    // Only the low byte of 0x1ff is kept, so 0xff is stored.
    setuint8(b, 0x1ff);
    EXPECT_EQ(b[0], 0xff);
    // setuint16 keeps only the low 16 bits.
    unsigned char c[2];
    setuint16(c, 0x12345);
    EXPECT_EQ(getuint16(c), 0x2345u);
}

// Each writer puts out its width in bytes, most significant first; ByteWriter builds the same
// bytes independently for the comparison.
TEST(BinaryIOTest, WritersProduceBigEndianBytes) {
    TempDir dir;
    const std::string path = dir.file("out.bin");
    FILE* fp = openFile(path, "wb");
    writeuint1(fp, 0xfe);
    writeuint2(fp, 0x0102);
    writeuint4(fp, 258);
    writeuint8(fp, 0x0123456789abcdefull);
    writeuint8(fp, 4294967296ull);
    fclose(fp);
    ByteWriter expected;
    expected.u8(0xfe).be16(0x0102).be32(258).be64(0x0123456789abcdefull).be64(4294967296ull);
    EXPECT_EQ(testsupport::readFile(path), expected.str());
}

// readshort, readint and readfloat take host byte order, as the little-endian byte layouts below
// show. readUnsignedInt32 and readUnsignedInt64 read big-endian when their flag is true and host
// order when it is false. The same value is therefore written both ways.
TEST(BinaryIOTest, FileReadersHonourByteOrder) {
    TempDir dir;
    const std::string path = dir.file("in.bin");
    testsupport::writeFile(path, ByteWriter()
                                     .bytes(std::string("\xff\xff", 2))    // readshort: -1
                                     .bytes(std::string("\x02\x01", 2))    // readshort: 0x0102 host order
                                     .bytes(std::string("\x78\x56\x34\x12", 4))  // readint
                                     .bytes(std::string("\x00\x00\x80\x3f", 4))  // readfloat: 1.0
                                     .be32(0x01020304)                     // readUnsignedInt32 big-endian
                                     .bytes(std::string("\x04\x03\x02\x01", 4))  // host order
                                     .be64(0x0102030405060708ull)
                                     .bytes(std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8))
                                     .str());
    FILE* fp = openFile(path, "rb");
    EXPECT_EQ(readshort(fp), -1);
    EXPECT_EQ(readshort(fp), 0x0102);
    EXPECT_EQ(readint(fp), 0x12345678);
    // 00 00 80 3f is the IEEE single-precision 1.0 in little-endian order.
    EXPECT_EQ(readfloat(fp), 1.0f);
    EXPECT_EQ(readUnsignedInt32(fp, true), 0x01020304u);
    EXPECT_EQ(readUnsignedInt32(fp, false), 0x01020304u);
    EXPECT_EQ(readUnsignedInt64(fp, true), 0x0102030405060708ull);
    EXPECT_EQ(readUnsignedInt64(fp, false), 0x0102030405060708ull);
    fclose(fp);
}

TEST(BinaryIOTest, ShortReadsAndOpenFailuresEndTheProgram) {
    TempDir dir;
    const std::string path = dir.file("short.sff");
    // A three-byte file: too short for a 4-byte readint or a 10-byte getBytes, but enough for the
    // successful read at the end.
    testsupport::writeFile(path, std::string("\x01\x02\x03", 3));
    // Each failure ends the process with status 255, so each one runs in its own EXPECT_EXIT
    // child.
    EXPECT_EXIT(
        {
            FILE* fp = openFile(path, "rb");
            readint(fp);
        },
        testing::ExitedWithCode(255), testing::EndsWith("Error:  Premature end-of-file reached.\n" +
                                                        std::string("        Please report this error to your "
                                                                    "customer support representative.\n")));
    EXPECT_EXIT(
        {
            FILE* fp = openFile(path, "rb");
            unsigned char buf[10];
            getBytes(fp, 10, buf, path);
        },
        testing::ExitedWithCode(255), testing::HasSubstr("\nError:  getBytes() unable to read SFF file:  " + path + "\n"));
    EXPECT_EXIT(openFile(dir.file("missing"), "rb"), testing::ExitedWithCode(255),
                testing::Eq("Error:  Unable to open file " + dir.file("missing") + " in mode 'rb'.\n"));

    FILE* fp = openFile(path, "rb");
    unsigned char buf[3];
    getBytes(fp, 3, buf, path.c_str());
    // getuint16 at offset 1 reads the second and third bytes, 0x02 and 0x03, as 0x0203.
    EXPECT_EQ(getuint16(buf + 1), 0x0203u);
    fclose(fp);
}

TEST(BinaryIOTest, FailedWriteIsAnInternalError) {
    // /dev/full refuses every write. The stream is unbuffered, so writeuint4's write fails inside
    // the call, not later when the stream is flushed, and the failure shows as the "n > 0"
    // assertion.
    EXPECT_EXIT(
        {
            FILE* fp = fopen("/dev/full", "wb");
            setvbuf(fp, nullptr, _IONBF, 0);
            writeuint4(fp, 1);
        },
        testing::ExitedWithCode(255), testing::HasSubstr("Assertion:  n > 0\n"));
}

}  // namespace
