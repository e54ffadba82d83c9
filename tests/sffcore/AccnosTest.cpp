// Accession lists and trim maps from tiny files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "accnos.h"
#include "inthash.h"

using namespace testsupport;

// The list is read with the flowset limit: the key is the first word of each line, with a leading
// '>' dropped. A line that is empty, or that starts with white space, gives the empty key.
TEST(Accnos, FirstWordOfEachLine) {
    TempDir dir;
    std::string sixty(60, 'Q');
    std::string longLine(12000, 'L');
    // The list holds seven kinds of line: a '>' line, a word followed by more words, a tab-led
    // line, a blank line, a 60-character word, a 12000-character word followed by " after", and a
    // last line with no newline.
    writeFile(dir.file("list"), ">ACC1\nGXY1234 extra words\n\tTAB\n\n" + sixty + "\n" + longLine + " after\nLAST");
    void* t = inthashNew();
    parseAccnos(dir.file("list").c_str(), t, ACCNO_MAX_FLOWSET);
    EXPECT_TRUE(inthashExists(t, "ACC1"));
    EXPECT_FALSE(inthashExists(t, ">ACC1"));
    EXPECT_TRUE(inthashExists(t, "GXY1234"));
    EXPECT_TRUE(inthashExists(t, ""));  // empty lines and lines starting with white space
    EXPECT_FALSE(inthashExists(t, "TAB"));
    // With ACCNO_MAX_FLOWSET a key is cut to its first 50 characters, so the 60-character word is
    // stored only as its 50-character prefix.
    EXPECT_TRUE(inthashExists(t, sixty.substr(0, 50).c_str()));
    EXPECT_FALSE(inthashExists(t, sixty.c_str()));
    EXPECT_TRUE(inthashExists(t, longLine.substr(0, 50).c_str()));
    // The words after an overlong first word are skipped with the rest of that line, not read as
    // the start of a new line.
    EXPECT_FALSE(inthashExists(t, "after"));  // continuation of an overlong line
    EXPECT_TRUE(inthashExists(t, "LAST"));
    // Each accession read this way is stored with the value 1.
    EXPECT_EQ(inthashGet(t, "LAST"), 1);

    void* wide = inthashNew();
    // Reading the same file into a fresh table with the wider limit keeps the whole 60-character
    // word.
    parseAccnos(dir.file("list").c_str(), wide, ACCNO_MAX_FASTASET);
    EXPECT_TRUE(inthashExists(wide, sixty.c_str()));
    // The wide limit still cuts keys. The 12000-character word is found as its first 90
    // characters, the stored key.
    EXPECT_TRUE(inthashExists(wide, longLine.substr(0, 90).c_str()));
}

// Parsing a second file into the same table adds to it and does not clear what the first file put
// there.
TEST(Accnos, ListsAccumulate) {
    TempDir dir;
    writeFile(dir.file("a"), "A\n");
    writeFile(dir.file("b"), "B\n");
    void* t = inthashNew();
    parseAccnos(dir.file("a").c_str(), t, ACCNO_MAX_FLOWSET);
    parseAccnos(dir.file("b").c_str(), t, ACCNO_MAX_FLOWSET);
    EXPECT_TRUE(inthashExists(t, "A") && inthashExists(t, "B"));
}

// Each accepted trim form is tried: "#-#" and "# #", tabs as separators, a leading '>', extra
// words after the numbers, doubled spaces, and a number followed by letters ("7x" reads as 7).
TEST(Accnos, TrimMapForms) {
    TempDir dir;
    writeFile(dir.file("trim"), "ACC1 10-200\nACC2 10 200\n>ACC3\t0\t0 trailing words\nACC4  5 7x\n");
    void* t = inthashNew();
    int count = -1;
    // parseTrimMap returns an int array of left/right pairs. The hash maps each accession to its
    // pair index k, so left is pairs[2k] and right is pairs[2k+1]. count receives the number of
    // lines.
    int* pairs = parseTrimMap(dir.file("trim").c_str(), t, &count);
    ASSERT_EQ(count, 4);
    const struct {
        const char* accno;
        int left, right;
    } want[] = {{"ACC1", 10, 200}, {"ACC2", 10, 200}, {"ACC3", 0, 0}, {"ACC4", 5, 7}};
    for (const auto& w : want) {
        SCOPED_TRACE(w.accno);
        ASSERT_TRUE(inthashExists(t, w.accno));
        int k = inthashGet(t, w.accno);
        EXPECT_EQ(pairs[2 * k], w.left);
        EXPECT_EQ(pairs[2 * k + 1], w.right);
    }
}

// There are enough lines that the pair array must grow beyond its initial size. The last pair is
// checked after that growth.
TEST(Accnos, TrimMapGrowsPastItsFirstBlock) {
    TempDir dir;
    std::string text;
    // Line i reads "R<i> <i>-<i+1>", for example "R24999 24999-25000", so each pair is easy to
    // predict.
    for (int i = 0; i < 25000; i++) text += "R" + std::to_string(i) + " " + std::to_string(i) + "-" + std::to_string(i + 1) + "\n";
    writeFile(dir.file("trim"), text);
    void* t = inthashNew();
    int count = 0;
    int* pairs = parseTrimMap(dir.file("trim").c_str(), t, &count);
    ASSERT_EQ(count, 25000);
    int k = inthashGet(t, "R24999");
    EXPECT_EQ(pairs[2 * k], 24999);
    EXPECT_EQ(pairs[2 * k + 1], 25000);
}

// Each malformed trim file makes parseTrimMap print the exact message to stderr and exit with
// status 255. Unlike parseAccnos, a blank line is refused here. ">ACC" collides with "ACC" because
// the '>' is dropped.
TEST(AccnosDeathTest, Refusals) {
    TempDir dir;
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"one number", "ACC 10\n", "Error:  Invalid accno/trim format, \"accno # #\" or \"accno #-#\":  ACC 10\n\n"},
        {"signed", "ACC -5 10\n", "Error:  Invalid accno/trim format, \"accno # #\" or \"accno #-#\":  ACC -5 10\n\n"},
        {"blank line", "A 1 2\n\n", "Error:  Invalid accno/trim format, \"accno # #\" or \"accno #-#\":  \n\n"},
        {"dash then blank", "ACC 10- 20\n", "Error:  Invalid accno/trim format, \"accno # #\" or \"accno #-#\":  ACC 10- 20\n\n"},
        {"repeated accession", "ACC 1 2\n>ACC 3 4\n", "Error:  Multiple lines for accno 'ACC':  %s\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file("trim");
        writeFile(path, c.text);
        std::string message = c.message;
        // The repeated-accession message names the file, so its "%s" is replaced with this case's
        // path before comparing.
        size_t at = message.find("%s");
        if (at != std::string::npos) message.replace(at, 2, path);
        EXPECT_EXIT(
            {
                int n;
                parseTrimMap(path.c_str(), inthashNew(), &n);
            },
            testing::ExitedWithCode(255), testing::Eq(message));
    }
}

TEST(AccnosDeathTest, UnreadableFiles) {
    // A file that cannot be opened ends the process with status 255 in both parsers, each with its
    // own message.
    EXPECT_EXIT(parseAccnos("/nonexistent/list", inthashNew(), ACCNO_MAX_FLOWSET), testing::ExitedWithCode(255),
                testing::Eq("Error:  Unable to open include/exclude file:  /nonexistent/list\n"));
    EXPECT_EXIT(
        {
            int n;
            parseTrimMap("/nonexistent/trim", inthashNew(), &n);
        },
        testing::ExitedWithCode(255), testing::Eq("Error:  Unable to open accno/trim file:  /nonexistent/trim\n"));
}
