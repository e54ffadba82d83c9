// FASTA and FASTQ sniffing, path helpers, the project-directory check and
// project names.
#include "ProjectUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "Context.h"
#include "FileIdentity.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

using testsupport::TempDir;
using testsupport::writeFile;

namespace {

TEST(ProjectUtilTest, FastaSniffer) {
    // Four bytes above 0x7F, kept in a std::string so they can be joined with other text.
    const std::string high4 = "\x80\x81\x82\x83";
    const struct {
        const char* what;
        std::string text;
        bool fasta;
    } CASES[] = {
        {"plain record", ">r1\nACGT\n", true},
        {"empty line before the bases", ">r1\n\nacgtn\n", true},
        {"header straight after header", ">r1\n>r2\nACGT\n", false},
        {"no bases", ">r1\n1234\n", false},
        {"no header", "ACGT\nACGT\n", false},
        {"text before the header is passed over", "note\n>r1\nXX\n", true},
        {"four high bytes before the header", high4 + "\n>r1\nACGT\n", false},
        {"three high bytes are tolerated", "\x80\x81\x82\n>r1\nACGT\n", true},
        {"high bytes among the bases", ">r1\n\x80\x81\x82\x83" "ACGT\n", false},
        {"empty file", "", false},
    };
    TempDir tmp;
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        writeFile(tmp.file("f"), c.text);
        EXPECT_EQ(checkFastaFile(tmp.file("f").c_str()), c.fasta);
    }
    // A directory and a missing path both give false rather than ending the process.
    EXPECT_FALSE(checkFastaFile(tmp.path().c_str()));  // a directory
    EXPECT_FALSE(checkFastaFile(tmp.file("missing").c_str()));
}

TEST(ProjectUtilTest, FastqSniffer) {
    const std::string q64 = "@@HHhhhhhh";  // offset 64: six above "Z"
    const struct {
        const char* what;
        const char* fileName;
        std::string text;
        bool fastq, scaling;
        int accno;  // -9: the caller's value kept
    } CASES[] = {
        {"qualities offset by 33", "reads.fastq", "@r1\nACGT\n+\n!!JJ\n@r2\nACGT\n+\n#5IJ\n", true, false, -9},
        {"qualities offset by 64", "reads.fastq", "@r1\nACGTACGTAC\n+\n" + q64 + "\n", true, true, -9},
        {"SRA names with the sequencer's read names", "SRR012345_1.fastq",
         "@SRR012345.1 ABCDEFG01AHIJK\nACGT\n+\nIIII\n@SRR012345.2 ABCDEFG01BHIJK\nACGT\n+\nIIII\n", true, false, 1},
        {"the same headers in another file name", "reads.fastq",
         "@SRR012345.1 ABCDEFG01AHIJK\nACGT\n+\nIIII\n@SRR012345.2 ABCDEFG01BHIJK\nACGT\n+\nIIII\n", true, false, -9},
        {"16-character read names need K", "SRR012345.fastq",
         "@SRR012345.1 ABCDEFG01KHIJKLM\nACGT\n+\nIIII\n@SRR012345.2 ABCDEFG01LHIJKLM\nACGT\n+\nIIII\n"
         "@SRR012345.3 ABCDEFG01kHIJKLM\nACGT\n+\nIIII\n",
         true, false, 1},
        {"plain SRA names", "SRR012345_2.fastq", "@SRR012345.1\nACGT\n+\nIIII\n@SRR012345.2 x\nACGT\n+\nIIII\n", true,
         false, 3},
        {"colour space", "SRR012345.fastq",
         "@SRR012345.1\nT0123012301230123012301\n+\nIIII\n@SRR012345.2\nG0123012301230123012301\n+\nIIII\n", true,
         false, 2},
        {"Illumina names in an SRA-named file", "SRR012345.fastq",
         "@HWI-EAS100:4:1:9:5#0/1\nACGT\n+\nIIII\n@HWI-EAS100:4:1:9:6#0/2\nACGT\n+\nIIII\n", true, false, 4},
        {"Illumina names elsewhere", "x.fq",
         "@HWI-EAS100:4:1:9:5#0/1\nACGT\n+\nIIII\n@HWI-EAS100:4:1:9:6#0/2\nACGT\n+\nIIII\n", true, false, 4},
        {"not quite Illumina names", "x.fq",
         "@HWI-EAS100:4:1:9:5#0/1x\nACGT\n+\nIIII\n@HWI-EAS100:4:1:9#0/1\nACGT\n+\nIIII\n", true, false, -9},
        {"SRA file, nothing stands out", "SRR012345.fastq", "@a\nACGT\n+\nIIII\n", true, false, 0},
        {"no quality line", "x.fq", "@r1\nACGT\n", false, false, -9},
        {"no bases", "x.fq", "@r1\n1234\n+\nIIII\n", false, false, -9},
        {"four high bytes", "x.fq", "@r1\nACGT\n+\n\x80\x81\x82\x83\n", false, false, -9},
        {"FASTA", "x.fq", ">r1\nACGT\n", false, false, -9},
    };
    TempDir tmp;
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        const std::string path = tmp.file(c.fileName);
        writeFile(path, c.text);
        // scaling starts true, so an offset-33 file has to set it false to pass.
        bool scaling = true;  // untouched on false
        int accno = -9;
        // The file name takes part in the decision: identical headers give an accession value
        // under an SRA-style name and keep the caller's value under another name.
        const bool got = checkFastqFile(path.c_str(), scaling, accno);
        EXPECT_EQ(got, c.fastq);
        EXPECT_EQ(scaling, got ? c.scaling : true);
        EXPECT_EQ(accno, c.accno);
        // Removed so each case leaves only its own file in the directory.
        unlink(path.c_str());
    }
}

TEST(ProjectUtilTest, SnifferSamplesAreBounded) {
    // Bases only after 500 lines: not seen.
    TempDir tmp;
    std::string text = ">r\n";
    // 600 empty lines put the bases past the sampled part of the file.
    for (int i = 0; i < 600; i++) text += "\n";
    text += "ACGT\n";
    writeFile(tmp.file("late.fna"), text);
    EXPECT_FALSE(checkFastaFile(tmp.file("late.fna").c_str()));
}

// A file a look-up found that this user can no longer read when it is
// sniffed ends the run naming it and the reason, for either sniffer,
// rather than pass for a file of neither format.
TEST(ProjectUtilDeathTest, AFileFoundThatCannotBeSniffedIsNamedWithTheReason) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and the user nobody";
    TempDir tmp;
    // The directory is opened to all, so the user nobody can reach the file; only the file itself
    // is made unreadable.
    ASSERT_EQ(chmod(tmp.path().c_str(), 0755), 0);
    writeFile(tmp.file("in.fna"), ">r\nACGT\n");
    const std::string path = tmp.file("in.fna");
    // The identity is taken while the file is still readable. Passing it to the sniffers is what
    // turns the later failure into an error that ends the run.
    const FileIdentity found = identifyFile(path);
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // The pattern is anchored at both ends, so stderr must hold exactly this one line.
    const std::string err = "^Error:  Unable to read input read file:  " + path + ":  Permission denied\n$";
    EXPECT_EXIT(
        {
            testsupport::ActingAsNobody nobody;
            checkFastaFile(path.c_str(), found);
        },
        testing::ExitedWithCode(255), err);
    EXPECT_EXIT(
        {
            testsupport::ActingAsNobody nobody;
            bool scaling = false;
            int accno = 0;
            checkFastqFile(path.c_str(), scaling, accno, found);
        },
        testing::ExitedWithCode(255), err);
}

// checkPath returns 1 for a file, 2 for any symlink (even a broken one), 3 for a directory, 0 for
// other kinds such as a FIFO, and -1 for a missing path.
TEST(ProjectUtilTest, PathKinds) {
    TempDir tmp;
    mkdir(tmp.file("d").c_str(), 0777);
    writeFile(tmp.file("f"), "x");
    ASSERT_EQ(symlink(tmp.file("d").c_str(), tmp.file("ld").c_str()), 0);
    ASSERT_EQ(symlink(tmp.file("nothing").c_str(), tmp.file("broken").c_str()), 0);
    ASSERT_EQ(mkfifo(tmp.file("pipe").c_str(), 0600), 0);
    EXPECT_EQ(checkPath(tmp.file("f")), 1);
    EXPECT_EQ(checkPath(tmp.file("ld")), 2);
    EXPECT_EQ(checkPath(tmp.file("broken")), 2);
    EXPECT_EQ(checkPath(tmp.file("d")), 3);
    EXPECT_EQ(checkPath(tmp.file("pipe")), 0);
    EXPECT_EQ(checkPath(tmp.file("missing")), -1);
}

// Splitting a bare name gives ".", and a root-level path gives an empty directory. A trailing
// slash is dropped before splitting, so the last directory becomes the name.
TEST(ProjectUtilTest, PathText) {
    const struct {
        const char* path;
        const char* dir;
        const char* name;
    } SPLITS[] = {
        {"dir/sub/file", "dir/sub", "file"},
        {"file", ".", "file"},
        {"/file", "", "file"},
        {"dir/sub/", "dir", "sub"},
    };
    for (const auto& c : SPLITS) {
        SCOPED_TRACE(c.path);
        std::string dir, name;
        EXPECT_TRUE(splitPath(c.path, dir, name));
        EXPECT_EQ(dir, c.dir);
        EXPECT_EQ(name, c.name);
    }

    // Every trailing slash is removed, and a path of only slashes becomes empty.
    std::string p = "/a/b///";
    trimLastSlash(p);
    EXPECT_EQ(p, "/a/b");
    p = "///";
    trimLastSlash(p);
    EXPECT_EQ(p, "");

    // A backslash goes before each occurrence of the given character.
    EXPECT_EQ(escapeChar("a b  c", ' '), "a\\ b\\ \\ c");
    EXPECT_EQ(escapeChar("none", '\''), "none");
    // Escaping every character doubles the length, so 30000 quotes give 60000 characters.
    EXPECT_EQ(escapeChar(std::string(30000, '\''), '\'').size(), 60000u);
}

// kind 0 is a mapping project and 1 an assembly project. Having both subdirectories, or neither,
// is not a project.
TEST(ProjectUtilTest, ProjectDirectoryCheck) {
    const struct {
        const char* what;
        bool mapping, assembly, files;
        const char* remove;  // a file or directory taken away afterwards
        int kind;            // -1: not a project
    } CASES[] = {
        {"mapping project", true, false, true, nullptr, 0},
        {"assembly project", false, true, true, nullptr, 1},
        {"both kinds", true, true, true, nullptr, -1},
        {"neither kind", false, false, true, nullptr, -1},
        {"no marker file", false, true, true, "QelProject.xml", -1},
        {"no sff directory", false, true, true, "sff", -1},
        {"no project file", true, false, true, "mapping/QelMappingProject.xml", -1},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const std::string dir = projecttest::makeProject(tmp, c.mapping, c.assembly, c.files);
        if (c.remove) {
            const std::string gone = dir + "/" + c.remove;
            // remove() deletes either a file or the empty sff directory.
            ASSERT_EQ(remove(gone.c_str()), 0);
        }
        // The returned Context is owned by the unique_ptr; a null result means the directory is
        // not a project.
        std::unique_ptr<Context> ctx(checkProjectDirectory(dir + "/", false));  // a trailing "/" is accepted
        if (c.kind < 0) {
            EXPECT_EQ(ctx, nullptr);
            continue;
        }
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(ctx->projectKind, c.kind);
        // projectDir comes back without the trailing slash, and outputDir adds the kind's
        // subdirectory.
        EXPECT_EQ(ctx->outputDir, ctx->projectDir + (c.kind == 0 ? "/mapping" : "/assembly"));
    }
    TempDir tmp;
    EXPECT_EQ(checkProjectDirectory(tmp.file("missing"), false), nullptr);
}

TEST(ProjectUtilTest, CurrentDirectoryOrItsParent) {
    TempDir tmp;
    const std::string dir = projecttest::makeProject(tmp, false, true);
    char* old = getcwd(nullptr, 0);
    // From inside a project's sff directory, the parent is found as the project.
    ASSERT_EQ(chdir((dir + "/sff").c_str()), 0);
    std::unique_ptr<Context> ctx(checkCurrentDirectory(false));
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->projectKind, 1);
    // Neither the temporary directory nor its parent is a project.
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    EXPECT_EQ(checkCurrentDirectory(false), nullptr);
    // The old working directory is restored so later tests are unaffected. getcwd with a null
    // buffer allocates, hence the free.
    ASSERT_EQ(chdir(old), 0);
    free(old);
}

TEST(ProjectUtilTest, ProjectNameFromTheLocalTime) {
    setenv("TZ", "UTC", 1);
    tzset();
    projecttest::FakeHost host;
    host.clock = 1233651907;  // 3 February 2009, 09:05:07 UTC
    // The name is P_, then year, month, day, hour, minute and second separated by underscores,
    // then "_" and the suffix.
    EXPECT_EQ(generateProjectName("run"), "P_2009_02_03_09_05_07_run");
    host.clock = 1262303999;  // 31 December 2009, 23:59:59
    // An empty suffix still leaves the trailing underscore.
    EXPECT_EQ(generateProjectName(""), "P_2009_12_31_23_59_59_");
}

}  // namespace
