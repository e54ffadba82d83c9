// What replacing an output keeps and where it cannot be done: the replaced
// file's mode, owner and group; an existing file in a directory the user may
// not write is written in place, unless it is one of the run's inputs; names
// as long as the directory takes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "FlowsetFixtures.h"
#include "OwnershipCases.h"

using namespace flowsettest;
using testsupport::namesIn;
using testsupport::readFile;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

File oneRead(const std::string& name) {
    File f;
    f.reads.push_back(makeRead(name, "TCAGGATTACAGGATTACA", f.numFlows));
    return f;
}

// Key, MID and insert; the quality clip cuts the key.
Read midRead(const std::string& name, const std::string& mid) {
    Read r = makeRead(name, "TCAG" + mid + "GATTACAGGATTACATTTGGCAGG", 400);
    r.clips[0] = 5;
    return r;
}

RunResult flowsetAs(const std::string& user, const std::vector<std::string>& args, const std::string& cwd) {
    testsupport::RunOptions options;
    options.cwd = cwd;
    return testsupport::runProgramAs(user, "flowset", args, options);
}

struct stat statOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) throw std::runtime_error("no " + path);
    return st;
}

// The bytes flowset writes for `input`, by a run into a fresh directory.
std::string expectedOutput(const std::string& input) {
    TempDir scratch;
    RunResult r = flowset({"-o", scratch.file("want.sff"), input});
    if (r.status != 0) throw std::runtime_error(r.err);
    return readFile(scratch.file("want.sff"));
}

}  // namespace

// The earlier file's permission bits, and its owner and group as far as the
// writer may give them: root gives both; a user who is not root keeps the
// mode but not another user's ownership, and with it loses a set-user bit.
TEST(FlowsetOutputFiles, ReplacedOutputKeepsModeOwnerAndGroup) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    for (const auto& c : testsupport::OWNERSHIP_CASES) {
        SCOPED_TRACE(testsupport::describe(c));
        TempDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
        write(dir, "in.sff", oneRead("A1"));
        const std::string want = expectedOutput(dir.file("in.sff"));
        writeFile(dir.file("out.sff"), "earlier");
        testsupport::giveOwnership(dir.file("out.sff"), c);

        RunResult r = flowsetAs(c.user, {"-o", "out.sff", "in.sff"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(dir.file("out.sff")), want);
        testsupport::expectOwnership(dir.file("out.sff"), c);
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"in.sff", "out.sff"}));
    }
}

// In a directory where the user may make no file, an existing output is
// written in place as it was before outputs were replaced; an output that
// is also an input is refused before anything is read or written, since
// writing it in place would cut the bytes still to be read.
TEST(FlowsetOutputFiles, OutputsInADirectoryTheUserMayNotWrite) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    write(dir, "in.sff", oneRead("A1"));
    write(dir, "in2.sff", oneRead("B1"));
    ASSERT_EQ(chmod(dir.file("in2.sff").c_str(), 0666), 0);  // an input the user may write
    const std::string want = expectedOutput(dir.file("in.sff"));
    const std::string in2 = readFile(dir.file("in2.sff"));
    ASSERT_EQ(symlink("in2.sff", dir.file("link2.sff").c_str()), 0);
    // Reads of the first two MIDs of the default scheme: the MID1 output is
    // there, the MID2 output is not.
    File mids;
    mids.reads = {midRead("M1", "CGAATGCTGC"), midRead("M2", "ATCCACTGTG")};
    write(dir, "mids.sff", mids);
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } CASES[] = {
        {"an existing output", {"-o", "out.sff", "in.sff"}, 0,
         "Reading the input SFF file(s)...\nGenerating the SFF file...\n  1 reads written into the SFF file.\n", ""},
        {"a name not there yet", {"-o", "new.sff", "in.sff"}, 255, "",
         "Error:  Output file new.sff cannot be written:  Permission denied.\n"},
        {"a split output not there yet", {"-s", "-o", "out.sff", "mids.sff"}, 255, "",
         "Error:  Output file out.MID2.sff cannot be written:  Permission denied.\n"},
        {"an output that is an input", {"-o", "in2.sff", "in.sff", "in2.sff"}, 255, "",
         "Error:  Output file in2.sff is the input file in2.sff" + testsupport::NOT_REPLACEABLE_HERE},
        {"an output linked to an input", {"-o", "link2.sff", "in2.sff"}, 255, "",
         "Error:  Output file link2.sff is the input file in2.sff" + testsupport::NOT_REPLACEABLE_HERE},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        writeFile(dir.file("out.sff"), "earlier");
        writeFile(dir.file("out.MID1.sff"), "earlier");
        ASSERT_EQ(chmod(dir.file("out.sff").c_str(), 0666), 0);
        ASSERT_EQ(chmod(dir.file("out.MID1.sff").c_str(), 0666), 0);
        const ino_t outIno = statOf(dir.file("out.sff")).st_ino;
        const std::vector<std::string> before = namesIn(dir.path());

        RunResult r = flowsetAs("nobody", c.args, dir.path());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(namesIn(dir.path()), before);
        EXPECT_EQ(readFile(dir.file("out.sff")), c.args[1] == "out.sff" ? want : "earlier");
        EXPECT_EQ(statOf(dir.file("out.sff")).st_ino, outIno);
        EXPECT_EQ(readFile(dir.file("out.MID1.sff")), "earlier");
        EXPECT_EQ(readFile(dir.file("in2.sff")), in2);
    }
}

// In a sticky directory (as /tmp) a user may make files but not rename over
// another user's: such an output the user may write is written in place,
// keeping its owner, and one that is also an input is refused up front.
TEST(FlowsetOutputFiles, AnotherUsersOutputInAStickyDirectory) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    write(dir, "in.sff", oneRead("A1"));
    ASSERT_EQ(chmod(dir.file("in.sff").c_str(), 0666), 0);
    const std::string want = expectedOutput(dir.file("in.sff"));
    const std::string in = readFile(dir.file("in.sff"));
    writeFile(dir.file("out.sff"), "earlier");
    ASSERT_EQ(chmod(dir.file("out.sff").c_str(), 0666), 0);
    const ino_t outIno = statOf(dir.file("out.sff")).st_ino;

    RunResult r = flowsetAs("nobody", {"-o", "out.sff", "in.sff"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir.file("out.sff")), want);
    EXPECT_EQ(statOf(dir.file("out.sff")).st_ino, outIno);
    EXPECT_EQ(statOf(dir.file("out.sff")).st_uid, 0u);

    // The output written in place is also where standard output or
    // standard error goes: the progress or error lines would land in it.
    const struct {
        const char* stream;
        const char* script;  // $0 is flowset
        std::string out, err, left;
    } STREAMS[] = {
        {"standard output", "exec \"$0\" -o out.sff in.sff 1<> out.sff", "",
         "Error:  Output file out.sff is standard output" + testsupport::NOT_REPLACEABLE_HERE, "earlier"},
        {"standard error", "exec \"$0\" -o out.sff in.sff 2<> out.sff", "", "",
         "Error:  Output file out.sff is standard error" + testsupport::NOT_REPLACEABLE_HERE},
    };
    for (const auto& c : STREAMS) {
        SCOPED_TRACE(c.stream);
        writeFile(dir.file("out.sff"), "earlier");
        testsupport::RunOptions options;
        options.cwd = dir.path();
        r = testsupport::runProgramAs("nobody", "/bin/sh", {"-c", c.script, testsupport::binPath("flowset")},
                                      options);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(readFile(dir.file("out.sff")), c.left);
        EXPECT_EQ(statOf(dir.file("out.sff")).st_ino, outIno);
    }

    r = flowsetAs("nobody", {"-o", "in.sff", "in.sff"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Output file in.sff is the input file in.sff and cannot be replaced:  its directory "
                     "does not let this user replace it.\n");
    EXPECT_EQ(readFile(dir.file("in.sff")), in);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"in.sff", "out.sff"}));
}

// While the kernel protects links, no process may follow another user's
// link in a sticky directory that anyone may write, root included: the
// file it leads to is neither replaced nor written, and the run is refused
// before it reads anything. The directory owner's link and the user's own
// are followed as before.
TEST(FlowsetOutputFiles, ProtectedLinksAreNotFollowed) {
    testsupport::KernelProtection protection("protected_symlinks", 1);
    if (!protection.set()) GTEST_SKIP() << "cannot turn the protection of links on";
    TempDir dir;
    write(dir, "in.sff", oneRead("A1"));
    const std::string want = expectedOutput(dir.file("in.sff"));
    const std::string s = dir.file("s");
    ASSERT_EQ(mkdir(s.c_str(), 0755), 0);
    ASSERT_EQ(chown(s.c_str(), testsupport::NOBODY, testsupport::NOBODY), 0);
    ASSERT_EQ(chmod(s.c_str(), 01777), 0);
    const struct {
        const char* whose;
        uid_t owner;
        bool followed;
    } CASES[] = {
        {"another user's link", 4000, false},
        {"the directory owner's link", testsupport::NOBODY, true},
        {"the user's own link", 0, true},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.whose);
        const std::string target = dir.file("target"), link = s + "/link";
        writeFile(target, "earlier");
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.owner, c.owner), 0);
        RunResult r = flowset({"-o", link, dir.file("in.sff")});
        if (c.followed) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(readFile(target), want);
        } else {
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.err, "Error:  Output file " + link + " leads through the link " + link +
                                 ", which this user may not follow:  another user's link in a sticky directory "
                                 "that anyone may write.\n");
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(readFile(target), "earlier");
        }
        EXPECT_EQ(namesIn(s), std::vector<std::string>{"link"});
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"in.sff", "s", "target"}));
        ASSERT_EQ(unlink(link.c_str()), 0);
    }
}

// A sticky directory anyone may write holds another user's link to a
// directory. While the kernel protects links it follows such a link in the
// middle of a path: a new output through it, and an earlier file, are
// written as in any directory, by root and by a user who is not root.
TEST(FlowsetOutputFiles, ADirectoryLinkInTheMiddleOfThePathIsFollowed) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    testsupport::KernelProtection protection("protected_symlinks", 1);
    if (!protection.set()) GTEST_SKIP() << "cannot turn the protection of links on";
    TempDir dir;
    write(dir, "in.sff", oneRead("A1"));
    ASSERT_EQ(chmod(dir.file("in.sff").c_str(), 0644), 0);
    const std::string want = expectedOutput(dir.file("in.sff"));
    testsupport::makeStickyDirectoryLink(dir);
    for (const char* user : {"root", "nobody"}) {
        for (bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(user) + (earlier ? ", an earlier file" : ", a new name"));
            if (earlier) {
                writeFile(dir.file("real/o.sff"), "earlier");
                ASSERT_EQ(chmod(dir.file("real/o.sff").c_str(), 0666), 0);
            }
            RunResult r = flowsetAs(user, {"-o", "s/proj/o.sff", "in.sff"}, dir.path());
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out,
                      "Reading the input SFF file(s)...\nGenerating the SFF file...\n  1 reads written into the SFF "
                      "file.\n");
            EXPECT_EQ(readFile(dir.file("real/o.sff")), want);
            EXPECT_EQ(namesIn(dir.file("real")), std::vector<std::string>{"o.sff"});
            ASSERT_EQ(unlink(dir.file("real/o.sff").c_str()), 0);
        }
    }
}

// While the kernel protects regular files, another user's file in a sticky
// directory anyone may write cannot be opened to be created, even where the
// file lets the user write it: such an output, written in place, is opened
// without asking to create it.
TEST(FlowsetOutputFiles, AnotherUsersProtectedFileIsWrittenInPlace) {
    if (!testsupport::canRunAsNobody()) GTEST_SKIP() << "needs root and runuser";
    testsupport::KernelProtection protection("protected_regular", 1);
    if (!protection.set()) GTEST_SKIP() << "cannot turn the protection of regular files on";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    write(dir, "in.sff", oneRead("A1"));
    ASSERT_EQ(chmod(dir.file("in.sff").c_str(), 0644), 0);
    const std::string want = expectedOutput(dir.file("in.sff"));
    writeFile(dir.file("out.sff"), "earlier");
    ASSERT_EQ(chown(dir.file("out.sff").c_str(), 4000, 4000), 0);
    ASSERT_EQ(chmod(dir.file("out.sff").c_str(), 0666), 0);
    const ino_t outIno = statOf(dir.file("out.sff")).st_ino;

    RunResult r = flowsetAs("nobody", {"-o", "out.sff", "in.sff"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Reading the input SFF file(s)...\nGenerating the SFF file...\n  1 reads written into the SFF "
                     "file.\n");
    EXPECT_EQ(readFile(dir.file("out.sff")), want);
    EXPECT_EQ(statOf(dir.file("out.sff")).st_ino, outIno);
    EXPECT_EQ(statOf(dir.file("out.sff")).st_uid, 4000u);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"in.sff", "out.sff"}));
}

// Names under which no file can be made are refused before any input is
// read, with a reason, and nothing is made.
TEST(FlowsetOutputFiles, NamesNoFileCanTakeAreRefusedFirst) {
    TempDir dir;
    write(dir, "in.sff", oneRead("A1"));
    const struct {
        const char* name;
        std::string err;
    } CASES[] = {
        {"", "Error:  Output file  cannot be written:  the name is empty.\n"},
        {"nodir.sff/", "Error:  Output file nodir.sff/ cannot be written:  a name ending in \"/\" names a "
                       "directory.\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        RunResult r = flowset({"-o", c.name, "in.sff"}, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"in.sff"});
    }
}

// An output name as long as the directory takes, and a few bytes shorter:
// its temporary name is cut to fit beside it.
TEST(FlowsetOutputFiles, NamesAtTheLengthLimit) {
    TempDir dir;
    write(dir, "in.sff", oneRead("A1"));
    const std::string want = expectedOutput(dir.file("in.sff"));
    const long most = pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(most, 16);
    for (long length : {most, most - 3}) {
        for (bool earlier : {false, true}) {
            SCOPED_TRACE(std::to_string(length) + (earlier ? " over an earlier file" : " new"));
            const std::string name = std::string(size_t(length) - 4, 'n') + ".sff";
            if (earlier) writeFile(dir.file(name), "earlier");
            RunResult r = flowset({"-o", name, "in.sff"}, dir.path());
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(readFile(dir.file(name)), want);
            EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"in.sff", name}));
            unlink(dir.file(name).c_str());
        }
    }
}
