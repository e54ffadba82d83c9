// Outputs that are regular files are replaced only when the run succeeds: a
// run may write over its own inputs, and a failed run leaves the files that
// were there before. A replaced file keeps its mode, owner and group.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FastasetTestUtil.h"
#include "OwnershipCases.h"

using namespace testsupport;
using namespace fastasettest;

namespace {

const char* const FASTA = ">a\nCGAATGCTGCTTTT\n>b\nATCCACTGTGGGGG\n";
const char* const QUAL = ">a\n1 2 3 4 5 6 7 8 9 10 11 12 13 14\n>b\n1 2 3 4 5 6 7 8 9 10 11 12 13 14\n";
const char* const MIDS = "VQMIDS {\n   MID = MID1, CGAATGCTGC, 0;\n   MID = MID2, ATCCACTGTG, 0;\n}\n";

// The inputs in.fna and in.qual and the MID configuration mids.parse.
void writeInputs(const TempDir& dir) {
    writeFile(dir.file("in.fna"), FASTA);
    writeFile(dir.file("in.qual"), QUAL);
    writeFile(dir.file("mids.parse"), MIDS);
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
        EXPECT_EQ(modeOf(dir.file("in.fna")), mode_t(0600));  // kept
    }
}

TEST(OutputReplace, FailedRunLeavesEarlierOutputsAsTheyWere) {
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
        writeInputs(dir);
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

// The earlier files' permission bits, and their owner and group as far as
// the writer may give them: root gives both; a user who is not root keeps
// the mode but not another user's ownership, and with it loses a set-user
// bit.
TEST(OutputReplace, ReplacedOutputsKeepModeOwnerAndGroup) {
    if (!canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    for (const auto& c : OWNERSHIP_CASES) {
        SCOPED_TRACE(describe(c));
        TempDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
        writeInputs(dir);
        for (const char* name : {"out.fna", "out.qual"}) {
            writeFile(dir.file(name), "earlier");
            giveOwnership(dir.file(name), c);
        }
        RunResult r = runIn(dir, {"-o", "out.fna", "in.fna"}, {}, c.user);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(dir.file("out.fna")), FASTA);
        EXPECT_EQ(readFile(dir.file("out.qual")), QUAL);
        for (const char* name : {"out.fna", "out.qual"}) expectOwnership(dir.file(name), c);
    }
}

// A FASTA name whose quality name is as long as the directory takes: each
// temporary name is cut to fit beside its file.
TEST(OutputReplace, NamesAtTheLengthLimit) {
    TempDir dir;
    writeInputs(dir);
    const long most = pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(most, 16);
    const std::string stem(size_t(most) - 5, 'n');
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over earlier files" : "new");
        if (earlier) {
            writeFile(dir.file(stem + ".fna"), "earlier");
            writeFile(dir.file(stem + ".qual"), "earlier");
        }
        RunResult r = runIn(dir, {"-o", stem + ".fna", "in.fna"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(dir.file(stem + ".fna")), FASTA);
        EXPECT_EQ(readFile(dir.file(stem + ".qual")), QUAL);
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"in.fna", "in.qual", "mids.parse", stem + ".fna", stem + ".qual"}));
    }
}
