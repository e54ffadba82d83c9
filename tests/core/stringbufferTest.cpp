/*
 * Checks stringbuffer, a growable character buffer: its capacity growth, editing by index, copies
 * and moves, assertions on bad indexes, reading lines from text and from a FILE, and reset. str
 * copies exactly getLen() bytes into a std::string, so the terminator is checked separately
 * through c_str(). make fills a default buffer from a C string.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "stringbuffer.h"

using testing::ExitedWithCode;
using testing::HasSubstr;

namespace {

std::string str(const stringbuffer& sb) { return std::string(sb.getText(), sb.getLen()); }

stringbuffer make(const char* text) {
    stringbuffer sb;
    sb.append(text, (int)strlen(text));
    return sb;
}

TEST(stringbufferTest, GrowsByDoublingOrByStep) {
    stringbuffer small(10);
    // A request for 10 is raised to 32. Forty appends need 41 bytes with the terminator, so the
    // capacity doubles once to 64.
    EXPECT_EQ(small.getCapacity(), 32);
    for (int i = 0; i < 40; ++i) small.append(char('a' + i % 26));
    EXPECT_EQ(small.getCapacity(), 64);
    EXPECT_EQ(small.getLen(), 40);
    EXPECT_EQ(small.c_str()[40], '\0');

    // 228 is too small for index 300; the first step above 301 is 328.
    stringbuffer stepped(128, 100);
    std::string many(300, 'q');
    // A second constructor argument makes growth add that step instead of doubling: 128, then 228,
    // then 328.
    stepped.append(many.data(), 300);
    EXPECT_EQ(stepped.getCapacity(), 328);
    EXPECT_EQ(str(stepped), many);
}

TEST(stringbufferTest, EditingOperations) {
    stringbuffer sb = make("abcdef");
    // substr clips a too-long length at the end. erase(i, j) removes positions i to j-1, so
    // erase(1, 3) drops b and c. insert at 6, the length, appends.
    EXPECT_EQ(sb.substr(2, 100), "cdef");
    EXPECT_EQ(sb.substr(0, 0), "");
    // Each edit works on a fresh copy, so sb stays "abcdef" for the next line; each edit returns
    // the buffer for str to read.
    EXPECT_EQ(str(stringbuffer(sb).erase(1, 3)), "adef");
    EXPECT_EQ(str(stringbuffer(sb).erase(0)), "bcdef");
    EXPECT_EQ(str(stringbuffer(sb).erase(5)), "abcde");
    EXPECT_EQ(str(stringbuffer(sb).insert(6, 'x')), "abcdefx");
    EXPECT_EQ(str(stringbuffer(sb).insert(0, 'x')), "xabcdef");
    const char* text = "0123456789";
    // assign takes begin and end pointers with the end excluded, so offsets 2 to 5 give "234".
    EXPECT_EQ(str(stringbuffer(sb).assign(text + 2, text + 5)), "234");
    sb.clear();
    EXPECT_EQ(sb.getLen(), 0);
    EXPECT_STREQ(sb.c_str(), "");
}

TEST(stringbufferTest, InsertKeepsTerminatorWhenGrowing) {
    stringbuffer sb(32);
    // Inserting in the middle shifts the tail every time and forces growth during an insert;
    // strlen then shows the terminator sits at 100.
    for (int i = 0; i < 100; ++i) sb.insert(sb.getLen() / 2, char('0' + i % 10));
    EXPECT_EQ(sb.getLen(), 100);
    EXPECT_EQ(strlen(sb.c_str()), 100u);
}

TEST(stringbufferTest, CopiesAreIndependent) {
    stringbuffer a = make("abc");
    stringbuffer b(a);
    b.append('d');
    EXPECT_EQ(str(a), "abc");
    EXPECT_EQ(str(b), "abcd");
    a = b;
    EXPECT_EQ(str(a), "abcd");
    stringbuffer c(std::move(a));
    EXPECT_EQ(str(c), "abcd");
    // The moved-from buffer is empty yet still usable, as the append that follows shows.
    EXPECT_EQ(a.getLen(), 0);
    a.append('z');
    EXPECT_EQ(str(a), "z");
}

TEST(stringbufferTest, IndexChecksFail) {
    const struct {
        const char* what;
        void (*call)();
    } cases[] = {
        {"Assertion:  i >= 0 && i < getLen()", [] { make("abcdef").substr(6, 1); }},
        {"Assertion:  i < j", [] { make("abcdef").erase(2, 2); }},
        {"Assertion:  j >= 0 && j <= len", [] { make("abcdef").erase(2, 7); }},
        {"Assertion:  i >= 0 && i < len", [] { make("abcdef").erase(6); }},
        {"Assertion:  i >= 0 && i <= len", [] { make("abcdef").insert(7, 'x'); }},
        {"Assertion:  send >= s", [] {
             const char* t = "ab";
             make("").assign(t + 1, t);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each bad call runs in a child process that must exit with 255 and print the failed
        // check. erase(2, 2) fails because an empty range is refused, and insert(7) fails because
        // 7 is past the length 6.
        EXPECT_EXIT(c.call(), ExitedWithCode(255), HasSubstr(c.what));
    }
}

TEST(stringbufferTest, GetlineFromText) {
    stringbuffer sb;
    // A line keeps its delimiter, text without a delimiter is taken whole, and empty text returns
    // false with the buffer emptied.
    EXPECT_TRUE(sb.getline("abc\ndef", '\n'));
    EXPECT_EQ(str(sb), "abc\n");
    EXPECT_TRUE(sb.getline("def", '\n'));
    EXPECT_EQ(str(sb), "def");
    EXPECT_FALSE(sb.getline("", '\n'));
    EXPECT_EQ(sb.getLen(), 0);
}

TEST(stringbufferTest, GetlineFromFileReadsLinesOfAnyLength) {
    testsupport::TempDir dir;
    const std::string path = dir.file("lines.txt");
    const std::string longLine(2500, 'L');
    const std::string line999(999, 'n');   // fills one chunk, newline in the next
    const std::string line998(998, 'm');   // chunk ends exactly at the newline
    const std::string line1998(1998, 'k'); // two full chunks
    testsupport::writeFile(path, longLine + "\n" + line999 + "\n" + line998 + "\n\n" + line1998 + "\nlast");
    FILE* fp = fopen(path.c_str(), "r");
    // Starting at capacity 8 makes every long line grow the buffer many times.
    stringbuffer sb(8);
    const std::string expected[] = {longLine + "\n", line999 + "\n", line998 + "\n", "\n", line1998 + "\n", "last"};
    for (const std::string& e : expected) {
        ASSERT_TRUE(sb.getline(fp));
        EXPECT_EQ(str(sb), e);
        EXPECT_EQ(strlen(sb.c_str()), e.size());
    }
    EXPECT_FALSE(sb.getline(fp));
    EXPECT_EQ(sb.getLen(), 0);
    fclose(fp);
}

TEST(stringbufferTest, ResetEmptiesToExactSize) {
    stringbuffer sb = make("abc");
    // reset gives exactly the capacity asked for, unlike the constructor's minimum of 32, and
    // keeps one byte for the terminator when asked for 0.
    sb.reset(10);
    EXPECT_EQ(sb.getCapacity(), 10);
    EXPECT_EQ(sb.getLen(), 0);
    sb.reset(0);  // still room for the terminator
    EXPECT_EQ(sb.getCapacity(), 1);
    sb.append("hello world", 11);
    EXPECT_EQ(str(sb), "hello world");
}

}  // namespace
