// flowtrace's command line, location strings, copy modes and failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TraceKit.h"

using namespace testsupport;
using namespace tracekit;

namespace {

// The exact usage text flowtrace prints on standard error for a wrong argument count or for
// --help; the usage cases compare it byte for byte.
const std::string USAGE = "Usage:  flowtrace [--help | --version] locationstring [flowset]\n";

std::string goodText() {
    // A well-formed flowdump report for a read with flows A 0.02, C 1.04, G 0.98 calling C and G;
    // failure cases feed it so that the read itself can never be the cause of the failure.
    return dumpText("ACG", {"0.02", "1.04", "0.98"}, {2, 3}, "CG", {30, 20});
}

// Name unique to this process for outputs that must land in /tmp.
std::string uniqueName(const std::string& stem) {
    // The process id keeps runs of this suite from sharing a name in the shared /tmp, e.g. pid
    // 4242 gives "flowtrace-test-4242.scf".
    return stem + "-" + std::to_string(getpid()) + ".scf";
}

}  // namespace

TEST(CommandLine, Failures) {
    TempDir dir;
    // in.scf is a readable source for the copy cases, and sub is a directory that cannot be opened
    // as an output file.
    writeFile(dir.file("in.scf"), std::string("scf bytes"));
    mkdir(dir.file("sub").c_str(), 0755);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string text;   // what the stand-in flowdump prints
        int dumpStatus;     // and its exit status
        bool noFlowdump;    // no flowdump on the search path
        std::string err;
    };
    // None of the parent directories exist, so opening this output must fail.
    const std::string missingOut = dir.file("no/such/dir/out.scf");
    const Case cases[] = {
        {"no arguments", {}, "", 0, false, USAGE},
        {"three arguments", {"a", "b", "c"}, "", 0, false, USAGE},
        {"help", {"--help"}, "", 0, false, USAGE},
        {"help before a location", {"--help", "x"}, "", 0, false, USAGE},
        {"sff without accession", {"sff:reads.sff", dir.file("o.scf")}, "", 0, false,
         "Error:  Invalid encoding of SFF read:  sff:reads.sff\n"},
        {"flowdump not on the path", {"sff:x.sff:ACC1", dir.file("o.scf")}, goodText(), 0, true,
         "Error:  Unable to read accno:  ACC1\n"},
        {"flowdump fails", {"sff:x.sff:ACC1", dir.file("o.scf")}, goodText(), 255, false,
         "Error:  Unable to read accno:  ACC1\n"},
        {"flowdump prints no read", {"sff:x.sff:ACC1", dir.file("o.scf")},
         "Common Header:\n  Flow Chars:    ACG\n", 0, false, "Error:  Unable to read accno:  ACC1\n"},
        {"SCF file missing", {"file:" + dir.file("none.scf"), dir.file("o.scf")}, "", 0, false,
         "Error:  Unable to open SCF file:  " + dir.file("none.scf") + "\n"},
        {"plain SCF path missing", {dir.file("none.scf"), dir.file("o.scf")}, "", 0, false,
         "Error:  Unable to open SCF file:  " + dir.file("none.scf") + "\n"},
        {"output not writable (copy)", {"file:" + dir.file("in.scf"), missingOut}, "", 0, false,
         "Error:  Unable to write SCF file:  " + missingOut + "\n"},
        {"output not writable (trace)", {"sff:x.sff:ACC1", missingOut}, goodText(), 0, false,
         "Error:  Unable to write SCF file:  " + missingOut + "\n"},
        {"output is a directory", {"cmd:echo:hi", dir.file("sub")}, "", 0, false,
         "Error:  Unable to write SCF file:  " + dir.file("sub") + "\n"},
        {"write fails", {"sff:x.sff:ACC1", "/dev/full"}, goodText(), 0, false,
         "Error:  Unable to write SCF file:  /dev/full\n"},
        {"copy write fails", {"file:" + dir.file("in.scf"), "/dev/full"}, "", 0, false,
         "Error:  Unable to write SCF file:  /dev/full\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFlowdump fake;
        fake.setOutput(c.text, c.dumpStatus);
        RunOptions options = fake.options(dir.path());
        // Replaces the first environment entry with a PATH that holds no flowdump, so the program
        // cannot be found at all.
        if (c.noFlowdump) options.env[0] = "PATH=/nonexistent";
        RunResult r = runProgram("flowtrace", c.args, options);
        // Every failure, the --help case included, exits with 255 and writes nothing on standard
        // output.
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        // A failed trace leaves no output file behind.
        EXPECT_FALSE(pathExists(dir.file("o.scf")));
    }
}

TEST(CommandLine, Version) {
    // --version also exits with 255; its text starts with "flowtrace " and ends in an empty line.
    RunResult r = runProgram("flowtrace", {"--version"});
    EXPECT_EQ(r.status, 255);
    // rfind with start position 0 only matches at the very beginning, so this tests for a prefix.
    EXPECT_EQ(r.out.rfind("flowtrace ", 0), 0u);
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");
}

// What flowdump is asked for: path and accession split from the location.
TEST(CommandLine, SffLocations) {
    TempDir dir;
    // data/here.sff exists and sff_dir does not, so the cases show a found relative path kept as
    // given and a missing one sent to ../sff_dir/.
    mkdir(dir.file("data").c_str(), 0755);
    mkdir(dir.file("run").c_str(), 0755);
    writeFile(dir.file("data/here.sff"), std::string("x"));
    // A file named "-n" makes the option-like path exist, so it is passed on as "./-n" rather than
    // redirected to sff_dir.
    writeFile(dir.file("-n"), std::string("x"));
    // The SFF path is the first field once ":_:" becomes "/", and the accession is all that
    // follows. "sff:x.sff:A:B" gives accession "A:B". "-f:" only counts as the reverse flag
    // directly after "sff:", so "here.sff:-f:ACC" keeps "-f:ACC" as the accession.
    const struct {
        const char* location;
        const char* args;
    } cases[] = {
        {"sff:data:_:here.sff:ACC1", "data/here.sff\nACC1\n"},
        {"sff:data:_:gone.sff:ACC1", "../sff_dir/data/gone.sff\nACC1\n"},
        {"sff:/abs/gone.sff:ACC1", "/abs/gone.sff\nACC1\n"},
        {"sff:-f:/abs/x.sff:ACC1", "/abs/x.sff\nACC1\n"},
        {"sff:x.sff:A:B", "../sff_dir/x.sff\nA:B\n"},
        {"sff:data:_:here.sff:-f:ACC", "data/here.sff\n-f:ACC\n"},
        // A path that looks like an option stays a path.
        {"sff:-n:ACC1", "./-n\nACC1\n"},
    };
    FakeFlowdump fake;
    fake.setOutput(goodText(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        RunResult r = runProgram("flowtrace", {c.location, dir.file("o.scf")}, fake.options(dir.path()));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(fake.args(), c.args);
    }
}

// Quotes, semicolons, $(...) and blanks reach flowdump intact; no shell runs them.
TEST(CommandLine, ShellCharactersReachFlowdumpIntact) {
    TempDir dir;
    const std::string evilPath = "we'ird; touch pwned1 \"$(touch pwned2)\" `touch pwned3`.sff";
    const std::string evilAcc = "AC'C;touch pwned4 $(touch pwned5) x";
    // The file must exist so that its path goes to flowdump unchanged rather than being redirected
    // to ../sff_dir.
    writeFile(dir.file(evilPath), std::string("x"));
    FakeFlowdump fake;
    fake.setOutput(goodText(), 0);
    RunResult r = runProgram("flowtrace", {"sff:" + evilPath + ":" + evilAcc, dir.file("o.scf")},
                             fake.options(dir.path()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fake.args(), evilPath + "\n" + evilAcc + "\n");
    // No pwned file may appear; any one of them would mean a shell had interpreted the quotes,
    // semicolons or substitutions.
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(pathExists(dir.file("pwned" + std::to_string(i)))) << i;
    EXPECT_TRUE(pathExists(dir.file("o.scf")));
}

TEST(CommandLine, CopyModes) {
    TempDir dir;
    std::string payload;
    // 7 is odd, so i*7 modulo 256 runs through all 256 byte values, zero included; a copy that
    // stopped at a NUL or altered any byte would not match.
    for (int i = 0; i < 5000; ++i) payload += char(i * 7);
    mkdir(dir.file("a").c_str(), 0755);
    mkdir(dir.file("bin").c_str(), 0755);
    mkdir(dir.file("w").c_str(), 0755);
    mkdir(dir.file("chromat_dir").c_str(), 0755);
    writeFile(dir.file("a/b.scf"), payload);
    writeFile(dir.file("chromat_dir/c.scf"), payload + "c");
    // A file literally named "a:_:b.scf" lets the cases tell the modes apart: "file:" turns ":_:"
    // into "/" and reads a/b.scf, while a plain path is taken literally.
    writeFile(dir.file("a:_:b.scf"), payload + "literal");
    // getit prints each of its arguments followed by '|', so "-x|ACC|" shows how the command words
    // were split.
    writeFile(dir.file("bin/getit"), std::string("#!/bin/sh\nprintf '%s|' \"$@\"\n"));
    chmod(dir.file("bin/getit").c_str(), 0755);
    const struct {
        const char* location;
        const char* cwd;
        std::string expect;
    } cases[] = {
        {"file:a:_:b.scf", "", payload},
        {"a:_:b.scf", "", payload + "literal"},
        {"a/b.scf", "", payload},
        {"c.scf", "w", payload + "c"},
        {"cmd:bin:_:getit:-x:ACC", "", "-x|ACC|"},
        {"cmd:printf:'%s':\"a;b\"", "", "a;b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        // An empty cwd runs in the temporary directory itself; "w" has no c.scf, so that case
        // shows the lookup in ../chromat_dir.
        std::string cwd = *c.cwd ? dir.file(c.cwd) : dir.path();
        RunResult r = runProgram("flowtrace", {c.location, dir.file("o.scf")}, RunOptions{"", cwd, {}, {}});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readFile(dir.file("o.scf")), c.expect);
    }
}

// Without an output argument the file is /tmp/<location>, and a symbolic
// link planted at that name is not followed.
TEST(CommandLine, DefaultOutputInTmp) {
    TempDir dir;
    const std::string name = uniqueName("flowtrace-test");
    writeFile(dir.file(name), std::string("payload"));
    const std::string location = "file:" + name;
    const std::string out = "/tmp/" + location;
    // Removes any file left at this name by an earlier process with the same pid.
    unlink(out.c_str());

    RunResult r = runProgram("flowtrace", {location}, RunOptions{"", dir.path(), {}, {}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(out), "payload");
    unlink(out.c_str());

    // The link points at a file that does not exist yet; it must still be absent afterwards, so
    // the write is refused without following the link.
    ASSERT_EQ(symlink(dir.file("victim").c_str(), out.c_str()), 0);
    r = runProgram("flowtrace", {location}, RunOptions{"", dir.path(), {}, {}});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Unable to write SCF file:  " + out + "\n");
    EXPECT_FALSE(pathExists(dir.file("victim")));
    unlink(out.c_str());

    // "--help" in second place names the output file.
    r = runProgram("flowtrace", {location, "--help"}, RunOptions{"", dir.path(), {}, {}});
    // The second argument is always the output path, so "--help" there is a file name and the copy
    // lands in a file called --help.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("--help")), "payload");
}

// A command that cannot be started (no descriptors left for its pipe).
TEST(CommandLine, CommandCannotStart) {
    TempDir dir;
    // The shell closes descriptors 3 to 9 and limits open files to 4 before running flowtrace.
    // With 0 to 2 still open, only one slot is free, too few for the two ends of a pipe, so the
    // command cannot be started.
    RunResult r = runProgram("/bin/sh", {"-c", "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; ulimit -n 4; exec \"$0\" cmd:bin:_:getit:-x o.scf",
                              binPath("flowtrace")},
                             RunOptions{"", dir.path(), {}, {}});
    EXPECT_EQ(r.status, 255);
    // The cmd location is reported as an SCF file that could not be opened, with ":_:" already
    // converted to "/".
    EXPECT_EQ(r.err, "Error:  Unable to open SCF file:  bin/getit:-x\n");
    EXPECT_FALSE(pathExists(dir.file("o.scf")));
}

// A source that fails part way is an error, never an empty or cut trace:
// the output (here a file from an earlier run) is gone afterwards. The
// shell's own report of a command it cannot run may precede the message.
TEST(CommandLine, FailedSourceLeavesNoOutput) {
    TempDir dir;
    mkdir(dir.file("bin").c_str(), 0755);
    mkdir(dir.file("sub").c_str(), 0755);
    writeFile(dir.file("bin/noexec"), std::string("#!/bin/sh\nprintf x\n"));
    // Mode 0644 leaves the script without execute permission, so the command cannot be run.
    chmod(dir.file("bin/noexec").c_str(), 0644);
    const struct {
        const char* what;
        const char* location;
        const char* err;  // the tail of standard error
    } cases[] = {
        {"command not found", "cmd:no-such-flowtrace-cmd:ACC",
         "Error:  SCF command failed:  no-such-flowtrace-cmd:ACC\n"},
        {"command not executable", "cmd:bin:_:noexec", "Error:  SCF command failed:  bin/noexec\n"},
        {"non-zero exit after output", "cmd:sh:-c:'printf partial; exit 3'",
         "Error:  SCF command failed:  sh:-c:'printf partial; exit 3'\n"},
        {"killed after output", "cmd:sh:-c:'printf partial; kill -9 $$'",
         "Error:  SCF command failed:  sh:-c:'printf partial; kill -9 $$'\n"},
        {"file source unreadable", "file:sub", "Error:  Unable to read SCF file:  sub\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier trace is written before each case, so the check below proves flowtrace
        // removes it and not merely that none was created.
        writeFile(dir.file("o.scf"), std::string("earlier trace"));
        RunResult r = runProgram("flowtrace", {c.location, "o.scf"}, RunOptions{"", dir.path(), {}, {}});
        EXPECT_EQ(r.status, 255);
        const std::string tail = c.err;
        // Asserting first keeps the size subtraction below from wrapping, which would make substr
        // throw.
        ASSERT_GE(r.err.size(), tail.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(pathExists(dir.file("o.scf")));
    }
}
