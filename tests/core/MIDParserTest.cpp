/*
 * Tests MIDParser end to end: loading MID sets from a configuration file, which line forms it
 * accepts, the exact message and exit code for each configuration error, how the default
 * configuration path is derived, parsing of the custom parameter string, and the design rules of
 * the shipped barcode sets. midText flattens one MIDInfo into a pipe-separated record, so a whole
 * set is compared as a vector of strings. editDistance supplies the pairwise distance that the
 * shipped-set test checks.
 */
#include "MIDParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "MIDTestSupport.h"

using midtest::exactly;
using midtest::writeConfig;
using testsupport::TempDir;

namespace {

// Field order is name|origName|seq|numErrors|threepSeq|threepNumErrors|hasThreepSeq, e.g.
// "M2|M2|TGCATGCATG|2|CATGCA|2|1"; snprintf cuts a record longer than 511 characters.
std::string midText(const MIDInfo& m) {
    char text[512];
    snprintf(text, sizeof text, "%s|%s|%s|%d|%s|%d|%d", m.name.c_str(), m.origName.c_str(), m.seq.c_str(),
             m.numErrors, m.threepSeq.c_str(), m.threepNumErrors, m.hasThreepSeq ? 1 : 0);
    return text;
}

// at() throws std::out_of_range for a missing set, so the test fails instead of comparing against
// an empty list.
std::vector<std::string> setText(const MIDParser& p, const std::string& key) {
    std::vector<std::string> result;
    for (const MIDInfo& m : p.getMIDSets().at(key)) result.push_back(midText(m));
    return result;
}

// Edit distance of a and b; with endFree, the end of either one costs nothing
// (a against any prefix of b, or against b followed by any bases): how far
// apart two barcodes are at the start of a read that runs on past them.
int editDistance(const std::string& a, const std::string& b, bool endFree = false) {
    // Two rolling rows of the table: prev holds row i-1 (the first i-1 bases of a) while cur is
    // filled for row i.
    std::vector<int> prev(b.size() + 1), cur(b.size() + 1);
    // Row 0 is the cost of inserting the first j bases of b into an empty a.
    for (size_t j = 0; j <= b.size(); j++) prev[j] = (int)j;
    // best tracks the last column over all rows, which is the whole of b against any prefix of a;
    // it starts at row 0, where that cost is b.size().
    int best = prev[b.size()];
    for (size_t i = 1; i <= a.size(); i++) {
        cur[0] = (int)i;
        for (size_t j = 1; j <= b.size(); j++)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] != b[j - 1])});
        best = std::min(best, cur[b.size()]);
        // After the swap prev is the finished row, so after the loop it holds the row for all of
        // a.
        std::swap(prev, cur);
    }
    if (!endFree) return prev[b.size()];
    // The minimum of the last row is the whole of a against any prefix of b. For example,
    // "ACGTACGTAC" against "ACGTACG" gets 0 through best, at row 7.
    return std::min(best, *std::min_element(prev.begin(), prev.end()));
}

}  // namespace

// EXAMPLE_CONFIG writes one set and its sequences in lower case; the expected records show both
// upper-cased. M1 has no 3' part, so its 3' fields read "", 0 and 0.
TEST(MIDParser, ExampleConfigurationLoadsItsSets) {
    TempDir dir;
    MIDParser p(writeConfig(dir, midtest::EXAMPLE_CONFIG), 0, false);
    ASSERT_TRUE(p.isConfigLoaded());
    ASSERT_EQ(p.getMIDSets().size(), 2u);
    // "PWMIDS" sorts before "VQMIDS", so the map's first key shows the set order.
    EXPECT_EQ(p.getMIDSets().begin()->first, "PWMIDS");  // keys in byte order
    EXPECT_EQ(setText(p, "VQMIDS"),
              (std::vector<std::string>{"M1|M1|ACGTACGTAC|2||0|0", "M2|M2|TGCATGCATG|2|CATGCA|2|1"}));
    EXPECT_EQ(setText(p, "PWMIDS"), (std::vector<std::string>{"R1|R1|ACACGTGT|1||0|0"}));
    EXPECT_EQ(p.getMIDSchemeName("R1"), "PWMIDS");
    // Only the stored upper-case name "M1" matches; "m1" finds no set and gives the empty string.
    EXPECT_EQ(p.getMIDSchemeName("m1"), "");
}

// The expected records show the rules: name upper-cased with origName kept as written, count "02"
// read as 2, a quoted name keeping its blank, the trailing blank of "B1 " kept in both names, and
// the 3' sequence "tt" upper-cased with a 3' count of 2 rather than B1's 3.
TEST(MIDParser, AcceptedLineForms) {
    TempDir dir;
    MIDParser p(writeConfig(dir,
                            "lower { mid = a1, acgtn, 02; MID = \"M 1\", CCGG, 0; MID = B1 , AC, 3, tt; }\n"
                            "empty { }\n"
                            "x = 1;\n"
                            "other { MID = a1, GGCC, 1; }\n"),
                0, false);
    EXPECT_EQ(setText(p, "LOWER"), (std::vector<std::string>{"A1|a1|ACGTN|2||0|0", "M 1|M 1|CCGG|0||0|0",
                                                            "B1 |B1 |AC|3|TT|2|1"}));
    EXPECT_TRUE(p.getMIDSets().at("EMPTY").empty());
    // A top-level assignment such as "x = 1;" still produces a set, which is empty.
    EXPECT_TRUE(p.getMIDSets().at("X").empty());
    // The first set in key order holds a name both sets have.
    EXPECT_EQ(p.getMIDSchemeName("A1"), "LOWER");
}

TEST(MIDParser, MissingFileIsNoErrorHere) {
    TempDir dir;
    testing::internal::CaptureStderr();
    // A path to a file that does not exist: no output on stderr, no configuration loaded and no
    // sets.
    MIDParser p(dir.file("none.parse"), 1, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(p.isConfigLoaded());
    EXPECT_TRUE(p.getMIDSets().empty());
}

TEST(MIDParserDeathTest, ConfigurationErrorsDie) {
    // Each case is a configuration text that must make the constructor exit with code 255 and
    // print exactly its message, with %s replaced by the file's path. The doubled blanks belong to
    // the expected text.
    const std::string e = "Error:  The configuration file %s has ";
    const struct {
        const char* what;
        const char* text;
        std::string message;  // %s = file name
    } cases[] = {
        {"set defined twice", "Set { }\nSET { }",
         "Error:  The MID configuration file %s contains multiple definitions of set 'SET'.\n"},
        {"element not MID", "S { MIDS = M1, ACGT, 1; }", e + "invalid format for  MID set 'S' (element: 'MIDS').\n"},
        {"nested group", "S { inner { MID = M1, ACGT, 1; } }",
         e + "invalid format for  MID set 'S' (element: 'INNER').\n"},
        {"two values", "S { MID = M1, ACGT; }",
         e + "invalid format for  MID set 'S' : an MID line does not have 3 or 4 values.\n"},
        {"five values", "S { MID = M1, ACGT, 1, TT, GG; }",
         e + "invalid format for  MID set 'S' : an MID line does not have 3 or 4 values.\n"},
        {"empty name", "S { MID = \"\", ACGT, 1; }", e + "an empty name for  an MID line in set 'S'.\n"},
        {"5' not DNA", "S { MID = M1, acgtr, 1; }", e + "an invalid 5' DNA sequence 'acgtr' for  MID 'M1' in set 'S'.\n"},
        {"5' with a blank", "S { MID = M1, ACGT , 1; }",
         e + "an invalid 5' DNA sequence 'ACGT ' for  MID 'M1' in set 'S'.\n"},
        {"5' empty", "S { MID = m1, \"\", 1; }", e + "an invalid 5' DNA sequence '' for  MID 'm1' in set 'S'.\n"},
        {"negative count", "S { MID = M1, ACGT, -1; }",
         e + "an invalid 5' 'NumError' value  of '-1' for MID 'M1' in set 'S'.\n"},
        {"signed count", "S { MID = M1, ACGT, +1; }",
         e + "an invalid 5' 'NumError' value  of '+1' for MID 'M1' in set 'S'.\n"},
        {"fractional count", "S { MID = M1, ACGT, 2.5; }",
         e + "an invalid 5' 'NumError' value  of '2.5' for MID 'M1' in set 'S'.\n"},
        {"empty count", "S { MID = M1, ACGT, \"\"; }",
         e + "an invalid 5' 'NumError' value  of '' for MID 'M1' in set 'S'.\n"},
        {"3' not DNA", "S { MID = M1, ACGT, 1, acxt; }",
         e + "an invalid 3' DNA sequence 'acxt' for  MID 'M1' in set 'S'.\n"},
        {"format error of the text", "S { MID = M1, ACGT, 1", "Error:  Invalid file format 4:  %s\n"},
    };
    // Each case gets a fresh TempDir, so each run reads only its own file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = writeConfig(dir, c.text);
        // EXPECT_EXIT runs the constructor in a child process; exactly() requires the whole of
        // stderr to match, not just part of it.
        EXPECT_EXIT(MIDParser(path, 0, false), ::testing::ExitedWithCode(255),
                    exactly(midtest::withPath(c.message, path)));
    }
}

TEST(MIDParser, ConfigPathIsSettledInOrder) {
    // A path that is given is returned unchanged.
    EXPECT_EQ(MIDParser::settleConfigPath("/my/own.parse"), "/my/own.parse");
    // Tests run from build/bin: the file beside bin/ is chosen, whatever DIRIRU says.
    setenv("DIRIRU", "/elsewhere", 1);
    std::string derived = MIDParser::settleConfigPath("");
    // Unset at once so later tests do not see the variable.
    unsetenv("DIRIRU");
    const std::string tail = "/config/MIDConfig.parse";
    ASSERT_GT(derived.size(), tail.size());
    EXPECT_EQ(derived.substr(derived.size() - tail.size()), tail);
    // Two rfind('/') cuts go from the binary to bin/ and then to its parent; e.g. "/b/bin/x"
    // becomes "/b/bin", then "/b", giving "/b/config/MIDConfig.parse".
    std::string binDir = testsupport::binPath("x");
    binDir = binDir.substr(0, binDir.rfind('/'));
    EXPECT_EQ(derived, binDir.substr(0, binDir.rfind('/')) + tail);
}

TEST(MIDParser, CustomParameterString) {
    // Entries are separated by '/', and the empty entries between "//" and after the last '/' give
    // no MID. The sequence is upper-cased while origName keeps "m1", and a count of -1 is accepted
    // here although the configuration file rejects it. The MIDs form the set "CUSTOM".
    MIDParser p("m1:acgtac:2//M2::TGCATG:-1/");
    EXPECT_FALSE(p.isConfigLoaded());
    std::vector<std::string> parsed;
    for (const MIDInfo& m : p.getParsedMIDs()) parsed.push_back(midText(m));
    EXPECT_EQ(parsed, (std::vector<std::string>{"M1|m1|ACGTAC|2||0|0", "M2|M2|TGCATG|-1||0|0"}));
    EXPECT_EQ(setText(p, "CUSTOM"), parsed);
}

TEST(MIDParserDeathTest, BadCustomParameterStringsDie) {
    // Too few or too many fields, a non-DNA base and a non-numeric count each die and echo the
    // whole parameter; a string with no entries at all dies with its own message.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"M1:ACGT", "Error:  Invalid attachSet GUI custom parameter value:  M1:ACGT\n"},
        {"M1:ACGT:1:2", "Error:  Invalid attachSet GUI custom parameter value:  M1:ACGT:1:2\n"},
        {"M1:ACXT:1", "Error:  Invalid attachSet GUI custom parameter value:  M1:ACXT:1\n"},
        {"M1:ACGT:x", "Error:  Invalid attachSet GUI custom parameter value:  M1:ACGT:x\n"},
        {"//", "Error:  Invalid attachSet GUI parameter list:  No custom values found.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EXIT(MIDParser(std::string(c.text)), ::testing::ExitedWithCode(255), exactly(c.message));
    }
}

// The shipped sets keep their design rules: 10 bases, each base 2 or 3
// times, no run over 2, names unique over both sets so that a MID name alone
// is never ambiguous, and every pair at least 4 edits apart even with the end
// of either barcode free, as the matcher compares them at the start of a
// read.  One allowed error per barcode keeps a read with up to 2 errors out
// of reach of every other barcode.
TEST(MIDParser, ShippedBarcodeSetsKeepTheirDesign) {
    // Shifted pairs come closer with a free end than their plain distance.
    EXPECT_EQ(editDistance("TAGCGTCTAG", "AGCGCTAGTT"), 4);
    // This shifted pair is 4 plain edits apart but only 2 with a free end, because of the shift.
    EXPECT_EQ(editDistance("TAGCGTCTAG", "AGCGCTAGTT", true), 2);
    EXPECT_EQ(editDistance("AGCGCTAGTT", "TAGCGTCTAG", true), 2);
    EXPECT_EQ(editDistance("ACGTACGTAC", "ACGTACGTAC", true), 0);
    EXPECT_EQ(editDistance("ACGTACGTAC", "ACGTACG", true), 0);

    // Loads the shipped configuration from the source tree instead of a test file.
    MIDParser p(testsupport::sourcePath("config/MIDConfig.parse"), 0, false);
    ASSERT_TRUE(p.isConfigLoaded());
    std::vector<MIDInfo> all;
    // Each shipped set must be present once and hold exactly 24 and 12 MIDs respectively.
    for (const auto& key : {std::make_pair("VQMIDS", 24u), std::make_pair("PWMIDS", 12u)}) {
        ASSERT_EQ(p.getMIDSets().count(key.first), 1u) << key.first;
        const std::vector<MIDInfo>& set = p.getMIDSets().at(key.first);
        EXPECT_EQ(set.size(), key.second) << key.first;
        all.insert(all.end(), set.begin(), set.end());
    }
    for (size_t i = 0; i < all.size(); i++) {
        const std::string& s = all[i].seq;
        SCOPED_TRACE(all[i].name + " " + s);
        EXPECT_EQ(s.size(), 10u);
        EXPECT_EQ(all[i].numErrors, 1);
        EXPECT_FALSE(all[i].hasThreepSeq);
        for (char base : std::string("ACGT")) {
            long n = std::count(s.begin(), s.end(), base);
            EXPECT_TRUE(n == 2 || n == 3) << base;
        }
        EXPECT_EQ(s.find("AAA"), std::string::npos);
        EXPECT_EQ(s.find("CCC"), std::string::npos);
        EXPECT_EQ(s.find("GGG"), std::string::npos);
        EXPECT_EQ(s.find("TTT"), std::string::npos);
        // j runs over every other MID, so each pair is checked in both orders, and the free-end
        // distance need not be symmetric.
        for (size_t j = 0; j < all.size(); j++) {
            if (j == i) continue;
            EXPECT_GE(editDistance(s, all[j].seq, true), 4) << all[j].name;
            EXPECT_NE(all[i].name, all[j].name);
        }
    }
}
