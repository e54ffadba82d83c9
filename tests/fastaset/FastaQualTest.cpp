// FASTA and quality input through the real program: output bytes, line
// layout, accession lists and the quality file's errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FastasetTestUtil.h"
#include "ScfFixture.h"

using namespace testsupport;
using namespace fastasettest;

namespace {

std::string repeat(const std::string& unit, int times) {
    std::string s;
    for (int i = 0; i < times; i++) s += unit;
    return s;
}

// Builds n blank-separated values counting up from first, each taken modulo 100 to stay within 0
// to 99, so quals(3, 98) gives "98 99 0".
std::string quals(int n, int first) {
    std::string s;
    for (int i = 0; i < n; i++) s += (i ? " " : "") + std::to_string((first + i) % 100);
    return s;
}

}  // namespace

TEST(FastaQual, CopiesBasesAndQualitiesWithSixtyPerLine) {
    TempDir dir;
    // 121 bases over odd line lengths; digits, blanks, '-' and '*' are dropped.
    std::string bases = repeat("ACGTACGTAC", 12) + "G";
    // Input lines of 50 and 71 bases come out as lines of 60, 60 and 1, and r2 keeps its lowercase
    // letters.
    writeFile(dir.file("in.fna"), ">r1 first read\n" + bases.substr(0, 50) + "\n" +
                                      bases.substr(50) + "\n>r2\nACGT-N*12acg\n");
    // The quality lines of 70 and 51 values, with an empty line after them, are rewrapped the same
    // way, and the last value is 120 % 100 = 20. The quality headers' own text is ignored: the
    // output repeats the FASTA headers, and r2's "x" is dropped.
    writeFile(dir.file("in.qual"), ">r1\n" + quals(70, 0) + "\n" + quals(51, 70) + "\n\n>r2 x\n1 2 3\n4 5 6 7 8\n");
    RunResult r = runIn(dir, {"in.fna"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, plainRunOutput({"in.fna"}, 2));
    EXPECT_EQ(readFile(dir.file("Reads.fna")),
              ">r1 first read\n" + bases.substr(0, 60) + "\n" + bases.substr(60, 60) + "\nG\n"
              ">r2\nACGTNacg\n");
    EXPECT_EQ(readFile(dir.file("Reads.qual")),
              ">r1 first read\n" + quals(60, 0) + "\n" + quals(60, 60) + "\n20\n"
              ">r2\n1 2 3 4 5 6 7 8\n");
}

TEST(FastaQual, WithoutQualityFileWritesNone) {
    TempDir dir;
    writeFile(dir.file("in.fa"), ">r1\nACGT\n");
    // Without any quality input, no quality file is written beside the output named with -o.
    RunResult r = runIn(dir, {"-o", "out.fasta", "in.fa"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("out.fasta")), ">r1\nACGT\n");
    EXPECT_FALSE(pathExists(dir.file("out.qual")));
}

TEST(FastaQual, MixedInputsGiveDefaultQualityTwenty) {
    TempDir dir;
    writeFile(dir.file("a.fna"), ">a1\nAC\n");
    writeFile(dir.file("a.qual"), ">a1\n30 31\n");
    writeFile(dir.file("b.txt"), ">b1\nGGG\n");  // looks for b.txt.qual
    writeFile(dir.file("b.qual"), ">b1\n1 1 1\n");
    // With "-o out" the quality file is out.qual. b.txt has no quality file under its own name, so
    // b1's three bases get the default 20, while a1 keeps 30 and 31.
    RunResult r = runIn(dir, {"-o", "out", "a.fna", "b.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("out")), ">a1\nAC\n>b1\nGGG\n");
    EXPECT_EQ(readFile(dir.file("out.qual")), ">a1\n30 31\n>b1\n20 20 20\n");
}

TEST(FastaQual, IncludeAndExcludeListsKeepQualitiesInStep) {
    TempDir dir;
    writeFile(dir.file("in.fna"), ">r1\nAA\n>r2\nCC\n>r3\nGG\n>r4\nTT\n");
    writeFile(dir.file("in.qual"), ">r1\n1 1\n>r2\n2 2\n>r3\n3 3\n>r4\n4 4\n");
    // An include line may carry a '>' and words after the accession. The exclude list wins over
    // the include list, so r3 is dropped and only r2 and r4 are written, with their qualities
    // skipped in step.
    writeFile(dir.file("inc"), ">r2 some words\nr3\nr4\n");
    writeFile(dir.file("exc"), "r3\n");
    RunResult r = runIn(dir, {"-i", "inc", "-e", "exc", "in.fna"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("Reads.fna")), ">r2\nCC\n>r4\nTT\n");
    EXPECT_EQ(readFile(dir.file("Reads.qual")), ">r2\n2 2\n>r4\n4 4\n");
}

TEST(FastaQual, ErrorsEndWithStatus255AndTheirMessage) {
    const struct {
        const char* fault;
        std::string fasta;
        std::string qual;  // "" = no quality file
        std::string err;
    } CASES[] = {
        {"empty first line", "\n>r1\nAC\n", "", "Error:  Invalid fasta format:  in.fna\n"},
        {"record without bases leaves its qualities unread", ">r1\n>r2\nAC\n", ">r1\n1 1\n>r2\n1 1\n",
         "Error:  r2 appears next in fasta file, but r1 appears next in qual file:  in.qual\n"},
        {"blank-only quality line", ">r1\nAC\n", ">r1\n   \n1 2\n",
         "Error:  Non-digit character appears in quality score file:  in.qual\n"},
        {"quality above 99", ">r1\nAC\n", ">r1\n99 100\n",
         "Error:  Invalid quality score '100' in quality score file:  in.qual\n"},
        {"too few qualities", ">r1\nACG\n", ">r1\n1 2\n",
         "Error:  Quality score length (2) for r1 differs from seq length (3):  in.qual\n"},
        {"quality file ends early", ">r1\nAC\n>r2\nAC\n", ">r1\n1 2\n",
         "Error:  Reached end of file on quality score file: in.qual\n"
         "Error:  Invalid format/synchronization of qual file:  in.qual\n"},
        {"quality file without records", ">r1\nAC\n", "junk\n",
         "Error:  Reached end of file on quality score file: in.qual\n"
         "Error:  Invalid format/synchronization of qual file:  in.qual\n"},
    };
    // Each fault must stop the run with status 255 and exactly the listed text. A record without
    // bases is passed over in the FASTA file while its quality record stays unread, so the next
    // names differ. A quality file that runs out prints two messages.
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        writeFile(dir.file("in.fna"), c.fasta);
        // An empty qual leaves no in.qual at all, so that case reads the FASTA file without
        // qualities.
        if (!c.qual.empty()) writeFile(dir.file("in.qual"), c.qual);
        RunResult r = runIn(dir, {"in.fna"});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(FastaQual, LastLinesWithoutLineFeed) {
    TempDir dir;
    // Files ending without a line feed are read to their last byte, and the output still ends each
    // line with one.
    writeFile(dir.file("in.fna"), ">r1\nAC\n>r2\nGGT");
    writeFile(dir.file("in.qual"), ">r1\n1 2\n>r2\n3 4 5");
    RunResult r = runIn(dir, {"in.fna"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("Reads.fna")), ">r1\nAC\n>r2\nGGT\n");
    EXPECT_EQ(readFile(dir.file("Reads.qual")), ">r1\n1 2\n>r2\n3 4 5\n");
}

TEST(FastaQual, AcceptsEmptyQualityLinesAndBoundaryValues) {
    TempDir dir;
    writeFile(dir.file("in.fna"), ">r1\nACG\n");
    // Empty lines inside a quality record are skipped, and 0 and 99 are accepted as the ends of
    // the range.
    writeFile(dir.file("in.qual"), ">r1\n\n0\n\n99 5\n");
    RunResult r = runIn(dir, {"in.fna"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("Reads.qual")), ">r1\n0 99 5\n");
}

TEST(FastaQual, LongLinesAndLargeRecordsAreNotCut) {
    // Longer than the reader's historical fixed line and description buffers.
    TempDir dir;
    std::string desc = "r1 " + repeat("x", 150000);
    std::string bases = repeat("ACGT", 800000);  // one line of several read buffers
    writeFile(dir.file("in.fna"), ">" + desc + "\n" + bases + "\n");
    RunResult r = runIn(dir, {"in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = readFile(dir.file("Reads.fna"));
    EXPECT_EQ(out.substr(0, desc.size() + 2), ">" + desc + "\n");
    // The expected size is the header line (desc plus '>' and a line feed), then the bases, then
    // one line feed per line of 60. 3,200,000 bases make (3,200,000 + 59) / 60 = 53,334 lines.
    EXPECT_EQ(out.size(), desc.size() + 2 + bases.size() + (bases.size() + 59) / 60);
}

TEST(FastaQual, QualityValueSpellings) {
    const struct {
        const char* what;
        std::string body;  // quality text after ">r1\n" for a read of three bases
        std::string err;   // "" = accepted as the values 7 10 99
    } CASES[] = {
        {"blanks, tabs and carriage returns", "7\t 10  \r\n99 \t\n", ""},
        {"leading zeros", "007 0010\n00099\n", ""},
        {"lines before the first record", "", ""},
        {"value of many digits", "7 10 1234567\n",
         "Error:  Invalid quality score '1234' in quality score file:  in.qual\n"},
        {"zero byte in a line", "7 10\n99 " + std::string(1, '\0') + "\n",
         "Error:  Non-digit character appears in quality score file:  in.qual\n"},
        {"carriage return alone on a line", "7 10 99\n\r\n",
         "Error:  Non-digit character appears in quality score file:  in.qual\n"},
        {"greater-than sign inside a line", "7 10 99 >r2\n",
         "Error:  Non-digit character appears in quality score file:  in.qual\n"},
    };
    // Values may carry leading zeros and be separated by blanks, tabs or a carriage return before
    // a line feed. A carriage return alone on a line, a zero byte, or a '>' inside a line is
    // refused. For the many-digit value the message quotes only its first four digits.
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.file("in.fna"), ">r1\nACG\n");
        // An empty body selects a file whose first two lines come before any record and whose last
        // line has no line feed; those leading lines are ignored.
        bool junk = c.body.empty();
        writeFile(dir.file("in.qual"), junk ? "junk\n1 2\n>r1 x\n7 10 99" : ">r1\n" + c.body);
        RunResult r = runIn(dir, {"in.fna"});
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 255);
        EXPECT_EQ(r.err, c.err);
        if (c.err.empty()) {
            EXPECT_EQ(readFile(dir.file("Reads.qual")), ">r1\n7 10 99\n");
        }
    }
}

TEST(FastaQual, QualityRecordsLargerThanTheReadBuffer) {
    // Values straddle every buffer refill: one long line and many short ones,
    // with one- and two-digit values so the boundaries fall everywhere.
    TempDir dir;
    // Each read has 700001 values. manyLines puts seven values on a line with two blanks between
    // them, and since 700001 = 7 × 100000 + 1 it ends with a lone value, two blanks and no line
    // feed.
    const int n = 700001;
    std::string oneLine, manyLines, expected;
    for (int i = 0; i < n; i++) {
        std::string v = std::to_string(i % 97);
        oneLine += (i ? " " : "") + v;
        manyLines += v + (i % 7 == 6 ? "\n" : "  ");
        // The output wraps at 60 values and ends its last line too, so 700001 values make 11,667
        // lines.
        expected += v + (i % 60 == 59 || i == n - 1 ? "\n" : " ");
    }
    std::string bases = repeat("A", n);
    writeFile(dir.file("in.fna"), ">r1\n" + bases + "\n>r2\n" + bases + "\n");
    writeFile(dir.file("in.qual"), ">r1\n" + oneLine + "\n>r2\n" + manyLines);
    RunResult r = runIn(dir, {"in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Comparing with == keeps a failure from printing two strings of several megabytes.
    EXPECT_TRUE(readFile(dir.file("Reads.qual")) == ">r1\n" + expected + ">r2\n" + expected);
}

TEST(FastaQual, SequenceLinesKeepOnlyLetters) {
    // Every byte value inside long runs of letters, at shifting offsets: the
    // neighbours of the letter ranges and bytes of 0x80 and over are dropped.
    TempDir dir;
    std::string line, expected;
    // Covers every byte from 1 to 255 except the line feed, which would end the line. The run
    // before each byte is 8, 16 or 24 letters minus its first b % 5, so the stray bytes fall at
    // shifting offsets.
    for (int b = 1; b < 256; b++) {
        if (b == '\n') continue;
        std::string run = repeat("ACGTacgt", 1 + b % 3).substr(b % 5);
        line += run + char(b);
        expected += run;
        // Only ASCII letters, upper and lower case alike, are expected to survive.
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) expected += char(b);
    }
    // The same line appears twice, the second without a final line feed, so the output's 60-letter
    // lines run across the input's line break.
    writeFile(dir.file("in.fna"), ">r1\n" + line + "\n" + line);
    RunResult r = runIn(dir, {"-o", "out.fna", "in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string all = expected + expected, lines;
    for (size_t at = 0; at < all.size(); at += 60) lines += all.substr(at, 60) + "\n";
    EXPECT_EQ(readFile(dir.file("out.fna")), ">r1\n" + lines);
}

namespace {

// Two reads of 121 and 60 bases with their qualities, laid out by `layout`:
// (text of the values or bases, per-line count, separator between values).
struct Layout {
    // Values or bases per line.
    int perLine;
    std::string sep;        // between values on a line
    std::string lineEnd;    // after every line
    std::string qualValue;  // format of one value: "" plain, "0" with a leading zero
};

// Cuts the bases into lines of perLine, each followed by lineEnd, with the last line shorter: 121
// bases at 60 give lines of 60, 60 and 1.
std::string baseLines(const std::string& bases, const Layout& l) {
    std::string s;
    for (size_t at = 0; at < bases.size(); at += l.perLine) s += bases.substr(at, l.perLine) + l.lineEnd;
    return s;
}

std::string qualLines(int n, int first, const Layout& l) {
    std::string s;
    for (int i = 0; i < n; i++) {
        s += l.qualValue + std::to_string((first + i) % 100);
        // Value i ends its line when it is the last of perLine values or the last of all. With 60
        // per line and 121 values, that happens after values 59, 119 and 120. Counting restarts
        // with each call, which is how the short-line case gets its 30-value line.
        s += (i % l.perLine == l.perLine - 1 || i == n - 1) ? l.lineEnd : l.sep;
    }
    return s;
}

}  // namespace

TEST(FastaQual, OutputIsTheSameWhateverTheInputLayout) {
    // Text laid out as the output is may be written as it stands; anything
    // else must be rebuilt, so every layout gives the same bytes.
    const Layout WRITTEN{60, " ", "\n", ""};
    // b1 takes 121 of 128 bases, so its last output line holds one base, while b2 is exactly one
    // line of 60.
    const std::string b1 = repeat("ACGTTGCA", 16).substr(0, 121), b2 = repeat("GATC", 15);
    // Each layout differs from WRITTEN in one way: line length, a short or empty line, CR LF
    // endings, a leading zero on every value ("05" for 5), other separators, blanks before line
    // ends, a missing final line feed, or quality headers with their own descriptions.
    const struct {
        const char* layout;
        std::string fasta, qual;
    } CASES[] = {
        {"as written", ">r1 d\n" + baseLines(b1, WRITTEN) + ">r2\n" + baseLines(b2, WRITTEN),
         ">r1 d\n" + qualLines(121, 0, WRITTEN) + ">r2\n" + qualLines(60, 5, WRITTEN)},
        {"quality headers of their own", ">r1 d\n" + baseLines(b1, WRITTEN) + ">r2\n" + baseLines(b2, WRITTEN),
         ">r1\n" + qualLines(121, 0, WRITTEN) + ">r2 q\n" + qualLines(60, 5, WRITTEN)},
        {"lines of 61", ">r1 d\n" + baseLines(b1, {61, " ", "\n", ""}) + ">r2\n" + baseLines(b2, {61, " ", "\n", ""}),
         ">r1 d\n" + qualLines(121, 0, {61, " ", "\n", ""}) + ">r2\n" + qualLines(60, 5, {61, " ", "\n", ""})},
        {"lines of 59", ">r1 d\n" + baseLines(b1, {59, " ", "\n", ""}) + ">r2\n" + baseLines(b2, {59, " ", "\n", ""}),
         ">r1 d\n" + qualLines(121, 0, {59, " ", "\n", ""}) + ">r2\n" + qualLines(60, 5, {59, " ", "\n", ""})},
        {"short line inside", ">r1 d\n" + b1.substr(0, 30) + "\n" + baseLines(b1.substr(30), WRITTEN) + ">r2\n" + b2 + "\n",
         ">r1 d\n" + qualLines(30, 0, WRITTEN) + qualLines(91, 30, WRITTEN) + ">r2\n" + qualLines(60, 5, WRITTEN)},
        {"empty lines", ">r1 d\n" + baseLines(b1, WRITTEN) + "\n>r2\n\n" + baseLines(b2, WRITTEN),
         ">r1 d\n" + qualLines(121, 0, WRITTEN) + "\n>r2\n\n" + qualLines(60, 5, WRITTEN)},
        {"carriage returns", ">r1 d\n" + baseLines(b1, {60, " ", "\r\n", ""}) + ">r2\n" + baseLines(b2, WRITTEN),
         ">r1 d\n" + qualLines(121, 0, {60, " ", "\r\n", ""}) + ">r2\n" + qualLines(60, 5, WRITTEN)},
        {"leading zeros", ">r1 d\n" + baseLines(b1, WRITTEN) + ">r2\n" + baseLines(b2, WRITTEN),
         ">r1 d\n" + qualLines(121, 0, {60, " ", "\n", "0"}) + ">r2\n" + qualLines(60, 5, WRITTEN)},
        {"two blanks and tabs", ">r1 d\n" + baseLines(b1, WRITTEN) + ">r2\n" + baseLines(b2, WRITTEN),
         ">r1 d\n" + qualLines(121, 0, {60, "  ", "\n", ""}) + ">r2\n" + qualLines(60, 5, {60, "\t", "\n", ""})},
        {"blanks at line ends", ">r1 d\n" + baseLines(b1, {60, " ", " \n", ""}) + ">r2\n" + baseLines(b2, WRITTEN),
         ">r1 d\n" + qualLines(121, 0, {60, " ", " \n", ""}) + ">r2\n" + qualLines(60, 5, WRITTEN)},
        {"no line feed at the end", ">r1 d\n" + baseLines(b1, WRITTEN) + ">r2\n" + b2,
         ">r1 d\n" + qualLines(121, 0, WRITTEN) + ">r2\n" + qualLines(60, 5, {60, " ", "", ""})},
    };
    // Every case must yield these bytes, WRITTEN's layout under the FASTA headers.
    const std::string fastaOut = ">r1 d\n" + baseLines(b1, WRITTEN) + ">r2\n" + baseLines(b2, WRITTEN);
    const std::string qualOut = ">r1 d\n" + qualLines(121, 0, WRITTEN) + ">r2\n" + qualLines(60, 5, WRITTEN);
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.layout);
        TempDir dir;
        writeFile(dir.file("in.fna"), c.fasta);
        writeFile(dir.file("in.qual"), c.qual);
        RunResult r = runIn(dir, {"-o", "out.fna", "in.fna"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The streamed text shows the whole file that was written when the comparison fails.
        EXPECT_TRUE(readFile(dir.file("out.fna")) == fastaOut) << readFile(dir.file("out.fna"));
        EXPECT_TRUE(readFile(dir.file("out.qual")) == qualOut) << readFile(dir.file("out.qual"));
    }
}

TEST(FastaQual, HeaderWithAZeroByteEndsAtIt) {
    TempDir dir;
    // The header ends at the zero byte, so "cd" is lost from both outputs and the quality header
    // still matches.
    std::string header = ">r1 ab" + std::string(1, '\0') + "cd\n";
    writeFile(dir.file("in.fna"), header + "ACGT\n");
    writeFile(dir.file("in.qual"), header + "1 2 3 4\n");
    RunResult r = runIn(dir, {"-o", "out.fna", "in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("out.fna")), ">r1 ab\nACGT\n");
    EXPECT_EQ(readFile(dir.file("out.qual")), ">r1 ab\n1 2 3 4\n");
}

TEST(FastaQual, InputsThatEndAtAPageBoundary) {
    // The last byte of each file is the last of a page, inside a run of bases
    // and right after a value: nothing may be read past it.
    for (size_t size : {size_t(4096), size_t(65536)}) {
        SCOPED_TRACE(size);
        TempDir dir;
        // For 4096, k = 2045 gives 4 + 4090 + 2 = 4096 bytes and n = 2046 bases, one for each
        // value. The header's x's pad the FASTA file to the same size: 4 + 2045 + 1 + 2046 = 4096.
        size_t k = (size - 6) / 2;  // ">r1\n", k times "7 ", then "77"
        std::string qual = ">r1\n" + repeat("7 ", (int)k) + "77";
        size_t n = k + 1;
        std::string fasta = ">r1 " + repeat("x", (int)(size - 5 - n)) + "\n" + repeat("C", (int)n);
        ASSERT_EQ(qual.size(), size);
        ASSERT_EQ(fasta.size(), size);
        writeFile(dir.file("in.fna"), fasta);
        writeFile(dir.file("in.qual"), qual);
        RunResult r = runIn(dir, {"-o", "out.fna", "in.fna"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The output equals the input plus one line feed per line of 60 bases, so 2046 bases add
        // 35.
        EXPECT_EQ(readFile(dir.file("out.fna")).size(), size + (n + 59) / 60);
    }
}

namespace {

// The users a test runs fastaset as: the tests' own, and "nobody" where it
// can, for whom a FIFO left open to anyone is what root's would be.
std::vector<std::string> testUsers() {
    std::vector<std::string> users = {""};
    if (canRunAsNobody()) users.push_back("nobody");
    return users;
}

// Builds the exact error text for a refused quality file, named by its path from the run's
// directory, such as "d/in.qual".
std::string notRegular(const std::string& qual) {
    return "Error:  Quality scores file is not a regular file:  " + qual + "\n";
}

}  // namespace

// The quality file beside a FASTA input, named on the command line or an
// entry of a directory, that is there but is no regular file is refused by
// name before the run's first line, and never opened: a FIFO there would
// have no writer.
TEST(FastaQual, QualityFilesThatAreNoRegularFilesAreRefusedWithoutWaiting) {
    const struct {
        const char* what;
        std::string fasta, argument, qual;
    } PLACES[] = {
        {"beside an input named", "in.fna", "in.fna", "in.qual"},
        {"beside a directory entry", "d/in.fna", "d", "d/in.qual"},
    };
    for (const std::string& user : testUsers()) {
        for (const auto& place : PLACES) {
            for (const auto& kind : NON_REGULAR_FILES) {
                SCOPED_TRACE(std::string(kind.what) + " " + place.what + (user.empty() ? "" : " as " + user));
                TempDir dir;
                // The directory is opened to every user, so a run as nobody can read the input and
                // create its outputs there.
                ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
                writeFileIn(dir.file(place.fasta), ">r1\nACGT\n");
                // Puts a file of each non-regular kind at the quality name; if one cannot be made,
                // that case stops.
                ASSERT_TRUE(kind.make(dir.file(place.qual)));
                RunResult r = runWithTimeout(dir, {"-o", "out.fna", place.argument}, user);
                EXPECT_EQ(r.status, 255);
                EXPECT_EQ(r.err, notRegular(place.qual));
                // Nothing on stdout and no output files: the refusal comes before the first
                // progress line.
                EXPECT_EQ(r.out, "");
                EXPECT_FALSE(pathExists(dir.file("out.fna")));
                EXPECT_FALSE(pathExists(dir.file("out.qual")));
            }
        }
    }
    // An SCF or PHD input is read without a quality file: whatever its
    // quality name leads to is left alone.
    const struct {
        const char* input;
        std::string bytes;
    } OTHERS[] = {
        {"in.phd", "BEGIN_SEQUENCE p1\nBEGIN_DNA\na 25 1\nEND_DNA\nEND_SEQUENCE\n"},
        {"in.scf", scf('2', calls("AC"), 0, 0)},
    };
    for (const auto& other : OTHERS) {
        for (const auto& kind : NON_REGULAR_FILES) {
            SCOPED_TRACE(std::string(kind.what) + " beside " + other.input);
            TempDir dir;
            writeFile(dir.file(other.input), other.bytes);
            // The non-regular file sits at the input's name plus .qual.
            ASSERT_TRUE(kind.make(dir.file(std::string(other.input) + ".qual")));
            RunResult r = runWithTimeout(dir, {"-o", "out.fna", other.input});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, plainRunOutput({other.input}, 1));
        }
    }
}

// A quality file that cannot be opened, where no other kind of file is
// there, leaves the reads without qualities, as one that is absent does.
TEST(FastaQual, AQualityFileThatCannotBeOpenedLeavesTheReadsWithoutQualities) {
    // A link to itself can never resolve, so opening it fails as a dangling link does.
    const struct {
        const char* what;
        void (*make)(const std::string& qual);
        bool asNobody;
    } CASES[] = {
        {"absent", [](const std::string&) {}, false},
        {"a link leading nowhere", [](const std::string& qual) { ASSERT_EQ(symlink("nothere", qual.c_str()), 0); },
         false},
        {"a link to itself", [](const std::string& qual) { ASSERT_EQ(symlink("in.qual", qual.c_str()), 0); }, false},
        {"a file the user may not read",
         [](const std::string& qual) {
             // Mode 0 refuses reading, and this case runs as nobody; it is skipped where that user
             // is unavailable.
             writeFile(qual, ">r1\n1 2 3 4\n");
             ASSERT_EQ(chmod(qual.c_str(), 0), 0);
         },
         true},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        if (c.asNobody && !canRunAsNobody()) continue;
        TempDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
        writeFile(dir.file("in.fna"), ">r1\nACGT\n");
        c.make(dir.file("in.qual"));
        RunResult r = runWithTimeout(dir, {"-o", "out.fna", "in.fna"}, c.asNobody ? "nobody" : "");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, plainRunOutput({"in.fna"}, 1));
        EXPECT_EQ(readFile(dir.file("out.fna")), ">r1\nACGT\n");
        // As with an absent file, no quality output is written and nothing is printed on stderr.
        EXPECT_FALSE(pathExists(dir.file("out.qual")));
    }
}

// A FIFO named on the command line is read, its writer waited for; what it
// holds is known only then. Its quality file, read only when it is FASTA,
// is checked as it is opened: one that is a FIFO is refused, not waited on.
TEST(FastaQual, TheQualityFileOfAStreamIsCheckedOnceTheStreamIsKnownToBeFasta) {
    const struct {
        const char* what;
        const char* input;
        const char* qual;
        std::string bytes;
        bool refused;
    } CASES[] = {
        {"FASTA", "in.fna", "in.qual", ">r1\nACGT\n", true},
        {"PHD", "in.phd", "in.phd.qual", "BEGIN_SEQUENCE p1\nBEGIN_DNA\na 25 1\nEND_DNA\nEND_SEQUENCE\n", false},
    };
    for (const std::string& user : testUsers()) {
        for (const auto& c : CASES) {
            SCOPED_TRACE(std::string(c.what) + (user.empty() ? "" : " as " + user));
            TempDir dir;
            ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
            // Both the input and its quality name are FIFOs. FifoWriter supplies the input's bytes
            // while the program runs, and finish is called once the run is over.
            ASSERT_TRUE(makeFifo(dir.file(c.input)));
            ASSERT_TRUE(makeFifo(dir.file(c.qual)));
            FifoWriter writer(dir.file(c.input), c.bytes);
            RunResult r = runWithTimeout(dir, {"-o", "out.fna", c.input}, user);
            writer.finish();
            // A refused run prints only these reading lines, because the check comes while the
            // streamed file is being read.
            const std::string reading = "Reading the input files/directories...\n   -> Reading file " +
                                        std::string(c.input) + "...\n";
            if (c.refused) {
                EXPECT_EQ(r.status, 255);
                EXPECT_EQ(r.err, notRegular(c.qual));
                EXPECT_EQ(r.out, reading);
                EXPECT_FALSE(pathExists(dir.file("out.fna")));
                EXPECT_FALSE(pathExists(dir.file("out.qual")));
            } else {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(r.err, "");
                EXPECT_EQ(r.out, plainRunOutput({c.input}, 1));
                // The PHD's one base, a, appears in the output as the line "A".
                EXPECT_NE(readFile(dir.file("out.fna")).find("\nA\n"), std::string::npos);
            }
        }
    }
}
