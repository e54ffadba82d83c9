/*
 * Tests how MIDParser reads arguments of the form [set:]MID[/count],...@file, against the example
 * configuration that midtest::writeConfig puts in a temporary directory. A parse fills three
 * results: the file part, the scheme and the list of parsed MIDs, which parsedText flattens into
 * one string that can be compared. A sound argument must give the same results from parseOne and
 * from parseQuietly. A bad argument makes parseOne print an error and the usage text and exit with
 * 255, while parseQuietly returns -1 and prints nothing. Death tests run each parse in a child
 * process, so a parse that exits does not end the test run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MIDParser.h"
#include "MIDTestSupport.h"

using midtest::exactly;
using midtest::writeConfig;
using testsupport::TempDir;

namespace {

// name/origName/seq/count[/3' seq] of each parsed MID, joined by blanks.
std::string parsedText(const MIDParser& p) {
    // Entries are joined by a single blank, so an empty list gives the empty string. The 3'
    // sequence and its count are added only where hasThreepSeq is set.
    std::string text;
    for (const MIDInfo& m : p.getParsedMIDs()) {
        if (!text.empty()) text += " ";
        text += m.name + "/" + m.origName + "/" + m.seq + "/" + std::to_string(m.numErrors);
        if (m.hasThreepSeq) text += "/" + m.threepSeq + "/" + std::to_string(m.threepNumErrors);
    }
    return text;
}

// config is initialised from dir, so dir must stay declared first: members are built in
// declaration order.
class MIDListArgs : public ::testing::Test {
protected:
    TempDir dir;
    std::string config = writeConfig(dir, midtest::EXAMPLE_CONFIG);
};

using MIDListArgsDeathTest = MIDListArgs;

}  // namespace

// The parser's count is 5, and only the bare DNA argument ACGTAC, which gives no count, takes it.
// Named MIDs keep the count from their set unless the argument gives one, as M1/0 does. A
// lowercase name resolves to the set's MID but keeps the typed text as origName, as m1 shows. The
// file part is everything after the first @, so M1@a@b keeps a@b. In the two mixed lists, the
// scheme is the set of the last MID named. One parser is reused, so each parse must replace the
// previous results.
TEST_F(MIDListArgs, ArgumentsResolveAgainstTheSets) {
    const std::string m1 = "M1/M1/ACGTACGTAC/2", m2 = "M2/M2/TGCATGCATG/2/CATGCA/2", r1 = "R1/R1/ACACGTGT/1";
    const struct {
        const char* arg;
        int result;
        const char* filePart;
        const char* scheme;
        std::string mids;
    } cases[] = {
        {"/d/run.sff", 0, "/d/run.sff", "", ""},
        {"@/d/run.sff", 0, "/d/run.sff", "", ""},
        {"m1@/d/run.sff", 1, "/d/run.sff", "VQMIDS", "M1/m1/ACGTACGTAC/2"},
        {"vqmids:M1/0,M2@/d/run.sff", 2, "/d/run.sff", "VQMIDS", "M1/M1/ACGTACGTAC/0 " + m2},
        {"M1/@x", 1, "x", "VQMIDS", m1},
        {"M1,,M2,@x", 2, "x", "VQMIDS", m1 + " " + m2},
        {"VQMIDS@/d/run.sff", 2, "/d/run.sff", "", m1 + " " + m2},
        {"pwmids@/d/run.sff", 1, "/d/run.sff", "", r1},
        {"vqmids+pwmids@/d/dir", 3, "/d/dir", "", m1 + " " + m2 + " " + r1},
        {"M1,R1@/d/x.sff", 2, "/d/x.sff", "PWMIDS", m1 + " " + r1},
        {"R1,M1@/d/x.sff", 2, "/d/x.sff", "VQMIDS", r1 + " " + m1},
        {"acgtac/1@/d/reads.fna", 1, "/d/reads.fna", "", "/acgtac/ACGTAC/1"},
        {"ACGTAC@/d/reads.fna", 1, "/d/reads.fna", "", "/ACGTAC/ACGTAC/5"},
        {"M1@2,5:/d/run", 1, "2,5:/d/run", "VQMIDS", m1},
        {"M1@a@b", 1, "a@b", "VQMIDS", m1},
    };
    MIDParser p(config, 5, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(p.parseOne(c.arg), c.result);
        EXPECT_EQ(p.getFilePart(), c.filePart);
        EXPECT_EQ(p.getParsedScheme(), c.scheme);
        EXPECT_EQ(parsedText(p), c.mids);
        // A quiet parse of a sound argument is the same parse.
        EXPECT_EQ(p.parseQuietly(c.arg), c.result);
        EXPECT_EQ(p.getFilePart(), c.filePart);
        EXPECT_EQ(p.getParsedScheme(), c.scheme);
        EXPECT_EQ(parsedText(p), c.mids);
    }
}

// R1 here is both a set name and a MID name, and one set is literally named VQMIDS+PWMIDS. In both
// arguments the set wins, so r1 gives the set's X1, and the combination gives only Y1.
TEST_F(MIDListArgs, SetNamesWinOverMIDNamesAndTheCombination) {
    TempDir own;
    MIDParser p(writeConfig(own, "R1 { MID = X1, ACGT, 1; }\n"
                                 "other { MID = R1, GGCC, 1; }\n"
                                 "VQMIDS+PWMIDS { MID = Y1, TTAA, 0; }\n"),
                0, false);
    EXPECT_EQ(p.parseOne("r1@f"), 1);
    EXPECT_EQ(parsedText(p), "X1/X1/ACGT/1");
    EXPECT_EQ(p.parseOne("vqmids+pwmids@f"), 1);
    EXPECT_EQ(parsedText(p), "Y1/Y1/TTAA/0");
}

// With no configuration file, a DNA sequence still parses and takes the parser's count of 0.
TEST(MIDListArgsNoConfig, DNAMIDsNeedNoConfiguration) {
    TempDir dir;
    MIDParser p(dir.file("missing"), 0, false);
    EXPECT_EQ(p.parseOne("ACGT@x"), 1);
    EXPECT_EQ(parsedText(p), "/ACGT/ACGT/0");
}

// With false, split cuts at the first separator, and with true at the last. splitMulti drops empty
// pieces, isNumber accepts the empty text but not a sign, and hasChars is true if any listed
// character occurs.
TEST(MIDListArgsSplit, Helpers) {
    MIDParser::SplitResult first = MIDParser::split("a:b:c", ":", false);
    EXPECT_TRUE(first.found);
    EXPECT_EQ(first.before, "a");
    EXPECT_EQ(first.after, "b:c");
    MIDParser::SplitResult last = MIDParser::split("a:b:c", ":", true);
    EXPECT_EQ(last.before, "a:b");
    EXPECT_EQ(last.after, "c");
    EXPECT_FALSE(MIDParser::split("abc", ":", false).found);
    EXPECT_EQ(MIDParser::splitMulti(",a,,b,", ","), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(MIDParser::splitMulti("", ",").empty());
    EXPECT_TRUE(MIDParser::isNumber(""));
    EXPECT_TRUE(MIDParser::isNumber("007"));
    EXPECT_FALSE(MIDParser::isNumber("-1"));
    EXPECT_TRUE(MIDParser::hasChars("a b", "@:,/ "));
    EXPECT_FALSE(MIDParser::hasChars("ab", "@:,/ "));
}

// Each bad argument runs twice. A loud parse must exit with 255 after the message and the usage
// text. A quiet parse must return -1 first, or the child exits with 1 and the expectation fails.
// The loud parse after it then shows that the quiet one changed nothing that decides the outcome.
// Set names come back uppercased, as zz becomes ZZ, and R1 is refused under vqmids because it is
// not in that set.
TEST_F(MIDListArgsDeathTest, BadArgumentsPrintTheMessageAndUsage) {
    const char* noConfig =
        "Error:  Multiplexing names appear on the command-line, but the MID configuration file cannot be found.\n";
    const struct {
        const char* arg;
        bool withConfig;
        std::string message;
    } cases[] = {
        {"v q:M1@x", true, "Error:  Invalid character(s) found in MID set name 'v q':  'v q:M1@x'.\n"},
        {"v,q:M1@x", true, "Error:  Invalid character(s) found in MID set name 'v,q':  'v,q:M1@x'.\n"},
        {"/2@x", true, "Error:  Invalid (empty) MID found in string '/2'.\n"},
        {"M1/x@x", true, "Error:  Invalid 'NumError' value of 'x' for MID 'M1'.\n"},
        {"M1/-1@x", true, "Error:  Invalid 'NumError' value of '-1' for MID 'M1'.\n"},
        {"vqmids:M1:M2@x", true, "Error:  Invalid character(s) found in MID Name: 'M1:M2'.\n"},
        {"M 1@x", true, "Error:  Invalid character(s) found in MID Name: 'M 1'.\n"},
        {"vqmids:@x", true, "Error:  No MID names are given after MID set name 'vqmids'.\n"},
        {"zz:M1@x", true, "Error:  MID set 'ZZ' does not exist in configuration file.\n"},
        {"M1@x", false, noConfig},
        {"vqmids:M1@x", false, noConfig},
        {"vqmids+pwmids@x", false, "Error:  Default MID sets vqMIDs and pwMIDs do not exist in configuration file.\n"},
        {"vqmids:ACGT@x", true, "Error:  Cannot specify MID set 'VQMIDS' with custom MID (DNA Seq: 'ACGT').\n"},
        {"Q9@x", true, "Error: MID 'Q9' is neither a valid MID name nor a valid DNA sequence.\n"},
        {"vqmids:R1@x", true, "Error: MID 'R1' is neither a valid MID name nor a valid DNA sequence.\n"},
    };
    TempDir empty;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        std::string path = c.withConfig ? config : empty.file("missing");
        EXPECT_EXIT(
            {
                MIDParser p(path, 0, false);
                p.parseOne(c.arg);
            },
            ::testing::ExitedWithCode(255), exactly(c.message + midtest::USAGE));
        // Quietly, the argument is refused and the process goes on, silent;
        // a loud parse after it still ends it.
        EXPECT_EXIT(
            {
                MIDParser p(path, 0, false);
                if (p.parseQuietly(c.arg) != -1) exit(1);
                p.parseOne(c.arg);
            },
            ::testing::ExitedWithCode(255), exactly(c.message + midtest::USAGE));
    }
}

// D2 is defined once in each of two sets, and D1 twice in set A. Either makes the parse die, and
// the message names the set only when the argument chose one.
TEST_F(MIDListArgsDeathTest, AmbiguousNamesDie) {
    TempDir dir;
    std::string path = writeConfig(dir, "A { MID = D1, ACGT, 1; MID = D1, GGCC, 1; }\nB { MID = D2, ACGT, 1; }\n"
                                        "C { MID = D2, TTAA, 1; }\n");
    const struct {
        const char* arg;
        const char* message;
    } cases[] = {
        {"D2@x", "Error:  Multiple definitions of MID 'D2' were found in MID set(s).\n"},
        {"a:D1@x", "Error:  Multiple definitions of MID 'D1' were found in MID set 'A'.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EXIT(
            {
                MIDParser p(path, 0, false);
                p.parseOne(c.arg);
            },
            ::testing::ExitedWithCode(255), exactly(std::string(c.message) + midtest::USAGE));
        EXPECT_EXIT(
            {
                MIDParser p(path, 0, false);
                if (p.parseQuietly(c.arg) != -1) exit(1);
                p.parseOne(c.arg);
            },
            ::testing::ExitedWithCode(255), exactly(std::string(c.message) + midtest::USAGE));
    }
}
