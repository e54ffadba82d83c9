// Input recognition, directories, output names and the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FastasetTestUtil.h"
#include "OwnershipCases.h"
#include "ScfFixture.h"
#include "StandardOutputCases.h"
#include "StickyLinks.h"

using namespace testsupport;
using namespace fastasettest;

TEST(Inputs, UnreadableFilesNamedOnTheCommandLineStopTheRun) {
    const struct {
        const char* fault;
        std::string bytes;
        std::string err;
    } CASES[] = {
        {"three bytes", ">r1", "Error: Cannot read file:  x\n"},
        {"empty", "", "Error: Cannot read file:  x\n"},
        {"only blanks", "  \n\n\t \n", "Error:  Invalid file format:  x\n"},
        {"plain text", "hello world\n", "Error:  Unknown file format (not FASTA, PHD or SCF):  x\n"},
        {"almost PHD", "BEGIN_SEQUENCX A\n", "Error:  Unknown file format (not FASTA, PHD or SCF):  x\n"},
        {"FASTA after blank lines", "\n\n>r1\nACGT\n", "Error:  Invalid fasta format:  x\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        writeFile(dir.file("x"), c.bytes);
        RunResult r = runIn(dir, {"x"});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(pathExists(dir.file("Reads.fna")));
    }
}

TEST(Inputs, DirectoryEntriesAreReadQuietly) {
    TempDir dir;
    writeFileIn(dir.file("d/a.fna"), ">a1\nAC\n");
    writeFile(dir.file("d/a.qual"), ">a1\n7 8\n");  // no FASTA start: skipped without a word
    writeFile(dir.file("d/notes.txt"), "not a read file\n");
    writeFile(dir.file("d/p.phd"), "BEGIN_SEQUENCE p1\nBEGIN_DNA\nG 30 1\nEND_DNA\nEND_SEQUENCE\n");
    writeFileIn(dir.file("d/sub/z.fna"), ">z\nTT\n");  // subdirectories are not descended
    RunResult r = runIn(dir, {"d"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, r.out.find("Getting")),
              "Reading the input files/directories...\n   -> Reading directory d...\n");
    std::string fasta = readFile(dir.file("Reads.fna"));
    EXPECT_NE(fasta.find(">a1\nAC\n"), std::string::npos);
    EXPECT_NE(fasta.find(">p1 phd="), std::string::npos);
    EXPECT_EQ(std::count(fasta.begin(), fasta.end(), '>'), 2);
    std::string qual = readFile(dir.file("Reads.qual"));
    EXPECT_NE(qual.find(">a1\n7 8\n"), std::string::npos);

    // The same text file named on the command line stops the run.
    RunResult named = runIn(dir, {"d/a.fna", "d/notes.txt"});
    EXPECT_EQ(named.status, 255);
    EXPECT_EQ(named.err, "Error:  Unknown file format (not FASTA, PHD or SCF):  d/notes.txt\n");
}

TEST(Inputs, EveryArgumentIsExaminedBeforeAMissingOneEndsTheRun) {
    TempDir dir;
    writeFile(dir.file("in.fna"), ">r\nA\n");
    RunResult r = runIn(dir, {"nothere", "in.fna"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  File/Directory does not exist:  nothere\n");
    EXPECT_EQ(r.out, "Reading the input files/directories...\n   -> Reading file in.fna...\n");
    EXPECT_FALSE(pathExists(dir.file("Reads.fna")));
}

TEST(Inputs, UnopenableDirectoryIsReported) {
    // Root opens every directory: as root, the run is nobody's.
    const bool root = geteuid() == 0;
    if (root && !canRunAsNobody()) GTEST_SKIP() << "needs runuser as root";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    writeFileIn(dir.file("d/a.fna"), ">a\nA\n");
    chmod(dir.file("d").c_str(), 0);
    RunResult r = runIn(dir, {"d"}, {}, root ? "nobody" : "");
    chmod(dir.file("d").c_str(), 0755);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error: Cannot open directory:  d\n");
}

TEST(Inputs, QualityNameFollowsTheOutputName) {
    const struct {
        const char* output;
        const char* qual;
    } CASES[] = {{"out.fasta", "out.qual"}, {"x.FASTA", "x.qual"}, {"x.fa", "x.qual"},
                 {"x.fas", "x.qual"},       {"x", "x.qual"},         {"x.fastq", "x.fastq.qual"}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.output);
        TempDir dir;
        writeFile(dir.file("in.fna"), ">r\nAC\n");
        writeFile(dir.file("in.qual"), ">r\n1 2\n");
        RunResult r = runIn(dir, {"-o", c.output, "in.fna"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(dir.file(c.output)), ">r\nAC\n");
        EXPECT_EQ(readFile(dir.file(c.qual)), ">r\n1 2\n");
    }
}

// Refused before any output is opened, with the reason, the FASTA file not
// made either.
TEST(Inputs, OutputFilesThatCannotBeOpenedStopTheRun) {
    TempDir dir;
    writeFile(dir.file("in.fna"), ">r\nAC\n");
    writeFile(dir.file("in.qual"), ">r\n1 2\n");
    RunResult r = runIn(dir, {"-o", "nodir/out.fna", "in.fna"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Output file nodir/out.fna cannot be written:  No such file or directory.\n");

    mkdir(dir.file("out.qual").c_str(), 0755);  // the quality file cannot be created
    r = runIn(dir, {"-o", "out.fna", "in.fna"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Output file out.qual cannot be written:  Is a directory.\n");
    EXPECT_FALSE(pathExists(dir.file("out.fna")));
}

TEST(Inputs, OutputThatCannotBeWrittenStopsTheRun) {
    // A full device takes the open but refuses the bytes: no status 0 then.
    const struct {
        const char* full;  // the output name that points at the full device
        const char* err;
    } CASES[] = {
        {"out.fna", "Error:  Unable to write file:  out.fna\n"},
        {"out.qual", "Error:  Unable to write file:  out.qual\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.full);
        TempDir dir;
        writeFile(dir.file("in.fna"), ">r\nAC\n");
        writeFile(dir.file("in.qual"), ">r\n1 2\n");
        ASSERT_EQ(symlink("/dev/full", dir.file(c.full).c_str()), 0);
        RunResult r = runIn(dir, {"-o", "out.fna", "in.fna"});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
    }
}

// Standard output that takes no line (a full device) fails the run, in the
// words flowset uses, and no output replaces an earlier file.
TEST(Inputs, StandardOutputThatCannotBeWrittenStopsTheRun) {
    TempDir dir;
    writeFile(dir.file("in.fna"), ">r\nAC\n");
    writeFile(dir.file("in.qual"), ">r\n1 2\n");
    writeFile(dir.file("out.fna"), "earlier");
    RunOptions options;
    options.cwd = dir.path();
    RunResult r = runProgram("/bin/sh", {"-c", "exec \"$0\" -o out.fna in.fna > /dev/full", binPath("fastaset")}, options);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Unable to write to standard output.\n");
    EXPECT_EQ(readFile(dir.file("out.fna")), "earlier");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"in.fna", "in.qual", "out.fna"}));
}

// While the kernel protects links, an input behind another user's link in a
// sticky directory that anyone may write cannot be read, by root or anyone:
// the run says so and names the link, as for an output, also where a
// trailing slash, given or in a link's text, is what makes the kernel follow
// it. The directory owner's link is followed.
TEST(Inputs, InputsBehindALinkTheUserMayNotFollowAreRefused) {
    if (!canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    KernelProtection protection("protected_symlinks", 1);
    if (!protection.set()) GTEST_SKIP() << "cannot turn the protection of links on";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    writeFile(dir.file("in.fna"), ">r\nAC\n");
    ASSERT_EQ(mkdir(dir.file("reads").c_str(), 0755), 0);
    writeFile(dir.file("reads/r.fna"), ">r\nAC\n");
    makeStickyLinks(dir, "s", {{"in.fna", "../in.fna", ANOTHER_USER}, {"reads", "../reads", ANOTHER_USER},
                               {"own.fna", "../in.fna", NOBODY}, {"ownreads", "../reads", NOBODY}});
    ASSERT_EQ(symlink("s/in.fna", dir.file("chain.fna").c_str()), 0);
    // The user's own link, whose text ends in "/", to another user's link.
    ASSERT_EQ(mkdir(dir.file("a").c_str(), 0755), 0);
    ASSERT_EQ(symlink("../s/reads/", dir.file("a/readslash").c_str()), 0);
    const struct {
        const char* what;
        const char* input;
        std::string err;
    } CASES[] = {
        {"another user's link to a file", "s/in.fna", forbiddenInputError("s/in.fna", "s/in.fna")},
        {"another user's link to a directory", "s/reads", forbiddenInputError("s/reads", "s/reads")},
        {"a link to another user's link", "chain.fna", forbiddenInputError("chain.fna", "./s/in.fna")},
        {"another user's link to a file, with a trailing slash", "s/in.fna/",
         forbiddenInputError("s/in.fna/", "s/in.fna")},
        {"another user's link to a directory, with a trailing slash", "s/reads//",
         forbiddenInputError("s/reads//", "s/reads")},
        {"a link whose text ends in a slash, to another user's link to a directory", "a/readslash",
         forbiddenInputError("a/readslash", "a/../s/reads")},
        {"the directory owner's link", "s/own.fna", ""},
        {"the directory owner's link to a directory, with a trailing slash", "s/ownreads/", ""},
    };
    for (const char* user : {"", "nobody"}) {
        for (const auto& c : CASES) {
            SCOPED_TRACE(std::string(c.what) + " as " + (*user ? user : "root"));
            RunResult r = runIn(dir, {"-o", "out.fna", c.input}, {}, user);
            if (c.err.empty()) {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(readFile(dir.file("out.fna")), ">r\nAC\n");
                unlink(dir.file("out.fna").c_str());
                continue;
            }
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.out, "Reading the input files/directories...\n");
            EXPECT_EQ(r.err, c.err);
            EXPECT_FALSE(pathExists(dir.file("out.fna")));
        }
    }
}

TEST(Inputs, CommandLineErrors) {
    const struct {
        const char* fault;
        std::vector<std::string> args;
        std::string err;  // "" = the usage text
    } CASES[] = {
        {"no input", {}, ""},
        {"options only", {"-o", "x.fna"}, ""},
        {"input starting with '-'", {"-x", "in.fna"}, ""},
        {"--help", {"-o", "x", "--help", "in.fna"}, ""},
        {"-s and -si", {"-s", "-si", "in.fna"}, "Error:  Cannot use together -s and -si options.\n"},
        {"-si and -s", {"-si", "s1", "-s", "in.fna"}, "Error:  Cannot use together -s and -si options.\n"},
        {"-umid alone", {"-umid", "none", "in.fna"},
         "Error:  The -umid option is valid only with -s or -si options.\n"},
        {"missing -mcf", {"-mcf", "nothere.parse", "in.fna"},
         "Error:  Cannot find multiplex configuration file:  nothere.parse\n"},
        {"split with a MID list", {"-s", "MID1@in.fna"},
         "Error:  Cannot combine MID split operation with MID filtering of the command-line files.\n"},
        {"missing -i file", {"-i", "nothere", "in.fna"}, "Error:  Unable to open include/exclude file:  nothere\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        writeFile(dir.file("in.fna"), ">r\nAC\n");
        RunResult r = runIn(dir, c.args);
        EXPECT_EQ(r.status, 255);
        if (c.err.empty()) {
            EXPECT_EQ(r.err.rfind("Usage:  fastaset [options...][MIDList@fasta] | [fasta/phd/scf-file | directory] ...\n"
                                  "Options:\n       -o output        The output fasta file (and qual file)\n",
                                  0),
                      0u)
                << r.err;
            EXPECT_NE(r.err.find("       -tr filename     Same as '-t', but resets trim using this file\n"),
                      std::string::npos);
        } else {
            EXPECT_EQ(r.err, c.err);
        }
        EXPECT_FALSE(pathExists(dir.file("Reads.fna")));
    }
}

TEST(Inputs, VersionGoesToStandardOutput) {
    TempDir dir;
    RunResult r = runIn(dir, {"--version"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out.rfind("fastaset ", 0), 0u);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");
}

TEST(Inputs, PipesAreReadWhole) {
    // A named pipe cannot be read twice nor mapped: its bytes are read in,
    // then recognised and parsed as a file's would be. Its quality file
    // beside it is an ordinary file.
    const struct {
        const char* what;
        const char* name;
        std::string bytes;
        std::string fastaOut;
    } CASES[] = {
        {"FASTA", "in.fna", ">r1 x\nACGT\nAC\n>r2\nGG\n", ">r1 x\nACGTAC\n>r2\nGG\n"},
        {"PHD", "in.phd", "BEGIN_SEQUENCE p1\nBEGIN_DNA\na 25 1\nc 10 2\nEND_DNA\nEND_SEQUENCE\n", "\nAc\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.file("in.qual"), ">r1\n1 2 3 4 5 6\n>r2\n7 8\n");
        ASSERT_EQ(mkfifo(dir.file(c.name).c_str(), 0600), 0);
        FifoWriter writer(dir.file(c.name), c.bytes);
        RunResult r = runIn(dir, {"-o", "out.fna", c.name});
        writer.finish();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::string out = readFile(dir.file("out.fna"));
        EXPECT_EQ(out.substr(out.size() - std::min(out.size(), c.fastaOut.size())), c.fastaOut);
        if (std::string(c.what) == "FASTA") {
            EXPECT_EQ(readFile(dir.file("out.qual")), ">r1 x\n1 2 3 4 5 6\n>r2\n7 8\n");
        }
    }
}

// No line of a run goes into a file the run reads: a standard output that
// is an input (through a link too, an entry of a directory read), the
// quality file beside one or a file an option names refuses the run before
// its first line, and nothing is written. Any other standard output takes
// the lines as before, and a MID list in error is still reported after the
// first.
TEST(Inputs, StandardOutputOnAnInputIsRefused) {
    const auto setUp = [](const TempDir& dir) {
        writeFile(dir.file("b.fna"), ">r1\nACGT\n>r2\nGGCA\n");
        writeFile(dir.file("b.qual"), ">r1\n30 30 30 30\n>r2\n20 20 20 20\n");
        writeFile(dir.file("c.fna"), ">r3\nTTGA\n");
        writeFileIn(dir.file("d/a.fna"), ">r4\nACGA\n");
        writeFile(dir.file("d/a.qual"), ">r4\n10 10 10 10\n");
        writeFile(dir.file("list.txt"), "r1\n");
    };
    const std::vector<StandardOutputCase> CASES = {
        {"appended to the input", "exec \"$0\" -o o.fna b.fna >> b.fna", 255, standardOutputInputError("b.fna")},
        {"written over the input", "exec \"$0\" -o o.fna b.fna 1<> b.fna", 255, standardOutputInputError("b.fna")},
        {"the input through a symbolic link", "ln -s b.fna l.fna && exec \"$0\" -o o.fna l.fna >> b.fna", 255,
         standardOutputInputError("l.fna")},
        {"the second input through a hard link", "ln b.fna h.fna && exec \"$0\" -o o.fna c.fna h.fna 1<> b.fna",
         255, standardOutputInputError("h.fna")},
        {"the quality file", "exec \"$0\" -o o.fna b.fna >> b.qual", 255,
         standardOutputQualityError("b.qual", "b.fna")},
        {"an entry of a directory", "exec \"$0\" -o o.fna d >> d/a.fna", 255, standardOutputInputError("d/a.fna")},
        {"an entry of a directory that is a quality file too", "exec \"$0\" -o o.fna d 1<> d/a.qual", 255,
         standardOutputInputError("d/a.qual")},
        {"the accession list", "exec \"$0\" -o o.fna -i list.txt b.fna >> list.txt", 255,
         standardOutputInputError("list.txt (-i)")},
        {"a MID list in error", "exec \"$0\" -o o.fna c.fna zz:XX@b.fna > out.txt 2> /dev/null", 255, "", "out.txt",
         "Reading the input files/directories...\n   -> Reading file c.fna...\n"},
    };
    runStandardOutputCases("fastaset", CASES, setUp, {"b.fna", "b.qual", "c.fna", "d/a.fna", "d/a.qual", "list.txt"},
                           {"o.fna", "o.qual"}, "\"$0\" -o o.fna -i list.txt b.fna c.fna d");
}

namespace {

const std::string PHD = "BEGIN_SEQUENCE p1\nBEGIN_DNA\na 25 1\nc 10 2\nEND_DNA\nEND_SEQUENCE\n";

}  // namespace

// Only a FASTA input is read with a quality file: standard output on the
// quality name of an SCF or PHD input takes the run's lines, while the
// quality file of a FASTA input beside them is refused as before. A
// directory's quality names are its entries, each refused as an input. A
// FIFO's bytes cannot be looked at before it is read: its quality name
// counts as if it were FASTA.
TEST(Inputs, StandardOutputOnTheQualityNameOfAnInputThatIsNoFastaFile) {
    const auto setUp = [](const TempDir& dir) {
        writeFile(dir.file("t.scf"), scf('2', calls("ACGT"), 0, 0));
        writeFile(dir.file("t.phd"), PHD);
        writeFile(dir.file("a.fna"), ">a1\nACGT\n");
        writeFile(dir.file("a.qual"), ">a1\n1 2 3 4\n");
        writeFileIn(dir.file("d/s.scf"), scf('3', calls("GG"), 0, 0));
        writeFile(dir.file("d/s.scf.qual"), "earlier\n");
        writeFile(dir.file("d/f.fna"), ">f1\nTT\n");
        writeFile(dir.file("d/f.qual"), ">f1\n5 6\n");
    };
    const std::vector<StandardOutputCase> CASES = {
        {"the quality name of an SCF input", "exec \"$0\" -o o.fna t.scf > t.scf.qual", 0, "", "t.scf.qual",
         plainRunOutput({"t.scf"}, 1)},
        {"the quality name of a PHD input, appended to",
         "echo earlier > t.phd.qual && exec \"$0\" -o o.fna t.phd >> t.phd.qual", 0, "", "t.phd.qual",
         "earlier\n" + plainRunOutput({"t.phd"}, 1)},
        {"the quality name of an SCF input beside a FASTA input", "exec \"$0\" -o o.fna a.fna t.scf > t.scf.qual", 0,
         "", "t.scf.qual", plainRunOutput({"a.fna", "t.scf"}, 2)},
        {"the quality file of a FASTA input beside SCF and PHD inputs",
         "exec \"$0\" -o o.fna t.scf t.phd a.fna >> a.qual", 255, standardOutputQualityError("a.qual", "a.fna")},
        {"the quality name of an SCF entry, an entry itself", "exec \"$0\" -o o.fna d 1<> d/s.scf.qual", 255,
         standardOutputInputError("d/s.scf.qual")},
        {"the quality file of a FASTA entry", "exec \"$0\" -o o.fna d 1<> d/f.qual", 255,
         standardOutputInputError("d/f.qual")},
        {"the quality name of a FIFO input", "mkfifo f.phd && exec timeout 20 \"$0\" -o o.fna f.phd > f.phd.qual",
         255, standardOutputQualityError("f.phd.qual", "f.phd")},
    };
    runStandardOutputCases("fastaset", CASES, setUp,
                           {"t.scf", "t.phd", "a.fna", "a.qual", "d/s.scf", "d/s.scf.qual", "d/f.fna", "d/f.qual"},
                           {"o.fna", "o.qual"}, "\"$0\" -o o.fna t.scf t.phd a.fna d");
}

// An entry of a directory that is no regular file is passed over without a
// word and never opened (a FIFO has no writer): the run is the run of the
// directory without it, plain and split by MID, as root and as a user who
// is not root. Subdirectories and links that lead nowhere are passed over
// as before.
TEST(Inputs, DirectoryEntriesThatAreNoRegularFilesArePassedOver) {
    const std::vector<std::vector<std::string>> RUNS = {
        {"-o", "out/r.fna", "d"},
        {"-mcf", "mids.parse", "-umid", "none", "-s", "vqmids", "-o", "out/r.fna", "d"},
    };
    std::vector<std::string> users = {""};
    if (canRunAsNobody()) users.push_back("nobody");
    for (const std::string& user : users) {
        for (const auto& args : RUNS) {
            SCOPED_TRACE(args[0] + (user.empty() ? "" : " as " + user));
            TempDir dir;
            ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
            writeFile(dir.file("mids.parse"), "VQMIDS {\n   MID = MID1, CGAATGCTGC, 0;\n}\n");
            writeFileIn(dir.file("d/a.fna"), ">a1\nCGAATGCTGCACGT\n>a2\nACGT\n");
            writeFile(dir.file("d/a.qual"), ">a1\n1 2 3 4 5 6 7 8 9 10 11 12 13 14\n>a2\n1 2 3 4\n");
            writeFile(dir.file("d/b.fna"), ">b1\nCGAATGCTGCGG\n");
            writeFile(dir.file("d/s.scf"), scf('2', calls("AC"), 0, 0));
            writeFile(dir.file("d/p.phd"), PHD);
            writeFileIn(dir.file("d/sub/z.fna"), ">z\nTT\n");
            ASSERT_EQ(mkdir(dir.file("out").c_str(), 0777), 0);
            ASSERT_EQ(chmod(dir.file("out").c_str(), 0777), 0);
            std::vector<std::string> made;
            for (size_t i = 0; i < std::size(NON_REGULAR_FILES); ++i) {
                const std::string entry = "d/x" + std::to_string(i) + ".fna";
                ASSERT_TRUE(NON_REGULAR_FILES[i].make(dir.file(entry))) << NON_REGULAR_FILES[i].what;
                made.push_back(entry);
                if (pathExists(dir.file(entry + ".fifo")))
                    made.push_back(entry + ".fifo");
            }
            ASSERT_EQ(symlink("nothere", dir.file("d/gone.fna").c_str()), 0);
            made.push_back("d/gone.fna");

            const RunResult with = runWithTimeout(dir, args, user);
            const std::vector<std::string> outputs = namesIn(dir.file("out"));
            std::vector<std::string> written;
            for (const std::string& name : outputs) written.push_back(name + ": " + readFile(dir.file("out/" + name)));
            removeTree(dir.file("out"));
            ASSERT_EQ(mkdir(dir.file("out").c_str(), 0777), 0);
            ASSERT_EQ(chmod(dir.file("out").c_str(), 0777), 0);
            for (const std::string& entry : made) removeTree(dir.file(entry));
            ASSERT_EQ(namesIn(dir.file("d")),
                      (std::vector<std::string>{"a.fna", "a.qual", "b.fna", "p.phd", "s.scf", "sub"}));

            const RunResult without = runWithTimeout(dir, args, user);
            ASSERT_EQ(without.status, 0) << without.err;
            EXPECT_EQ(without.err, "");
            EXPECT_EQ(with.status, 0) << with.err;
            EXPECT_EQ(with.err, "");
            EXPECT_EQ(with.out, without.out);
            std::vector<std::string> writtenWithout;
            for (const std::string& name : namesIn(dir.file("out")))
                writtenWithout.push_back(name + ": " + readFile(dir.file("out/" + name)));
            EXPECT_EQ(written, writtenWithout);
            EXPECT_FALSE(written.empty());
        }
    }
}
