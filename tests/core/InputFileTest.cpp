/*
 * Tests InputFile, whose constructors record an input's kind, its display name and, for FASTA
 * reads, the quality companion found beside it. It also tests InputFileStream, which opens a file,
 * records its size and seeks in it. Most tests create files in a TempDir, construct an InputFile
 * and read the fields the companion search leaves: hasQual(), qualPath, qualFound and qualError.
 * The cases cover the order of names tried, reference and FASTQ inputs, FIFOs and directories,
 * companions an unprivileged user cannot read, links that lead nowhere, and names too long to
 * extend.
 */
#include "InputFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ios>
#include <string>
#include <sys/stat.h>

#include "FileIdentity.h"
#include "InputFileStream.h"
#include "TestSupport.h"

using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Builds a FASTA read input with standard scores, general accessions and removeFlag off; the
// search for its quality companion runs in the constructor.
InputFile fasta(const std::string& path, bool refSeq = false) {
    return InputFile(refSeq, path, InputFile::FASTA_FILE, InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO,
                     false);
}

}  // namespace

// The name with ".qual" added is tried before the name with its extension replaced by ".qual"; a
// name with no extension just gets ".qual" added.
TEST(InputFile, QualityCompanionSearch) {
    const struct {
        const char* what;
        std::vector<const char*> files;  // created before the search
        const char* input;
        const char* qual;                // "" = no qualities
    } cases[] = {
        {"name.qual first", {"reads.fna", "reads.fna.qual", "reads.qual"}, "reads.fna", "reads.fna.qual"},
        {"extension replaced", {"reads.fna", "reads.qual"}, "reads.fna", "reads.qual"},
        {"no companion", {"reads.fna"}, "reads.fna", ""},
        {"no extension", {"plain", "plain.qual"}, "plain", "plain.qual"},
        // Only the file name's own extension counts, not a dot in a directory.
        {"dot in the directory only", {"run.a/reads", "run.qual"}, "run.a/reads", ""},
        {"dot in both", {"run.a/r.fna", "run.a/r.qual"}, "run.a/r.fna", "run.a/r.qual"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir files;
        // Made in every case so that the cases naming files under run.a can write them.
        mkdir(files.file("run.a").c_str(), 0755);
        for (const char* f : c.files) writeFile(files.file(f), ">r\nACGT\n");
        InputFile in = fasta(files.file(c.input));
        // An empty qual string means no companion is expected, so hasQual() must be false and
        // qualPath empty.
        EXPECT_EQ(in.hasQual(), *c.qual != '\0');
        EXPECT_EQ(in.qualPath, *c.qual ? files.file(c.qual) : std::string());
        // The display name is the text after the last slash.
        EXPECT_EQ(in.displayName, std::string(c.input).substr(std::string(c.input).rfind('/') + 1));
    }
}

// A reference input never takes a quality companion, even one lying beside it, while a FASTQ read
// carries qualities in its own records, so hasQual() is true with no qualPath.
TEST(InputFile, ReferenceAndFastqInputs) {
    TempDir dir;
    writeFile(dir.file("ref.fna"), ">r\nACGT\n");
    writeFile(dir.file("ref.fna.qual"), ">r\n20 20 20 20\n");
    EXPECT_FALSE(fasta(dir.file("ref.fna"), true).hasQual());
    EXPECT_TRUE(fasta(dir.file("ref.fna")).hasQual());
    InputFile fq(false, "x.fastq", InputFile::FASTQ_FILE, InputFile::ILLUMINA_SCORES, InputFile::SRA_ACCNO, true);
    EXPECT_TRUE(fq.hasQual());
    EXPECT_TRUE(fq.qualPath.empty());
    EXPECT_EQ(fq.fastqScoreType, InputFile::ILLUMINA_SCORES);
    EXPECT_TRUE(fq.removeFlag);
    InputFile refFq(true, "x.fastq", InputFile::FASTQ_FILE, InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO,
                    false);
    // A reference FASTQ has no qualities either.
    EXPECT_FALSE(refFq.hasQual());
    // The three-argument form builds a reference FASTA with no qualities, named by its base name.
    InputFile plain("/d/db.fna", InputFile::FASTA_FILE, true);
    EXPECT_FALSE(plain.hasQual());
    EXPECT_TRUE(plain.isRefSeq());
    EXPECT_EQ(plain.displayName, "db.fna");
}

// In the region form, the display name gets ", region" and the fourth argument, and
// projectFileName is the base name of the first path; the form with empty first and third
// arguments shows the bare file name.
TEST(InputFile, SffInputs) {
    InputFile region("/p/sff/2.sff", "/run/2.sff", "R1", "2", false);
    EXPECT_TRUE(region.isFlowset());
    EXPECT_EQ(region.displayName, "2.sff, region 2");
    EXPECT_EQ(region.projectFileName, "2.sff");
    EXPECT_FALSE(region.hasQual());
    InputFile plain("", "/run/2.sff", "", "2", false);
    EXPECT_EQ(plain.displayName, "2.sff");
    // Defaults of a new input: no MID matched yet (-2) and a blank pair number.
    EXPECT_EQ(plain.lastMatchedMIDIdx, -2);
    EXPECT_EQ(plain.sraPairNumber, ' ');
}

// For SRA accession types the pair number comes from the display name. "SRR000001_1.fastq" is 17
// characters with '1' at index 10, while a 15-character name such as "SRR000123.fastq" has no pair
// and gives ' '. A general accession gives ' ' whatever the name.
TEST(InputFile, SraPairNumberFromFileName) {
    const struct {
        const char* name;
        InputFile::FastqAccnoType type;
        char pair;
    } cases[] = {
        {"SRR000001_1.fastq", InputFile::SRA_ACCNO, '1'},
        {"SRR000123_2.fastq", InputFile::SRA_QEL_ACCNO, '2'},
        {"SRR000123.fastq", InputFile::SRA_ACCNO, ' '},
        {"anything.fastq", InputFile::GENERAL_ACCNO, ' '},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputFile in(false, std::string("/d/") + c.name, InputFile::FASTQ_FILE, InputFile::STANDARD_SCORES, c.type,
                     false);
        EXPECT_EQ(in.getSRAPairNumberFromFile(), c.pair);
        EXPECT_TRUE(in.sraPairChecked);
        // The first call sets sraPairChecked and caches the answer, so a changed display name does
        // not change it.
        in.displayName = "changed";  // cached: not looked at again
        EXPECT_EQ(in.getSRAPairNumberFromFile(), c.pair);
    }
}

// An empty MID list leaves hasMIDs false; a non-empty one sets it, records the scheme name and
// supplies the entries getMID returns.
TEST(InputFile, MIDList) {
    InputFile in("", "a.sff", "", "", false);
    in.setMIDList("S", {});
    EXPECT_FALSE(in.hasMIDs);
    MIDInfo mid;
    mid.name = "M1";
    mid.seq = "ACGT";
    in.setMIDList("VQMIDS", {mid});
    EXPECT_TRUE(in.hasMIDs);
    EXPECT_EQ(in.midScheme, "VQMIDS");
    EXPECT_EQ(in.getMID(0).seq, "ACGT");
}

// A failed internal check exits with code 255 and prints its condition. The cases are getMID past
// the end of an empty list, getQualPath without a FASTA companion, a 12-character SRA name, and a
// 17-character one with '3' at index 10.
TEST(InputFileDeathTest, InternalChecks) {
    InputFile in("", "a.sff", "", "", false);
    EXPECT_EXIT(in.getMID(0), ::testing::ExitedWithCode(255), "midIdx < \\(int\\)midList.size\\(\\)");
    EXPECT_EXIT(in.getQualPath(), ::testing::ExitedWithCode(255), "hasQual\\(\\) && fileType == FASTA_FILE");
    InputFile bad(false, "/d/SRR1_1.fastq", InputFile::FASTQ_FILE, InputFile::STANDARD_SCORES,
                  InputFile::SRA_ACCNO, false);
    EXPECT_EXIT(bad.getSRAPairNumberFromFile(), ::testing::ExitedWithCode(255),
                "displayName.length\\(\\) == 15 \\|\\| displayName.length\\(\\) == 17");
    InputFile noPair(false, "/d/SRR000001_3.fastq", InputFile::FASTQ_FILE, InputFile::STANDARD_SCORES,
                     InputFile::SRA_ACCNO, false);
    EXPECT_EXIT(noPair.getSRAPairNumberFromFile(), ::testing::ExitedWithCode(255),
                "displayName\\[10\\] == '1' \\|\\| displayName\\[10\\] == '2'");
}

// The stream's size is 0 until a file is opened, then its byte count: 12 for two six-byte lines.
// setPos(6) from the start lands on the second line, and reading past the end leaves the stream
// false with eofbit set.
TEST(InputFileStream, OpensMeasuresAndSeeks) {
    TempDir dir;
    writeFile(dir.file("t.txt"), "line1\nline2\n");
    InputFileStream in;
    EXPECT_EQ(in.size, 0);
    in.open(dir.file("t.txt"));
    EXPECT_EQ(in.size, 12);
    EXPECT_EQ(in.getPos(), 0);
    EXPECT_TRUE(in.setPos(6, std::ios_base::beg));
    std::string line;
    std::getline(in.stream, line);
    EXPECT_EQ(line, "line2");
    EXPECT_TRUE(static_cast<bool>(in));
    std::getline(in.stream, line);
    EXPECT_FALSE(static_cast<bool>(in));
    EXPECT_NE(in.getState() & std::ios_base::eofbit, 0);

    // Opening a missing file throws std::ios_base::failure, whose message holds the path and the
    // system's error text.
    InputFileStream missing;
    try {
        missing.open(dir.file("none"));
        ADD_FAILURE() << "no exception";
    } catch (const std::ios_base::failure& e) {
        EXPECT_NE(std::string(e.what()).find("Could not open " + dir.file("none") + ": No such file or directory"),
                  std::string::npos);
    }
}

// The quality companion is looked up as an input is, never opened to be
// found: a FIFO there is found without waiting for a writer, and what was
// found is recorded, for the reader to open only that file and for a
// caller to refuse one that is no regular file.
TEST(InputFile, QualityCompanionFoundWithoutOpeningIt) {
    TempDir dir;
    writeFile(dir.file("file.fna"), ">r\nACGT\n");
    writeFile(dir.file("file.qual"), ">r\n20 20 20 20\n");
    writeFile(dir.file("fifo.fna"), ">r\nACGT\n");
    ASSERT_EQ(mkfifo(dir.file("fifo.fna.qual").c_str(), 0600), 0);
    writeFile(dir.file("dir.fna"), ">r\nACGT\n");
    // A directory reached by replacing the extension is still found as the companion, with regular
    // false.
    ASSERT_EQ(mkdir(dir.file("dir.qual").c_str(), 0755), 0);
    const struct {
        const char* input;
        const char* qual;
        bool regular;
    } CASES[] = {
        {"file.fna", "file.qual", true},
        {"fifo.fna", "fifo.fna.qual", false},
        {"dir.fna", "dir.qual", false},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.input);
        InputFile in = fasta(dir.file(c.input));
        ASSERT_TRUE(in.hasQual());
        EXPECT_EQ(in.qualPath, dir.file(c.qual));
        // qualFound identifies the same file that a separate look-up of the expected path finds.
        EXPECT_TRUE(sameFile(in.qualFound, identifyFile(dir.file(c.qual))));
        EXPECT_EQ(in.qualFound.regular, c.regular);
    }
}

// As a user who is not root: a companion that is there but cannot be read
// (also one behind a link into a directory this user may not search) is
// found, with the reason, for a caller to refuse rather than run without
// it; a dangling link or a loop of links is none.
TEST(InputFile, QualityCompanionThatCannotBeReadIsFoundWithTheReason) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and the user nobody";
    TempDir dir;
    // Made searchable by others so that the unprivileged user can reach the files inside.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    for (const char* name : {"secret.fna", "loop.fna", "dangling.fna", "open.fna", "hidden.fna"}) {
        writeFile(dir.file(name), ">r\nACGT\n");
        // The inputs are readable by all, so only the companions decide each case.
        ASSERT_EQ(chmod(dir.file(name).c_str(), 0644), 0);
    }
    writeFile(dir.file("secret.qual"), ">r\n20 20 20 20\n");
    // Readable by its owner only, and it was created before the switch of user.
    ASSERT_EQ(chmod(dir.file("secret.qual").c_str(), 0600), 0);
    writeFile(dir.file("open.qual"), ">r\n20 20 20 20\n");
    ASSERT_EQ(chmod(dir.file("open.qual").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.file("priv").c_str(), 0700), 0);  // root's
    writeFile(dir.file("priv/q.qual"), ">r\n20 20 20 20\n");
    // The first companion name of hidden.fna is a link into priv, which the unprivileged user
    // cannot search.
    ASSERT_EQ(symlink("priv/q.qual", dir.file("hidden.fna.qual").c_str()), 0);
    // A link to itself, so following it fails with a loop.
    ASSERT_EQ(symlink("loop.fna.qual", dir.file("loop.fna.qual").c_str()), 0);
    // This is the extension-replaced name, the second one tried for dangling.fna, and it points at
    // nothing.
    ASSERT_EQ(symlink("nothere", dir.file("dangling.qual").c_str()), 0);
    const struct {
        const char* input;
        const char* qual;  // "" = none
        int error;
    } CASES[] = {
        {"secret.fna", "secret.qual", EACCES},
        {"hidden.fna", "hidden.fna.qual", EACCES},
        {"loop.fna", "", 0},
        {"dangling.fna", "", 0},
        {"open.fna", "open.qual", 0},
    };
    // From here to the end of the scope the search runs as the unprivileged user.
    testsupport::ActingAsNobody nobody;
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.input);
        InputFile in = fasta(dir.file(c.input));
        EXPECT_EQ(in.hasQual(), *c.qual != '\0');
        EXPECT_EQ(in.qualPath, *c.qual ? dir.file(c.qual) : std::string());
        // qualError holds the errno that stopped the read, EACCES here; it stays 0 both when a
        // companion is readable and when none was found.
        EXPECT_EQ(in.qualError, c.error);
    }
}

// A quality-file name that leads to no file is none, and the next name is
// tried: nothing there, a dangling link, a loop of links, a link through a
// file, and a name longer than a file name may be (beside an input named
// with 251 to 255 characters); the stem's companion is then read where its
// own name fits.
TEST(InputFile, QualityNamesThatLeadToNoFileAreNone) {
    // Each case makes "r.fna.qual", the first name tried, a link that leads to no file, and some
    // cases also put the second name "r.qual" in place.
    const struct {
        const char* what;
        const char* target;  // of the link "r.fna.qual"; "" = none
        bool stem;           // "r.qual" is there
    } LINKS[] = {
        {"nothing there", "", false},
        {"a dangling link", "nothere.qual", false},
        {"a loop of links", "r.fna.qual", false},
        {"a link through a file", "r.fna/x", false},
        {"a dangling link, then the stem", "nothere.qual", true},
        {"a loop of links, then the stem", "r.fna.qual", true},
        {"a link through a file, then the stem", "r.fna/x", true},
    };
    for (const auto& c : LINKS) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.file("r.fna"), ">r\nACGT\n");
        if (c.stem) writeFile(dir.file("r.qual"), ">r\n20 20 20 20\n");
        if (*c.target) {
            ASSERT_EQ(symlink(c.target, dir.file("r.fna.qual").c_str()), 0);
        }
        InputFile in = fasta(dir.file("r.fna"));
        EXPECT_EQ(in.hasQual(), c.stem);
        EXPECT_EQ(in.qualPath, c.stem ? dir.file("r.qual") : std::string());
        // A name that leads to no file is not treated as a file that cannot be read, so no error
        // is recorded.
        EXPECT_EQ(in.qualError, 0);
    }

    // Input names of 251 to 255 characters pass 255 once ".qual" is added, so that name leads to
    // no file. For ".fna" at 251 characters the stem is 247 and "stem.qual" is 252, which fits. At
    // 255 the stem is 251 and the companion name would be 256, so that case runs without the
    // stem's companion only.
    for (const char* extension : {".fna", ".fasta"}) {
        for (size_t length = 251; length <= 255; ++length) {
            const std::string stem(length - strlen(extension), 'x');
            // Decides whether the stem's companion name, the stem plus the five characters of
            // ".qual", stays within 255 characters.
            const bool stemFits = stem.size() + 5 <= 255;
            for (bool withStem : {false, true}) {
                // A companion that could not be created is skipped rather than tested.
                if (withStem && !stemFits) continue;
                SCOPED_TRACE(std::to_string(length) + " characters, " + extension +
                             (withStem ? ", the stem's companion there" : ""));
                TempDir dir;
                writeFile(dir.file(stem + extension), ">r\nACGT\n");
                if (withStem) writeFile(dir.file(stem + ".qual"), ">r\n20 20 20 20\n");
                InputFile in = fasta(dir.file(stem + extension));
                EXPECT_EQ(in.hasQual(), withStem);
                EXPECT_EQ(in.qualPath, withStem ? dir.file(stem + ".qual") : std::string());
                EXPECT_EQ(in.qualError, 0);
            }
        }
    }
}
