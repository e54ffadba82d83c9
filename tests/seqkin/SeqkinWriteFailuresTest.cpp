// Every output seqkin writes is checked to its end, standard output too: a
// write that fails (here on /dev/full, which takes nothing) ends the run
// with status 255 and the file's name, never with status 0. Standard output
// that was given nothing, and standard error where the log goes, fail no
// run. So does an output that can no longer be opened when it is written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "SeqkinFixtures.h"
#include "SeqkinPausedRun.h"

using namespace seqkintest;
using testsupport::readFile;
using testsupport::TempDir;

TEST(SeqkinWriteFailures, AFailedWriteEndsTheRunWithItsName) {
    const std::string PCT = "Doing percentage match with default of 90 percent.\n";
    const std::string STDOUT_LOST = "Error:  Unable to write to standard output.\n";
    const struct {
        const char* what;
        const char* script;  // run by the shell in the directory: $0 is seqkin
        int status;
        std::string err;
    } CASES[] = {
        {"-ohist - on a full device", "exec \"$0\" -quiet -exact -o h.fna -ohist - reads.fna > /dev/full", 255,
         STDOUT_LOST},
        {"-diff on a full device", "exec \"$0\" -quiet -diff reads.fna > /dev/full", 255, STDOUT_LOST},
        {"-o - on a full device", "exec \"$0\" -quiet -o - reads.fna > /dev/full", 255, PCT + STDOUT_LOST},
        {"-o - and -ohist - on a full device", "exec \"$0\" -quiet -exact -o - -ohist - reads.fna > /dev/full", 255,
         STDOUT_LOST},
        {"-o /dev/stdout on a full device", "exec \"$0\" -quiet -o /dev/stdout reads.fna > /dev/full", 255,
         PCT + "Error:  Unable to write file:  /dev/stdout\n"},
        {"-o /dev/full", "exec \"$0\" -quiet -o /dev/full reads.fna", 255,
         PCT + "Error:  Unable to write file:  /dev/full\n"},
        {"-omembers /dev/full", "exec \"$0\" -quiet -o o.fna -omembers /dev/full reads.fna", 255,
         PCT + "Error:  Unable to write file:  /dev/full\n"},
        {"-ostats /dev/full", "exec \"$0\" -quiet -o o.fna -ostats /dev/full reads.fna", 255,
         PCT + "Error:  Unable to write file:  /dev/full\n"},
        {"-proof /dev/full", "exec \"$0\" -quiet -complete -o o.fna -proof /dev/full reads.fna", 255,
         PCT + "Error:  Unable to write file:  /dev/full\n"},
        {"-ohist /dev/full", "exec \"$0\" -quiet -exact -o o.fna -ohist /dev/full reads.fna", 255,
         "Writing histogram to /dev/full\nError:  Unable to write file:  /dev/full\n"},
        {"-debug 47 through a link to a full device",
         "ln -s /dev/full COMPLETE.DEBUG; exec \"$0\" -quiet -debug 47 -complete -o o.fna reads.fna", 255,
         PCT + "Error:  Unable to write file:  COMPLETE.DEBUG\n"},
        // Nothing lost: standard output given nothing, the log's standard error.
        {"clusters to a file, standard output full", "exec \"$0\" -quiet -o o.fna reads.fna > /dev/full", 0, PCT},
        {"-study, standard output full", "exec \"$0\" -quiet -study -o o.fna reads.fna > /dev/full", 0, PCT},
        {"the log on a full device", "exec \"$0\" -o o.fna reads.fna 2> /dev/full", 0, ""},
        {"-diff with the log on a full device", "exec \"$0\" -diff reads.fna > d.txt 2> /dev/full", 0, ""},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        expectPairScript(dir, c.script, c.status, c.err);
        if (testsupport::pathExists(dir.file("o.fna")) && c.status == 0) {
            EXPECT_EQ(readFile(dir.file("o.fna")), PAIR_CLUSTER);
        }
        if (testsupport::pathExists(dir.file("d.txt"))) {
            EXPECT_EQ(readFile(dir.file("d.txt")), "Difficulty is 24\n");
        }
    }
}

// An output that could be made when the run's files were checked, but can
// no longer be opened when it is written (here a directory is put at its
// name while seqkin waits at its first message, after the checks), ends
// the run with status 255 and its warning, after what a run that writes it
// says before opening it. The representatives fall back to standard output
// only where it is open.
TEST(SeqkinWriteFailures, AnOutputThatCannotBeOpenedWhenWrittenEndsTheRun) {
    if (access("/proc/self/syscall", R_OK) != 0) GTEST_SKIP() << "no /proc/PID/syscall to see where seqkin waits";
    const struct {
        const char* what;
        std::vector<std::string> args;  // before reads.fna
        const char* blocked;            // the name made a directory
        bool outputClosed;
        std::string message;
    } CASES[] = {
        {"-omembers", {"-pct", "90", "-o", "o.fna", "-omembers", "m.tsv"}, "m.tsv", false,
         "Error: can't open members file m.tsv\n"},
        {"-omembers of -exact", {"-exact", "-o", "o.fna", "-omembers", "m.tsv"}, "m.tsv", false,
         "Error: can't open members file m.tsv\n"},
        {"-ostats", {"-pct", "90", "-o", "o.fna", "-ostats", "s.tsv"}, "s.tsv", false,
         "Error: unable to open stats output file s.tsv\n"},
        {"-proof", {"-pct", "90", "-complete", "-o", "o.fna", "-proof", "p.tsv"}, "p.tsv", false,
         "Can't open proof file p.tsv\n"},
        {"-ohist", {"-exact", "-o", "o.fna", "-ohist", "h.txt"}, "h.txt", false, "Can't open histogram file: h.txt\n"},
        {"-debug 47", {"-pct", "90", "-complete", "-debug", "47", "-o", "o.fna"}, "COMPLETE.DEBUG", false,
         "Error:  Unable to open file:  COMPLETE.DEBUG\n"},
        {"-study", {"-pct", "90", "-study", "-o", "o.fna"}, "JOINS.EDITDIST", false,
         "Error:  Unable to open file:  JOINS.EDITDIST\n"},
        {"-o with standard output closed", {"-pct", "90", "-o", "o.fna", "-omembers", "m.tsv"}, "o.fna", true,
         "Error:  Unable to open file:  o.fna\n"},
        {"-o of -exact with standard output closed", {"-exact", "-o", "o.fna"}, "o.fna", true,
         "Error:  Unable to open file:  o.fna\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.push_back("reads.fna");
        TempDir wantDir, dir;
        for (const TempDir* d : {&wantDir, &dir}) testsupport::writeFile(d->file("reads.fna"), PAIR);
        const auto want = seqkin(args, wantDir.path());
        ASSERT_EQ(want.status, 0) << want.err;

        const PausedRun r = seqkinPausedAtFirstMessage(
            args, dir, [&] { EXPECT_EQ(mkdir(dir.file(c.blocked).c_str(), 0777), 0); }, "", c.outputClosed);
        ASSERT_TRUE(r.paused) << "seqkin never waited at its first message";
        EXPECT_EQ(r.status, 255);
        ASSERT_GE(r.err.size(), c.message.size()) << r.err;
        const std::string said = r.err.substr(0, r.err.size() - c.message.size());
        EXPECT_EQ(r.err.substr(said.size()), c.message) << r.err;
        EXPECT_EQ(want.err.compare(0, said.size(), said), 0) << r.err;
        EXPECT_EQ(readFile(dir.file("reads.fna")), PAIR);
    }

    // Standard output open: the representatives go there instead.
    TempDir dir;
    testsupport::writeFile(dir.file("reads.fna"), PAIR);
    const std::vector<std::string> args = {"-pct", "90", "-o", "o.fna", "-omembers", "m.tsv", "reads.fna"};
    std::string wantErr = seqkin(args, dir.path()).err;
    const std::string opened = "Writing output to o.fna.\n";
    ASSERT_NE(wantErr.find(opened), std::string::npos) << wantErr;
    wantErr.replace(wantErr.find(opened), opened.size(),
                    "Error:  Unable to open file:  o.fna\nWriting to standard out instead.\n");
    ASSERT_EQ(unlink(dir.file("o.fna").c_str()), 0);
    const PausedRun r = seqkinPausedAtFirstMessage(
        args, dir, [&] { EXPECT_EQ(mkdir(dir.file("o.fna").c_str(), 0777), 0); }, "out.txt");
    ASSERT_TRUE(r.paused) << "seqkin never waited at its first message";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, wantErr);
    EXPECT_EQ(readFile(dir.file("out.txt")), PAIR_CLUSTER);
    EXPECT_EQ(readFile(dir.file("m.tsv")), PAIR_MEMBERS);
}
