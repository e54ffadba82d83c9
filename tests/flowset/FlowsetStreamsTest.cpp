// flowset's outputs and inputs that are not plain files: an SFF output is
// written whole or refused before its first byte; an SFF input that can be
// read only once (standard input, a pipe, a FIFO, a terminal) is refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FlowsetFixtures.h"
#include "StandardOutputCases.h"

using namespace flowsettest;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::binPath;
using testsupport::pathExists;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::writeFile;

namespace {

std::string unseekable(const std::string& path) {
    return "Error:  The SFF output must be seekable (its header is completed last), not a pipe, FIFO, socket or "
           "terminal:  " + path + "\n";
}
std::string appended(const std::string& path) {
    return "Error:  The SFF output must start at the beginning of its file, not be appended to it:  " + path + "\n";
}
std::string pastStart(long long at, const std::string& path) {
    return "Error:  The SFF output must start at the beginning of its file, not at byte " + std::to_string(at) +
           " of it:  " + path + "\n";
}
// In the words of every output written in place on standard output.
std::string standardOutput(const std::string& path) {
    return "Error:  Output file " + path + " is standard output and cannot be replaced:  it names an open descriptor, "
           "which is written where it stands.\n";
}
std::string streamInput(const std::string& path) {
    return "Error:  SFF input must be a file, not a pipe, FIFO, socket or terminal:  " + path + "\n";
}
const char* STANDARD_INPUT = "Error:  SFF input must be a file, not standard input:  -\n";

// Reads whose first bases after the key are the MID1 barcode of the
// default scheme, so that -s writes them to the MID1 output.
File midReads() {
    File f;
    for (const char* name : {"M1a", "M1b"}) {
        Read r = makeRead(name, "TCAGCGAATGCTGCGATTACAGGATTACATTTGGCAGG", f.numFlows);
        r.clips[0] = 5;
        f.reads.push_back(r);
    }
    return f;
}

// flowset run by the shell, for the redirections under test: $0 is the
// program, $1.. the arguments after the script.
RunResult shell(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-c", script, binPath("flowset")};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram("/bin/sh", all);
}

// A pseudo-terminal's device path; the master stays open in `master`.
std::string openTerminal(int& master) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "";
    const char* name = ptsname(master);
    return name ? name : "";
}

// Bytes waiting in a descriptor opened non-blocking.
std::string waiting(int fd) {
    std::string bytes;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, size_t(n));
    return bytes;
}

}  // namespace

// Standard output or a descriptor reached through /dev/stdout or /dev/fd/N:
// the file keeps what it held, nothing reaches a pipe, and the status says
// the run failed.
TEST(FlowsetStreams, SffOutputsThatCannotBeReadBackAreRefusedUnopened) {
    TempDir dir;
    const std::string in = write(dir, "a.sff", midReads());
    const std::string target = dir.file("target");
    const struct {
        const char* name;
        const char* script;
        std::string before, after, err;
    } CASES[] = {
        {"standard output in append mode", "exec \"$0\" -o /dev/stdout \"$1\" >> \"$2\"", "kept\n", "kept\n",
         appended("/dev/stdout")},
        {"a descriptor in append mode", "exec \"$0\" -o /dev/fd/3 \"$1\" 3>> \"$2\"", "kept\n", "kept\n",
         appended("/dev/fd/3")},
        {"a descriptor in append mode, named through the thread's table",
         "exec \"$0\" -o /proc/thread-self/fd/3 \"$1\" 3>> \"$2\"", "kept\n", "kept\n",
         appended("/proc/thread-self/fd/3")},
        {"standard output past the file's start", "{ printf 'x\\n'; \"$0\" -o /dev/stdout \"$1\"; } > \"$2\"", "",
         "x\n", pastStart(2, "/dev/stdout")},
        {"standard output, which the progress lines share", "exec \"$0\" -o /dev/stdout \"$1\" > \"$2\"", "", "",
         standardOutput("/dev/stdout")},
        {"standard error, which the error lines share", "exec \"$0\" -o /dev/stderr \"$1\" 2> \"$2\"", "",
         "Error:  Output file /dev/stderr is standard error and cannot be replaced:  it names an open descriptor, "
         "which is written where it stands.\n",
         ""},
        {"a pipe", "{ \"$0\" -o /dev/stdout \"$1\"; echo $? > \"$2.status\"; } | cat > \"$2\"; exit $(cat \"$2.status\")",
         "", "", unseekable("/dev/stdout")},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        writeFile(target, c.before);
        RunResult r = shell(c.script, {in, target});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readFile(target), c.after);
    }
}

// Standard output that takes no line (a full device) fails the run, and the
// output is not written.
TEST(FlowsetStreams, StandardOutputThatCannotBeWrittenStopsTheRun) {
    TempDir dir;
    const std::string in = write(dir, "a.sff", midReads());
    const std::string out = dir.file("out.sff");
    RunResult r = shell("exec \"$0\" -o \"$2\" \"$1\" > /dev/full", {in, out});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Unable to write to standard output.\n");
    EXPECT_FALSE(pathExists(out));
}

// Devices and FIFOs named by path, and a split output that is a FIFO: the
// refusal comes before anything is written into them.
TEST(FlowsetStreams, SffOutputToAFifoOrTerminalIsRefusedUnwritten) {
    TempDir dir;
    const std::string in = write(dir, "a.sff", midReads());
    const std::string fifo = dir.file("out.sff");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Held open for reading, so that a writer would not wait for a reader.
    int reader = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    RunResult r = flowset({"-o", fifo, in});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, unseekable(fifo));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(waiting(reader), "");

    // One output per MID: the MID1 output is the FIFO, refused before any
    // input is read, as the single output is.
    const std::string split = dir.file("split.MID1.sff");
    ASSERT_EQ(mkfifo(split.c_str(), 0600), 0);
    int splitReader = open(split.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(splitReader, 0);
    r = flowset({"-s", "-o", dir.file("split.sff"), in});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, unseekable(split));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(waiting(splitReader), "");
    close(splitReader);
    close(reader);

    int master = -1;
    const std::string terminal = openTerminal(master);
    if (terminal.empty()) GTEST_SKIP() << "no pseudo-terminal";
    r = flowset({"-o", terminal, in});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, unseekable(terminal));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(waiting(master), "");
    close(master);
}

// A socket, named, through a descriptor open on one, or where one MID's
// output goes, is refused in the same words before any input is read.
TEST(FlowsetStreams, SffOutputToASocketIsRefusedUnwritten) {
    TempDir dir;
    const std::string in = write(dir, "a.sff", midReads());
    const int sock = testsupport::boundSocket(dir.file("out.sff"));
    const int splitSock = testsupport::boundSocket(dir.file("split.MID1.sff"));
    ASSERT_GE(sock, 0);
    ASSERT_GE(splitSock, 0);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const std::string viaFd = "/dev/fd/" + std::to_string(pair[0]);  // inherited by flowset
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string refused;
    } CASES[] = {
        {"named", {"-o", dir.file("out.sff"), in}, dir.file("out.sff")},
        {"through a descriptor", {"-o", viaFd, in}, viaFd},
        {"one MID's output", {"-s", "-o", dir.file("split.sff"), in}, dir.file("split.MID1.sff")},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        RunResult r = flowset(c.args);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, unseekable(c.refused));
        EXPECT_EQ(r.out, "");
    }
    close(pair[0]);
    char byte;
    EXPECT_EQ(read(pair[1], &byte, 1), 0);  // nothing came through
    for (int fd : {sock, splitSock, pair[1]}) close(fd);
}

// What the refusals must not take away: a descriptor open at the start of
// a regular file, and the null device, still take the SFF file; runs that
// write no SFF file do not judge the output.
TEST(FlowsetStreams, OutputsThatTakeAWholeFileStillWork) {
    TempDir dir;
    const std::string in = write(dir, "a.sff", midReads());
    RunResult want = flowset({"-o", dir.file("want.sff"), in});
    ASSERT_EQ(want.status, 0) << want.err;
    const std::string sff = readFile(dir.file("want.sff"));
    const std::string target = dir.file("target");
    const struct {
        const char* name;
        const char* script;
        std::string before;
    } CASES[] = {
        {"a new file through a descriptor", "exec \"$0\" -o /dev/fd/3 \"$1\" 3> \"$2\"", ""},
        {"a longer file opened for reading and writing", "exec \"$0\" -o /dev/fd/3 \"$1\" 3<> \"$2\"",
         std::string(3 * sff.size(), 'z')},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        writeFile(target, c.before);
        RunResult r = shell(c.script, {in, target});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, want.out);
        EXPECT_EQ(readFile(target), sff);
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-o", "/dev/null", in}, {"-si", "-o", "/dev/stdout", in},
          {"-volumecheck", "-o", "/dev/stdout", in}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        RunResult r = flowset(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
    RunResult r = shell("exec \"$0\" -o /dev/stdout \"$1\" > /dev/null", {in});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// An output named by a descriptor is written where the descriptor stands:
// when that is one of the inputs, writing it would cut the bytes still to be
// read, so the run is refused before anything is read or written.
TEST(FlowsetStreams, OutputThroughADescriptorOnAnInputIsRefused) {
    TempDir dir;
    const std::string first = write(dir, "a.sff", midReads());
    const std::string in = write(dir, "in.sff", midReads());
    const std::string bytes = readFile(in);
    ASSERT_EQ(symlink("/dev/fd/3", dir.file("link").c_str()), 0);
    const struct {
        const char* output;
        const char* script;  // $0 is flowset, $1 and $2 the inputs
    } CASES[] = {
        {"/dev/fd/3", "exec \"$0\" -o /dev/fd/3 \"$1\" \"$2\" 3<> \"$2\""},
        {"/proc/self/fd/3", "exec \"$0\" -o /proc/self/fd/3 \"$1\" \"$2\" 3<> \"$2\""},
        {"/dev/stdin", "exec \"$0\" -o /dev/stdin \"$1\" \"$2\" < \"$2\""},
        {"link", "cd \"$(dirname \"$2\")\" && exec \"$0\" -o link \"$1\" \"$2\" 3<> \"$2\""},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.output);
        RunResult r = shell(c.script, {first, in});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, "Error:  Output file " + std::string(c.output) + " is the input file " + in +
                             " and cannot be replaced:  it names an open descriptor, which is written where it "
                             "stands.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readFile(in), bytes);
    }
}

// Each input is checked, then read again: one that gives its bytes only
// once is refused by name, with the usual input-error status, before any
// read is taken and without waiting for a writer.
TEST(FlowsetStreams, SffInputMustBeAFile) {
    TempDir dir;
    const std::string in = write(dir, "a.sff", midReads());
    const std::string out = dir.file("out.sff");
    const std::string fifo = dir.file("in.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TempDir withDash;
    write(withDash, "a.sff", midReads());
    File dashed;
    dashed.reads.push_back(makeRead("B1", "TCAGGATTACA", dashed.numFlows));
    write(withDash, "-", dashed);
    const struct {
        const char* name;
        RunResult r;
        std::string err;
    } CASES[] = {
        {"- among the options", flowset({"-o", out, "-", in}, dir.path()), STANDARD_INPUT},
        {"- among the inputs", flowset({"-o", out, in, "-"}, dir.path()), STANDARD_INPUT},
        {"- among the options beside a file named -", flowset({"-o", out, "-", "a.sff"}, withDash.path()),
         STANDARD_INPUT},
        {"- among the inputs beside a file named -", flowset({"-o", out, "a.sff", "-"}, withDash.path()),
         STANDARD_INPUT},
        {"- with a MID list beside a file named -", flowset({"-o", out, "a.sff", "MID1@-"}, withDash.path()),
         STANDARD_INPUT},
        {"/dev/stdin on a pipe", shell("cat \"$1\" | \"$0\" -o \"$2\" /dev/stdin", {in, out}),
         streamInput("/dev/stdin")},
        // A writer holds the FIFO open and never writes: a reader of it
        // would wait until killed.
        {"a FIFO", shell("exec 3<> \"$1\"; exec timeout 20 \"$0\" -o \"$2\" \"$1\"", {fifo, out}), streamInput(fifo)},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.r.status, 255);
        EXPECT_EQ(c.r.err, c.err);
        EXPECT_EQ(c.r.out, "");
        EXPECT_FALSE(pathExists(out));
    }

    int master = -1;
    const std::string terminal = openTerminal(master);
    if (terminal.empty()) GTEST_SKIP() << "no pseudo-terminal";
    // A reader of the terminal would wait for someone to type.
    RunResult r = shell("exec timeout 20 \"$0\" -o \"$2\" \"$1\"", {terminal, out});
    close(master);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, streamInput(terminal));
    EXPECT_FALSE(pathExists(out));
}

// A file behind /dev/stdin, a file named "-" given as ./- and an empty
// device are read as before.
TEST(FlowsetStreams, InputsThatAreFilesAreReadAsBefore) {
    TempDir dir;
    const std::string in = write(dir, "a.sff", midReads());
    RunResult want = flowset({"-o", dir.file("want.sff"), in});
    ASSERT_EQ(want.status, 0) << want.err;

    RunResult r = shell("exec \"$0\" -o \"$2\" /dev/stdin < \"$1\"", {in, dir.file("out.sff")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, want.out);
    EXPECT_EQ(readFile(dir.file("out.sff")), readFile(dir.file("want.sff")));

    File other;
    other.reads.push_back(makeRead("B1", "TCAGGATTACA", other.numFlows));
    write(dir, "-", other);
    r = flowset({"-o", "both.sff", "a.sff", "./-"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names(readBack(dir.file("both.sff"))), (std::vector<std::string>{"M1a", "M1b", "B1"}));

    r = flowset({"-o", dir.file("null.sff"), "/dev/null"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Unable to read SFF file:  /dev/null\n");
}

// No line of a run goes into a file the run reads: a standard output that
// is an SFF input (through a link too, a run directory's region file,
// named as it is in the run directory) or a file an option names refuses
// the run before its first line, and nothing is written. Any other standard
// output takes the lines as before.
TEST(FlowsetStreams, StandardOutputOnAnInputIsRefused) {
    const auto setUp = [](const TempDir& dir) {
        write(dir, "reads.sff", midReads());
        write(dir, "other.sff", midReads());
        writeFile(dir.file("list.txt"), "M1a\n");
        writeFile(dir.file("mids.parse"), "VQMIDS {\n   MID = MID1, CGAATGCTGC, 0;\n}\n");
        ASSERT_EQ(mkdir(dir.file("R").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(dir.file("R/sff").c_str(), 0755), 0);
        writeFile(dir.file("R/analysisParms.parse"), "");
        write(dir, "R/sff/GXYZ12301.sff", midReads());
        File second;
        second.reads.push_back(makeRead("B1", "TCAGGATTACA", second.numFlows));
        write(dir, "second.sff", second);
        ASSERT_EQ(symlink("../../second.sff", dir.file("R/sff/GXYZ12302.sff").c_str()), 0);
    };
    using testsupport::standardOutputInputError;
    const std::vector<testsupport::StandardOutputCase> CASES = {
        {"appended to the input", "exec \"$0\" -o x.sff reads.sff >> reads.sff", 255,
         standardOutputInputError("reads.sff")},
        {"written over the input", "exec \"$0\" -o x.sff reads.sff 1<> reads.sff", 255,
         standardOutputInputError("reads.sff")},
        {"the input through a symbolic link", "ln -s reads.sff l.sff && exec \"$0\" -o x.sff l.sff 1<> reads.sff",
         255, standardOutputInputError("l.sff")},
        {"the second input through a hard link",
         "ln reads.sff h.sff && exec \"$0\" -o x.sff other.sff h.sff >> reads.sff", 255,
         standardOutputInputError("h.sff")},
        {"the region file of a run directory", "exec \"$0\" -o x.sff R >> R/sff/GXYZ12301.sff", 255,
         standardOutputInputError("<dir>/R/sff/GXYZ12301.sff")},
        {"the region file, the run directory given through a link",
         "ln -s R L && exec \"$0\" -o x.sff L/ >> R/sff/GXYZ12301.sff", 255,
         standardOutputInputError("<dir>/R/sff/GXYZ12301.sff")},
        {"a region file that is a link to it, with a region list", "exec \"$0\" -o x.sff 2:R >> second.sff", 255,
         standardOutputInputError("<dir>/R/sff/GXYZ12302.sff")},
        {"the accession list", "exec \"$0\" -o x.sff -i list.txt reads.sff >> list.txt", 255,
         standardOutputInputError("list.txt (-i)")},
        {"the MID configuration file", "exec \"$0\" -mcf mids.parse -si reads.sff >> mids.parse", 255,
         standardOutputInputError("mids.parse (-mcf)")},
    };
    runStandardOutputCases("flowset", CASES, setUp,
                           {"reads.sff", "other.sff", "second.sff", "list.txt", "mids.parse", "R/sff/GXYZ12301.sff"},
                           {"x.sff", "x.sff.workspace"}, "\"$0\" -o x.sff -i list.txt -mcf mids.parse R");
}
