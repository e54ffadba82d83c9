// Inputs are opened by the names given, so the kernel judges every link on
// the way as it would for any program: while it protects links, an input
// behind another user's link in a sticky directory that anyone may write is
// refused, naming the link, before anything is loaded or written; the
// inputs it lets through, and the ones it does not find, read and end as
// before. Each name is looked up once: the file found is the one checked,
// loaded and compared with the outputs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <stdexcept>

#include "SeqkinFixtures.h"
#include "SeqkinPausedRun.h"
#include "StickyLinks.h"

using namespace seqkintest;
using testsupport::forbiddenInputError;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

const uid_t NOBODY = 65534;  // owns the sticky directory: its links are followed

const std::string READS = ">a\nACGTACGTTGCAACGTAGGCTAGCTAGGATCGATCGGATCCGATGCATGCAAGGCTTAACG\n"
                          ">b\nACGTACGTTGCAACGTAGGCTAGCTAGGATCGATCGGATCCGATGCATGCAAGGCTTAACG\n";

// A quality file for READS: 30 for each of the 61 bases of both reads.
std::string readsQuals() {
    return testsupport::qualText({{"a", std::vector<int>(61, 30)}, {"b", std::vector<int>(61, 30)}});
}

testsupport::RunResult seqkinAs(const std::string& user, const std::vector<std::string>& args, const TempDir& dir) {
    testsupport::RunOptions options;
    options.cwd = dir.path();
    return testsupport::runProgramAs(user, "seqkin", args, options);
}

// A directory whose absolute name is longer than PATH_MAX, which `dir`
// reaches as "a/b" through two links: a chain of 8 directories of 250
// characters moved into the bottom of a chain of 10. Each chain's name fits
// PATH_MAX: they are made apart and put apart again for their removal.
class DeepDirectory {
public:
    explicit DeepDirectory(const TempDir& dir) : dir_(dir), upper_(chain(10)), lower_(chain(8)) {
        bool ok = makeChain(dir.path(), upper_) && makeChain(dir.path(), "h/" + lower_);
        ok = ok && rename(dir.file("h").c_str(), dir.file(upper_ + "/h").c_str()) == 0;
        ok = ok && symlink(upper_.c_str(), dir.file("a").c_str()) == 0 &&
             symlink(("h/" + lower_).c_str(), dir.file(upper_ + "/b").c_str()) == 0;
        if (!ok) throw std::runtime_error("cannot make a directory deeper than PATH_MAX in " + dir.path());
    }
    ~DeepDirectory() { rename(dir_.file(upper_ + "/h").c_str(), dir_.file("h").c_str()); }
    // Its short name, and its absolute name: too long to open.
    std::string shortName() const { return dir_.file("a/b"); }
    std::string absoluteName() const { return resolved(dir_.path()) + "/" + upper_ + "/h/" + lower_; }
    // Writes `name` in it (by the links).
    void write(const std::string& name, const std::string& bytes) const {
        writeFile(shortName() + "/" + name, bytes);
    }

private:
    static std::string chain(int depth) {
        std::string names;
        for (int i = 0; i < depth; ++i) names += (i ? "/" : "") + std::string(250, char('c' + i % 2));
        return names;
    }
    static bool makeChain(const std::string& at, const std::string& names) {
        for (size_t end = names.find('/'); ; end = names.find('/', end + 1)) {
            if (mkdir((at + "/" + names.substr(0, end)).c_str(), 0755) != 0) return false;
            if (end == std::string::npos) return true;
        }
    }

    const TempDir& dir_;
    const std::string upper_, lower_;
};

// Makes in `dir` a chain of directories whose absolute name is `length`
// characters long, reached from `dir` as "s" through a link: files beside
// a name that nearly fills PATH_MAX are written by that short name. Its
// absolute name, or "" when it cannot be made.
std::string directoryOfLength(const TempDir& dir, size_t length) {
    std::string at = resolved(dir.path()), chain;
    if (at.size() + 2 > length) return "";
    while (length - at.size() > 1) {
        const size_t room = length - at.size() - 1;
        const std::string name(room > 250 ? 200 : room, 'd');
        chain += (chain.empty() ? "" : "/") + name;
        at += "/" + name;
        if (mkdir(at.c_str(), 0755) != 0) return "";
    }
    if (at.size() != length || symlink(chain.c_str(), dir.file("s").c_str()) != 0) return "";
    return at;
}

}  // namespace

// As root and as a user who is not root. Where the output names the file
// the link leads to, reading the input through the link would also cut it.
TEST(SeqkinInputLinks, InputsBehindALinkTheUserMayNotFollowAreRefused) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    testsupport::KernelProtection protection("protected_symlinks", 1);
    if (!protection.set()) GTEST_SKIP() << "cannot turn the protection of links on";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    writeFile(dir.file("big.fna"), READS);
    writeFile(dir.file("reads.sff"), sffBytes({{"r1", READS.substr(3, 60)}, {"r2", READS.substr(3, 60)}}).data());
    for (const char* name : {"big.fna", "reads.sff"}) ASSERT_EQ(chmod(dir.file(name).c_str(), 0666), 0);
    testsupport::makeStickyLinks(dir, "s",
                                 {{"in.fna", "../big.fna", testsupport::ANOTHER_USER},
                                  {"in.sff", "../reads.sff", testsupport::ANOTHER_USER},
                                  {"own.fna", "../big.fna", NOBODY}});
    ASSERT_EQ(symlink("s/in.fna", dir.file("chain.fna").c_str()), 0);
    ASSERT_EQ(symlink("s/in.fna/", dir.file("slash.fna").c_str()), 0);  // the kernel judges s/in.fna
    const auto want = seqkinAs("", {"-exact", "-o", "out.fna", "big.fna"}, dir);
    ASSERT_EQ(want.status, 0) << want.err;
    ASSERT_EQ(rename(dir.file("out.fna").c_str(), dir.file("want.fna").c_str()), 0);

    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string err;  // "": read as the file the link leads to
    } CASES[] = {
        {"another user's link to a FASTA file", {"-o", "out.fna", "s/in.fna"},
         forbiddenInputError("s/in.fna", "s/in.fna")},
        {"the same with a trailing slash", {"-o", "out.fna", "s/in.fna/"},
         forbiddenInputError("s/in.fna/", "s/in.fna")},
        {"another user's link to an SFF file", {"-o", "out.fna", "s/in.sff"},
         forbiddenInputError("s/in.sff", "s/in.sff")},
        {"a link to another user's link", {"-o", "out.fna", "chain.fna"},
         forbiddenInputError("chain.fna", "./s/in.fna")},
        {"a link whose text ends in a slash, to another user's link", {"-o", "out.fna", "slash.fna"},
         forbiddenInputError("slash.fna", "./s/in.fna")},
        {"the output is the file the link leads to", {"-o", "big.fna", "s/in.fna"},
         forbiddenInputError("s/in.fna", "s/in.fna")},
        {"after an input that can be read", {"-o", "out.fna", "big.fna", "s/in.fna"},
         forbiddenInputError("s/in.fna", "s/in.fna")},
        {"the directory owner's link", {"-o", "out.fna", "s/own.fna"}, ""},
    };
    for (const char* user : {"", "nobody"}) {
        for (const auto& c : CASES) {
            SCOPED_TRACE(std::string(c.what) + " as " + (*user ? user : "root"));
            std::vector<std::string> args = {"-exact"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            auto r = seqkinAs(user, args, dir);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(readFile(dir.file("big.fna")), READS);
            if (c.err.empty()) {
                EXPECT_EQ(r.status, 0);
                EXPECT_EQ(r.err, want.err);
                EXPECT_EQ(readFile(dir.file("out.fna")), readFile(dir.file("want.fna")));
                unlink(dir.file("out.fna").c_str());
                continue;
            }
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.err, c.err);
            EXPECT_FALSE(testsupport::pathExists(dir.file("out.fna")));
        }
    }
}

// What the kernel does not find is refused with the words it always had;
// a name that leads nowhere this user may go, and a file this user may not
// read, with the system's reason; what it finds through links and
// descriptors is read as the file they lead to, named by its resolved path,
// whose name also decides an SRA file and finds the quality file beside it.
TEST(SeqkinInputLinks, OtherInputsReadAndEndAsBefore) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string real = resolved(dir.path());
    writeFile(dir.file("big.fna"), READS);
    writeFile(dir.file("secret.fna"), READS);
    ASSERT_EQ(chmod(dir.file("big.fna").c_str(), 0644), 0);
    ASSERT_EQ(chmod(dir.file("secret.fna").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("q").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("priv").c_str(), 0700), 0);  // root's
    writeFile(dir.file("priv/in.fna"), READS);
    writeFile(dir.file("q/bad.fna"), READS);
    writeFile(dir.file("q/bad.qual"), ">a\n30 30\n>b\n30 30\n");
    const std::string fastq = "@a\n" + READS.substr(3, 60) + "\n+\n" + std::string(60, 'I') + "\n";
    writeFile(dir.file("reads.fastq"), fastq);
    writeFile(dir.file("reads.sff"), sffBytes({{"r1", READS.substr(3, 60)}}).data());
    // Colour-space reads, refused only in a file of the SRA naming.
    writeFile(dir.file("SRR000001.fastq"), "@SRR000001.1 a\nT0123012301230123012301230\n+\n" + std::string(25, '!') +
                                               "\n@SRR000001.2 b\nT3210321032103210321032103\n+\n" +
                                               std::string(25, '!') + "\n");
    for (const char* name : {"q/bad.fna", "q/bad.qual", "reads.fastq", "reads.sff", "SRR000001.fastq"})
        ASSERT_EQ(chmod(dir.file(name).c_str(), 0644), 0);
    const struct {
        const char* name;
        const char* target;
    } LINKS[] = {{"dangling.fna", "nothere.fna"}, {"loop1.fna", "loop2.fna"}, {"loop2.fna", "loop1.fna"},
                 {"lnk.fna", "big.fna"},          {"lnk.fastq", "reads.fastq"}, {"lnk.sff", "reads.sff"},
                 {"lnk2.sff", "lnk.sff"},         {"badq.fna", "q/bad.fna"},    {"colour.fastq", "SRR000001.fastq"}};
    for (const auto& l : LINKS) ASSERT_EQ(symlink(l.target, dir.file(l.name).c_str()), 0);
    const std::string missing = "does not seem to exist.\nUse with no arguments for usage.\n";
    const std::string unreadable = "Error:  Unable to read input read file:  ";
    const std::string longName(300, 'n');
    const std::string badQual = "Error:  Number of quality scores (2) for a differs from raw seq length (61):  " +
                                real + "/q/bad.qual\n";

    const struct {
        const char* what;
        const char* input;
        int status;
        std::string err;  // "": as the file read directly, `same`
        const char* same;
        bool asNobodyOnly = false;
    } CASES[] = {
        {"missing", "nothere.fna", 255, "File nothere.fna " + missing, nullptr},
        {"a dangling link", "dangling.fna", 255, "File dangling.fna " + missing, nullptr},
        {"a loop of links", "loop1.fna", 255, unreadable + "loop1.fna:  Too many levels of symbolic links\n",
         nullptr},
        {"a file with a trailing slash", "big.fna/", 255, unreadable + "big.fna/:  Not a directory\n", nullptr},
        {"a name through a file", "big.fna/x", 255, unreadable + "big.fna/x:  Not a directory\n", nullptr},
        {"a name too long", longName.c_str(), 255, unreadable + longName + ":  File name too long\n", nullptr},
        {"a file in another user's directory", "priv/in.fna", 255,
         unreadable + "priv/in.fna:  Permission denied\n", nullptr, true},
        {"a directory", "q", 255, "Error:  Not an SFF, FASTA or FASTQ file:  " + real + "/q\n", nullptr},
        {"a file this user may not read", "secret.fna", 255,
         "Error:  Unable to read input read file:  " + real + "/secret.fna:  Permission denied\n", nullptr, true},
        {"a link to a FASTA file", "lnk.fna", 0, "", "big.fna"},
        {"a link to a FASTQ file", "lnk.fastq", 0, "", "reads.fastq"},
        {"a link to a link to an SFF file", "lnk2.sff", 0, "", "reads.sff"},
        {"a link to a FASTA file with a quality file beside it", "badq.fna", 255, badQual, nullptr},
        {"a link to a FASTQ file of the SRA naming", "colour.fastq", 255,
         "Error:  SRA file contains SOLiD color space values, not sequence:  " + real + "/SRR000001.fastq\n", nullptr},
    };
    for (const char* user : {"", "nobody"}) {
        for (const auto& c : CASES) {
            if (c.asNobodyOnly && !*user) continue;
            SCOPED_TRACE(std::string(c.what) + " as " + (*user ? user : "root"));
            auto r = seqkinAs(user, {"-exact", "-quiet", "-o", "-", c.input}, dir);
            EXPECT_EQ(r.status, c.status);
            if (c.same == nullptr) {
                EXPECT_EQ(r.err, c.err);
                EXPECT_EQ(r.out, "");
                continue;
            }
            auto want = seqkinAs(user, {"-exact", "-quiet", "-o", "-", c.same}, dir);
            EXPECT_EQ(want.status, 0) << want.err;
            EXPECT_EQ(r.err, want.err);
            EXPECT_EQ(r.out, want.out);
            EXPECT_NE(r.out, "");
        }
    }
    // Standard input that is a file, named by path.
    testsupport::RunOptions options;
    options.cwd = dir.path();
    options.input = READS;
    auto r = testsupport::runProgram("seqkin", {"-exact", "-quiet", "-o", "-", "/dev/stdin"}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, seqkinAs("", {"-exact", "-quiet", "-o", "-", "big.fna"}, dir).out);
}

// An input is looked up once, by its name as given: the file checked is
// the file loaded. When the name leads elsewhere by the time seqkin loads
// it (here another file is put in its place, or it is removed, while
// seqkin waits to write its first message, after the checks and before the
// load), the run ends naming the input as changed, and nothing is written.
TEST(SeqkinInputLinks, TheFileCheckedIsTheFileLoaded) {
    if (access("/proc/self/syscall", R_OK) != 0) GTEST_SKIP() << "no /proc/PID/syscall to see where seqkin waits";
    TempDir dir;
    const std::string other = ">x\nTTGCAACGTAGGCTAGCTAGGATCGATCGGATCCGATGCATGCAAGGCTTAACGACGTACG\n"
                              ">y\nTTGCAACGTAGGCTAGCTAGGATCGATCGGATCCGATGCATGCAAGGCTTAACGACGTACG\n";
    const struct {
        const char* what;
        const char* name;
        std::string bytes;
        std::string loading;  // what the load says before it opens the file
        bool removed = false;  // rather than replaced
    } CASES[] = {
        {"a FASTA file", "in.fna", READS, "Indexing in.fna...\n    Warning:  No quality scores file found.\n"},
        {"an SFF file", "in.sff", sffBytes({{"r1", READS.substr(3, 60)}, {"r2", READS.substr(3, 60)}}).str(),
         "Indexing in.sff...\n"},
        {"a FASTA file removed", "in.fna", READS, "Indexing in.fna...\n    Warning:  No quality scores file found.\n",
         true},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        writeFile(dir.file(c.name), c.bytes);
        const std::vector<std::string> args = {"-exact", "-o", "out.fna", c.name};
        writeFile(dir.file("other.fna"), other);
        const PausedRun r = seqkinPausedAtFirstMessage(args, dir, [&] {
            if (c.removed)
                EXPECT_EQ(unlink(dir.file(c.name).c_str()), 0);
            else
                EXPECT_EQ(rename(dir.file("other.fna").c_str(), dir.file(c.name).c_str()), 0);
        });
        ASSERT_TRUE(r.paused) << "seqkin never waited at its first message";
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.loading + "Error:  Input file " + resolved(dir.file(c.name)) +
                             " has changed since it was checked.\n");
        EXPECT_FALSE(testsupport::pathExists(dir.file("out.fna")));
        unlink(dir.file(c.name).c_str());
    }
}

// An input no absolute name reaches is read by the name given, the quality
// file beside it too (the stem's, where the first name is a loop of links):
// in a directory whose absolute name is longer than PATH_MAX, and as a user
// who may not search a directory above the working one. A name too long to
// open is refused with that reason.
TEST(SeqkinInputLinks, AnInputNoAbsoluteNameReachesIsReadByTheNameGiven) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    TempDir dir, wantDir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string quals = readsQuals();
    const DeepDirectory deep(dir);
    ASSERT_EQ(mkdir(dir.file("priv").c_str(), 0700), 0);  // root's
    ASSERT_EQ(mkdir(dir.file("priv/sub").c_str(), 0755), 0);
    for (const std::string& at : {deep.shortName(), dir.file("priv/sub"), wantDir.path()}) {
        writeFile(at + "/in.fna", READS);
        writeFile(at + "/in.qual", quals);
        for (const char* name : {"/in.fna", "/in.qual"}) ASSERT_EQ(chmod((at + name).c_str(), 0644), 0);
    }
    for (const std::string& at : {deep.shortName(), dir.file("priv/sub")}) {
        ASSERT_EQ(link((at + "/in.fna").c_str(), (at + "/loop.fna").c_str()), 0);
        ASSERT_EQ(link((at + "/in.qual").c_str(), (at + "/loop.qual").c_str()), 0);
        ASSERT_EQ(symlink("loop.fna.qual", (at + "/loop.fna.qual").c_str()), 0);
    }
    const std::vector<std::string> args = {"-exact", "-o", "-", "in.fna"};
    const auto want = seqkinAs("", args, wantDir);
    ASSERT_EQ(want.status, 0) << want.err;
    ASSERT_NE(want.err.find("(with quality scores)"), std::string::npos) << want.err;

    const struct {
        const char* what;
        const char* user;
        std::string cwd;
        const char* input;
    } CASES[] = {
        {"a directory deeper than PATH_MAX", "", deep.shortName(), "in.fna"},
        {"the same as a user who is not root", "nobody", deep.shortName(), "in.fna"},
        {"below a directory this user may not search", "nobody", dir.file("priv/sub"), "in.fna"},
        {"deeper than PATH_MAX, the first quality name a loop", "", deep.shortName(), "loop.fna"},
        {"the same as a user who is not root", "nobody", deep.shortName(), "loop.fna"},
        {"the same below a directory this user may not search", "nobody", dir.file("priv/sub"), "loop.fna"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.input);
        // The sanitizers' realpath() gives no name longer than PATH_MAX, so
        // the project directory of a run that deep is not found there.
        if (testsupport::UNDER_SANITIZER && c.cwd == deep.shortName()) continue;
        testsupport::RunOptions options;
        options.cwd = c.cwd;
        const auto r = testsupport::runProgramAs(c.user, "seqkin", {"-exact", "-o", "-", c.input}, options);
        std::string err = want.err;
        err.replace(err.find("in.fna"), 6, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(r.out, want.out);
    }

    const std::string tooLong = deep.absoluteName() + "/in.fna";
    ASSERT_GT(tooLong.size(), size_t(PATH_MAX));
    const auto r = seqkinAs("", {"-exact", "-o", "-", tooLong}, wantDir);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Unable to read input read file:  " + tooLong + ":  File name too long\n");
    EXPECT_EQ(r.out, "");
}

// An input whose absolute name is 4,091 to 4,095 characters is read by it,
// and the names of the quality files beside it are longer than PATH_MAX: one
// with nothing there is none (the stem's is tried, and read where its
// name fits), while a quality file that is there, which no name of the run
// reaches, refuses the run as one that cannot be read. As root and as a
// user who is not root.
TEST(SeqkinInputLinks, QualityNamesBesideAnInputNearPathMax) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    const std::string quals = readsQuals();
    const std::vector<std::string> args = {"-exact", "-o", "-", "in.fna"};
    for (const char* user : {"", "nobody"}) {
        std::string want[2], wantErr[2];  // without and with qualities
        for (bool withQuals : {false, true}) {
            TempDir wantDir;
            ASSERT_EQ(chmod(wantDir.path().c_str(), 0755), 0);
            writeFile(wantDir.file("in.fna"), READS);
            if (withQuals) writeFile(wantDir.file("in.qual"), quals);
            const auto r = seqkinAs(user, args, wantDir);
            ASSERT_EQ(r.status, 0) << r.err;
            want[withQuals] = r.out;
            wantErr[withQuals] = r.err;
        }
        for (size_t length = 4091; length <= 4095; ++length) {
            TempDir dir;
            ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
            const std::string deep = directoryOfLength(dir, length - strlen("/in.fna"));
            ASSERT_NE(deep, "") << "cannot make a directory of " << length << " characters in " << dir.path();
            writeFile(dir.file("s/in.fna"), READS);
            const std::string refused = "Error:  Unable to read quality scores file:  " + deep;
            const struct {
                const char* what;
                const char* qual;  // the quality file beside in.fna; "" = none
                std::string err;   // "": the run of the short name
            } CASES[] = {
                {"no quality file", "", ""},
                {"the stem's quality file", "in.qual",
                 length < 4095 ? "" : refused + "/in.qual:  File name too long\n"},
                {"the first quality file", "in.fna.qual", refused + "/in.fna.qual:  File name too long\n"},
            };
            for (const auto& c : CASES) {
                SCOPED_TRACE(std::to_string(length) + " characters, " + c.what + " as " + (*user ? user : "root"));
                if (*c.qual) writeFile(dir.file(std::string("s/") + c.qual), quals);
                testsupport::RunOptions options;
                options.cwd = dir.file("s");
                const auto r = testsupport::runProgramAs(user, "seqkin", args, options);
                if (c.err.empty()) {
                    EXPECT_EQ(r.status, 0);
                    EXPECT_EQ(r.err, wantErr[*c.qual != '\0']);
                    EXPECT_EQ(r.out, want[*c.qual != '\0']);
                } else {
                    EXPECT_EQ(r.status, 255);
                    EXPECT_EQ(r.err, c.err);
                    EXPECT_EQ(r.out, "");
                }
                if (*c.qual) unlink(dir.file(std::string("s/") + c.qual).c_str());
            }
        }
    }
}

// A file this user may read when seqkin checks it but no longer when it
// loads it (made unreadable while seqkin waits after its checks) ends the
// run naming it and the reason; the quality file too.
TEST(SeqkinInputLinks, AFileUnreadableWhenLoadedIsNamedWithTheReason) {
    if (access("/proc/self/syscall", R_OK) != 0) GTEST_SKIP() << "no /proc/PID/syscall to see where seqkin waits";
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and the user nobody";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const std::string real = resolved(dir.path());
    const std::string bases = READS.substr(3, 61);
    const struct {
        const char* what;
        const char* input;
        std::vector<std::pair<const char*, std::string>> files;
        const char* unreadable;
        std::string err;
    } CASES[] = {
        {"a FASTA file", "in.fna", {{"in.fna", READS}}, "in.fna",
         "Indexing in.fna...\n    Warning:  No quality scores file found.\nError:  Unable to open fasta file: " +
             real + "/in.fna:  Permission denied\n"},
        {"its quality file", "in.fna", {{"in.fna", READS}, {"in.qual", readsQuals()}},
         "in.qual",
         "Indexing in.fna (with quality scores)...\nError:  Unable to open qual file: " + real +
             "/in.qual:  Permission denied\n"},
        {"a FASTQ file", "in.fastq", {{"in.fastq", "@a\n" + bases + "\n+\n" + std::string(61, 'I') + "\n"}},
         "in.fastq",
         "Indexing in.fastq (with quality scores)...\nError:  Unable to open fastq file: " + real +
             "/in.fastq:  Permission denied\n"},
        {"an SFF file", "in.sff", {{"in.sff", sffBytes({{"r1", bases}, {"r2", bases}}).str()}}, "in.sff",
         "Indexing in.sff...\nError:  Unable to read sequence file:  " + real + "/in.sff:  Permission denied\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        for (const auto& f : c.files) {
            writeFile(dir.file(f.first), f.second);
            ASSERT_EQ(chmod(dir.file(f.first).c_str(), 0644), 0);
        }
        const PausedRun r = seqkinPausedAtFirstMessage(
            {"-exact", "-o", "out.fna", c.input}, dir,
            [&] { EXPECT_EQ(chmod(dir.file(c.unreadable).c_str(), 0), 0); }, "", false, true);
        ASSERT_TRUE(r.paused) << "seqkin never waited at its first message";
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(testsupport::pathExists(dir.file("out.fna")));
        for (const auto& f : c.files) unlink(dir.file(f.first).c_str());
    }
}

// No descriptor is held for an input once it is checked: the names of the
// descriptors above standard error (/dev/fd/N) lead to no input, neither
// as another input nor as an output, and the input is left as it was.
TEST(SeqkinInputLinks, NoDescriptorIsHeldForAnInput) {
    TempDir dir;
    writeFile(dir.file("big.fna"), READS);
    // Only seqkin's own descriptors are open above standard error.
    const std::string closed = " 3<&- 4<&- 5<&- 6<&- 7<&- 8<&- 9<&-";
    for (int fd = 3; fd <= 9; ++fd) {
        const std::string name = "/dev/fd/" + std::to_string(fd);
        SCOPED_TRACE(name);
        auto in = seqkinScript("exec \"$0\" -exact -o out.fna big.fna " + name + closed, dir.path());
        EXPECT_EQ(in.status, 255);
        EXPECT_FALSE(testsupport::pathExists(dir.file("out.fna")));
        EXPECT_EQ(in.err, "File " + name + " does not seem to exist.\nUse with no arguments for usage.\n");

        auto out = seqkinScript("exec \"$0\" -exact -o " + name + " big.fna" + closed, dir.path());
        EXPECT_EQ(out.status, 255);
        EXPECT_EQ(readFile(dir.file("big.fna")), READS);
        EXPECT_EQ(out.err, "Error:  Output file " + name + " (-o) cannot be written:  No such file or directory.\n");
    }
}
