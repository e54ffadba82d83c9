/*
 * Tests a batch reader that reads page-rounded buffers with pread. Reads queued with add() come
 * back from next() in the order they were added, tagged with the caller's id. clear() keeps the
 * allocated buffers for the next batch. A failed read prints a warning and ends the batch.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "PreadPageReader.h"
#include "TestSupport.h"

namespace {

TEST(PageReader, BufferSizesAreWholePages) {
    PreadPageReader reader;
    int page = PageReader::getPageSize();
    ASSERT_GT(page, 0);
    ASSERT_GT(PageReader::getAioMax(), 0);
    // calcBufSize rounds a byte count up to whole pages, and zero still gets one page: with
    // 4096-byte pages, 4097 gives 8192.
    EXPECT_EQ(reader.calcBufSize(0), page);
    EXPECT_EQ(reader.calcBufSize(1), page);
    EXPECT_EQ(reader.calcBufSize((unsigned)page), page);
    EXPECT_EQ(reader.calcBufSize((unsigned)page + 1), 2 * page);
}

TEST(PageReader, BatchesAreServedInOrderAndSlotsReused) {
    testsupport::TempDir dir;
    std::string text;
    // 1000 bytes cycle through the alphabet, so offset 26 starts again at "ab".
    for (int i = 0; i < 1000; i++) text += char('a' + i % 26);
    testsupport::writeFile(dir.file("f"), text);
    int fd = open(dir.file("f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);

    PreadPageReader reader;
    // add returns how many reads are queued so far; its second argument is the id that next()
    // hands back.
    EXPECT_EQ(reader.add(fd, 7, 0, 3), 1);
    EXPECT_EQ(reader.add(fd, 8, 26, 2), 2);
    // Only 2 of the 10 requested bytes exist past offset 998.
    EXPECT_EQ(reader.add(fd, 9, 998, 10), 3);  // runs past the end
    reader.start();
    auto r = reader.next();
    EXPECT_EQ(r.first, 7);
    EXPECT_EQ(std::string((char*)r.second, 3), "abc");
    r = reader.next();
    EXPECT_EQ(r.first, 8);
    EXPECT_EQ(std::string((char*)r.second, 2), "ab");
    r = reader.next();
    EXPECT_EQ(r.first, 9);
    // The buffer is zero past the file's last byte, so the two bytes read compare as a C string.
    EXPECT_STREQ((char*)r.second, text.substr(998).c_str());  // zero after the file's end
    // After the last queued read, further next() calls give -1 and a null buffer.
    EXPECT_TRUE(reader.done);
    EXPECT_EQ(reader.next().first, -1);
    EXPECT_EQ(reader.next().second, nullptr);

    // Buffers are indexed by slot in add order. clear() keeps them, so the third slot's pointer is
    // unchanged after a new batch.
    unsigned char* thirdSlot = reader.buffers[2];
    reader.clear();
    reader.add(fd, 1, 3, 2);
    reader.start();
    r = reader.next();
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(std::string((char*)r.second, 2), "de");
    EXPECT_EQ(reader.buffers[2], thirdSlot);
    EXPECT_EQ(reader.next().first, -1);
    close(fd);
}

TEST(PageReader, FailedReadIsReportedAndEndsTheBatch) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("f"), std::string("hello"));
    int fd = open(dir.file("f").c_str(), O_RDONLY);
    // Opening a directory read-only succeeds, but pread on it fails, which gives a failing read in
    // the middle of the batch.
    int bad = open(dir.path().c_str(), O_RDONLY);  // reading a directory fails
    ASSERT_GE(bad, 0);
    PreadPageReader reader;
    reader.add(fd, 1, 0, 5);
    reader.add(bad, 2, 0, 5);
    reader.add(fd, 3, 0, 5);
    reader.start();
    EXPECT_EQ(reader.next().first, 1);
    testing::internal::CaptureStderr();
    auto r = reader.next();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.first, -1);
    EXPECT_EQ(r.second, nullptr);
    EXPECT_NE(reader.lastError, 0);
    // The warning gives the page-rounded size, not the 5 bytes requested.
    std::string expect = "Warning:  Unable to read " + std::to_string(reader.calcBufSize(5)) + " bytes at offset 0 for read 2";
    EXPECT_EQ(err.rfind(expect, 0), 0u) << err;
    // After the failure the batch is over, and read 3 is never served.
    EXPECT_EQ(reader.next().first, -1);
    reader.clear();
    reader.add(fd, 4, 1, 2);
    // Here next() serves the new read without start() being called again.
    EXPECT_EQ(reader.next().first, 4);
    close(fd);
    close(bad);
}

}  // namespace
