#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "TestSupport.h"

using namespace testsupport;

namespace {

const char* const SETTING = "/proc/sys/fs/protected_regular";
// How a child that did not end the way it was asked to ends.
const int CANNOT_SET = 77, NOT_HELD = 78, SURVIVED = 79;

// Runs `end` in a child that holds the setting at `value`: the status of
// the child, or CANNOT_SET where the setting may not be changed here.
int endWhileHolding(int value, const std::function<void()>& end) {
    const pid_t child = fork();
    if (child == 0) {
        KernelProtection held("protected_regular", value);
        if (!held.set()) _exit(CANNOT_SET);
        if (readFile(SETTING) != std::to_string(value) + "\n") _exit(NOT_HELD);
        end();
        _exit(SURVIVED);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

}  // namespace

TEST(KernelProtection, TheSettingIsPutBackHoweverTheTestProcessEnds) {
    const struct {
        const char* way;
        std::function<void()> end;
    } ENDS[] = {
        {"exit without unwinding", [] { exit(3); }},
        {"terminated", [] { raise(SIGTERM); }},
        {"interrupted", [] { raise(SIGINT); }},
        {"crashed", [] { raise(SIGSEGV); }},
        {"aborted", [] { abort(); }},
    };
    const std::string earlier = readFile(SETTING);
    const int other = earlier == "0\n" ? 1 : 0;
    for (const auto& e : ENDS) {
        SCOPED_TRACE(e.way);
        const int status = endWhileHolding(other, e.end);
        if (WIFEXITED(status) && WEXITSTATUS(status) == CANNOT_SET) GTEST_SKIP() << "the setting cannot be changed here";
        EXPECT_FALSE(WIFEXITED(status) && (WEXITSTATUS(status) == NOT_HELD || WEXITSTATUS(status) == SURVIVED))
            << status;
        EXPECT_EQ(readFile(SETTING), earlier);
    }
}
