// Whole-block input and output: a mapped file and a trickling pipe give the
// same bytes to the same walk; gathered writes land byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "BlockReader.h"
#include "BlockWriter.h"
#include "TestSupport.h"

using namespace testsupport;

namespace {

// Bytes that differ from place to place, so a piece from the wrong offset shows.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245 + 12345;
        s[i] = char(x >> 24);
    }
    return s;
}

}  // namespace

TEST(BlockReader, FileAndPipeGiveTheSameWalk) {
    TempDir dir;
    // Larger than a block, so the stream buffer has to grow for the big piece.
    const std::string data = pattern(3 * BlockReader::BLOCK + 1000);
    writeFile(dir.file("in"), data);
    const size_t steps[] = {16, 1, 4000, 2 * BlockReader::BLOCK + 7, 31, 100000};
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "pipe" : "file");
        std::unique_ptr<PipeFeed> feed(stream ? new PipeFeed(data, 4093) : nullptr);
        BlockReader in;
        if (stream) in.attach(feed->readFd, false);
        else ASSERT_TRUE(in.open(dir.file("in")));
        EXPECT_EQ(in.seekable(), !stream);
        uint64_t at = 0;
        for (size_t i = 0; at < data.size(); i++) {
            size_t want = steps[i % 6], got = 0;
            const unsigned char* p = in.peek(want, got);
            ASSERT_EQ(got, std::min<uint64_t>(want, data.size() - at)) << "at " << at;
            ASSERT_EQ(std::string((const char*)p, got), data.substr(at, got)) << "at " << at;
            in.advance(got);
            at += got;
            EXPECT_EQ(in.position(), at);
        }
        size_t got = 1;
        in.peek(1, got);
        EXPECT_EQ(got, 0u);
        // Back to bytes still at hand; a stream holds no more than its buffer.
        EXPECT_EQ(in.seek(10), !stream);
        if (!stream) {
            const unsigned char* p = in.peek(5, got);
            EXPECT_EQ(std::string((const char*)p, got), data.substr(10, 5));
        }
    }
}

// A damaged index can send a mapped walk far past the end of a small file:
// the reader finds nothing there and leaves the rest of the process's
// memory (libraries, heap) as it was.
TEST(BlockReader, APositionPastTheEndFindsNothing) {
    TempDir dir;
    const std::string data = pattern(100);
    writeFile(dir.file("in"), data);
    BlockReader in;
    ASSERT_TRUE(in.open(dir.file("in")));
    for (uint64_t offset : {uint64_t(6) << 20, uint64_t(1) << 30, uint64_t(1) << 40, uint64_t(0)}) {
        ASSERT_TRUE(in.seek(offset));
        size_t got = 1;
        const unsigned char* p = in.peek(16, got);
        EXPECT_EQ(std::string((const char*)p, got), offset == 0 ? data.substr(0, 16) : "");
    }
    std::string text = std::to_string(12345) + "after the walk";
    EXPECT_EQ(text, "12345after the walk");
}

TEST(BlockWriter, GatheredPiecesLandInOrder) {
    TempDir dir;
    const std::string big = pattern(BlockWriter::BUFFER + 123);
    std::string expected;
    BlockWriter out;
    ASSERT_TRUE(out.open(dir.file("out")));
    out.put("head", 4);
    expected += "head";
    // More small pieces than one write takes, between copied bytes.
    for (size_t i = 0; i < 3000; i++) {
        out.putStable(big.data() + i, 1 + i % 50);
        expected.append(big, i, 1 + i % 50);
        if (i % 7 == 0) {
            out.put("-", 1);
            expected += "-";
        }
    }
    out.put(big.data(), big.size());  // more than the buffer holds
    expected += big;
    out.putStable(big.data(), big.size());
    expected += big;
    EXPECT_EQ(out.position(), expected.size());
    ASSERT_TRUE(out.flush());
    ASSERT_TRUE(out.writeAt(1, "EA", 2));
    expected.replace(1, 2, "EA");
    ASSERT_TRUE(out.close());
    EXPECT_TRUE(readFile(dir.file("out")) == expected);
}

TEST(BlockWriter, AFullDiskIsReportedByClose) {
    if (!pathExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    BlockWriter out;
    ASSERT_TRUE(out.open("/dev/full"));
    out.put("x", 1);  // held in the buffer: the failure shows at the end
    EXPECT_FALSE(out.close());
}
