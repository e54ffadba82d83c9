// MID filtering of FASTA inputs and the split modes -s and -si, over a small
// MID configuration of our own.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "FastasetTestUtil.h"

using namespace testsupport;
using namespace fastasettest;

namespace {

// Two MID families: VQMIDS holds MID1 and MID2, and PWMIDS holds BC1. Each MID line gives a name
// and then the sequence that the constants below repeat.
const std::string CONFIG =
    "VQMIDS {\n"
    "   MID = MID1, CGAATGCTGC, 0;\n"
    "   MID = MID2, ATCCACTGTG, 0;\n"
    "}\n"
    "PWMIDS {\n"
    "   MID = BC1, GATCTCGGTA, 0;\n"
    "}\n";
// Each sequence is 10 bases long, which trimmedQual relies on.
const std::string MID1 = "CGAATGCTGC", MID2 = "ATCCACTGTG", BC1 = "GATCTCGGTA";
// Every read ends in this body, so a read whose MID has been trimmed is written as BODY alone.
const std::string BODY = "TTTTGGGGCC";

// A read with an empty mid has no MID prefix; it stands for a read that no MID matches.
struct Read {
    std::string name, mid;
};

// A FASTA file and its quality file; read i has qualities 1, 2, ... per base.
void writeReads(const TempDir& dir, const std::vector<Read>& reads) {
    std::string fasta;
    std::vector<std::pair<std::string, std::vector<int>>> quals;
    for (const auto& r : reads) {
        std::string bases = r.mid + BODY;
        fasta += ">" + r.name + "\n" + bases + "\n";
        quals.push_back({r.name, std::vector<int>(bases.size())});
        // Qualities run 1, 2, … over the whole read. A read with a 10-base MID gets 1 to 20; one
        // with no MID gets 1 to 10.
        std::iota(quals.back().second.begin(), quals.back().second.end(), 1);
    }
    writeFile(dir.file("in.fna"), fasta);
    writeFile(dir.file("in.qual"), qualText(quals));
    writeFile(dir.file("mids.parse"), CONFIG);
}

// Once a 10-base MID and its scores are trimmed, the scores 11 to 20 remain, joined by single
// spaces.
std::string trimmedQual() {
    std::string q;
    for (size_t i = 0; i < BODY.size(); i++) q += (i ? " " : "") + std::to_string(11 + i);
    return q;
}

}  // namespace

TEST(Mid, ListFiltersAndTrimsTheMID) {
    TempDir dir;
    // Only a and d carry MID1. b has MID2 and c has no MID, so both are dropped.
    writeReads(dir, {{"a", MID1}, {"b", MID2}, {"c", ""}, {"d", MID1}});
    RunResult r = runIn(dir, {"-mcf", "mids.parse", "MID1@in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The 2 is the number of reads written.
    EXPECT_EQ(r.out, plainRunOutput({"in.fna"}, 2));
    EXPECT_EQ(readFile(dir.file("Reads.fna")), ">a\n" + BODY + "\n>d\n" + BODY + "\n");
    EXPECT_EQ(readFile(dir.file("Reads.qual")), ">a\n" + trimmedQual() + "\n>d\n" + trimmedQual() + "\n");
}

// VQMIDS matches three reads (a, b, c) and PWMIDS matches one (d), so only the VQMIDS groups are
// written. Neither e nor d lands in any file.
TEST(Mid, SplitKeepsTheLargerFamilyOfTheDefaultScheme) {
    TempDir dir;
    writeReads(dir, {{"a", MID1}, {"b", MID1}, {"c", MID2}, {"d", BC1}, {"e", ""}});
    RunResult r = runIn(dir, {"-mcf", "mids.parse", "-s", "in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Reading the input files/directories...\n   -> Reading file in.fna...\n"
                     "Getting template/library information...\n"
                     "Generating the split fasta file(s)...\n"
                     "  MID1:   2 reads written into the fasta file.\n"
                     "  MID2:   1 reads written into the fasta file.\n");
    EXPECT_EQ(readFile(dir.file("Reads.MID1.fna")), ">a\n" + BODY + "\n>b\n" + BODY + "\n");
    EXPECT_EQ(readFile(dir.file("Reads.MID1.qual")), ">a\n" + trimmedQual() + "\n>b\n" + trimmedQual() + "\n");
    EXPECT_EQ(readFile(dir.file("Reads.MID2.fna")), ">c\n" + BODY + "\n");
    EXPECT_FALSE(pathExists(dir.file("Reads.BC1.fna")));
    EXPECT_FALSE(pathExists(dir.file("Reads.fna")));
}

// Each family matches one read, and with the tie both are kept. MID2 found no reads, so it gets a
// different line and no file.
TEST(Mid, TiedFamiliesAreAllKept) {
    TempDir dir;
    writeReads(dir, {{"a", MID1}, {"d", BC1}});
    RunResult r = runIn(dir, {"-mcf", "mids.parse", "-s", "in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  MID1:   1 reads written into the fasta file.\n"
                         "  MID2:  0 reads found.\n"
                         "  BC1:   1 reads written into the fasta file.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(readFile(dir.file("Reads.BC1.fna")), ">d\n" + BODY + "\n");
    EXPECT_FALSE(pathExists(dir.file("Reads.MID2.fna")));
}

// -si prints counts and writes no reads. With VQMIDS kept, d (BC1) and e (no MID) both fall into
// the -umid group named none.
TEST(Mid, CountsWithUnassignedGroup) {
    TempDir dir;
    writeReads(dir, {{"a", MID1}, {"b", MID1}, {"c", MID2}, {"d", BC1}, {"e", ""}});
    writeFile(dir.file("p.phd"), "BEGIN_SEQUENCE p1\nBEGIN_DNA\nG 30 1\nEND_DNA\nEND_SEQUENCE\n");
    RunResult r = runIn(dir, {"-mcf", "mids.parse", "-umid", "none", "-si", "in.fna", "p.phd"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The output is compared from "Getting" on, which skips the per-input reading lines.
    EXPECT_EQ(r.out.substr(r.out.find("Getting")), "Getting template/library information...\n"
                                                   "  MID1:  2 reads\n  MID2:  1 reads\n  none:  2 reads\n");
    EXPECT_FALSE(pathExists(dir.file("Reads.fna")));
}

TEST(Mid, SplitWritesTheUnassignedGroupUnderItsName) {
    TempDir dir;
    writeReads(dir, {{"a", MID1}, {"e", ""}});
    // The -o name gives the stem, so each group goes to out.<group>.fna.
    RunResult r = runIn(dir, {"-mcf", "mids.parse", "-o", "out.fna", "-umid", "none", "-s", "in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("out.none.fna")), ">e\n" + BODY + "\n");
    EXPECT_EQ(readFile(dir.file("out.MID1.fna")), ">a\n" + BODY + "\n");
}

TEST(Mid, NamedSchemeKeepsItsOwnMIDsOnly) {
    TempDir dir;
    writeReads(dir, {{"a", MID1}, {"d", BC1}});
    // Naming vqmids restricts the count to that family, so d's BC1 is not counted. MID2 is listed
    // with 0.
    RunResult r = runIn(dir, {"-mcf", "mids.parse", "-si", "vqmids", "in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.find("Getting")),
              "Getting template/library information...\n  MID1:  1 reads\n  MID2:  0 reads\n");
}

// A scheme the MID configuration refuses ends the run as the inputs are
// registered, after the first line; working out the names of its outputs
// before that line prints nothing.
TEST(Mid, ASchemeInErrorEndsTheRunAfterTheFirstLine) {
    // The family name is reported in upper case, as ZZ. Q9 fails both as a MID name and as a DNA
    // sequence.
    const struct {
        const char* scheme;
        std::string err;
    } CASES[] = {
        {"zz:MID1", "Error:  MID set 'ZZ' does not exist in configuration file.\n"},
        {"Q9", "Error: MID 'Q9' is neither a valid MID name nor a valid DNA sequence.\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.scheme);
        TempDir dir;
        writeReads(dir, {{"a", MID1}});
        RunResult r = runIn(dir, {"-mcf", "mids.parse", "-s", c.scheme, "in.fna"});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "Reading the input files/directories...\n");
        // Only the error line is compared; the usage text that follows it is cut off.
        EXPECT_EQ(r.err.substr(0, r.err.find("Usage:  ")), c.err);
        // The directory still holds only the three inputs, so no output file was created.
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"in.fna", "in.qual", "mids.parse"}));
    }
}
