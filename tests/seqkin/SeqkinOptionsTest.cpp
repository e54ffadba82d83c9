// seqkin's command line and settings: usage, help and version texts, every
// option error and refused value with its exact message and status, and the
// settings messages in their fixed order.
#include <gtest/gtest.h>
#include <unistd.h>

#include "SeqkinFixtures.h"

using namespace seqkintest;
using testsupport::TempDir;

namespace {

// Expected ending of every run whose settings are accepted, since each such run then fails on
// missing.fna at the input step.
const char* const MISSING = "File missing.fna does not seem to exist.\nUse with no arguments for usage.\n";
// Ending of most refused-value messages; SettingsMessagesInOrder uses its presence to tell a
// refused case, which gets no missing-file text after it, from an accepted one.
const char* const SEE_USAGE = "Run with no arguments for usage.\n";

}  // namespace

TEST(SeqkinOptions, UsageHelpAndVersion) {
    TempDir dir;
    // A bare run is not an error: status 0, with "No input file." and the usage on standard error.
    auto bare = seqkin({}, dir.path());
    EXPECT_EQ(bare.status, 0);
    EXPECT_EQ(bare.out, "");
    EXPECT_EQ(bare.err, "No input file.\n" + usageText());
    EXPECT_EQ(usageText().rfind("Usage:  seqkin ({-pct percent } { | -complete | -ave } | -exact | -artifact) "
                                "{ options } (sff-file | fna-file) ...\n",
                                0),
              0u);
    // The -ss line names the default the program uses.
    EXPECT_NE(usageText().find("   -ss <bases>     - seed step, bases between seed positions (default seed length / 2)\n"),
              std::string::npos);
    // The usage is exactly 35 lines, so adding or removing an option line must change this count.
    EXPECT_EQ(std::count(usageText().begin(), usageText().end(), '\n'), 35);
    const std::string last = "   -diff           - estimate difficulty of complete or group average clustering\n";
    EXPECT_EQ(usageText().substr(usageText().size() - last.size()), last);
    // Options used only for debugging or tuning must never show up in the usage text.
    for (const char* hidden : {"-debug", "-ohist", "-proof", "-study", "-trim"})
        EXPECT_EQ(usageText().find(hidden), std::string::npos) << hidden;

    // -help and --help are honoured anywhere in the arguments, even before an unknown -x, and give
    // status 0 with the usage framed by blank lines.
    for (std::vector<std::string> args : {std::vector<std::string>{"-help"}, {"--help"}, {"-pct", "80", "-help", "-x"}}) {
        auto r = seqkin(args, dir.path());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "\n" + usageText() + "\n\n"
                         "(The full documentation for \"seqkin\" command can be found in the user manual).\n\n");
    }
    // The version text goes to standard error even with -quiet, and is three lines ending in a
    // blank line.
    for (std::vector<std::string> args : {std::vector<std::string>{"-version"}, {"-quiet", "--version"}}) {
        auto r = seqkin(args, dir.path());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err.rfind("seqkin 2.7 (build ", 0), 0u);
        EXPECT_EQ(r.err.substr(r.err.size() - 2), "\n\n");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3);
    }
}

TEST(SeqkinOptions, ParseErrorsEndWithUsageAndStatus255) {
    TempDir dir;
    const struct {
        std::vector<std::string> args;
        std::string message;
    } CASES[] = {
        {{"-x", "a.fna"}, "Error:  Invalid option: -x.\n"},
        {{"--pct", "90", "a.fna"}, "Error:  Invalid option: --pct.\n"},
        {{"-", "a.fna"}, "Error:  Invalid option: -.\n"},
        {{"-pct"}, "Error:  No value specified after the '-pct' option.\n"},
        {{"-o", "-pct", "a.fna"}, "Error:  '-o' option's value likely missing, '-o -pct' appears on command-line.\n"},
        {{"-pct", "abc", "a.fna"}, "Error:  Invalid '-pct' option's value: abc (not a number).\n"},
        {{"-cpu", "", "a.fna"}, "Error:  Invalid '-cpu' option's value:  (not a number).\n"},
        {{"-sl", "-", "a.fna"}, "Error:  Invalid '-sl' option's value: - (not a number).\n"},
    };
    // Every parse error prints its message, then the full usage, writes nothing to standard output
    // and ends with status 255.
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.message);
        auto r = seqkin(c.args, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.message + usageText());
        EXPECT_EQ(r.out, "");
    }
    // Options with no input: the missing input is an error too.
    auto r = seqkin({"-pct", "90x"}, dir.path());
    // Unlike the bare run, which ends with status 0, options without an input file make the
    // missing input an error with status 255. The value 90x itself is accepted, as
    // SettingsMessagesInOrder shows.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "No input file.\n" + usageText());
}

// The program checks the name it was run under. Names containing "cluster" report as cluster;
// seqkin2 reports as seqkin. readtool is refused, and so is Seqkin, so the check is
// case-sensitive.
TEST(SeqkinOptions, ProgramName) {
    TempDir dir;
    const struct {
        const char* name;
        bool accepted;
    } CASES[] = {{"cluster", true}, {"mycluster2", true}, {"seqkin2", true}, {"readtool", false}, {"Seqkin", false}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        const std::string link = dir.file(c.name);
        // A symlink in the temporary directory makes the link name reach the program as its run
        // name.
        ASSERT_EQ(symlink(testsupport::binPath("seqkin").c_str(), link.c_str()), 0);
        auto r = testsupport::runProgram(link, {"-version"});
        if (c.accepted) {
            EXPECT_EQ(r.status, 0);
            const std::string command = std::string(c.name).find("cluster") != std::string::npos ? "cluster" : "seqkin";
            EXPECT_EQ(r.err.rfind(command + " 2.7 ", 0), 0u);
        } else {
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.err, std::string("Error:  Unknown command name \"") + c.name + "\".\n");
        }
    }
}

// Mode conflicts are caught before any input is looked at. They print only the message, with no
// usage, and end with status 1. The modes are named in a fixed order whatever their order on the
// command line: -exact -complete is reported as "-complete and -exact".
TEST(SeqkinOptions, ConflictingModesEndWithStatus1) {
    TempDir dir;
    const struct {
        std::vector<std::string> args;
        std::string message;
    } CASES[] = {
        {{"-exact", "-complete"}, "The modes -complete and -exact are mutually exclusive.\n"},
        {{"-exact", "-ave", "-diff"}, "The modes -diff and -ave and -exact are mutually exclusive.\n"},
        {{"-artifact", "-diff"}, "The modes -diff and -artifact are mutually exclusive.\n"},
        {{"-pct", "95", "-exact"}, "The switches -pct and -exact are mutually exclusive.\n"},
        {{"-artifact", "-pct", "95"}, "The switches -pct and -artifact are mutually exclusive.\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = c.args;
        args.push_back("missing.fna");
        auto r = seqkin(args, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
    }
}

// A refused value ends the run with status 255 before the input file is checked. The
// default-percent message comes first unless -pct itself was given. The bounds tested are -pct 0
// and 101 and -sl 1 and 33, so the accepted range for -sl is 2..32.
TEST(SeqkinOptions, RefusedValuesEndWithStatus255) {
    TempDir dir;
    const std::string DEFAULT_PCT = "Doing percentage match with default of 90 percent.\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } CASES[] = {
        {{"-pct", "0"}, std::string("Percent not a percentage.\n") + SEE_USAGE},
        {{"-pct", "101"}, std::string("Percent not a percentage.\n") + SEE_USAGE},
        {{"-first", "-1"}, DEFAULT_PCT + "Number of clusters to output (-first) < 0.\n" + SEE_USAGE},
        {{"-cpu", "-1"}, DEFAULT_PCT + "Number of cpus to use < 0.\n" + SEE_USAGE},
        {{"-sl", "1"}, DEFAULT_PCT + "Seed length not in the range 2..32\n" + SEE_USAGE},
        {{"-sl", "33"}, DEFAULT_PCT + "Seed length not in the range 2..32\n" + SEE_USAGE},
        {{"-ss", "0"}, DEFAULT_PCT + "Seed step < 1.\n" + SEE_USAGE},
        {{"-minsf", "-1"}, DEFAULT_PCT + "Seed frequency count < 0.\n" + SEE_USAGE},
        {{"-from", "-2"}, DEFAULT_PCT + "-from switch has negative value.  Run with no arguments for usage.\n"},
        {{"-for", "-5"}, DEFAULT_PCT + "-for switch has negative value.  Run with no arguments for usage.\n"},
        {{"-mincs", "-3"}, DEFAULT_PCT + "Minimum cluster size (-mincs) < 0.\n" + SEE_USAGE},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args = c.args;
        args.push_back("missing.fna");
        auto r = seqkin(args, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
    }
}

// Accepted settings reach the input step (here a missing file): every
// message comes in the fixed order of the settings step.
TEST(SeqkinOptions, SettingsMessagesInOrder) {
    TempDir dir;
    // The expected warning is built from the number of online processors, so the -cpu 100000 cases
    // pass on any machine.
    const int cpus = (int)sysconf(_SC_NPROCESSORS_ONLN);
    // A -cpu value above the available count is lowered to that count with a warning, not refused.
    const std::string tooMany =
        "Number of cpus to use > available " + std::to_string(cpus) + "; setting to " + std::to_string(cpus) + "\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } CASES[] = {
        {{}, "Doing percentage match with default of 90 percent.\n"},
        {{"-pct", "100", "-sl", "32", "-ss", "1", "-from", "0", "-first", "0"}, ""},
        {{"-pct", "90x", "-sl", "2", "-minrl", "-5", "-mincs", "0"}, ""},
        {{"-cpu", "100000"}, "Doing percentage match with default of 90 percent.\n" + tooMany},
        {{"-complete", "-faster", "-merge", "-real"},
         "Doing percentage match with default of 90 percent.\n"
         "Consider using the -cpu switch to make things faster as well.\n"
         "-faster doesn't help non-single-link clustering at the moment.  Just so you know.\n"},
        {{"-fast", "-cpu", "0", "-minartlen", "20", "-merge"},
         "Doing percentage match with default of 90 percent.\n"
         "-minartlen switch only applies to -artifact clustering.  Ignoring.\n"
         "The -merge switch only applies to complete clustering.\n"},
        {{"-exact", "-norev", "-large", "-minsf", "3", "-ss", "4", "-sl", "8", "-cpu", "100000", "-fast", "-real"},
         "-real switch not valid for exact clustering mode.  Just so you know.\n"
         "-fast and -faster don't help exact match clustering.  Just so you know.\n"
         "-cpu not helpful for exact match clustering.  Just so you know.\n" + tooMany +
         "Exact clustering doesn't use seeds -- -sl switch redundant\n"
         "Exact clustering doesn't use seeds -- -ss switch redundant\n"
         "Exact clustering doesn't use seeds, just so you know -- ignoring the -minsf switch.\n"
         "Exact clustering is currently only forward -- ignoring the -norev switch.\n"
         "-large switch has no effect for exact match clustering.\n"},
        {{"-artifact", "-large", "-norev", "-faster", "-cpu", "2", "-real"},
         "-real switch not valid for artifact clustering mode.  Just so you know.\n"
         "-fast and -faster don't help artifact clustering.  Just so you know.\n"
         "-cpu not helpful for artifact clustering.  Just so you know.\n"
         "Artifact clustering is currently only forward -- ignoring the -norev switch.\n"
         "-large switch has no effect for artifact clustering.\n"},
        {{"-diff", "-quiet"}, ""},
        {{"-ave", "-sl", "33", "-pct", "0"}, std::string("Percent not a percentage.\n") + SEE_USAGE},
    };
    // Each case lists the settings messages in the order the settings step prints them. Values at
    // the edges of their ranges, such as -pct 100, -sl 2 or 32, -ss 1, and -from, -first and
    // -mincs 0, are accepted without any message. An explicit -pct also silences the
    // default-percent line. In the last case -pct 0 is refused before -sl 33 is looked at.
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> args = c.args;
        args.push_back("missing.fna");
        // Once the first input path is seen, later arguments are taken as input paths. Here -norev
        // is never applied as a switch; it is never reached because missing.fna fails first.
        args.push_back("-norev");  // after the first input: another input path
        auto r = seqkin(args, dir.path());
        EXPECT_EQ(r.status, 255);
        // Refused cases stop before the input step, so only accepted cases get the missing-file
        // text appended.
        const bool refused = c.err.find(SEE_USAGE) != std::string::npos;
        EXPECT_EQ(r.err, refused ? c.err : c.err + MISSING);
    }
    // An existing first input moves the failure to the second argument.
    testsupport::writeFile(dir.file("a.fna"), ">r1\nACGTACGTACGTACG\n");
    // With a.fna present, the input step moves on and fails on the next path, -norev, which it
    // treats as a file name.
    auto r = seqkin({"-exact", "a.fna", "-norev"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "File -norev does not seem to exist.\nUse with no arguments for usage.\n");
}
