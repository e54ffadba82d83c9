// Outputs that are regular files are replaced only when the run succeeds: a
// run may write over its own inputs, and a failed run leaves the files that
// were there before.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FastasetTestUtil.h"

using namespace testsupport;
using namespace fastasettest;

namespace {

mode_t newFileMode() {
    mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

TEST(OutputReplace, RunOverItsOwnInputReadsTheOldBytes) {
    // Reads written as they stand in the input and reads rebuilt from it.
    const struct {
        const char* layout;
        std::string fasta, qual, fastaOut, qualOut;
    } CASES[] = {
        {"as written", ">r1 a\nACGT\n>r2\nGG\n", ">r1 a\n1 2 3 4\n>r2\n5 6\n", ">r1 a\nACGT\n>r2\nGG\n",
         ">r1 a\n1 2 3 4\n>r2\n5 6\n"},
        {"rebuilt", ">r1 a\nAC\nGT\n>r2\nG G\n", ">r1\n01 2\n3 4\n>r2\n5  6\n", ">r1 a\nACGT\n>r2\nGG\n",
         ">r1 a\n1 2 3 4\n>r2\n5 6\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.layout);
        TempDir dir;
        writeFile(dir.file("in.fna"), c.fasta);
        writeFile(dir.file("in.qual"), c.qual);
        chmod(dir.file("in.fna").c_str(), 0600);
        RunResult r = runIn(dir, {"-o", "in.fna", "in.fna"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(dir.file("in.fna")), c.fastaOut);
        EXPECT_EQ(readFile(dir.file("in.qual")), c.qualOut);
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"in.fna", "in.qual"}));
        EXPECT_EQ(modeOf(dir.file("in.fna")), newFileMode());
    }
}

TEST(OutputReplace, FailedRunLeavesEarlierOutputsAsTheyWere) {
    const std::string CONFIG = "VQMIDS {\n   MID = MID1, CGAATGCTGC, 0;\n   MID = MID2, ATCCACTGTG, 0;\n}\n";
    const struct {
        const char* fault;
        std::vector<std::string> args;
        std::string blocked;  // made a directory, so that its output cannot be opened
        std::vector<std::string> earlier;  // files with earlier contents
        std::string err;
    } CASES[] = {
        {"quality file after the FASTA file", {"-o", "out.fna", "in.fna"}, "out.qual", {"out.fna"},
         "Error:  Unable to open qual file for writing:  out.qual\n"},
        {"second group of a split after the first", {"-mcf", "mids.parse", "-s", "in.fna"}, "Reads.MID2.fna",
         {"Reads.MID1.fna", "Reads.MID1.qual"}, "Error:  Unable to open file for writing:  Reads.MID2.fna\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        writeFile(dir.file("in.fna"), ">a\nCGAATGCTGCTTTT\n>b\nATCCACTGTGGGGG\n");
        writeFile(dir.file("in.qual"), ">a\n1 2 3 4 5 6 7 8 9 10 11 12 13 14\n>b\n1 2 3 4 5 6 7 8 9 10 11 12 13 14\n");
        writeFile(dir.file("mids.parse"), CONFIG);
        ASSERT_EQ(mkdir(dir.file(c.blocked).c_str(), 0755), 0);
        for (const auto& f : c.earlier) writeFile(dir.file(f), "earlier " + f + "\n");
        std::vector<std::string> before = namesIn(dir.path());

        RunResult r = runIn(dir, c.args);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        for (const auto& f : c.earlier) EXPECT_EQ(readFile(dir.file(f)), "earlier " + f + "\n") << f;
        EXPECT_EQ(namesIn(dir.path()), before);  // and no temporary file left
    }
}
