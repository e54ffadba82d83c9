// Accession decoding and number formatting, one row per case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AccnoInfo.h"
#include "TestSupport.h"
#include "TextOut.h"

using namespace testsupport;

TEST(Modules, AccessionDecoding) {
    const struct {
        const char* name;
        bool decoded;
        const char* runPrefix;
        int region;
        const char* location;
    } cases[] = {
        {"GXYZ12301ABCDE", true, "R_2011_02_19_12_09_28_", 1, "0012_0208"},
        {"gxyz12301abcde", true, "R_2011_02_19_12_09_28_", 1, "0012_0208"},
        {"AAAAAA099JAAAA", true, "R_2000_00_00_00_00_00_", 99, "3690_2304"},
        {"Z99999A00A9999", true, "R_2043_09_19_20_09_35_", 0, "0410_0255"},
        {"999999A00A9999", false, "", 0, ""},   // first character a digit
        {"GXYZ12302KABCDEF", true, "R_2011_02_19_12_09_28_", 2, "0216_7493"},
        {"GXYZ123O1ABCDE", false, "", 0, ""},   // letter where a digit belongs
        {"GXYZ12301KBCDE", false, "", 0, ""},   // K in a 14-character name
        {"GXYZ12302AABCDEF", false, "", 0, ""}, // no K in a 16-character name
        {"GXYZ12301ABCD", false, "", 0, ""},
        {"GXYZ12301ABC-E", false, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccnoInfo info = accnoDecode(c.name, strlen(c.name));
        EXPECT_EQ(info.decoded, c.decoded);
        if (!c.decoded) continue;
        EXPECT_STREQ(info.runPrefix, c.runPrefix);
        EXPECT_EQ(info.region, c.region);
        EXPECT_STREQ(info.location, c.location);
    }
}

TEST(Modules, NumberFormatting) {
    TempDir dir;
    int fd = open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
        TextOut out(fd);
        for (int64_t v : {0, 5, 10, 99, 100, 105, 1234, 65535, -5, -100, -150}) {
            out.putHundredths(v);
            out.put(' ');
        }
        for (int64_t v : {int64_t(0), int64_t(-1), int64_t(4294967295LL), int64_t(-2147483648LL)}) {
            out.putInt(v);
            out.put(' ');
        }
        out.putUInt(7, 4);
        out.putUInt(12345, 4);
        out.put(' ');
        out.putUInt(18446744073709551615ULL);
        EXPECT_TRUE(out.flush());
    }
    close(fd);
    EXPECT_EQ(readFile(dir.file("out")),
              "0.00 0.05 0.10 0.99 1.00 1.05 12.34 655.35 -0.05 -1.00 -1.50 "
              "0 -1 4294967295 -2147483648    712345 18446744073709551615");
}

// The hand-written number formats print what printf prints for the same
// value: every stored flowgram value ("%.2f" of value / 100), trimmed values
// far below zero, integers of every digit count ("%d", "%lu") and flow
// numbers in every width ("%4d").
TEST(Modules, NumberFormattingMatchesPrintf) {
    char want[64], got[64];
    auto hundredths = [&](int64_t v) {
        snprintf(want, sizeof want, "%.2f", double(v) / 100);
        *TextOut::formatSignedHundredths(got, v) = '\0';
        return std::string(got) == want;
    };
    for (int64_t v = -500000; v <= 70000; ++v) ASSERT_TRUE(hundredths(v)) << v << ": " << got << " not " << want;
    // Integers near every power of ten, both signs, and the ends of the range.
    std::vector<uint64_t> values = {0, 18446744073709551615ULL, 9223372036854775807ULL, 9223372036854775808ULL};
    for (uint64_t p = 1; p <= 1000000000000000000ULL; p *= 10)
        for (uint64_t d : {p - 1, p, p + 1, 2 * p, 9 * p + 7}) values.push_back(d);
    for (uint64_t v = 0; v < 100000; ++v) values.push_back(v);
    for (uint64_t v : values) {
        snprintf(want, sizeof want, "%llu", (unsigned long long)v);
        *TextOut::formatUInt(got, v) = '\0';
        ASSERT_STREQ(got, want);
        for (size_t width : {size_t(0), size_t(1), size_t(4), size_t(7), size_t(20), size_t(22)}) {
            snprintf(want, sizeof want, "%*llu", int(width), (unsigned long long)v);
            *TextOut::formatUInt(got, v, width) = '\0';
            ASSERT_STREQ(got, want) << "width " << width;
        }
        // Beyond 10^15 a double no longer holds every hundredth.
        if (v <= 1000000000000000ULL) {
            ASSERT_TRUE(hundredths(int64_t(v)) && hundredths(-int64_t(v))) << v;
        }
    }
    // Signed output through the buffer, as the header and flow index lines print.
    TempDir dir;
    int fd = open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    std::string expected;
    {
        TextOut out(fd);
        for (uint64_t u : values) {
            for (int64_t v : {int64_t(u), int64_t(uint64_t(0) - u)}) {
                out.putInt(v);
                out.put(' ');
                snprintf(want, sizeof want, "%lld ", (long long)v);
                expected += want;
            }
            out.putUInt(u, 4);
            snprintf(want, sizeof want, "%4llu", (unsigned long long)u);
            expected += want;
        }
        EXPECT_TRUE(out.flush());
    }
    close(fd);
    EXPECT_TRUE(readFile(dir.file("out")) == expected);
}
