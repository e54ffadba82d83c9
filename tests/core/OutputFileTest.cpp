/*
 * Tests OutputFile: buffered writing that reaches disk on close, append and discard modes, the
 * warn and die error modes, the assertions on misuse, and the free-disk-space checks. It also
 * tests FileProgressCounter's choice of unit, its step-gated progress messages and its final and
 * clearing text, all written through a Logger to a file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "FileProgressCounter.h"
#include "Logger.h"
#include "OutputFile.h"
#include "TestSupport.h"

using testsupport::readFile;
using testsupport::TempDir;

TEST(OutputFile, BuffersUntilCloseThenWritesWhole) {
    TempDir dir;
    const std::string path = dir.file("out.txt");
    OutputFile out;
    out.open(path.c_str(), OutputFile::WRITE_MODE, OutputFile::DIE_ON_ERROR);
    out.print("%s %d\n", "twenty-seven bytes of text", 1);
    // print only fills the buffer; the file stays empty until close.
    EXPECT_EQ(readFile(path), "");  // still in the buffer
    out.close();
    EXPECT_EQ(readFile(path), "twenty-seven bytes of text 1\n");
    EXPECT_FALSE(out.isOpen());

    // Reopening the same object in append mode adds after the text written before.
    out.open(path.c_str(), OutputFile::APPEND_MODE, OutputFile::DIE_ON_ERROR);
    out.print("more\n");
    out.close();
    EXPECT_EQ(readFile(path), "twenty-seven bytes of text 1\nmore\n");
}

TEST(OutputFile, LongTextsNeverOverflowAndKeepTheirOrder) {
    TempDir dir;
    const std::string path = dir.file("long.txt");
    std::string expected;
    OutputFile out;
    out.open(path.c_str(), OutputFile::WRITE_MODE, OutputFile::DIE_ON_ERROR);
    // Sizes around the flush margin and beyond the whole buffer.
    for (size_t len : {10u, 79990u, 30000u, 150000u, 5u, 99999u, 100000u}) {
        // The letter follows len % 26 (e.g. 10 gives 'k'), so a lost, doubled or reordered piece
        // changes the file.
        const std::string text(len, static_cast<char>('a' + len % 26));
        out.print("%s|", text.c_str());
        expected += text + "|";
    }
    out.close();
    EXPECT_EQ(readFile(path), expected);
}

TEST(OutputFile, DiscardModeOpensNothing) {
    TempDir dir;
    const std::string path = dir.file("none.txt");
    OutputFile out;
    // In discard mode print and close do nothing and no file is created.
    out.open(path.c_str(), OutputFile::WRITE_MODE, OutputFile::DISCARD);
    out.print("dropped\n");
    out.close();
    EXPECT_FALSE(testsupport::pathExists(path));
}

TEST(OutputFileDeath, OpenErrorsFollowTheErrorMode) {
    OutputFile warnOnly;
    testing::internal::CaptureStderr();
    warnOnly.open("/nonexistent-dir/x", OutputFile::WRITE_MODE, OutputFile::WARN_ON_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error:  Could not open file:  /nonexistent-dir/x\n");
    // Warn mode prints the error but leaves the object without a file name.
    EXPECT_EQ(warnOnly.filename(), "");

    EXPECT_EXIT(
        {
            OutputFile f;
            f.open("/nonexistent-dir/x", OutputFile::WRITE_MODE, OutputFile::DIE_ON_ERROR);
        },
        testing::ExitedWithCode(255), "^Error:  Could not open file:  /nonexistent-dir/x\n$");
    // A mode string that equals neither constant trips the assertion inside open.
    EXPECT_EXIT(
        {
            OutputFile f;
            f.open("/tmp/x", "w", OutputFile::DIE_ON_ERROR);
        },
        testing::ExitedWithCode(255),
        testing::HasSubstr("An internal error has occurred in the computation.\n"
                           "             Assertion:  strcmp(omode, WRITE_MODE) == 0 || strcmp(omode, APPEND_MODE) == 0\n"
                           "             Location: 'void OutputFile::open(const char*, const char*, int)'"));
    TempDir dir;
    const std::string path = dir.file("twice.txt");
    // Opening an object that is already open trips the assertion that checks the file name and fp.
    EXPECT_EXIT(
        {
            OutputFile f;
            f.open(path.c_str(), OutputFile::WRITE_MODE, OutputFile::DIE_ON_ERROR);
            f.open(path.c_str(), OutputFile::WRITE_MODE, OutputFile::DIE_ON_ERROR);
        },
        testing::ExitedWithCode(255),
        testing::HasSubstr("Assertion:  filename.length() == 0 && fp == __null\n"
                           "             Location: 'void OutputFile::open(const char*, const char*, int)'"));
}

TEST(OutputFileDeath, DiskSpaceChecks) {
    const uint64_t MiB = 1ULL << 20, GiB = 1ULL << 30;
    // 900 MiB is reported as 0 GB and ends the run; this happens in the death-test child, so the
    // parent's warning count is untouched.
    EXPECT_EXIT(OutputFile::checkFreeSpace(900 * MiB), testing::ExitedWithCode(255),
                "^\nError:  Not enough disk space left \\(0 GB\\), computation is terminating.\n\n$");
    testing::internal::CaptureStderr();
    OutputFile::checkFreeSpace(5 * GiB);
    // 5 GiB passes silently; 2.5 GiB warns and shows 2 GB, rounded down. Only ten warnings are
    // printed, so the eleventh call writes nothing.
    for (int i = 0; i < 11; i++) OutputFile::checkFreeSpace(5 * GiB / 2);
    std::string expected;
    for (int i = 0; i < 10; i++) expected += "Warning:  Low available disk space (2 GB).\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);  // the eleventh is silent
    EXPECT_GT(OutputFile::getAvailDiskSpace("/"), 0u);
    // A path that does not exist reports 0 bytes available.
    EXPECT_EQ(OutputFile::getAvailDiskSpace("/nonexistent-dir"), 0u);
}

TEST(FileProgressCounter, UnitsStepsAndText) {
    TempDir dir;
    const std::string path = dir.file("data");
    testsupport::writeFile(path, std::string(999999, 'x'));
    const std::string logPath = dir.file("log");
    FILE* log = fopen(logPath.c_str(), "w");
    Logger logger(log);
    FILE* fp = fopen(path.c_str(), "rb");
    fseek(fp, 10, SEEK_SET);
    // With a 999999-byte file the total is 1000000, its length plus one; the counter must leave
    // the stream at offset 10.
    FileProgressCounter counter(fp, 100000);
    EXPECT_EQ(ftell(fp), 10);  // position kept
    EXPECT_EQ(counter.total(), 1000000u);
    EXPECT_EQ(counter.unitLetter(), ' ');
    // Messages appear only at multiples of the step 100000, so 250000 prints nothing and the
    // repeated 300000 prints once.
    counter.msg(&logger, 250000);  // not a multiple of the step
    counter.msg(&logger, 300000);
    counter.msg(&logger, 300000);  // same value: once
    counter.finalMsg(&logger);
    // finalMsg prints the total and ends the line; clearMsg blanks the line with 35 spaces between
    // carriage returns.
    counter.clearMsg(&logger);
    fclose(fp);
    fclose(log);
    EXPECT_EQ(readFile(logPath), "\r  -> 300000  of 1000000 ...\r  -> 1000000  of 1000000 \n\r" +
                                     std::string(35, ' ') + "\r");
}

TEST(FileProgressCounter, UnitFollowsTheLengthPlusOne) {
    TempDir dir;
    const struct {
        off_t length;
        char letter;
        uint64_t total;
    } CASES[] = {
        {999999, ' ', 1000000},          {1000000, 'K', 1000},
        {5000000000LL, 'M', 5000},       {999999999999LL, 'M', 1000000},
        {1000000000000LL, 'G', 1000},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.length);
        const std::string path = dir.file("sparse");
        FILE* fp = fopen(path.c_str(), "wb+");
        ASSERT_NE(fp, nullptr);
        // ftruncate gives the file its length without writing data, so even the terabyte case uses
        // no disk.
        ASSERT_EQ(ftruncate(fileno(fp), c.length), 0);  // sparse: no data blocks
        FileProgressCounter counter(fp, 1);
        EXPECT_EQ(counter.unitLetter(), c.letter);
        EXPECT_EQ(counter.total(), c.total);
        fclose(fp);
    }
}
