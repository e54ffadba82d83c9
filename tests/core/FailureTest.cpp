// Exit paths run in a child process: status 255 and the exact standard error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Logger.h"
#include "SafeAlloc.h"
#include "Util.h"

using ::testing::EndsWith;
using ::testing::Eq;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

const char REPORT[] = "        Please report this error to your customer support representative.\n";

TEST(FailureTest, DieWritesTheMessageWholeAndExits255) {
    EXPECT_EXIT(die("Error:  Bad input in %s at %d.\n", "reads.sff", 42), ExitedWithCode(255),
                Eq("Error:  Bad input in reads.sff at 42.\n"));
}

TEST(FailureTest, MessagesOfAnyLengthArePrintedWhole) {
    // A message far beyond any fixed buffer, built from "file" text.
    const std::string name(100000, 'x');
    EXPECT_EXIT(die("Error:  No such read:  %s\n", name.c_str()), ExitedWithCode(255),
                Eq("Error:  No such read:  " + name + "\n"));
    testing::internal::CaptureStderr();
    warn("Warning:  %s|%d\n", name.c_str(), 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning:  " + name + "|7\n");
}

TEST(FailureTest, FatalPrintsStackMessageAndReportRequest) {
    EXPECT_EXIT(fatal("Error:  Broken index.\n"), ExitedWithCode(255),
                AllOf(StartsWith("\n\nCall Stack:\n"), HasSubstr("\nError:  Broken index.\n"),
                      EndsWith(std::string("\nError:  Broken index.\n") + REPORT)));
}

int failingCheck(int x) {
    SAFE_ASSERT(x > 10);
    return x;
}

TEST(FailureTest, FailedCheckReportsExpressionAndLocation) {
    const std::string block = std::string("\nError:  An internal error has occurred in the computation.\n") +
                              "             Assertion:  x > 10\n" +
                              "             Location: 'int {anonymous}::failingCheck(int)'   [FailureTest.cpp:";
    EXPECT_EXIT(failingCheck(3), ExitedWithCode(255),
                AllOf(StartsWith("\nCall Stack:\n"), HasSubstr("\nThread:  "), HasSubstr(block),
                      EndsWith(std::string("]\n") + REPORT)));
}

TEST(FailureTest, PassingCheckDoesNothing) { EXPECT_EQ(failingCheck(11), 11); }

TEST(FailureTest, AfterExitBegunDieAndFatalReturnSilentlyButWarnPrints) {
    EXPECT_EXIT(
        {
            atexitFlag = true;
            die("Error:  not shown\n");
            fatal("Error:  not shown\n");
            safeExit(0);
            warn("Warning:  still printed\n");
            failingCheck(1);  // reports, then returns
            fprintf(stderr, "<end>");
            std::_Exit(3);
        },
        ExitedWithCode(3),
        AllOf(StartsWith("Warning:  still printed\n\nCall Stack:\n"), HasSubstr("Assertion:  x > 10\n"),
              EndsWith(std::string(REPORT) + "<end>")));
}

TEST(FailureTest, DieThroughErrorLoggerStartsOnAFreshLine) {
    EXPECT_EXIT(
        {
            Logger log(stderr);
            setDieErrorLog(&log);
            log.print("\r  -> 5 of 9");
            die("Error:  Stopped.\n");
        },
        ExitedWithCode(255), Eq("\r  -> 5 of 9\nError:  Stopped.\n"));
    EXPECT_EXIT(
        {
            Logger log(stderr);
            setDieErrorLog(&log);
            log.print("partial");
            fatal("Error:  Stopped.\n");
        },
        ExitedWithCode(255),
        AllOf(StartsWith("partial\n\n\nCall Stack:\n"), EndsWith(std::string("\nError:  Stopped.\n") + REPORT)));
}

TEST(FailureTest, OutOfMemoryIsReported) {
    // realloc to 0 bytes gives null here, which counts as exhaustion.
    EXPECT_EXIT(safeRealloc(safeMalloc(16), 0), ExitedWithCode(255),
                Eq("Error:  The computation ran out of memory and is unable to continue.\n"));
}

TEST(FailureTest, OperatorNewExhaustionIsReportedLikeMalloc) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators refuse such a size before any handler runs";
#endif
    // No allocator grants half the address space: operator new fails.
    EXPECT_EXIT(
        {
            dieWhenOutOfMemory();
            volatile size_t size = SIZE_MAX / 2;
            void* block = ::operator new(size);
            ::operator delete(block);
        },
        ExitedWithCode(255), Eq("Error:  The computation ran out of memory and is unable to continue.\n"));
}

// A limit on the address space just above what the process holds: the
// next allocations that need more of it fail.
void limitAddressSpaceToNow() {
    long pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1) std::_Exit(9);
    fclose(statm);
    const rlim_t bytes = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + (1 << 20);
    struct rlimit limit = {bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(9);
}

const char OUT_OF_MEMORY[] = "Error:  The computation ran out of memory and is unable to continue.\n";

TEST(FailureTest, ExhaustionBeforeTheReserveIsReported) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve more address space than any limit here allows";
#endif
    // Memory already spent when the handler is set: making its reserve is
    // what fails, and that ends through the failure path too.
    EXPECT_EXIT(
        {
            limitAddressSpaceToNow();
            void* volatile block;
            while ((block = malloc(4096)) != nullptr) {
            }
            dieWhenOutOfMemory();
            std::_Exit(3);
        },
        ExitedWithCode(255), Eq(OUT_OF_MEMORY));
}

// Exhausted again while the process is ending (here in an exit handler, on
// the thread that is ending it): the process ends with status 255 and the
// one message written before, instead of waiting for ever.
void exhaustAtExit() {
    volatile size_t size = SIZE_MAX / 2;
    ::operator delete(::operator new(size));
}

TEST(FailureTest, ExhaustionWhileEndingEndsTheProcess) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators refuse such a size before any handler runs";
#endif
    EXPECT_EXIT(
        {
            alarm(10);  // a process that waits for ever ends by the alarm
            dieWhenOutOfMemory();
            atexit(exhaustAtExit);
            die("Error:  Stopped.\n");
        },
        ExitedWithCode(255), Eq("Error:  Stopped.\n"));
    EXPECT_EXIT(
        {
            alarm(10);
            dieWhenOutOfMemory();
            atexit(exhaustAtExit);
            exhaustAtExit();
        },
        ExitedWithCode(255), Eq(OUT_OF_MEMORY));
}

TEST(FailureTest, AskAnswers) {
    // "d" prints the stack to standard output and asks again, "y" returns,
    // "n" exits.
    EXPECT_EXIT(
        {
            FILE* in = tmpfile();
            fputs("d\ny\n", in);
            rewind(in);
            dup2(fileno(in), 0);
            if (!freopen("/dev/null", "w", stdout)) std::_Exit(9);  // the "d" stack
            ask(stderr);
            fputs("<back>", stderr);
            std::_Exit(4);
        },
        ExitedWithCode(4), Eq("Continue? Continue? <back>"));
    EXPECT_EXIT(
        {
            FILE* in = tmpfile();
            fputs("n\n", in);
            rewind(in);
            dup2(fileno(in), 0);
            ask(stderr);
        },
        ExitedWithCode(255), Eq("Continue? "));
    // End of input is a failed internal check.
    EXPECT_EXIT(
        {
            if (!freopen("/dev/null", "r", stdin)) std::_Exit(9);
            ask(stderr);
        },
        ExitedWithCode(255),
        AllOf(StartsWith("Continue? \nCall Stack:\n"), HasSubstr("             Assertion:  s != __null\n"),
              HasSubstr("             Location: 'void ask(FILE*)'   [Failure.cpp:")));
}

}  // namespace
