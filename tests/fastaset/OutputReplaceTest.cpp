// Outputs that are regular files are replaced only when the run succeeds: a
// run may write over its own inputs, and a failed run leaves the files that
// were there before. A replaced file keeps its mode, owner and group; in a
// directory the user may not write an existing file is written in place,
// unless it is an input; outputs that name one file are refused.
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

struct stat statOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) throw std::runtime_error("no " + path);
    return st;
}

// The contents of every name in a directory (through links; "" for none).
std::vector<std::string> contentsIn(const std::string& dir) {
    std::vector<std::string> contents;
    for (const std::string& name : namesIn(dir)) contents.push_back(name + ": " + readFile(dir + "/" + name));
    return contents;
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
         "Error:  Output file out.qual cannot be written:  Is a directory.\n"},
        {"second group of a split after the first", {"-mcf", "mids.parse", "-s", "in.fna"}, "Reads.MID2.fna",
         {"Reads.MID1.fna", "Reads.MID1.qual"}, "Error:  Output file Reads.MID2.fna cannot be written:  Is a directory.\n"},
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

// No output can open a socket: one where the FASTA file, the quality file
// or a group of a split would go is refused with the others, before any
// sequence is generated.
TEST(OutputReplace, ASocketOutputIsRefusedBeforeAnyIsWritten) {
    const struct {
        const char* where;
        std::vector<std::string> args;
        std::string socket;
    } CASES[] = {
        {"the FASTA file", {"-o", "out.fna", "in.fna"}, "out.fna"},
        {"the quality file", {"-o", "out.fna", "in.fna"}, "out.qual"},
        {"the second group of a split", {"-mcf", "mids.parse", "-s", "in.fna"}, "Reads.MID2.fna"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.where);
        TempDir dir;
        writeInputs(dir);
        const int sock = boundSocket(dir.file(c.socket));
        ASSERT_GE(sock, 0);
        std::vector<std::string> before = namesIn(dir.path());
        RunResult r = runIn(dir, c.args);
        close(sock);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, "Error:  Output file " + c.socket + " cannot be written:  it is a socket, which cannot be opened.\n");
        EXPECT_EQ(r.out.find("Generating"), std::string::npos) << r.out;
        EXPECT_EQ(namesIn(dir.path()), before);
    }
}

// The FASTA and quality outputs, or the pairs of a split, that name one
// file are refused before any is opened: only the one written last would
// stay. A -umid name that is a MID name is that MID's.
TEST(OutputReplace, OutputsNamingOneFileAreRefused) {
    const struct {
        const char* what;
        std::function<void(const TempDir&)> setup;
        std::vector<std::string> args;
        std::string err;
    } CASES[] = {
        {"the quality file a link to the FASTA file", [](const TempDir& d) { symlink("out.fna", d.file("out.qual").c_str()); },
         {"-o", "out.fna", "in.fna"}, "Error:  Output files out.fna and out.qual are the same file.\n"},
        {"the FASTA file a link to the quality file", [](const TempDir& d) { symlink("out.qual", d.file("out.fna").c_str()); },
         {"-o", "out.fna", "in.fna"}, "Error:  Output files out.fna and out.qual are the same file.\n"},
        {"a chain of links through another directory", [](const TempDir& d) {
             mkdir(d.file("sub").c_str(), 0755);
             symlink("../out.fna", d.file("sub/q").c_str());
             symlink("sub/q", d.file("out.qual").c_str()); },
         {"-o", "out.fna", "in.fna"}, "Error:  Output files out.fna and out.qual are the same file.\n"},
        {"hard links", [](const TempDir& d) { writeFile(d.file("out.fna"), "earlier");
             link(d.file("out.fna").c_str(), d.file("out.qual").c_str()); },
         {"-o", "out.fna", "in.fna"}, "Error:  Output files out.fna and out.qual are the same file.\n"},
        {"one MID's quality file a link to another's FASTA file",
         [](const TempDir& d) { symlink("Reads.MID1.fna", d.file("Reads.MID2.qual").c_str()); },
         {"-mcf", "mids.parse", "-s", "in.fna"}, "Error:  Output files Reads.MID1.fna and Reads.MID2.qual are the same file.\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeInputs(dir);
        c.setup(dir);
        const std::vector<std::string> before = contentsIn(dir.path());
        RunResult r = runIn(dir, c.args);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "Reading the input files/directories...\n   -> Reading file in.fna...\n");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(contentsIn(dir.path()), before);
    }
    TempDir dir;
    writeInputs(dir);
    RunResult r = runIn(dir, {"-mcf", "mids.parse", "-s", "-umid", "MID1", "in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("Reads.MID1.fna")), ">a\nTTTT\n");
}

// An output named through a descriptor is opened afresh and written from
// its file's first byte: a descriptor open for appending, or past the start
// of its file, is refused once the reads are in, before any output is
// opened, and the file keeps what it held. Named by /proc, /dev/fd, the
// thread's table, or a link there as the quality file or one MID's file.
TEST(OutputReplace, OutputsNamedByADescriptorMustStartTheirFile) {
    auto appended = [](const char* what, const std::string& path) {
        return std::string("Error:  The ") + what +
               " must start at the beginning of its file, not be appended to it:  " + path + "\n";
    };
    const std::string PLAIN = "exec \"$0\" -o out.fna in.fna 3>> f";
    const std::string SPLIT = "exec \"$0\" -mcf mids.parse -o out.fna -s vqmids in.fna 3>> f";
    const struct {
        const char* what;
        const char* link;  // made to /proc/self/fd/3 first ("" for none)
        std::string script;  // run by the shell: $0 is fastaset
        int status;
        std::string err, after;  // standard error; what f then holds
    } CASES[] = {
        {"/proc/self/fd", "", "exec \"$0\" -o /proc/self/fd/3 bases.fna 3>> f", 255,
         appended("FASTA output", "/proc/self/fd/3"), "kept\n"},
        {"/dev/fd", "", "exec \"$0\" -o /dev/fd/3 bases.fna 3>> f", 255, appended("FASTA output", "/dev/fd/3"),
         "kept\n"},
        {"the thread's table", "", "exec \"$0\" -o /proc/thread-self/fd/3 bases.fna 3>> f", 255,
         appended("FASTA output", "/proc/thread-self/fd/3"), "kept\n"},
        {"the quality file linked there", "out.qual", PLAIN, 255, appended("quality output", "out.qual"), "kept\n"},
        {"one MID's FASTA file linked there", "out.MID2.fna", SPLIT, 255, appended("FASTA output", "out.MID2.fna"),
         "kept\n"},
        {"past the start", "", "exec 3> f; printf 'kept\\n' >&3; exec \"$0\" -o /dev/fd/3 bases.fna", 255,
         "Error:  The FASTA output must start at the beginning of its file, not at byte 5 of it:  /dev/fd/3\n",
         "kept\n"},
        {"at the start, written in place", "", "exec \"$0\" -o /dev/fd/3 bases.fna 3> f", 0, "", FASTA},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeInputs(dir);
        writeFile(dir.file("bases.fna"), FASTA);  // no quality file beside it: none is written
        writeFile(dir.file("f"), "kept\n");
        if (*c.link) {
            ASSERT_EQ(symlink("/proc/self/fd/3", dir.file(c.link).c_str()), 0);
        }
        std::vector<std::string> before = namesIn(dir.path());
        RunOptions options;
        options.cwd = dir.path();
        RunResult r = runProgram("/bin/sh", {"-c", c.script, binPath("fastaset")}, options);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(readFile(dir.file("f")), c.after);
        if (c.status != 0) {
            EXPECT_EQ(r.out.find("Generating"), std::string::npos) << r.out;
            EXPECT_EQ(namesIn(dir.path()), before);
        }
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

// In a directory where the user may make no file, existing outputs are
// written in place as before outputs were replaced; an output that is also
// an input (or its quality file) is refused before any output is opened.
TEST(OutputReplace, OutputsInADirectoryTheUserMayNotWrite) {
    if (!canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    writeInputs(dir);
    ASSERT_EQ(symlink("in.fna", dir.file("link.fna").c_str()), 0);
    const std::string READING = "Reading the input files/directories...\n   -> Reading file in.fna...\n";
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } CASES[] = {
        {"existing outputs", {"-o", "out.fna", "in.fna"}, 0, plainRunOutput({"in.fna"}, 2), ""},
        {"names not there yet", {"-o", "new.fna", "in.fna"}, 255, READING,
         "Error:  Output file new.fna cannot be written:  Permission denied.\n"},
        {"the quality file not there yet", {"-o", "half.fna", "in.fna"}, 255, READING,
         "Error:  Output file half.qual cannot be written:  Permission denied.\n"},
        {"an output that is the input", {"-o", "in.fna", "in.fna"}, 255, READING,
         "Error:  Output file in.fna is the input file in.fna" + NOT_REPLACEABLE_HERE},
        {"an output that is the input's quality file", {"-o", "in.fa", "in.fna"}, 255, READING,
         "Error:  Output file in.qual is the input file in.qual" + NOT_REPLACEABLE_HERE},
        {"an output linked to the input", {"-o", "link.fna", "in.fna"}, 255, READING,
         "Error:  Output file link.fna is the input file in.fna" + NOT_REPLACEABLE_HERE},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        writeFile(dir.file("out.fna"), "earlier");
        writeFile(dir.file("out.qual"), "earlier");
        writeFile(dir.file("half.fna"), "earlier");
        writeInputs(dir);
        for (const char* name : {"out.fna", "out.qual", "half.fna", "in.fna", "in.qual"})
            ASSERT_EQ(chmod(dir.file(name).c_str(), 0666), 0);  // files the user may write
        const ino_t outIno = statOf(dir.file("out.fna")).st_ino;
        const std::vector<std::string> before = namesIn(dir.path());

        RunResult r = runIn(dir, c.args, {}, "nobody");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(namesIn(dir.path()), before);
        const bool written = c.args[1] == "out.fna";
        EXPECT_EQ(readFile(dir.file("out.fna")), written ? FASTA : "earlier");
        EXPECT_EQ(readFile(dir.file("out.qual")), written ? QUAL : "earlier");
        EXPECT_EQ(statOf(dir.file("out.fna")).st_ino, outIno);
        EXPECT_EQ(readFile(dir.file("half.fna")), "earlier");
        EXPECT_EQ(readFile(dir.file("in.fna")), FASTA);
        EXPECT_EQ(readFile(dir.file("in.qual")), QUAL);
    }
}

// A quality file is written only where some read has scores, so only then
// is one that cannot be made a reason to refuse the run; the FASTA file is
// judged either way.
TEST(OutputReplace, AQualityFileNoReadNeedsIsNotJudged) {
    if (!canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    writeFile(dir.file("bases.fna"), FASTA);  // no bases.qual beside it
    const std::string READING = "Reading the input files/directories...\n   -> Reading file bases.fna...\n";
    const struct {
        const char* what;
        const char* output;
        int status;
        std::string out, err, fastaAfter;
    } CASES[] = {
        {"an existing FASTA file, no quality file", "half.fna", 0, plainRunOutput({"bases.fna"}, 2), "", FASTA},
        {"a FASTA file not there yet", "new.fna", 255, READING,
         "Error:  Output file new.fna cannot be written:  Permission denied.\n", ""},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        writeFile(dir.file("half.fna"), "earlier");
        ASSERT_EQ(chmod(dir.file("half.fna").c_str(), 0666), 0);
        const std::vector<std::string> before = namesIn(dir.path());
        RunResult r = runIn(dir, {"-o", c.output, "bases.fna"}, {}, "nobody");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(namesIn(dir.path()), before);
        EXPECT_EQ(readFile(dir.file(c.output)), c.fastaAfter);
    }
}

// An output written in place must not be the file that standard output or
// standard error goes to, where the progress or error lines would land in
// it; nor may an output named by a descriptor be one of the inputs, which it
// would cut while they are read. Each is refused with every file as it was
// (but for the refusal itself on standard error): every output the run may
// write, split outputs by the names of the scheme's MIDs, is judged against
// standard output before the first progress line. A quality file is written
// only where some read has scores: it is judged against standard error once
// the reads are in, and a run whose reads have none leaves it alone there.
TEST(OutputReplace, OutputsWrittenInPlaceOverAStreamOrAnInput) {
    if (!canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    // The shell opens the streams with O_CREAT, which this protection refuses
    // on another user's file in a sticky directory.
    KernelProtection regular("protected_regular", 0);
    const std::string READING = "Reading the input files/directories...\n   -> Reading file in.fna...\n";
    auto onStdout = [](const std::string& file) {
        return "Error:  Output file " + file + " is standard output" + NOT_REPLACEABLE_HERE;
    };
    auto onStderr = [](const std::string& file) {
        return "Error:  Output file " + file + " is standard error" + NOT_REPLACEABLE_HERE;
    };
    const std::string PLAIN = "exec \"$0\" -o out.fna in.fna ";
    const std::string SPLIT = "exec \"$0\" -mcf mids.parse -o out.fna -s vqmids in.fna ";
    const std::string DEFAULT_SPLIT = "exec \"$0\" -mcf mids.parse -o out.fna -umid none -s in.fna ";
    const std::string NO_SCORES = "exec \"$0\" -o out.fna bases.fna ";
    const struct {
        const char* what;
        std::string script;  // run by the shell as nobody: $0 is fastaset
        int status;
        std::string out, err;
        const char* streamFile;  // the file a stream goes to
        std::string streamFileAfter;  // what the stream put there
    } CASES[] = {
        {"standard output", PLAIN + "1<> out.fna", 255, "", onStdout("out.fna"), "out.fna", "earlier"},
        {"standard output named by a descriptor", "exec \"$0\" -o /dev/stdout in.fna 1<> out.fna", 255, "",
         "Error:  Output file /dev/stdout is standard output and cannot be replaced:  it names an open descriptor, "
         "which is written where it stands.\n",
         "out.fna", "earlier"},
        {"standard error", PLAIN + "2<> out.fna", 255, "", "", "out.fna", onStderr("out.fna")},
        {"an input through a descriptor", "exec \"$0\" -o /dev/fd/3 in.fna 3<> in.fna", 255, READING,
         "Error:  Output file /dev/fd/3 is the input file in.fna and cannot be replaced:  it names an open "
         "descriptor, which is written where it stands.\n",
         "in.fna", FASTA},
        {"the quality file on standard output", PLAIN + "1<> out.qual", 255, "", onStdout("out.qual"), "out.qual",
         "earlier"},
        {"the quality file on standard error", PLAIN + "2<> out.qual", 255, READING, "", "out.qual",
         onStderr("out.qual")},
        {"a split FASTA file on standard output", SPLIT + "1<> out.MID1.fna", 255, "", onStdout("out.MID1.fna"),
         "out.MID1.fna", "earlier"},
        {"a split quality file on standard output", SPLIT + "1<> out.MID2.qual", 255, "", onStdout("out.MID2.qual"),
         "out.MID2.qual", "earlier"},
        {"a split FASTA file on standard error", SPLIT + "2<> out.MID2.fna", 255, "", "", "out.MID2.fna",
         onStderr("out.MID2.fna")},
        {"a split quality file on standard error", SPLIT + "2<> out.MID1.qual", 255, READING, "", "out.MID1.qual",
         onStderr("out.MID1.qual")},
        {"a split file of the default scheme on standard output", DEFAULT_SPLIT + "1<> out.MID2.fna", 255, "",
         onStdout("out.MID2.fna"), "out.MID2.fna", "earlier"},
        {"the -umid file on standard output", DEFAULT_SPLIT + "1<> out.none.fna", 255, "", onStdout("out.none.fna"),
         "out.none.fna", "earlier"},
        {"no scores, the quality file on standard output", NO_SCORES + "1<> out.qual", 255, "",
         onStdout("out.qual"), "out.qual", "earlier"},
        {"no scores, the quality file on standard error", NO_SCORES + "2<> out.qual", 0,
         plainRunOutput({"bases.fna"}, 2), "", "out.qual", "earlier"},
    };
    const char* const OUTPUTS[] = {"out.fna",      "out.qual",      "out.MID1.fna", "out.MID1.qual",
                                   "out.MID2.fna", "out.MID2.qual", "out.none.fna", "out.none.qual"};
    // Existing outputs are written in place in a directory the user may not
    // write, and where they are another user's in a sticky one.
    const struct {
        const char* what;
        mode_t mode;
        uid_t owner;
    } PLACES[] = {{"a directory the user may not write", 0755, 0}, {"a sticky directory", 01777, 4000}};
    for (const auto& place : PLACES) {
        if (place.mode == 01777 && !regular.set()) continue;  // the shell could not open them
        TempDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), place.mode), 0);
        for (const auto& c : CASES) {
            SCOPED_TRACE(std::string(c.what) + " in " + place.what);
            writeInputs(dir);
            writeFile(dir.file("bases.fna"), FASTA);  // no bases.qual beside it
            for (const char* name : {"in.fna", "in.qual"}) ASSERT_EQ(chmod(dir.file(name).c_str(), 0666), 0);
            for (const char* name : OUTPUTS) {
                writeFile(dir.file(name), "earlier");
                ASSERT_EQ(chown(dir.file(name).c_str(), place.owner, place.owner), 0);
                ASSERT_EQ(chmod(dir.file(name).c_str(), 0666), 0);
            }
            const std::vector<std::string> before = namesIn(dir.path());
            RunOptions options;
            options.cwd = dir.path();
            RunResult r = runProgramAs("nobody", "/bin/sh", {"-c", c.script, binPath("fastaset")}, options);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.out, c.out);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(namesIn(dir.path()), before);
            for (const char* name : OUTPUTS) {
                // Only a run that succeeds writes, and only the FASTA file.
                const std::string kept = c.status == 0 && std::string(name) == "out.fna" ? FASTA : "earlier";
                EXPECT_EQ(readFile(dir.file(name)), name == std::string(c.streamFile) ? c.streamFileAfter : kept)
                    << name;
            }
            if (std::string(c.streamFile) != "in.fna") {
                EXPECT_EQ(readFile(dir.file("in.fna")), FASTA);
            }
            EXPECT_EQ(readFile(dir.file("in.qual")), QUAL);
        }
    }
}

// While the kernel protects links, no process may follow another user's
// link in a sticky directory that anyone may write, root included: the
// FASTA and quality files such a link leads to stay as they were, and the
// run is refused before any output is opened. The directory owner's links
// are followed.
TEST(OutputReplace, ProtectedLinksAreNotFollowed) {
    KernelProtection protection("protected_symlinks", 1);
    if (!protection.set()) GTEST_SKIP() << "cannot turn the protection of links on";
    const uid_t OTHER = 4000;
    const struct {
        const char* whose;
        uid_t fastaOwner, qualOwner;
        const char* refused;  // the link named in the error, or null
    } CASES[] = {
        {"another user's FASTA link", OTHER, NOBODY, "s/out.fna"},
        {"another user's quality link", NOBODY, OTHER, "s/out.qual"},
        {"the directory owner's links", NOBODY, NOBODY, nullptr},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.whose);
        TempDir dir;
        writeInputs(dir);
        ASSERT_EQ(mkdir(dir.file("s").c_str(), 0755), 0);
        ASSERT_EQ(chown(dir.file("s").c_str(), NOBODY, NOBODY), 0);
        ASSERT_EQ(chmod(dir.file("s").c_str(), 01777), 0);
        for (const char* name : {"out.fna", "out.qual"}) {
            writeFile(dir.file(name), "earlier");
            const std::string link = dir.file("s/") + name;
            ASSERT_EQ(symlink(dir.file(name).c_str(), link.c_str()), 0);
            const uid_t owner = std::string(name) == "out.fna" ? c.fastaOwner : c.qualOwner;
            ASSERT_EQ(lchown(link.c_str(), owner, owner), 0);
        }
        RunResult r = runIn(dir, {"-o", "s/out.fna", "in.fna"});
        if (c.refused) {
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.err, std::string("Error:  Output file ") + c.refused + " leads through the link " +
                                 c.refused + ", which this user may not follow:  another user's link in a sticky "
                                 "directory that anyone may write.\n");
            EXPECT_EQ(r.out, "Reading the input files/directories...\n   -> Reading file in.fna...\n");
            EXPECT_EQ(readFile(dir.file("out.fna")), "earlier");
            EXPECT_EQ(readFile(dir.file("out.qual")), "earlier");
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(readFile(dir.file("out.fna")), FASTA);
            EXPECT_EQ(readFile(dir.file("out.qual")), QUAL);
        }
        EXPECT_EQ(namesIn(dir.file("s")), (std::vector<std::string>{"out.fna", "out.qual"}));
        EXPECT_EQ(namesIn(dir.path()),
                  (std::vector<std::string>{"in.fna", "in.qual", "mids.parse", "out.fna", "out.qual", "s"}));
    }
}

// A sticky directory anyone may write holds another user's link to a
// directory. While the kernel protects links it follows such a link in the
// middle of a path: new outputs through it, and earlier files, are written
// as in any directory, by root and by a user who is not root.
TEST(OutputReplace, ADirectoryLinkInTheMiddleOfThePathIsFollowed) {
    if (!canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    KernelProtection protection("protected_symlinks", 1);
    if (!protection.set()) GTEST_SKIP() << "cannot turn the protection of links on";
    TempDir dir;
    writeInputs(dir);
    makeStickyDirectoryLink(dir);
    for (const char* user : {"root", "nobody"}) {
        for (bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(user) + (earlier ? ", earlier files" : ", new names"));
            for (const char* name : {"real/o.fna", "real/o.qual"}) {
                if (!earlier) continue;
                writeFile(dir.file(name), "earlier");
                ASSERT_EQ(chmod(dir.file(name).c_str(), 0666), 0);
            }
            RunResult r = runIn(dir, {"-o", "s/proj/o.fna", "in.fna"}, {}, user);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, plainRunOutput({"in.fna"}, 2));
            EXPECT_EQ(readFile(dir.file("real/o.fna")), FASTA);
            EXPECT_EQ(readFile(dir.file("real/o.qual")), QUAL);
            EXPECT_EQ(namesIn(dir.file("real")), (std::vector<std::string>{"o.fna", "o.qual"}));
            removeTree(dir.file("real/o.fna"));
            removeTree(dir.file("real/o.qual"));
        }
    }
}

// While the kernel protects regular files, another user's file in a sticky
// directory anyone may write cannot be opened to be created, even where the
// file lets the user write it: the FASTA and quality files, written in
// place, are opened without asking to create them, and neither is cut
// before the other is open.
TEST(OutputReplace, ProtectedFilesInAStickyDirectoryAreWrittenInPlace) {
    if (!canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    KernelProtection protection("protected_regular", 1);
    if (!protection.set()) GTEST_SKIP() << "cannot turn the protection of regular files on";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    writeInputs(dir);
    ASSERT_EQ(mkdir(dir.file("st").c_str(), 01777), 0);
    ASSERT_EQ(chmod(dir.file("st").c_str(), 01777), 0);
    // The FASTA file is root's, the directory owner's; the quality file
    // another user's, which the kernel protects.
    const struct {
        const char* name;
        uid_t owner;
    } FILES[] = {{"st/x.fna", 0}, {"st/x.qual", 4000}};
    for (const auto& f : FILES) {
        writeFile(dir.file(f.name), "earlier");
        ASSERT_EQ(chown(dir.file(f.name).c_str(), f.owner, f.owner), 0);
        ASSERT_EQ(chmod(dir.file(f.name).c_str(), 0666), 0);
    }
    RunResult r = runIn(dir, {"-o", "st/x.fna", "in.fna"}, {}, "nobody");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, plainRunOutput({"in.fna"}, 2));
    EXPECT_EQ(readFile(dir.file("st/x.fna")), FASTA);
    EXPECT_EQ(readFile(dir.file("st/x.qual")), QUAL);
    for (const auto& f : FILES) EXPECT_EQ(statOf(dir.file(f.name)).st_uid, f.owner) << f.name;
    EXPECT_EQ(namesIn(dir.file("st")), (std::vector<std::string>{"x.fna", "x.qual"}));
}

// A name under which no file can be made is refused before anything is
// written, with a reason.
TEST(OutputReplace, ANameEndingInASlashIsRefused) {
    TempDir dir;
    writeInputs(dir);
    RunResult r = runIn(dir, {"-o", "x.fna/", "in.fna"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Reading the input files/directories...\n   -> Reading file in.fna...\n");
    EXPECT_EQ(r.err, "Error:  Output file x.fna/ cannot be written:  a name ending in \"/\" names a directory.\n");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"in.fna", "in.qual", "mids.parse"}));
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
