/*
 * Exercises the Util.h helpers one group per test, comparing each result with literal values:
 * delimited text, number parsing and printing, case folding and case-blind search, small
 * statistics, time strings, sleeping, and file and executable-path queries.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "Util.h"

namespace {

using Fields = std::vector<std::string>;

TEST(UtilTest, Split) {
    // A trailing delimiter adds no empty field ("a,b," gives two fields), while a leading one
    // does; "," gives one empty field and "" gives none, and trim turns a field of blanks into "".
    const struct {
        const char* text;
        bool trim;
        Fields fields;
    } cases[] = {
        {"a,b,,c", false, {"a", "b", "", "c"}},
        {"a,b,", false, {"a", "b"}},
        {",a", false, {"", "a"}},
        {"", false, {}},
        {"abc", false, {"abc"}},
        {",", false, {""}},
        {"a, x ,  ,b  ", true, {"a", "x", "", "b"}},
        {"a, x ,  ,b  ", false, {"a", " x ", "  ", "b  "}},
        {"a,  ", true, {"a", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" trim " + (c.trim ? "on" : "off"));
        Fields got;
        split(c.text, ',', got, c.trim);
        EXPECT_EQ(got, c.fields);
    }
    // split appends to the vector it is given, so "old" stays first.
    Fields kept = {"old"};
    split("new", ',', kept);
    EXPECT_EQ(kept, (Fields{"old", "new"}));
}

TEST(UtilTest, Join) {
    // Starting from "junk" shows that join replaces its output rather than appending to it, down
    // to "" for an empty list.
    std::string out = "junk";
    join({"a", "b", "c"}, '-', out);
    EXPECT_EQ(out, "a-b-c");
    join({"a"}, '-', out);
    EXPECT_EQ(out, "a");
    join({}, '-', out);
    EXPECT_EQ(out, "");
}

TEST(UtilTest, NumberConversions) {
    int v = 0;
    // Leading blanks are skipped and parsing stops at the first non-digit, so " 42abc" gives 42;
    // text with no leading number returns false.
    EXPECT_TRUE(str2int(" 42abc", v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(str2int("-7", v));
    EXPECT_EQ(v, -7);
    v = 5;
    EXPECT_FALSE(str2int("abc", v));
    EXPECT_FALSE(str2int("", v));
    EXPECT_EQ(str2uint64("18446744073709551615"), 18446744073709551615ull);
    // Non-numeric text gives 0, the same result as "0".
    EXPECT_EQ(str2uint64("x"), 0u);
    // The smallest int is spelled -2147483647 - 1 because 2147483648 is too large for an int
    // literal.
    EXPECT_EQ(itos(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(itos(0), "0");
    EXPECT_EQ(uint64tos(18446744073709551615ull), "18446744073709551615");
}

TEST(UtilTest, CaseHandling) {
    std::string s = "MiXeD 1!";
    toLowerCase(s);
    EXPECT_EQ(s, "mixed 1!");
    toUpperCase(s);
    EXPECT_EQ(s, "MIXED 1!");
    const char* text = "Hello World";
    // The result points into text itself: offset 6 is where "World" starts, and an empty needle
    // matches at the start, even of empty text.
    EXPECT_EQ(caseStrStr(text, "WORLD"), text + 6);
    EXPECT_EQ(caseStrStr(text, "hello"), text);
    EXPECT_EQ(caseStrStr(text, ""), text);
    EXPECT_EQ(caseStrStr(text, "Hello World!"), nullptr);
    EXPECT_EQ(caseStrStr(text, "xyz"), nullptr);
    const char* empty = "";
    EXPECT_EQ(caseStrStr(empty, ""), empty);
}

TEST(UtilTest, SmallStatistics) {
    // A tie goes to the value listed first: {3,1,3,1} gives 3 and {1,3,3,1} gives 1.
    EXPECT_EQ(getMode({3, 1, 3, 1}), 3);
    EXPECT_EQ(getMode({1, 3, 3, 1}), 1);
    EXPECT_EQ(getMode({5}), 5);
    EXPECT_EQ(getMode({}), 0);
    EXPECT_EQ(getMode({2, 7, 7, 2, 7}), 7);
    // 1.118034 is the population deviation of 1, 2, 3, 4: the mean is 2.5, the squared deviations
    // sum to 5, and sqrt(5/4) = 1.118. Each call's last two arguments must leave just those four
    // values counted.
    EXPECT_NEAR(getStdDev({1, 2, 3, 4}, 0, -1), 1.118034f, 1e-5);
    EXPECT_NEAR(getStdDev({100, 1, 2, 3, 4}, 1, 99), 1.118034f, 1e-5);
    EXPECT_NEAR(getStdDev({1, 2, 3, 4, 100}, -3, 4), 1.118034f, 1e-5);
    EXPECT_TRUE(std::isnan(getStdDev({1, 2}, 1, 1)));
}

TEST(UtilTest, TimeTexts) {
    std::string stamp = getTime(nullptr);
    EXPECT_FALSE(stamp.empty());
    // tm_year counts years from 1900, so adding 1900 gives the year that "%Y" prints.
    EXPECT_STREQ(getTime("%Y"), std::to_string(1900 + [] {
                                   time_t now = time(nullptr);
                                   struct tm t;
                                   localtime_r(&now, &t);
                                   return t.tm_year;
                               }()).c_str());
    EXPECT_STREQ(getTime(""), "");
    std::string name = getTime(true);
    EXPECT_EQ(name.find(' '), std::string::npos);
    EXPECT_EQ(name.find(':'), std::string::npos);
    EXPECT_EQ(name.find('\n'), std::string::npos);
    std::string plain = getTime(false);
    EXPECT_EQ(plain.find("  "), std::string::npos);
    EXPECT_NE(plain.find(':'), std::string::npos);
}

TEST(UtilTest, MillisleepSleeps) {
    auto start = std::chrono::steady_clock::now();
    millisleep(120);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 120);
}

TEST(UtilTest, FilesAndProgramLocation) {
    testsupport::TempDir dir;
    EXPECT_FALSE(fileExist(dir.file("none")));
    testsupport::writeFile(dir.file("there"), "x");
    EXPECT_TRUE(fileExist(dir.file("there")));
    std::string exe = getThisExecutablePath();
    EXPECT_EQ(exe, testsupport::binPath("test_core_UtilTest"));
    EXPECT_EQ(getJustExecPath() + "/test_core_UtilTest", exe);

    // Advice never fails or changes the position.
    FILE* fp = fopen(dir.file("there").c_str(), "rb");
    // Reading one byte puts the position at 1, which the final ftell still expects after every
    // advice call, the null-file calls included.
    fgetc(fp);
    setReadModeForFile(fp, true);
    setReadModeForFile(fp, false);
    doAdviseForFileRead(fp, 0, 1, true);
    doAdviseForFileRead(fp, 0, 1, false);
    doAdviseForFileRead(nullptr, 0, 1, true);
    setReadModeForFile(nullptr, true);
    EXPECT_EQ(ftell(fp), 1);
    fclose(fp);
}

}  // namespace
