// PHD input: bases and qualities, and the template, library, dir, trim, phd
// and scf annotations taken from the comment and WR{ blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FastasetTestUtil.h"

using namespace testsupport;
using namespace fastasettest;

namespace {

// Builds one PHD record. The comment text must end each of its own lines with a newline. Each DNA
// line is a base, then the quality that Reads.qual takes, then a trace position.
std::string record(const std::string& name, const std::string& comment, const std::string& dna) {
    return "BEGIN_SEQUENCE " + name + "\n\nBEGIN_COMMENT\n\n" + comment + "END_COMMENT\n\nBEGIN_DNA\n" + dna +
           "END_DNA\n\nEND_SEQUENCE\n\n";
}

// The template block's name and lib give template= and library=, and a primer block of type univ
// rev gives dir=rev, as desc1 below shows.
const std::string WR_TEMPLATE = "WR{\ntemplate phd2fasta 030101:120000\nname: TPL1\nlib: LIB1\n}\n\n";
const std::string WR_PRIMER_REV = "WR{\nprimer phd2fasta 030101:120000\ntype: univ rev\n}\n\n";

}  // namespace

TEST(Phd, RecordsBecomeReadsWithAnnotations) {
    TempDir dir;
    // TRIM 1 3 comes out as trim=2-4, one added to each end. The case of each letter follows its
    // quality: a 25 and g 30 print upper case, while c 10 and t 5 print lower case, giving AcGt.
    std::string first = record("ACC1", "CHROMAT_FILE: ACC1.scf\nTRACE_ARRAY_MAX_INDEX: 100\nTRIM: 1 3\n",
                               "a 25 10\nc 10 20\ng 30 30\nt 5 40\n") +
                        WR_TEMPLATE + WR_PRIMER_REV;
    // A record with no bases adds no read, which is why plainRunOutput expects 2 reads from three
    // records.
    std::string empty = record("EMPTY", "", "");
    // ACC2 gets no scf=, because missing.scf is never written. It also gets no trim=, because its
    // TRIM is -1 -1.
    std::string second = record("ACC2", "CHROMAT_FILE: missing.scf\nTRIM: -1 -1\n", "G 40 1\n") +
                         "WR{\ntemplate x\nname: T2\n}\n";
    // The trace is placed in chromat_dir beside phd_dir, where ACC1's CHROMAT_FILE name is found,
    // so scf= gives its resolved path.
    writeFileIn(dir.file("run/chromat_dir/ACC1.scf"), "trace");
    writeFileIn(dir.file("run/phd_dir/x.phd"), first + empty + second);

    RunResult r = runIn(dir, {"run/phd_dir/x.phd"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plainRunOutput({"run/phd_dir/x.phd"}, 2));
    std::string phd = resolved(dir.file("run/phd_dir/x.phd"));
    std::string desc1 = "ACC1 template=TPL1 library=LIB1 dir=rev trim=2-4 phd=" + phd +
                        " scf=" + resolved(dir.file("run/chromat_dir/ACC1.scf"));
    // Only a complete template/library/dir triple is written.
    std::string desc2 = "ACC2 phd=" + phd + ":::" + std::to_string(first.size() + empty.size());
    EXPECT_EQ(readFile(dir.file("Reads.fna")), ">" + desc1 + "\nAcGt\n>" + desc2 + "\nG\n");
    EXPECT_EQ(readFile(dir.file("Reads.qual")), ">" + desc1 + "\n25 10 30 5\n>" + desc2 + "\n40\n");
}

TEST(Phd, KeywordsIgnoreCaseAndTablesApply) {
    TempDir dir;
    writeFile(dir.file("a.phd"), "begin_sequence K1\nbegin_dna\nA 20 1\nend_dna\nend_sequence\n"
                                 "begin_sequence K2\nbegin_dna\nC 20 1\nend_dna\nend_sequence\n");
    // -e names a file of accessions to leave out, so only K1 is written even though every keyword
    // is in lower case.
    writeFile(dir.file("exc"), "K2\n");
    RunResult r = runIn(dir, {"-e", "exc", "a.phd"});
    ASSERT_EQ(r.status, 0) << r.err;
    // K1 has no comment block, so phd= is its only annotation.
    EXPECT_EQ(readFile(dir.file("Reads.fna")), ">K1 phd=" + resolved(dir.file("a.phd")) + "\nA\n");
}

TEST(Phd, FileWithOnlyAnEmptyRecordAddsNothing) {
    TempDir dir;
    writeFile(dir.file("a.phd"), record("E", "", ""));
    RunResult r = runIn(dir, {"a.phd"});
    // A file whose only record is empty is not an error, and Reads.fna is still created, empty.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("Reads.fna")), "");
}

// Each malformed record ends the run with status 255. Only the nameless record's message names the
// file.
TEST(Phd, MalformedRecordsStopTheRun) {
    const struct {
        const char* fault;
        std::string text;
        std::string err;
    } CASES[] = {
        {"TRIM with one number", record("A", "TRIM: 5\n", "A 20 1\n"), "Error:  Invalid PHD file format.\n"},
        {"TRIM end without a 1-based successor", record("A", "TRIM: 0 2147483647\n", "A 20 1\n"),
         "Error:  Invalid PHD file format.\n"},
        {"DNA line without numbers", record("A", "", "A x 1\n"), "Error:  Invalid PHD file format.\n"},
        {"record without a name", record("", "", "A 20 1\n"), "Error:  Invalid PHD file format:  a.phd\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        writeFile(dir.file("a.phd"), c.text);
        RunResult r = runIn(dir, {"a.phd"});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(Phd, LongLinesAndManyBasesAreRead) {
    // More bases and longer lines than the historical fixed buffers held.
    TempDir dir;
    std::string dna;
    for (int i = 0; i < 25000; i++) dna += "A 30 1\n";
    std::string name(12000, 'n');
    writeFile(dir.file("a.phd"), "BEGIN_SEQUENCE " + name + "\nBEGIN_DNA\n" + dna + "END_DNA\nEND_SEQUENCE\n");
    RunResult r = runIn(dir, {"a.phd"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = readFile(dir.file("Reads.fna"));
    // The description starts with the whole 12000-character name and a space, so no part of the
    // name was cut off.
    EXPECT_EQ(out.compare(0, name.size() + 2, ">" + name + " "), 0);
    // Count bases below the description line only: the description holds a
    // random temporary path, which may contain an "A" of its own.
    const size_t body = out.find('\n');
    ASSERT_NE(body, std::string::npos);
    // static_cast<long> turns the size_t offset into the iterator's difference type. Counting from
    // the first newline on must find all 25000 A bases.
    EXPECT_EQ(std::count(out.begin() + static_cast<long>(body), out.end(), 'A'), 25000);
}
