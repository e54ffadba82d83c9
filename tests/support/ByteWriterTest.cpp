/*
 * Checks the test helpers themselves: ByteWriter's big-endian appends, padding and overwrites in
 * place, and runProgram's capture of input, output, error and status.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace testsupport;

TEST(ByteWriter, WritesBigEndianAndPads) {
    ByteWriter w;
    // 15 bytes are padded to 16 with one zero.
    w.u8(0x01).be16(0x0203).be32(0x04050607).be64(0x08090a0b0c0d0e0fULL).padTo(8);
    const std::vector<uint8_t> want = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
    EXPECT_EQ(w.data(), want);
    // put32 overwrites the first four bytes in place, high byte first.
    w.put32(0, 0xdeadbeef);
    EXPECT_EQ(w.data()[0], 0xde);
    EXPECT_EQ(w.data()[3], 0xef);
}

TEST(RunProgram, CapturesStreamsAndStatus) {
    RunOptions opt;
    // Shell characters in the input must reach the program's stdin unchanged.
    opt.input = "in$(x)'\n";
    RunResult r = runProgram("/bin/sh", {"-c", "cat; echo err >&2; exit 3"}, opt);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "in$(x)'\n");
    EXPECT_EQ(r.err, "err\n");
}
