// Every output seqkin writes is checked to its end, standard output too: a
// write that fails (here on /dev/full, which takes nothing) ends the run
// with status 255 and the file's name, never with status 0. Standard output
// that was given nothing, and standard error where the log goes, fail no
// run.
#include <gtest/gtest.h>

#include "SeqkinFixtures.h"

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
