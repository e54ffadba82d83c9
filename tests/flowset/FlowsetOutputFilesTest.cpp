// What replacing an output keeps: the replaced file's mode, owner and group;
// names as long as the directory takes.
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

RunResult flowsetAs(const std::string& user, const std::vector<std::string>& args, const std::string& cwd) {
    testsupport::RunOptions options;
    options.cwd = cwd;
    return testsupport::runProgramAs(user, "flowset", args, options);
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
