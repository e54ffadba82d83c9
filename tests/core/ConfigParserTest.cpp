/*
 * Tests ConfigParser, which reads a brace-grouped file of "name = value, value;" records into one
 * flat list of nodes in file order. Each node has an id joined with "::" under the given root, and
 * its own list of values. Each test writes the file into a temporary directory with writeConfig,
 * builds the parser and then queries nodes by index (idxGet*) or by id. Malformed or unreadable
 * files end the process with code 255 and one fixed message.
 */
#include "ConfigParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MIDTestSupport.h"

using midtest::exactly;
using midtest::writeConfig;
using testsupport::TempDir;
using Values = std::vector<std::string>;

namespace {

// Captures print output in an open_memstream buffer. fclose must come first so text and size are
// final, and free then releases the buffer.
std::string printed(const ConfigParser& parser) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    parser.print(out);
    fclose(out);
    std::string result(text, size);
    free(text);
    return result;
}

}  // namespace

// The group SETA becomes a node with no values, its member MID follows it, and top comes after the
// group closes. The comment makes no node, and " ACGT " loses its leading blank but keeps the
// trailing one.
TEST(ConfigParser, WorkedExampleRecordsAndQueries) {
    TempDir dir;
    std::string path = writeConfig(dir, "/* sets */\nSETA {\n   MID = M1, ACGT , 2;\n}\ntop = x;\n");
    ConfigParser p(path, "[Root]", "", "");

    ASSERT_EQ(p.getNumNodes(), 3);
    EXPECT_EQ(p.idxGetId(0), "[Root]::SETA");
    EXPECT_EQ(p.idxGetValues(0), Values());
    EXPECT_EQ(p.idxGetId(1), "[Root]::SETA::MID");
    EXPECT_EQ(p.idxGetValues(1), (Values{"M1", "ACGT ", "2"}));
    EXPECT_EQ(p.idxGetId(2), "[Root]::top");
    EXPECT_EQ(p.getValue("[Root]::top"), "x");

    // Only direct children are listed: SETA and top, not the nested MID.
    EXPECT_EQ(p.getChildrenIndexes("[Root]"), (std::vector<int>{0, 2}));
    EXPECT_EQ(p.getChildrenIndexes("[Root]::SETA"), (std::vector<int>{1}));
    EXPECT_EQ(p.getShortName("[Root]::SETA::MID"), "MID");
    EXPECT_EQ(p.getShortName("plain"), "plain");
    EXPECT_EQ(p.getNumValues("[Root]::SETA::MID"), 3);
    // print writes each id, then ": ", then each value followed by a comma.
    EXPECT_EQ(printed(p), "[Root]::SETA: \n[Root]::SETA::MID: M1,ACGT ,2,\n[Root]::top: x,\n");

    // Unknown ids and indexes outside the list answer empty.
    EXPECT_EQ(p.idxGetValue(-1), "");
    EXPECT_EQ(p.idxGetId(3), "");
    EXPECT_EQ(p.idxGetNumValues(3), 0);
    EXPECT_EQ(p.getValue("[Root]::nothing"), "");
    EXPECT_EQ(p.getIndex("[Root]::nothing", 0), -1);
    // The second argument is the index to start searching from. MID sits at index 1, so a search
    // starting at 2 finds nothing.
    EXPECT_EQ(p.getIndex("[Root]::SETA::MID", 2), -1);
}

TEST(ConfigParser, ValueListsAndLayout) {
    const struct {
        const char* what;
        const char* text;
        const char* id;
        Values values;
    } cases[] = {
        {"blank before ';' stays in the value", "a = 1, 2 ;", "[Root]::a", {"1", "2 "}},
        {"leading and doubled commas add nothing", "a = ,, b;", "[Root]::a", {"b"}},
        {"no value at all", "a = ;", "[Root]::a", {}},
        {"empty quoted value", "a = \"\";", "[Root]::a", {""}},
        {"quoted value keeps separators and lines", "a = \"x, y;\n}{\", z;", "[Root]::a", {"x, y;\n}{", "z"}},
        {"comment marker inside a value is text", "a = x/*y*/;", "[Root]::a", {"x/*y*/"}},
        {"quotes and '=' inside an unquoted value", "a = p\"q=r;", "[Root]::a", {"p\"q=r"}},
        {"comments before a group", "/* one */ /* two */ g { m = 1; }", "[Root]::g::m", {"1"}},
        {"unclosed group keeps its elements", "g { m = 1;", "[Root]::g::m", {"1"}},
    };
    // Each case gets its own directory and parser, and looks up the first node with the expected
    // id.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ConfigParser p(writeConfig(dir, c.text), "[Root]", "", "");
        int idx = p.getIndex(c.id, 0);
        ASSERT_GE(idx, 0);
        EXPECT_EQ(p.idxGetValues(idx), c.values);
    }
}

TEST(ConfigParser, RecordsAreNeverMerged) {
    TempDir dir;
    // Repeated names are never merged: the two g groups become nodes 2 and 3, and their two m
    // members become nodes 4 and 5.
    ConfigParser p(writeConfig(dir, "a=1;b=2;\ng { }\ng { m = 1; m = 2; }\n"), "[Root]", "", "");
    ASSERT_EQ(p.getNumNodes(), 6);
    EXPECT_EQ(p.getValue("[Root]::a"), "1");
    EXPECT_EQ(p.getValue("[Root]::b"), "2");
    EXPECT_EQ(p.getNumGroups("[Root]::g"), 2);
    EXPECT_EQ(p.getGroupIndexes("[Root]::g"), (std::vector<int>{2, 3}));
    EXPECT_EQ(p.getGroupIndexes("[Root]::g::m"), (std::vector<int>{4, 5}));
    EXPECT_EQ(p.getIndex("[Root]::g::m", 5), 5);
    // getValue returns the first value of the first matching node.
    EXPECT_EQ(p.getValue("[Root]::g::m"), "1");
}

TEST(ConfigParser, SecondRootIsPartOfEveryId) {
    TempDir dir;
    // A non-empty second root is joined into every id, so nodes sit under "root::X" and "root"
    // alone has no children.
    ConfigParser p(writeConfig(dir, "g { m = v; }"), "root", "X", "");
    EXPECT_EQ(p.idxGetId(0), "root::X::g");
    EXPECT_EQ(p.idxGetId(1), "root::X::g::m");
    EXPECT_EQ(p.getChildrenIndexes("root::X"), (std::vector<int>{0}));
    EXPECT_TRUE(p.getChildrenIndexes("root").empty());
}

TEST(ConfigParser, SurplusClosingBracesAndCutTextsAreHarmless) {
    // Extra closing braces and texts cut off in a name, a comment marker or an open group end
    // quietly with at most one node.
    const char* texts[] = {"} } } } a = 1;", "a = 1; name", "a = 1; /", "a = 1; /* open", "g {"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TempDir dir;
        ConfigParser p(writeConfig(dir, text), "[Root]", "", "");
        EXPECT_LE(p.getNumNodes(), 1);
    }
    TempDir dir;
    ConfigParser p(writeConfig(dir, "} a = 1;"), "[Root]", "", "");
    // The leading "}" closes the root scope, so the record that follows gets an id with no prefix.
    EXPECT_EQ(p.idxGetId(0), "a");  // the root was closed away
}

TEST(ConfigParserDeathTest, MalformedFilesDie) {
    const struct {
        const char* what;
        const char* text;
        const char* message;  // %s = file name
    } cases[] = {
        {"line starting with '='", "= 1;", "Error:  Invalid file format 1:  %s\n"},
        {"group without a name", "a = 1; { }", "Error:  Invalid file format 1:  %s\n"},
        {"name followed by a name", "a b = 1;", "Error:  Invalid file format 2: %s\n"},
        {"name followed by '}'", "g { a }", "Error:  Invalid file format 2: %s\n"},
        {"quoted value left open", "a = \"open;", "Error:  Invalid file format 3:  %s\n"},
        {"unquoted value at the end", "a = 1", "Error:  Invalid file format 4:  %s\n"},
    };
    // withPath puts the file's path in place of %s, and exactly compares the whole message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = writeConfig(dir, c.text);
        EXPECT_EXIT(ConfigParser(path, "[Root]", "", ""), ::testing::ExitedWithCode(255),
                    exactly(midtest::withPath(c.message, path)));
    }
}

TEST(ConfigParserDeathTest, UnreadableFilesDie) {
    TempDir dir;
    std::string missing = dir.file("missing.parse");
    // A missing file fails when it is opened.
    EXPECT_EXIT(ConfigParser(missing, "[Root]", "", ""), ::testing::ExitedWithCode(255),
                exactly("Error:  Couldn't open the file:  " + missing + "\n"));
    // A directory opens for reading on Linux but cannot be read.
    EXPECT_EXIT(ConfigParser(dir.path(), "[Root]", "", ""), ::testing::ExitedWithCode(255),
                exactly("Error:  Couldn't read the file:  " + dir.path() + "\n"));
}
