// flowtrace never writes over the file it reads: an output that leads to the
// SFF file flowdump reads, or to the SCF file copied (by its name, a link,
// a hard link or a descriptor of /proc), is refused before flowdump runs
// and before the output is opened, status 255, naming both; the input keeps
// every byte. The file as opened is judged again before it is cut, so a
// name that comes to lead to the input while flowdump runs is refused too.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../flowdump/SffKit.h"
#include "TraceKit.h"

using namespace testsupport;

namespace {

const std::string ACC = "GXYZ12301ABCDE";
const std::string SCF = ".scf bytes of an earlier trace";

// Inputs in a fresh directory, with flowdump behind a script that leaves
// bin/ran when it runs, after a command of the test's (`beforeDump`):
//   r.sff (SFF), l.sff -> r.sff, h.sff (hard link), t.scf, lt.scf -> t.scf,
//   ht.scf (hard link), w/ (a working directory) beside sff_dir/f.sff and
//   chromat_dir/c.scf.
class Inputs {
public:
    explicit Inputs(const std::string& beforeDump = "") : sff_(sffkit::smallFile(sffkit::Layout())) {
        for (const char* sub : {"w", "sff_dir", "chromat_dir", "bin"}) mkdir(dir_.file(sub).c_str(), 0755);
        for (const char* name : {"r.sff", "sff_dir/f.sff"}) writeFile(dir_.file(name), sff_);
        for (const char* name : {"t.scf", "chromat_dir/c.scf"}) writeFile(dir_.file(name), SCF);
        bool ok = symlink("r.sff", dir_.file("l.sff").c_str()) == 0 && symlink("t.scf", dir_.file("lt.scf").c_str()) == 0 &&
                  link(dir_.file("r.sff").c_str(), dir_.file("h.sff").c_str()) == 0 &&
                  link(dir_.file("t.scf").c_str(), dir_.file("ht.scf").c_str()) == 0;
        if (!ok) throw std::runtime_error("cannot link the inputs in " + dir_.path());
        writeFile(dir_.file("bin/flowdump"), "#!/bin/sh\n: > \"$(dirname \"$0\")/ran\"\n" + beforeDump + "\nexec '" +
                                                 binPath("flowdump") + "' \"$@\"\n");
        chmod(dir_.file("bin/flowdump").c_str(), 0755);
    }

    // Lets "nobody" use and change every file, as its own.
    void handToNobody() const {
        for (const char* name : {"", "w", "sff_dir", "chromat_dir", "bin", "r.sff", "l.sff", "t.scf", "lt.scf",
                                 "sff_dir/f.sff", "chromat_dir/c.scf", "bin/flowdump"})
            ActingAsNobody::hand(*name ? dir_.file(name) : dir_.path());
    }

    // flowtrace as `user`, through the shell: `words` follow the program.
    // `cwd` is taken in the directory unless absolute.
    RunResult run(const std::string& user, const std::string& cwd, const std::string& words) const {
        RunOptions options;
        options.cwd = cwd.empty() ? dir_.path() : cwd[0] == '/' ? cwd : dir_.file(cwd);
        options.env = {"PATH=" + dir_.file("bin") + ":/usr/bin:/bin"};
        return runProgramAs(user, "/bin/sh", {"-c", "exec \"$0\" " + words, binPath("flowtrace")}, options);
    }

    // Every input as written, nothing added, and flowdump not run.
    void expectUntouched() const {
        EXPECT_EQ(readFile(dir_.file("r.sff")), sff_);
        EXPECT_EQ(readFile(dir_.file("sff_dir/f.sff")), sff_);
        EXPECT_EQ(readFile(dir_.file("t.scf")), SCF);
        EXPECT_EQ(readFile(dir_.file("chromat_dir/c.scf")), SCF);
        EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"bin", "chromat_dir", "h.sff", "ht.scf", "l.sff",
                                                                   "lt.scf", "r.sff", "sff_dir", "t.scf", "w"}));
        EXPECT_EQ(namesIn(dir_.file("w")), std::vector<std::string>());
        EXPECT_FALSE(pathExists(dir_.file("bin/ran")));
    }

    const TempDir& dir() const { return dir_; }
    const std::string& sff() const { return sff_; }

private:
    TempDir dir_;
    std::string sff_;
};

// Removes a file of the shared /tmp on every way out.
struct TmpFile {
    std::string path;
    ~TmpFile() { unlink(path.c_str()); }
};

}  // namespace

TEST(OutputIsInput, AnOutputThatLeadsToTheInputIsRefused) {
    const struct {
        const char* what;
        const char* cwd;
        std::string words;  // location, output and redirections
        const char* output;
        const char* input;
    } CASES[] = {
        {"sff: the input's own name", "", "sff:r.sff:" + ACC + " r.sff", "r.sff", "r.sff"},
        {"sff: reversed", "", "sff:-f:r.sff:" + ACC + " r.sff", "r.sff", "r.sff"},
        {"sff: a symbolic link to the input", "", "sff:r.sff:" + ACC + " l.sff", "l.sff", "r.sff"},
        {"sff: the input through a symbolic link", "", "sff:l.sff:" + ACC + " r.sff", "r.sff", "l.sff"},
        {"sff: a hard link to the input", "", "sff:r.sff:" + ACC + " h.sff", "h.sff", "r.sff"},
        {"sff: /proc/self/fd/3 appending to the input", "", "sff:r.sff:" + ACC + " /proc/self/fd/3 3>> r.sff",
         "/proc/self/fd/3", "r.sff"},
        {"sff: /dev/fd/3 appending to the input", "", "sff:r.sff:" + ACC + " /dev/fd/3 3>> r.sff", "/dev/fd/3",
         "r.sff"},
        {"sff: a path converted from :_:", "", "sff:.:_:r.sff:" + ACC + " r.sff", "r.sff", "./r.sff"},
        {"sff: the input found in ../sff_dir", "w", "sff:f.sff:" + ACC + " ../sff_dir/f.sff", "../sff_dir/f.sff",
         "../sff_dir/f.sff"},
        {"file: the input's own name", "", "file:t.scf t.scf", "t.scf", "t.scf"},
        {"file: a path converted from :_:", "", "file:.:_:t.scf t.scf", "t.scf", "./t.scf"},
        {"file: a hard link to the input", "", "file:t.scf ht.scf", "ht.scf", "t.scf"},
        {"file: /dev/stdout appending to the input", "", "file:t.scf /dev/stdout >> t.scf", "/dev/stdout", "t.scf"},
        {"plain: the input's own name", "", "t.scf t.scf", "t.scf", "t.scf"},
        {"plain: the input through a symbolic link", "", "lt.scf t.scf", "t.scf", "lt.scf"},
        {"plain: /dev/fd/3 appending to the input", "", "t.scf /dev/fd/3 3>> t.scf", "/dev/fd/3", "t.scf"},
        {"plain: the input found in ../chromat_dir", "w", "c.scf ../chromat_dir/c.scf", "../chromat_dir/c.scf",
         "../chromat_dir/c.scf"},
    };
    for (const char* user : {"", "nobody"}) {
        if (*user && !canRunAsNobody()) continue;
        for (const auto& c : CASES) {
            SCOPED_TRACE(std::string(c.what) + (*user ? " as nobody" : " as root"));
            Inputs inputs;
            if (*user) inputs.handToNobody();
            RunResult r = inputs.run(user, c.cwd, c.words);
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "Error:  Output file " + std::string(c.output) + " is the input file " + c.input + ".\n");
            inputs.expectUntouched();
        }
    }
}

// Without a second argument the output is /tmp/<location>: a location that
// leads there is refused as well. A link planted at that name is still not
// followed, and so leads to no input.
TEST(OutputIsInput, TheDefaultOutputThatIsTheInputIsRefused) {
    Inputs inputs;
    const std::string tag = std::to_string(getpid());
    const std::string scfName = "t" + tag + ".scf", sffName = "r" + tag + ".sff";
    const TmpFile plain{"/tmp/" + scfName}, copied{"/tmp/file:" + scfName},
        traced{"/tmp/sff:" + sffName + ":" + ACC};
    const struct {
        const char* what;
        std::string cwd;
        std::string location;
        std::string err;
    } CASES[] = {
        {"plain: the input in /tmp, run there", "/tmp", scfName,
         "Error:  Output file " + plain.path + " is the input file " + scfName + ".\n"},
        {"file: the input a link to the default output", "", "file:" + scfName,
         "Error:  Output file " + copied.path + " is the input file " + scfName + ".\n"},
        {"sff: the input a link to the default output", "", "sff:" + sffName + ":" + ACC,
         "Error:  Output file " + traced.path + " is the input file " + sffName + ".\n"},
    };
    writeFile(plain.path, SCF);
    writeFile(copied.path, SCF);
    writeFile(traced.path, inputs.sff());
    ASSERT_EQ(symlink(copied.path.c_str(), inputs.dir().file(scfName).c_str()), 0);
    ASSERT_EQ(symlink(traced.path.c_str(), inputs.dir().file(sffName).c_str()), 0);
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        RunResult r = inputs.run("", c.cwd, c.location);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(pathExists(inputs.dir().file("bin/ran")));
    }
    EXPECT_EQ(readFile(plain.path), SCF);
    EXPECT_EQ(readFile(copied.path), SCF);
    EXPECT_EQ(readFile(traced.path), inputs.sff());

    // A link at the default output to the input: the open does not follow it.
    unlink(copied.path.c_str());
    unlink(inputs.dir().file(scfName).c_str());
    writeFile(inputs.dir().file(scfName), SCF);
    ASSERT_EQ(symlink(inputs.dir().file(scfName).c_str(), copied.path.c_str()), 0);
    RunResult r = inputs.run("", "", "file:" + scfName);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Unable to write SCF file:  " + copied.path + "\n");
    EXPECT_EQ(readFile(inputs.dir().file(scfName)), SCF);
}

// flowdump opens the SFF file in a process of its own: the output is judged
// against what the input's name leads to after flowdump too, and as the
// file opened, so a name changed while flowdump runs cannot lead the trace
// over the input.
TEST(OutputIsInput, NamesChangedWhileFlowdumpRunsAreJudgedBeforeWriting) {
    const struct {
        const char* what;
        const char* beforeDump;  // run in the working directory before flowdump
        const char* kept;        // the file flowdump read, as it must stay
    } CASES[] = {
        {"the output becomes a hard link to the input", "ln -f r.sff o.scf", "r.sff"},
        {"the input's name comes to lead to the output", "mv r.sff kept.sff && ln o.scf r.sff", "o.scf"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        Inputs inputs(c.beforeDump);
        writeFile(inputs.dir().file("o.scf"), inputs.sff());
        RunResult r = inputs.run("", "", "sff:r.sff:" + ACC + " o.scf");
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, "Error:  Output file o.scf is the input file r.sff.\n");
        EXPECT_TRUE(pathExists(inputs.dir().file("bin/ran")));
        EXPECT_EQ(readFile(inputs.dir().file(c.kept)), inputs.sff());
    }
}

// What is not the input is written as before: another file, a link to one,
// the null device, a FIFO, standard output.
TEST(OutputIsInput, OtherOutputsAreWritten) {
    const struct {
        const char* what;
        std::string words;
        const char* output;  // the file that holds the result afterwards
        bool trace;          // a trace of the read, else a copy of t.scf
    } CASES[] = {
        {"sff: a trace to another file", "sff:r.sff:" + ACC + " o.scf", "o.scf", true},
        {"sff: a trace through a link to another file", "sff:l.sff:" + ACC + " w/o.scf", "w/o.scf", true},
        {"sff: the input appended to on another descriptor", "sff:r.sff:" + ACC + " o.scf 3>> r.sff", "o.scf", true},
        {"file: a copy to another name", "file:t.scf o.scf", "o.scf", false},
        {"plain: a copy through a link to the input", "lt.scf w/o.scf", "w/o.scf", false},
        {"file: a copy to /dev/fd/3 open on another file", "file:t.scf /dev/fd/3 3> o.scf", "o.scf", false},
        {"sff: a trace to the null device", "sff:r.sff:" + ACC + " /dev/null", "", true},
        {"file: a copy to a FIFO", "file:t.scf fifo & cat fifo > o.scf; wait $!", "o.scf", false},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        Inputs inputs;
        mkfifo(inputs.dir().file("fifo").c_str(), 0600);
        RunResult r = inputs.run("", "", c.words);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readFile(inputs.dir().file("r.sff")), inputs.sff());
        EXPECT_EQ(readFile(inputs.dir().file("t.scf")), SCF);
        if (!*c.output) continue;
        const std::string written = readFile(inputs.dir().file(c.output));
        if (c.trace)
            EXPECT_EQ(tracekit::decodeScf(written).bases.size(), 13u);
        else
            EXPECT_EQ(written, SCF);
    }
    // Standard output takes the trace where the output names it.
    Inputs inputs;
    RunResult r = inputs.run("", "", "sff:r.sff:" + ACC + " /dev/stdout");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(tracekit::decodeScf(r.out).ok);
}
