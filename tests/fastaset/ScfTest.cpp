// SCF input, versions 2 and 3, from files built byte by byte: accession,
// bases, the quality of each called base, trim= and scf= annotations.
#include <gtest/gtest.h>

#include <string>

#include "FastasetTestUtil.h"
#include "ScfFixture.h"

using namespace testsupport;
using namespace fastasettest;

// calls gives base i the qualities 10+i, 30+i, 50+i and 70+i on channels A, C, G and T, and each
// base's quality is the one on its own letter's channel. So ACGTN gives 10, 31, 52, 73, and 0 for
// N. Lower case letters get 0 in version 2 but their channel value in version 3. Version 1, built
// in the per-base layout, reads TGCA as 70, 51, 32, 13.
TEST(Scf, VersionsTwoAndThreeGiveBasesAndTheirOwnChannelQuality) {
    const struct {
        const char* name;
        char version;
        std::string letters;
        std::string quals;
    } CASES[] = {
        // quality of base i on channel A,C,G,T: 10+i, 30+i, 50+i, 70+i
        {"version 2", '2', "ACGTN", "10 31 52 73 0"},
        {"version 2 lower case", '2', "acgt", "0 0 0 0"},
        {"version 3", '3', "ACGTN", "10 31 52 73 0"},
        {"version 3 lower case", '3', "acgt", "10 31 52 73"},
        {"version 1", '1', "TGCA", "70 51 32 13"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Clip counts of 0 and 0 leave no trim= annotation, so the description holds only scf=.
        writeFile(dir.file("ACC1.scf"), scf(c.version, calls(c.letters), 0, 0));
        RunResult r = runIn(dir, {"ACC1.scf"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string header = ">ACC1 scf=" + resolved(dir.file("ACC1.scf")) + "\n";
        EXPECT_EQ(readFile(dir.file("Reads.fna")), header + c.letters + "\n");
        EXPECT_EQ(readFile(dir.file("Reads.qual")), header + c.quals + "\n");
    }
}

// Over 20 bases the end is 20 minus the right clip and the start is one more than the left clip,
// so 4 and 10 give trim=5-10. A right clip of 0 drops the annotation. A left clip of 0, or of 25
// (past the read), gives start 0, as in 0-10 and 0-17.
TEST(Scf, ClipCountsBecomeTrimAnnotation) {
    const struct {
        uint32_t left, right;
        std::string annotation;
    } CASES[] = {
        {4, 10, " trim=5-10"}, {0, 10, " trim=0-10"}, {4, 0, ""}, {25, 3, " trim=0-17"}, {0, 0, ""},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.right));
        TempDir dir;
        writeFile(dir.file("R.scf"), scf('2', calls(std::string(20, 'A')), c.left, c.right));
        RunResult r = runIn(dir, {"R.scf"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string fasta = readFile(dir.file("Reads.fna"));
        // Only the description line is compared; the bases are not checked here.
        EXPECT_EQ(fasta.substr(0, fasta.find('\n')), ">R" + c.annotation + " scf=" + resolved(dir.file("R.scf")));
    }
}

TEST(Scf, AccessionIsTheFileNameWithoutScf) {
    const struct {
        const char* file;
        const char* accno;
    } CASES[] = {{"ACC1.scf", "ACC1"}, {"ACC1.SCF", "ACC1.SCF"}, {"ACC1", "ACC1"}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        writeFileIn(dir.file(std::string("reads/") + c.file), scf('3', calls("AC"), 0, 0));
        RunResult r = runIn(dir, {"-o", "o.fna", std::string("reads/") + c.file});
        ASSERT_EQ(r.status, 0) << r.err;
        // rfind at position 0 checks that o.fna, the file named by -o, begins with the expected
        // description.
        EXPECT_EQ(readFile(dir.file("o.fna")).rfind(std::string(">") + c.accno + " scf=", 0), 0u);
    }
}

TEST(Scf, EmptyReadWithBaseOffsetPastTheEndAddsNothing) {
    // No bases to read: where the base section is said to lie does not matter.
    for (char version : {'2', '3'}) {
        SCOPED_TRACE(version);
        TempDir dir;
        ByteWriter w;
        w.bytes(scf(version, {}, 0, 0));
        // Header offset 24 holds the base section offset, pushed here far past the end of the
        // file.
        w.put32(24, 0x00ffffffu);
        writeFile(dir.file("E.scf"), w.str());
        writeFile(dir.file("in.fna"), ">r\nAC\n");
        // in.fna supplies the only read, so Reads.fna holds just that read and nothing is reported
        // for E.scf.
        RunResult r = runIn(dir, {"E.scf", "in.fna"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readFile(dir.file("Reads.fna")), ">r\nAC\n");
    }
}

TEST(Scf, IncludeListAndEmptyReadAddNothing) {
    TempDir dir;
    writeFile(dir.file("A.scf"), scf('2', calls("AC"), 0, 0));
    writeFile(dir.file("B.scf"), scf('2', calls("GG"), 0, 0));
    writeFile(dir.file("E.scf"), scf('2', {}, 0, 0));
    writeFile(dir.file("inc"), "B\nE\n");
    // -i keeps only the listed accessions: A is left out, and E, though listed, has no bases.
    RunResult r = runIn(dir, {"-i", "inc", "A.scf", "B.scf", "E.scf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("Reads.fna")), ">B scf=" + resolved(dir.file("B.scf")) + "\nGG\n");
}

TEST(Scf, BadFilesStopTheRun) {
    std::string v4 = scf('4', calls("AC"), 0, 0);
    std::string cut2 = scf('2', calls("ACGT"), 0, 0);
    // The cut keeps 128 header bytes and 16 sample bytes, then only three of the four 12-byte
    // version 2 base records.
    cut2.resize(128 + 16 + 12 * 3);  // last base record missing
    std::string cut3 = scf('3', calls("ACGT"), 0, 0);
    ByteWriter huge;  // a base count far beyond the file
    huge.bytes(scf('3', calls("AC"), 0, 0));
    // Header offset 12 is the base count, set here to 2^30, whose base section could never fit in
    // the file.
    huge.put32(12, 0x40000000u);
    ByteWriter clipsAtIntMax;  // base count and clips all 2^31 - 1
    // Besides the count, both clip counts sit at 2^31 - 1, and the case expects the same base
    // section error as the others.
    clipsAtIntMax.bytes(scf('2', calls("AC"), 0x7fffffffu, 0x7fffffffu));
    clipsAtIntMax.put32(12, 0x7fffffffu);
    const struct {
        const char* fault;
        std::string bytes;
        std::string err;
    } CASES[] = {
        {"version 4", v4, "Error:  Unsupported SCF version '4.00':  x.scf\n"},
        {"version 2 base section cut", cut2,
         "Error:  SCF base section lies beyond the end of the file:  x.scf\n"},
        {"version 3 base count too large", huge.str(),
         "Error:  SCF base section lies beyond the end of the file:  x.scf\n"},
        {"clip counts at the top of the int range", clipsAtIntMax.str(),
         "Error:  SCF base section lies beyond the end of the file:  x.scf\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        writeFile(dir.file("x.scf"), c.bytes);
        RunResult r = runIn(dir, {"x.scf"});
        // Each bad file ends the run with status 255 and exactly its expected message.
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(Scf, EveryCutOfTheHeaderEndsCleanly) {
    std::string whole = scf('2', calls("ACGT"), 0, 0);
    // Cuts at 4, 21, 38 and on up to 123 all fall inside the 128-byte header.
    for (size_t cut = 4; cut < 128; cut += 17) {
        SCOPED_TRACE(cut);
        TempDir dir;
        writeFile(dir.file("x.scf"), whole.substr(0, cut));
        RunResult r = runIn(dir, {"x.scf"});
        EXPECT_EQ(r.status, 255);
        // Only the presence of the header read message is checked, so other text may come with it.
        EXPECT_NE(r.err.find("Error:  getBytes() unable to read SFF file:  x.scf\n"), std::string::npos) << r.err;
    }
}
