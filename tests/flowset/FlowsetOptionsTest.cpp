// flowset's command line: usage, version, option errors and their statuses.
#include <gtest/gtest.h>

#include "FlowsetFixtures.h"

using namespace flowsettest;
using testsupport::TempDir;

// Each of the four argument lists makes flowset print its usage to standard error, exit with 255
// and write nothing to standard output: no arguments, only an output, --help alone, and --help
// between other options and a name.
TEST(FlowsetOptions, UsageAndVersion) {
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"-o", "out.sff"}, {"--help"}, {"-r", "--help", "x"}}) {
        auto r = flowset(args);
        EXPECT_EQ(r.status, 255);
        // rfind with position 0 matches only at the start, so standard error must open with
        // exactly these lines, through the -r option.
        EXPECT_EQ(r.err.rfind("Usage:  flowset [options...] [MIDList@][flowset | datadir]...\nOptions:\n"
                              "       -r               Rescore the reads using the phred-based quality scores\n",
                              0),
                  0u);
        // Further on, the -nmft line must be followed by a blank line and then an indented line.
        EXPECT_NE(r.err.find("       -nmft            Do not write a manifest into the SFF file\n\n   "),
                  std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    // --version also exits with 255, but writes to standard output: a line starting "flowset " and
    // ending the output with two newlines.
    auto r = flowset({"--version"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out.rfind("flowset ", 0), 0u);
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");
}

// Each case is run after "-o out.sff" in the temporary directory, so an output is always named and
// only the listed arguments decide the error.
TEST(FlowsetOptions, ErrorsAndStatuses) {
    TempDir dir;
    File f;
    f.reads.push_back(makeRead("A1", "TCAGTTGA", f.numFlows));
    std::string in = write(dir, "a.sff", f);
    const struct {
        std::vector<std::string> args;
        std::string err;
    } CASES[] = {
        {{"-x", in}, "Error:  Invalid option:  -x\n"},
        {{in, "-o"}, ""},  // options end at the first input
        {{"-c", "x", in}, "Error:  Invalid -c value:  x\n"},
        {{"-c", "16001", in}, "Error:  Invalid -c value:  16001\n"},
        {{"-pick", "5x", in}, "Error:  Invalid -pick value:  5x\n"},
        {{"-pickb", "k", in}, "Error:  Invalid -pick value:  k\n"},
        {{"-pickr", "1q", in}, "Error:  Invalid -pickr value:  1q\n"},
        {{"-s", "-si", in}, "Error:  Cannot use together -s and -si options.\n"},
        {{"-pick", "10", "-pickr", "2", in}, "Error:  Options -rndbases and -rndreads are mutually exclusuve.\n"},
        {{"-s", "-pickr", "2", in},
         "Error:  Cannot combine MID split operation together with -rndbases or -rndreads options.\n"},
        {{"-umid", "none", in}, "Error:  The -umid option is valid only with -s or -si options.\n"},
        {{"-mcf", dir.file("nomcf"), in}, "Error:  Cannot find multiplex configuration file:  " + dir.file("nomcf") + "\n"},
        {{"-r", "-rcf", dir.file("norcf"), in},
         "Error:  Cannot find the rescore configuration file (quality score lookup table):  " + dir.file("norcf") + "\n"},
        {{"-s", in, "MID1@" + in}, "Error:  Cannot combine MID split operation with MID filtering of the command-line files.\n"},
        {{"-i", dir.file("noinc"), in}, "Error:  Unable to open include/exclude file:  " + dir.file("noinc") + "\n"},
        {{"-t", dir.file("notrim"), in}, "Error:  Unable to open accno/trim file:  " + dir.file("notrim") + "\n"},
    };
    for (const auto& c : CASES) {
        // Every case has at least two arguments, so the trace names the option and the argument
        // after it.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args = {"-o", dir.file("out.sff")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = flowset(args, dir.path());
        // An empty expected error marks the case where "-o" follows the input.
        if (c.err.empty()) {
            // "-o" after the input is an input itself, and not an SFF file.
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.err, "Error:  File/Directory not found:  -o\n");
            continue;
        }
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        // A refused run must leave no out.sff behind, so each of these errors is found before the
        // output is made.
        EXPECT_FALSE(testsupport::pathExists(dir.file("out.sff")));
    }
}

TEST(FlowsetOptions, SchemeArgumentIsOptional) {
    TempDir dir;
    File f;
    f.reads.push_back(makeRead("A1", "TCAGTTGA", f.numFlows));
    std::string x = write(dir, "x.sff", f);
    // y holds the same read under another name, so the two inputs differ.
    f.reads[0].name = "B1";
    std::string y = write(dir, "y.sff", f);
    // x.sff exists: default scheme, both inputs.
    auto r = flowset({"-si", x, y}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  MID1:  0 reads\n"), std::string::npos) << r.out;
    // A name that is no file is the scheme; the MID layer judges it.
    r = flowset({"-si", "nosuchscheme", y}, dir.path());
    // An unknown scheme exits with 255 before any progress line reaches standard output.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
}
