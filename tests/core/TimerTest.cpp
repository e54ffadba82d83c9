/*
 * Tests Timer, which keeps a call count and accumulated time per name and prints them with
 * dumpTimes; dump writes the report to a temporary file and reads it back as text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TestSupport.h"
#include "Timer.h"

namespace {
std::string dump(const Timer& t) {
    testsupport::TempDir dir;
    const std::string path = dir.file("timer.txt");
    FILE* f = fopen(path.c_str(), "w");
    t.dumpTimes(f);
    fclose(f);
    return testsupport::readFile(path);
}
}  // namespace

TEST(Timer, ElapsedMillisBorrowsAcrossSeconds) {
    // 10.999 s to 11.001 s is 11001 − 10999 = 2 ms.
    EXPECT_EQ(Timer::elapsedMillis(10, 999000, 11, 1000), 2);
    EXPECT_EQ(Timer::elapsedMillis(10, 999999, 11, 0), 1);  // cut to ms before subtracting
    EXPECT_EQ(Timer::elapsedMillis(5, 0, 7, 500999), 2500);
}

// Stopping a name that never started adds nothing, and getSeconds returns -1 for it. Starting "a"
// twice before one stop counts as one call.
TEST(Timer, UnknownNamesAndCounting) {
    Timer t;
    t.stop("never");
    EXPECT_EQ(t.getSeconds("never"), -1);
    t.start("a");
    t.start("a");
    t.stop("a");
    EXPECT_GE(t.getSeconds("a"), 0);
    EXPECT_NE(dump(t).find("   a:  0.0 secs, 1 calls,"), std::string::npos);
}

TEST(Timer, DumpFormatMergeAndZeroCalls) {
    Timer worker;
    worker.start("b");
    worker.stop("b");
    worker.start("b");
    worker.stop("b");
    worker.start("a");  // started, never stopped: 0 calls
    Timer total;
    // After merge, the report of total lists worker's names with worker's call counts.
    total.merge(&worker);
    const std::string text = dump(total);
    // An rfind at position 0 that returns 0 means the text begins with this prefix.
    EXPECT_EQ(text.rfind("Timer Results:\n   a:  0.0 secs, 0 calls, ", 0), 0u) << text;
    EXPECT_NE(text.find("nan msecs/call"), std::string::npos) << text;  // 0 / 0
    // Timings vary with the machine's load; the layout does not.
    EXPECT_TRUE(testing::internal::RE::PartialMatch(
        text, testing::internal::RE("\n   b:  [0-9.]+ secs, 2 calls, [0-9.]+ msecs/call, [0-9.]+ wallclock secs\n\n$")))
        << text;
    worker.dumpTimes(nullptr);  // nothing happens
}
