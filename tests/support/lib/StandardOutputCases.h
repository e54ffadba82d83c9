// Runs of a program whose standard output goes where a shell script sends
// it (appended to a file, written over one, a pipe, the null device), for
// the tests of the refusal of a standard output that is one of the files
// the run reads.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace testsupport {

struct StandardOutputCase {
    const char* what;
    std::string script;  // run by the shell in the directory: $0 is the program
    int status;
    std::string err;  // "<dir>" stands for the directory, links resolved
    // A file the run's standard output went to, and its bytes after the run.
    std::string outFile = "", outBytes = "";
};

// How the programs refuse a run whose standard output is the input `input`,
// or the quality scores file `qual` read with it.
inline std::string standardOutputInputError(const std::string& input) {
    return "Error:  Standard output is the input file " + input + ".\n";
}
inline std::string standardOutputQualityError(const std::string& qual, const std::string& input) {
    return "Error:  Standard output is the quality scores file " + qual + " of the input file " + input + ".\n";
}

// Runs each case of `program` as root and, where it can, as "nobody", in a
// fresh directory that `setUp` fills and either user may write. Checks the
// status and standard error the case names, that the run wrote nothing to
// its own standard output, that each file of `inputs` is as setUp left it,
// that a refused run made none of `outputs`, and the case's output file.
// The run `plain` (as a script names it: "\"$0\" -o x.sff in.sff"), which
// succeeds, is run too with its standard output on another file, on one it
// appends to, on a pipe and on the null device: each takes the same lines.
inline void runStandardOutputCases(const std::string& program, std::vector<StandardOutputCase> cases,
                                   const std::function<void(const TempDir&)>& setUp,
                                   const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                                   const std::string& plain) {
    TempDir first;
    setUp(first);
    RunOptions options;
    options.cwd = first.path();
    const RunResult want = runProgram("/bin/sh", {"-c", "exec " + plain, binPath(program)}, options);
    ASSERT_EQ(want.status, 0) << want.err;
    cases.insert(cases.end(), {
        {"another file", "exec " + plain + " > out.txt", 0, want.err, "out.txt", want.out},
        {"another file appended to", "echo earlier > out.txt && exec " + plain + " >> out.txt", 0, want.err,
         "out.txt", "earlier\n" + want.out},
        {"a pipe", plain + " | cat > out.txt", 0, want.err, "out.txt", want.out},
        {"the null device", "exec " + plain + " > /dev/null", 0, want.err},
    });
    std::vector<std::string> users = {""};
    if (canRunAsNobody()) users.push_back("nobody");
    for (const std::string& user : users) {
        for (const StandardOutputCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (user.empty() ? "" : ", as " + user));
            TempDir dir;
            setUp(dir);
            ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
            std::vector<std::string> before;
            for (const std::string& input : inputs) {
                ASSERT_EQ(chmod(dir.file(input).c_str(), 0666), 0) << input;
                before.push_back(readFile(dir.file(input)));
            }
            options.cwd = dir.path();
            const RunResult r = runProgramAs(user, "/bin/sh", {"-c", c.script, binPath(program)}, options);
            EXPECT_EQ(r.status, c.status);
            std::string err = c.err;
            char* real = realpath(dir.path().c_str(), nullptr);
            for (size_t at; real && (at = err.find("<dir>")) != std::string::npos;) err.replace(at, 5, real);
            free(real);
            EXPECT_EQ(r.err, err);
            EXPECT_EQ(r.out, "");
            for (size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(readFile(dir.file(inputs[i])), before[i]) << inputs[i];
            if (c.status != 0) {
                for (const std::string& output : outputs) EXPECT_FALSE(pathExists(dir.file(output))) << output;
            }
            if (!c.outFile.empty()) {
                EXPECT_EQ(readFile(dir.file(c.outFile)), c.outBytes);
            }
        }
    }
}

}  // namespace testsupport
