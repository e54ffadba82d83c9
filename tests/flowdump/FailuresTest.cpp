// flowdump's messages and exit status for bad command lines and bad files.
#include <gtest/gtest.h>

#include "SffKit.h"
#include "StandardOutputCases.h"

using namespace testsupport;

namespace {

std::string usageText() {
    // The usage text is pinned once here; every usage path must print it.
    RunResult r = runProgram("flowdump", {});
    return r.err;
}

std::string withByte(std::string bytes, size_t at, uint8_t v) {
    bytes[at] = char(v);
    return bytes;
}

// The index entry of `name` with the top digit of its offset set to `v`.
std::string withEntryDigit(std::string bytes, const std::string& name, uint8_t v) {
    size_t at = bytes.rfind(name + std::string(1, '\0'));
    bytes[at + name.size() + 1] = char(v);
    return bytes;
}

}  // namespace

TEST(Failures, CommandLine) {
    const std::string usage = usageText();
    ASSERT_EQ(usage.rfind("Usage:  flowdump [options...] [- | flowset] [accno...]\nOptions:\n"
                          "       -a or -accno    Output just the accessions\n",
                          0),
              0u);
    EXPECT_NE(usage.find("       -m or -mft      Output the manifest text\n"), std::string::npos);
    TempDir dir;
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"no file", {}, usage},
        {"options only", {"-s", "-t"}, usage},
        {"help", {"--help", "x.sff"}, usage},
        {"unknown option", {"-x", "x.sff"}, "Error: Invalid argument:  -x\n" + usage},
        {"one letter short of a word", {"-fx", "x.sff"}, "Error: Invalid argument:  -fx\n" + usage},
        {"missing file", {dir.file("none.sff")}, "Error:  Unable to open SFF file:  " + dir.file("none.sff") + "\n" + usage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = runProgram("flowdump", c.args);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    RunResult r = runProgram("flowdump", {"--version"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out.rfind("flowdump ", 0), 0u);
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");
}

TEST(Failures, BadFiles) {
    TempDir dir;
    const std::string good = sffkit::smallFile(sffkit::Layout());
    const std::string path = dir.file("x.sff");
    const std::string unreadable = "Error:  Unable to read SFF file:  " + path + "\n";
    const std::string countWrong = "Error:  Number of reads found in SFF file does not equal number_of_reads field.\n";
    sffkit::Layout oneMore;
    oneMore.numReadsDelta = 1;
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> args;  // before the path
        std::string err;
        int status;
    } cases[] = {
        {"not an SFF file", withByte(good, 0, 'X'), {}, "Error:  File is not an SFF file:  " + path + "\n", 255},
        {"version 1", withByte(good, 4, 1), {}, "Error:  Unsupported SFF file version number.\n", 255},
        {"other version bytes pass", withByte(withByte(good, 5, 5), 7, 5), {"-a"}, "", 0},
        {"flowgram format 2", withByte(good, 30, 2), {}, "Error:  Invalid flowgram_format_code:  2\n", 255},
        {"header length too short", withByte(withByte(good, 24, 0), 25, 40), {"-a"},
         "Error:  Header length 40 is too short for 100 flows and a key of 4 bases in SFF file:  " + path + "\n", 255},
        {"one read too many in scan", sffkit::smallFile(oneMore), {"-a"}, countWrong, 255},
        {"one read too many in lookup", sffkit::smallFile(oneMore), {"-a"}, "", 0},
        {"index past the end", withByte(good, 8, 1), {"-a"}, unreadable, 255},
        // Megabytes past the end of a mapped file: nothing beyond the mapping is touched.
        {"lookup far past the end", withEntryDigit(good, "zero", 200), {"-a"}, unreadable, 255},
        {"name longer than the read header", withByte(good, 136 + 3, 200), {"-a"},
         "Error:  Read header length 32 is too short for a name of 200 characters in read 1 at offset 136 of SFF "
         "file:  " + path + "\n",
         255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.bytes);
        std::vector<std::string> args = c.args;
        args.push_back(path);
        if (std::string(c.name).find("lookup") != std::string::npos || std::string(c.name).find("index past") != std::string::npos)
            args.push_back("zero");
        RunResult r = runProgram("flowdump", args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
}

// Every cut of a valid file ends in a clear error (or, cut between records,
// in the read count check), never in a crash; from a file and from a pipe.
TEST(Failures, EveryPrefix) {
    TempDir dir;
    sffkit::Layout none;
    none.index = sffkit::Index::None;
    const std::string f = "TACGTACG";
    const std::string good = sffkit::file(
        f, "TCAG", {sffkit::callRead("a", f, "TACG", 2, 3), sffkit::callRead("b", f, ""), sffkit::callRead("c", f, "AC")},
        none);
    const std::string path = dir.file("cut.sff");
    const std::string countWrong = "Error:  Number of reads found in SFF file does not equal number_of_reads field.\n";
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        writeFile(path, good.substr(0, n));
        RunResult r = runProgram("flowdump", {path});
        EXPECT_EQ(r.status, 255);
        EXPECT_TRUE(r.err == "Error:  Unable to read SFF file:  " + path + "\n" || r.err == countWrong) << r.err;
        RunResult s = runProgram("flowdump", {"-f", "-"}, RunOptions{good.substr(0, n), "", {}, {}});
        EXPECT_EQ(s.status, 255);
        EXPECT_TRUE(s.err == "Error:  Unable to read SFF file:  (stdin)\n" || s.err == countWrong) << s.err;
    }
}

// Standard input cut inside the index: the manifest view reports the short
// input instead of printing a manifest or "No manifest found.".
TEST(Failures, StdinCutInsideIndex) {
    for (long after : {-1L, 2L}) {
        sffkit::Layout mft;
        mft.index = sffkit::Index::Mft;
        mft.indexAfter = after;
        const std::string good = sffkit::smallFile(mft);
        uint64_t indexOffset = 0;
        for (int i = 8; i < 16; ++i) indexOffset = indexOffset << 8 | uint8_t(good[i]);
        const uint64_t manifestEnd = indexOffset + 16 + sffkit::smallManifest().size();
        for (uint64_t cut : {indexOffset + 4, indexOffset + 20, manifestEnd + 3}) {
            SCOPED_TRACE(std::to_string(after) + " " + std::to_string(cut));
            RunResult r = runProgram("flowdump", {"-m", "-"}, RunOptions{good.substr(0, cut), "", {}, {}});
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "Error:  Unable to read SFF file:  (stdin)\n");
        }
    }
}

// Output that cannot be written is not success.
TEST(Failures, FullDisk) {
    TempDir dir;
    writeFile(dir.file("x.sff"), sffkit::smallFile(sffkit::Layout()));
    RunResult r = runProgram("/bin/sh", {"-c", "exec \"$0\" \"$1\" > /dev/full", binPath("flowdump"), dir.file("x.sff")});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Unable to write output.\n");
}

// The dump never goes into the file it reads: a standard output that is
// the input (appended to or written over, through a link, standard input
// itself) refuses the run before anything is read or written. Any other
// standard output takes the dump as before.
TEST(Failures, StandardOutputThatIsTheInputIsRefused) {
    const std::string SFF = sffkit::smallFile(sffkit::Layout());
    const std::string STREAM_DUMP = runProgram("flowdump", {"-"}, RunOptions{SFF, "", {}, {}}).out;
    ASSERT_FALSE(STREAM_DUMP.empty());
    const std::vector<StandardOutputCase> CASES = {
        {"appended to the input", "exec \"$0\" reads.sff >> reads.sff", 255, standardOutputInputError("reads.sff")},
        {"written over the input", "exec \"$0\" reads.sff 1<> reads.sff", 255, standardOutputInputError("reads.sff")},
        {"the input through a symbolic link", "ln -s reads.sff l.sff && exec \"$0\" l.sff >> reads.sff", 255,
         standardOutputInputError("l.sff")},
        {"the input through a hard link", "ln reads.sff h.sff && exec \"$0\" -a h.sff 1<> reads.sff", 255,
         standardOutputInputError("h.sff")},
        {"standard input", "exec \"$0\" - < reads.sff >> reads.sff", 255, standardOutputInputError("(stdin)")},
        {"standard input by a name", "exec \"$0\" /dev/stdin < reads.sff 1<> reads.sff", 255,
         standardOutputInputError("/dev/stdin")},
        {"standard input, another file", "exec \"$0\" - < reads.sff > out.txt", 0, "", "out.txt", STREAM_DUMP},
        {"closed", "exec \"$0\" reads.sff >&-", 255, "Error:  Unable to write output.\n"},
    };
    runStandardOutputCases(
        "flowdump", CASES, [&](const TempDir& dir) { writeFile(dir.file("reads.sff"), SFF); }, {"reads.sff"}, {},
        "\"$0\" reads.sff");
}
