// The files of a run must be distinct: an input given twice, or an output
// that names an input or another output (also through a symbolic or a hard
// link, through links to a file not there yet, and standard output where
// -o - sends the clusters), ends the run with status 255 before anything is
// loaded, and no file is created or changed. So does an output that cannot
// be written, with its reason. The null device, a pipe or a terminal may
// take any number of outputs.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "SeqkinFixtures.h"
#include "StandardOutputCases.h"

using namespace seqkintest;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

const char* const READS = ">a\nACGTACGTTGCAACGTAGGCTAGCTAGGATCGATCGGATCCGATGCATGCAAGGCTTAACG\n";

std::vector<std::string> dirListing(const std::string& path) {
    std::vector<std::string> names;
    DIR* d = opendir(path.c_str());
    while (dirent* e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(SeqkinRunPaths, ClashingFilesAreRefusedBeforeLoading) {
    TempDir dir;
    testsupport::writeFile(dir.file("reads.fna"), READS);
    testsupport::writeFile(dir.file("QelReadClusters.fna"), READS);
    ASSERT_EQ(symlink("reads.fna", dir.file("link.fna").c_str()), 0);
    ASSERT_EQ(link(dir.file("reads.fna").c_str(), dir.file("hard.fna").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    // Links to files not there yet: dangle -> target.fna; a chain
    // sub/far -> ../chain -> made.fna.
    ASSERT_EQ(symlink("target.fna", dir.file("dangle").c_str()), 0);
    ASSERT_EQ(symlink("../chain", dir.file("sub/far").c_str()), 0);
    ASSERT_EQ(symlink("made.fna", dir.file("chain").c_str()), 0);
    ASSERT_EQ(symlink("nodir/x.txt", dir.file("nowhere").c_str()), 0);
    // Inputs named as the debug outputs, and a file named "-".
    for (const char* name : {"-", "COMPLETE.DEBUG", "JOINS.APPROX"}) testsupport::writeFile(dir.file(name), READS);
    ASSERT_EQ(symlink("reads.fna", dir.file("JOINS.EDITDIST").c_str()), 0);
    const std::string DEFAULT_PCT = "Doing percentage match with default of 90 percent.\n";
    // The longest name a file may have leaves no room for ".tmpXXXXXX".
    const std::string LONGEST(NAME_MAX - 1, 'n'), ROOM_LEFT(NAME_MAX - 10, 'r');
    const struct {
        const char* fault;
        std::vector<std::string> args;
        std::string err;
    } CASES[] = {
        {"-o names the input", {"-o", "reads.fna", "reads.fna"},
         "Error:  Output file reads.fna (-o) is the input file reads.fna.\n"},
        {"the default -o is the input", {"QelReadClusters.fna"},
         "Error:  Output file QelReadClusters.fna (-o) is the input file QelReadClusters.fna.\n"},
        {"-omembers through a symbolic link", {"-omembers", "link.fna", "reads.fna"},
         "Error:  Output file link.fna (-omembers) is the input file reads.fna.\n"},
        {"-ostats through a hard link", {"-ostats", "hard.fna", "reads.fna"},
         "Error:  Output file hard.fna (-ostats) is the input file reads.fna.\n"},
        {"-proof names the second input", {"-complete", "-o", "out.fna", "-proof", "./sub/../hard.fna",
                                           "QelReadClusters.fna", "reads.fna"},
         "Error:  Output file ./sub/../hard.fna (-proof) is the input file reads.fna.\n"},
        {"-o and -ostats", {"-o", "x.out", "-ostats", "x.out", "reads.fna"},
         "Error:  Output files x.out (-o) and x.out (-ostats) are the same file.\n"},
        {"-omembers and -ostats, not there yet", {"-omembers", "y.tsv", "-ostats", "sub/../y.tsv", "reads.fna"},
         "Error:  Output files y.tsv (-omembers) and sub/../y.tsv (-ostats) are the same file.\n"},
        {"-o a link to the -omembers file, not there yet", {"-o", "dangle", "-omembers", "target.fna", "reads.fna"},
         "Error:  Output files dangle (-o) and target.fna (-omembers) are the same file.\n"},
        {"-o and -omembers by the same name", {"-o", "x", "-omembers", "x", "reads.fna"},
         "Error:  Output files x (-o) and x (-omembers) are the same file.\n"},
        {"-omembers the default -o", {"-omembers", "QelReadClusters.fna", "reads.fna"},
         "Error:  Output files QelReadClusters.fna (-o) and QelReadClusters.fna (-omembers) are the same file.\n"},
        {"a chain of links to a file not there yet", {"-complete", "-o", "sub/far", "-proof", "./made.fna", "reads.fna"},
         "Error:  Output files sub/far (-o) and ./made.fna (-proof) are the same file.\n"},
        {"the same input twice", {"reads.fna", "reads.fna"},
         "Error:  Input files reads.fna and reads.fna are the same file.\n"},
        {"an input and its link", {"-o", "out.fna", "hard.fna", "link.fna"},
         "Error:  Input files hard.fna and link.fna are the same file.\n"},
        {"-o in a directory not there", {"-o", "nodir/x.fna", "reads.fna"},
         "Error:  Output file nodir/x.fna (-o) cannot be written:  No such file or directory.\n"},
        {"-omembers a directory", {"-o", "out.fna", "-omembers", "sub", "reads.fna"},
         "Error:  Output file sub (-omembers) cannot be written:  Is a directory.\n"},
        {"-ostats through a link into no directory", {"-o", "out.fna", "-ostats", "nowhere", "reads.fna"},
         "Error:  Output file nowhere (-ostats) cannot be written:  No such file or directory.\n"},
        // "-" is standard output only for -o and -ohist.
        {"-omembers - is the input ./-", {"-o", "out.fna", "-omembers", "-", "./-"},
         "Error:  Output file - (-omembers) is the input file ./-.\n"},
        {"-o ./- and -ostats -", {"-o", "./-", "-ostats", "-", "reads.fna"},
         "Error:  Output files ./- (-o) and - (-ostats) are the same file.\n"},
        {"-proof - is the input ./-", {"-complete", "-o", "out.fna", "-proof", "-", "reads.fna", "./-"},
         "Error:  Output file - (-proof) is the input file ./-.\n"},
        // The debug outputs, in the current directory.
        {"-debug 47 over an input", {"-debug", "47", "-complete", "-o", "out.fna", "COMPLETE.DEBUG"},
         "Error:  Output file COMPLETE.DEBUG (-debug) is the input file COMPLETE.DEBUG.\n"},
        {"-study over an input", {"-study", "-o", "out.fna", "JOINS.APPROX"},
         "Error:  Output file JOINS.APPROX (-study) is the input file JOINS.APPROX.\n"},
        {"-study through a link to an input", {"-study", "-cpu", "2", "-o", "out.fna", "reads.fna"},
         "Error:  Output file JOINS.EDITDIST (-study) is the input file reads.fna.\n"},
        {"-ostats and -debug 47",
         {"-debug", "47", "-ave", "-o", "out.fna", "-ostats", "./COMPLETE.DEBUG", "reads.fna"},
         "Error:  Output files ./COMPLETE.DEBUG (-ostats) and COMPLETE.DEBUG (-debug) are the same file.\n"},
        {"-o an empty name", {"-o", "", "reads.fna"},
         "Error:  Output file  (-o) cannot be written:  the name is empty.\n"},
        {"-omembers a name ending in a slash", {"-o", "out.fna", "-omembers", "m.tsv/", "reads.fna"},
         "Error:  Output file m.tsv/ (-omembers) cannot be written:  a name ending in \"/\" names a directory.\n"},
        {"-large where the output's name leaves no room", {"-complete", "-large", "-o", LONGEST, "reads.fna"},
         "Error:  Temporary file " + LONGEST + ".tmpXXXXXX (-large) cannot be made:  File name too long.\n"},
        {"-large with a name one too long", {"-complete", "-large", "-o", "sub/" + ROOM_LEFT + "r", "reads.fna"},
         "Error:  Temporary file sub/" + ROOM_LEFT + "r.tmpXXXXXX (-large) cannot be made:  File name too long.\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.fault);
        const std::vector<std::string> before = dirListing(dir.path());
        auto r = seqkin(c.args, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, DEFAULT_PCT + c.err);
        EXPECT_EQ(dirListing(dir.path()), before);
        EXPECT_EQ(readFile(dir.file("reads.fna")), READS);
        EXPECT_EQ(readFile(dir.file("QelReadClusters.fna")), READS);
        for (const char* name : {"-", "COMPLETE.DEBUG", "JOINS.APPROX"}) EXPECT_EQ(readFile(dir.file(name)), READS);
    }

    // -exact writes the histogram, not the statistics; "-" is standard output
    // for -o and -ohist and may be given to both.
    auto r = seqkin({"-exact", "-ohist", "reads.fna", "reads.fna"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Output file reads.fna (-ohist) is the input file reads.fna.\n");
    for (const auto& args : std::vector<std::vector<std::string> >{
             {"-exact", "-ostats", "reads.fna"},
             {"-exact", "-quiet", "-o", "-", "-ohist", "-"},
             {"-quiet", "-omembers", "/dev/null", "-ostats", "/dev/null"},
             {"-quiet", "-o", "/dev/null", "-omembers", "/dev/null"},
             // Two files: standard output and "-".
             {"-quiet", "-o", "-", "-omembers", "-"},
             // Modes that write no debug file.
             {"-exact", "-quiet", "-o", "/dev/null", "-debug", "47", "-study", "COMPLETE.DEBUG", "JOINS.APPROX"},
             {"-diff", "-quiet", "-debug", "47", "-study", "COMPLETE.DEBUG", "JOINS.APPROX"},
             // The temporary file's name just fits; -ave makes none.
             {"-complete", "-large", "-quiet", "-o", ROOM_LEFT},
             {"-ave", "-large", "-quiet", "-o", LONGEST}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        std::vector<std::string> all = args;
        all.push_back("reads.fna");
        r = seqkin(all, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(dir.file("reads.fna")), READS);
    }
    EXPECT_EQ(readFile(dir.file("-")), "Accno\tClusterid\n");

    // Standard output where -o - sends the clusters is compared with the
    // inputs and the other outputs by the file it goes to.
    const struct {
        const char* what;
        const char* script;  // run by the shell in the directory: $0 is seqkin
        int status;
        std::string err;
    } STDOUT_CASES[] = {
        {"-omembers /dev/stdout", "exec \"$0\" -o - -omembers /dev/stdout reads.fna > f.txt", 255,
         "Error:  Output files - (-o) and /dev/stdout (-omembers) are the same file.\n"},
        {"-omembers the file standard output goes to", "exec \"$0\" -o - -omembers f.txt reads.fna > f.txt", 255,
         "Error:  Output files - (-o) and f.txt (-omembers) are the same file.\n"},
        {"standard output the input", "exec \"$0\" -o - reads.fna 1<> reads.fna", 255,
         "Error:  Output file - (-o) is the input file reads.fna.\n"},
        {"-o - and -ohist -, one stream", "exec \"$0\" -exact -quiet -o - -ohist - reads.fna > f.txt", 0, ""},
    };
    for (const auto& c : STDOUT_CASES) {
        SCOPED_TRACE(c.what);
        r = seqkinScript(c.script, dir.path());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.status == 0 ? "" : DEFAULT_PCT + c.err);
        EXPECT_EQ(readFile(dir.file("reads.fna")), READS);
        const std::string f = dir.file("f.txt");
        if (c.status != 0) { EXPECT_EQ(testsupport::pathExists(f) ? readFile(f) : "", ""); }
        unlink(f.c_str());
    }

    // A directory the user may not write.
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    testsupport::RunOptions options;
    options.cwd = dir.path();
    r = testsupport::runProgramAs("nobody", "seqkin", {"-o", "out.fna", "reads.fna"}, options);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, DEFAULT_PCT + "Error:  Output file out.fna (-o) cannot be written:  Permission denied.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(testsupport::pathExists(dir.file("out.fna")));
}

// Standard error, where the messages go, is no output: a file it goes to
// is refused before anything is loaded, as is a standard stream closed at
// start where an output would write to it (-o -, -ohist -, the answer of
// -diff, or a name of its descriptor: /dev/stdout, /dev/fd/0,
// /proc/self/fd/2). Standard streams
// closed at start take no output file, so an output never receives the
// messages.
TEST(SeqkinRunPaths, StandardStreamsTakeNoOutputFile) {
    const std::string PCT = "Doing percentage match with default of 90 percent.\n";
    const struct {
        const char* what;
        const char* script;  // run by the shell in the directory: $0 is seqkin
        int status;
        std::string err;
        // Files after the run, with their bytes; "" for a file not there.
        std::vector<std::pair<std::string, std::string> > files;
    } CASES[] = {
        {"-o is standard error", "exec \"$0\" -o o.fna reads.fna 2> o.fna", 255, "",
         {{"o.fna", PCT + "Error:  Output file o.fna (-o) is standard error.\n"}}},
        {"-omembers /dev/stderr", "exec \"$0\" -o - -omembers /dev/stderr reads.fna 2> e.txt", 255, "",
         {{"e.txt", PCT + "Error:  Output file /dev/stderr (-omembers) is standard error.\n"}}},
        {"-ostats a link to the file standard error appends to",
         "ln -s e.txt l.tsv; exec \"$0\" -o - -ostats l.tsv reads.fna 2>> e.txt", 255, "",
         {{"e.txt", PCT + "Error:  Output file l.tsv (-ostats) is standard error.\n"}}},
        {"-o - where standard error goes too", "exec \"$0\" -o - reads.fna > f.txt 2>&1", 0, "", {}},
        {"-o - with standard output closed", "exec \"$0\" -quiet -o - reads.fna >&-", 255,
         PCT + "Error:  Output file - (-o) is standard output, which is closed.\n", {}},
        {"-o - with standard output closed, -omembers", "exec \"$0\" -o - -omembers mm.tsv reads.fna >&-", 255,
         PCT + "Error:  Output file - (-o) is standard output, which is closed.\n", {{"mm.tsv", ""}}},
        {"-ohist - with standard output closed", "exec \"$0\" -exact -o x.fna -ohist - reads.fna >&-", 255,
         "Error:  Output file - (-ohist) is standard output, which is closed.\n", {{"x.fna", ""}}},
        {"-diff with standard output closed", "exec \"$0\" -diff reads.fna >&-", 255,
         "Error:  Output file - (-diff) is standard output, which is closed.\n", {}},
        // A name of a closed stream's descriptor reaches the null device
        // holding its place.
        {"-o /dev/stdout with standard output closed", "exec \"$0\" -quiet -o /dev/stdout reads.fna >&-", 255,
         PCT + "Error:  Output file /dev/stdout (-o) is standard output, which is closed.\n", {}},
        {"-o /proc/self/fd/1 with standard output closed", "exec \"$0\" -o /proc/self/fd/1 reads.fna >&-", 255,
         PCT + "Error:  Output file /proc/self/fd/1 (-o) is standard output, which is closed.\n", {}},
        {"-o /proc/thread-self/fd/1 with standard output closed",
         "exec \"$0\" -o /proc/thread-self/fd/1 reads.fna >&-", 255,
         PCT + "Error:  Output file /proc/thread-self/fd/1 (-o) is standard output, which is closed.\n", {}},
        {"-o a link to /dev/stdout with standard output closed",
         "ln -s /dev/stdout so.lnk; exec \"$0\" -o so.lnk -omembers mm.tsv reads.fna >&-", 255,
         PCT + "Error:  Output file so.lnk (-o) is standard output, which is closed.\n", {{"mm.tsv", ""}}},
        {"-ohist /dev/fd/1 with standard output closed", "exec \"$0\" -exact -o x.fna -ohist /dev/fd/1 reads.fna >&-",
         255, "Error:  Output file /dev/fd/1 (-ohist) is standard output, which is closed.\n", {{"x.fna", ""}}},
        {"-omembers /dev/fd/0 with standard input closed", "exec \"$0\" -o o.fna -omembers /dev/fd/0 reads.fna <&-",
         255, PCT + "Error:  Output file /dev/fd/0 (-omembers) is standard input, which is closed.\n", {{"o.fna", ""}}},
        {"-omembers /dev/stdin with standard input closed", "exec \"$0\" -o o.fna -omembers /dev/stdin reads.fna <&-",
         255, PCT + "Error:  Output file /dev/stdin (-omembers) is standard input, which is closed.\n", {{"o.fna", ""}}},
        // The message goes where standard error went: nowhere.
        {"-ostats /dev/stderr with standard error closed", "exec \"$0\" -o o.fna -ostats /dev/stderr reads.fna 2>&-",
         255, "", {{"o.fna", ""}}},
        {"-omembers /dev/fd/2 with standard error closed", "exec \"$0\" -o o.fna -omembers /dev/fd/2 reads.fna 2>&-",
         255, "", {{"o.fna", ""}}},
        // Open streams still take what their names send them.
        {"-o /dev/stdout with standard output open", "exec \"$0\" -o /dev/stdout reads.fna > f.txt 2> /dev/null", 0,
         "", {}},
        {"standard error closed", "exec \"$0\" -o o.fna -omembers mm.tsv reads.fna 2>&-", 0, "",
         {{"o.fna", PAIR_CLUSTER}, {"mm.tsv", PAIR_MEMBERS}}},
        {"standard output and error closed", "exec \"$0\" -o o.fna -omembers mm.tsv reads.fna >&- 2>&-", 0, "",
         {{"o.fna", PAIR_CLUSTER}, {"mm.tsv", PAIR_MEMBERS}}},
        {"all three closed", "exec \"$0\" -o o.fna -omembers mm.tsv reads.fna <&- >&- 2>&-", 0, "",
         {{"o.fna", PAIR_CLUSTER}, {"mm.tsv", PAIR_MEMBERS}}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        expectPairScript(dir, c.script, c.status, c.err);
        for (const auto& f : c.files) {
            SCOPED_TRACE(f.first);
            const std::string path = dir.file(f.first);
            EXPECT_EQ(testsupport::pathExists(path) ? readFile(path) : "", f.second);
        }
        if (c.status == 0 && c.files.empty()) {
            EXPECT_NE(readFile(dir.file("f.txt")).find(PAIR_CLUSTER), std::string::npos);
        }
    }
}

// What a user who may not write the current directory meets: "-" for
// -omembers, the debug files and the -complete -large temporary file are
// made there, and are judged before anything is loaded.
TEST(SeqkinRunPaths, FilesMadeInADirectoryTheUserMayNotWrite) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    testsupport::writeFile(dir.file("reads.fna"), PAIR);
    testsupport::writeFile(dir.file("mine.fna"), "");
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    testsupport::ActingAsNobody::hand(dir.file("mine.fna"));
    testsupport::ActingAsNobody::hand(dir.file("sub"));
    const std::string PCT = "Doing percentage match with default of 90 percent.\n";
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string err;
    } CASES[] = {
        {"-omembers -", {"-o", "-", "-omembers", "-", "reads.fna"}, 255,
         "Error:  Output file - (-omembers) cannot be written:  Permission denied.\n"},
        {"-debug 47", {"-debug", "47", "-o", "-", "reads.fna"}, 255,
         "Error:  Output file COMPLETE.DEBUG (-debug) cannot be written:  Permission denied.\n"},
        {"-study", {"-study", "-o", "-", "reads.fna"}, 255,
         "Error:  Output file JOINS.APPROX (-study) cannot be written:  Permission denied.\n"},
        {"-large with -o -", {"-complete", "-large", "-o", "-", "reads.fna"}, 255,
         "Error:  Temporary file QelReadClusters.fna.tmpXXXXXX (-large) cannot be made:  Permission denied.\n"},
        {"-large beside an output written in place", {"-complete", "-large", "-o", "mine.fna", "reads.fna"}, 255,
         "Error:  Temporary file mine.fna.tmpXXXXXX (-large) cannot be made:  Permission denied.\n"},
        {"-large beside an output in a directory the user may write",
         {"-complete", "-large", "-quiet", "-o", "sub/out.fna", "reads.fna"}, 0, ""},
        {"-large with -ave makes no temporary file", {"-ave", "-large", "-quiet", "-o", "mine.fna", "reads.fna"}, 0,
         ""},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        testsupport::RunOptions options;
        options.cwd = dir.path();
        auto r = testsupport::runProgramAs("nobody", "seqkin", c.args, options);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, PCT + c.err);
        if (c.status != 0) {
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(readFile(dir.file("mine.fna")), "");
        }
    }
    EXPECT_EQ(testsupport::namesIn(dir.path()), (std::vector<std::string>{"mine.fna", "reads.fna", "sub"}));
    EXPECT_EQ(readFile(dir.file("sub/out.fna")), ">a replen=60 clusterid=1 members=2\n"
                                                 "ACGTACGTTGCAACGTAGGCTAGCTAGGATCGATCGGATCCGATGCATGCAAGGCTTAAC\n");
}

// While the kernel protects links it follows another user's link to a
// directory, in a sticky directory anyone may write, in the middle of a
// path: an output through it is written, by root and by a user who is not
// root.
TEST(SeqkinRunPaths, ADirectoryLinkInTheMiddleOfThePathIsFollowed) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    testsupport::KernelProtection protection("protected_symlinks", 1);
    if (!protection.set()) GTEST_SKIP() << "cannot turn the protection of links on";
    TempDir dir;
    testsupport::writeFile(dir.file("reads.fna"), READS);
    ASSERT_EQ(chmod(dir.file("reads.fna").c_str(), 0644), 0);
    testsupport::makeStickyDirectoryLink(dir);
    auto want = seqkin({"-quiet", "-o", "want.fna", "-omembers", "want.tsv", "reads.fna"}, dir.path());
    ASSERT_EQ(want.status, 0) << want.err;
    testsupport::RunOptions options;
    options.cwd = dir.path();
    for (const char* user : {"root", "nobody"}) {
        SCOPED_TRACE(user);
        auto r = testsupport::runProgramAs(
            user, "seqkin", {"-quiet", "-o", "s/proj/out.fna", "-omembers", "s/proj/out.tsv", "reads.fna"}, options);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, want.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readFile(dir.file("real/out.fna")), readFile(dir.file("want.fna")));
        EXPECT_EQ(readFile(dir.file("real/out.tsv")), readFile(dir.file("want.tsv")));
        EXPECT_EQ(testsupport::namesIn(dir.file("real")), (std::vector<std::string>{"out.fna", "out.tsv"}));
        testsupport::removeTree(dir.file("real/out.fna"));
        testsupport::removeTree(dir.file("real/out.tsv"));
        // The -large temporary file is made in that directory too.
        auto large = testsupport::runProgramAs(
            user, "seqkin", {"-quiet", "-complete", "-large", "-o", "s/proj/large.fna", "reads.fna"}, options);
        EXPECT_EQ(large.status, 0) << large.err;
        EXPECT_EQ(testsupport::namesIn(dir.file("real")), (std::vector<std::string>{"large.fna"}));
        testsupport::removeTree(dir.file("real/large.fna"));
    }
}

// While the kernel protects files in sticky directories, another user's
// files there that the user may write are opened as they stand, not to
// create: every output is written, none is lost or sent elsewhere.
TEST(SeqkinRunPaths, AnotherUsersFilesInAStickyDirectoryAreWritten) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    testsupport::KernelProtection protection("protected_regular", 1);
    if (!protection.set()) GTEST_SKIP() << "cannot turn the protection of files on";
    TempDir dir;
    testsupport::writeFile(dir.file("reads.fna"), PAIR);
    ASSERT_EQ(chmod(dir.file("reads.fna").c_str(), 0644), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("st").c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.file("st").c_str(), 01777), 0);
    for (const char* name : {"st/o.fna", "st/m.tsv", "st/s.tsv"}) {
        testsupport::writeFile(dir.file(name), "earlier text, longer than what replaces it\n");
        ASSERT_EQ(chown(dir.file(name).c_str(), 4000, 4000), 0);
        ASSERT_EQ(chmod(dir.file(name).c_str(), 0666), 0);
    }
    testsupport::RunOptions options;
    options.cwd = dir.path();
    auto r = testsupport::runProgramAs(
        "nobody", "seqkin", {"-quiet", "-o", "st/o.fna", "-omembers", "st/m.tsv", "-ostats", "st/s.tsv", "reads.fna"},
        options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Doing percentage match with default of 90 percent.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(dir.file("st/o.fna")), PAIR_CLUSTER);
    EXPECT_EQ(readFile(dir.file("st/m.tsv")), PAIR_MEMBERS);
    EXPECT_EQ(readFile(dir.file("st/s.tsv")).rfind("earlier", 0), std::string::npos);
    EXPECT_EQ(testsupport::namesIn(dir.file("st")), (std::vector<std::string>{"m.tsv", "o.fna", "s.tsv"}));
}

// No output can open a socket (the kernel answers ENXIO), whether named
// itself, through a link, or through a descriptor open on one: such a run
// is refused before anything is loaded, by root and by a user who may
// write the socket. A socket that is standard output still takes -o -.
TEST(SeqkinRunPaths, SocketsAreRefusedBeforeLoading) {
    TempDir dir;
    testsupport::writeFile(dir.file("reads.fna"), PAIR);
    const int sock = testsupport::boundSocket(dir.file("sock"));
    ASSERT_GE(sock, 0);
    ASSERT_EQ(chmod(dir.file("sock").c_str(), 0666), 0);
    ASSERT_EQ(symlink("sock", dir.file("sock.lnk").c_str()), 0);
    // Inherited by the shell and seqkin: /dev/fd/N names a connected socket.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const std::string fd = std::to_string(pair[0]);
    const std::string PCT = "Doing percentage match with default of 90 percent.\n";
    auto refused = [](const std::string& name, const char* option) {
        return "Error:  Output file " + name + " (" + option + ") cannot be written:  it is a socket, which cannot be "
               "opened.\n";
    };
    const struct {
        const char* what;
        std::string script;  // run by the shell in the directory: $0 is seqkin
        std::string err;
    } CASES[] = {
        {"-o", "exec \"$0\" -o sock reads.fna", PCT + refused("sock", "-o")},
        {"-omembers", "exec \"$0\" -o o.fna -omembers sock reads.fna", PCT + refused("sock", "-omembers")},
        {"-ostats through a link", "exec \"$0\" -o o.fna -ostats sock.lnk reads.fna", PCT + refused("sock.lnk", "-ostats")},
        {"-proof", "exec \"$0\" -complete -o o.fna -proof sock reads.fna", PCT + refused("sock", "-proof")},
        {"-ohist", "exec \"$0\" -exact -o o.fna -ohist sock reads.fna", refused("sock", "-ohist")},
        {"-o a descriptor open on a socket", "exec \"$0\" -o /dev/fd/" + fd + " reads.fna",
         PCT + refused("/dev/fd/" + fd, "-o")},
        {"-omembers /dev/stdout, standard output a socket", "exec \"$0\" -o o.fna -omembers /dev/stdout reads.fna >&" + fd,
         PCT + refused("/dev/stdout", "-omembers")},
    };
    testsupport::RunOptions options;
    options.cwd = dir.path();
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        auto r = seqkinScript(c.script, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(testsupport::namesIn(dir.path()), (std::vector<std::string>{"reads.fna", "sock", "sock.lnk"}));
    }

    auto r = seqkinScript("exec \"$0\" -quiet -o - reads.fna >&" + fd, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, PCT);
    close(pair[0]);
    std::string got(200, '\0');
    got.resize((size_t)std::max<ssize_t>(0, read(pair[1], &got[0], got.size())));
    EXPECT_EQ(got, PAIR_CLUSTER);
    close(pair[1]);

    if (testsupport::canRunAsNobody()) {
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        r = testsupport::runProgramAs("nobody", "seqkin", {"-o", "-", "-omembers", "sock", "reads.fna"}, options);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, PCT + refused("sock", "-omembers"));
        EXPECT_EQ(r.out, "");
    }
    close(sock);
}

// Standard output, where -diff answers and where -o falls back when its
// file cannot be opened late, is no input: a run whose standard output is
// an input or an input's quality file (through a link too) is refused
// before anything is loaded or written, whether or not it would write
// there. Any other standard output, and one closed at start, is used as
// before.
TEST(SeqkinRunPaths, StandardOutputOnAnInputIsRefused) {
    const std::string QUALS = testsupport::qualText({{"a", std::vector<int>(60, 30)}, {"b", std::vector<int>(60, 30)}});
    const std::string PCT = "Doing percentage match with default of 90 percent.\n";
    using testsupport::standardOutputInputError;
    const std::vector<testsupport::StandardOutputCase> CASES = {
        {"-diff appended to the input", "exec \"$0\" -diff reads.fna >> reads.fna", 255,
         standardOutputInputError("reads.fna")},
        {"-diff written over the input", "exec \"$0\" -diff reads.fna 1<> reads.fna", 255,
         standardOutputInputError("reads.fna")},
        {"-o, which could fall back to the input", "exec \"$0\" -o o.fna -omembers m.tsv reads.fna >> reads.fna",
         255, PCT + standardOutputInputError("reads.fna")},
        {"the second input", "exec \"$0\" -o o.fna q.fna reads.fna 1<> reads.fna", 255,
         PCT + standardOutputInputError("reads.fna")},
        {"the input through a symbolic link", "ln -s reads.fna l.fna && exec \"$0\" -diff l.fna >> reads.fna", 255,
         standardOutputInputError("l.fna")},
        {"the input through a hard link", "ln reads.fna h.fna && exec \"$0\" -o o.fna h.fna 1<> reads.fna", 255,
         PCT + standardOutputInputError("h.fna")},
        {"the quality file", "exec \"$0\" -o o.fna q.fna >> q.qual", 255,
         PCT + testsupport::standardOutputQualityError("<dir>/q.qual", "q.fna")},
        {"-o - on a pipe", "\"$0\" -o - reads.fna 2> /dev/null | cat > f.txt", 0, "", "f.txt", PAIR_CLUSTER},
        {"closed", "exec \"$0\" -o o.fna reads.fna >&- 2> /dev/null", 0, "", "o.fna", PAIR_CLUSTER},
    };
    runStandardOutputCases(
        "seqkin", CASES,
        [&](const TempDir& dir) {
            testsupport::writeFile(dir.file("reads.fna"), PAIR);
            testsupport::writeFile(dir.file("q.fna"), PAIR);
            testsupport::writeFile(dir.file("q.qual"), QUALS);
        },
        {"reads.fna", "q.fna", "q.qual"}, {"o.fna", "m.tsv"}, "\"$0\" -diff reads.fna");
}
