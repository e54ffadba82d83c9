// Project lock and run lock across processes, and the throttled stop-flag
// poll under an injected clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "Context.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

using ::testing::Eq;
using ::testing::ExitedWithCode;
using testsupport::pathExists;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// createLockFiles makes the two empty lock files the context expects to find. Without them the
// context neither creates them nor takes the locks, as MissingLockFiles shows.
struct Project {
    TempDir tmp;
    std::string dir = projecttest::makeProject(tmp, false, true, false);
    Context ctx{dir, "assembly", false, false, false};
    void createLockFiles() {
        writeFile(ctx.lockPath, "");
        writeFile(ctx.runLockPath, "");
    }
};

// A child process that takes both locks on the project and holds them until
// told to go.
class LockHolder {
public:
    // The child builds its own context on the same directory, takes both locks, reports y or n on
    // the ready pipe and then blocks on the go pipe. The parent waits for that byte, so both locks
    // are held before the constructor returns, and the refusal checks that follow cannot race the
    // child.
    explicit LockHolder(const std::string& dir) {
        EXPECT_EQ(pipe(ready_), 0);
        EXPECT_EQ(pipe(go_), 0);
        pid_ = fork();
        if (pid_ == 0) {
            Context ctx(dir, "assembly", false, false, false);
            char ok = (ctx.getProjectLock() && ctx.getRunningLock()) ? 'y' : 'n';
            (void)!write(ready_[1], &ok, 1);
            char c;
            (void)!read(go_[0], &c, 1);
            // _exit skips the forked copy of the test runner's exit handlers and static
            // destructors.
            _exit(0);
        }
        char ok = 0;
        EXPECT_EQ(read(ready_[0], &ok, 1), 1);
        EXPECT_EQ(ok, 'y');
    }
    ~LockHolder() { release(); }
    // Writing the go byte lets the child exit, and waitpid returns only once it has, so its locks
    // are gone when release returns. Setting pid_ to -1 makes a second call, such as the
    // destructor's, do nothing.
    void release() {
        if (pid_ <= 0) return;
        (void)!write(go_[1], "x", 1);
        int status;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        for (int fd : {ready_[0], ready_[1], go_[0], go_[1]}) close(fd);
    }

private:
    int ready_[2], go_[2];
    pid_t pid_ = -1;
};

const std::string lockedLines(const std::string& lockPath) {
    return "Error in Context:getProjectLock.\n  The project lock file " + lockPath +
           " is locked. \n  Unable to get the project file lock. \n";
}

TEST(ContextLocksTest, ALockHeldByAnotherProcessIsRefused) {
    Project p;
    p.createLockFiles();
    LockHolder holder(p.dir);

    testing::internal::CaptureStdout();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(p.ctx.getProjectLock());
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), lockedLines(p.ctx.lockPath));
    EXPECT_GE(waited, std::chrono::milliseconds(450));  // five attempts, 100 ms apart
    // A refused attempt leaves no descriptor open.
    EXPECT_EQ(p.ctx.projectLockFd, -1);
    EXPECT_FALSE(p.ctx.getRunningLock());  // at once, no message
    // isRunning stays false while only the other process holds the run lock, and in the steps
    // below it follows this context's own run lock.
    EXPECT_FALSE(p.ctx.isRunning());

    holder.release();
    EXPECT_TRUE(p.ctx.getProjectLock());
    EXPECT_TRUE(p.ctx.getRunningLock());
    EXPECT_TRUE(p.ctx.isRunning());
    EXPECT_TRUE(p.ctx.releaseProjectLock());
    EXPECT_TRUE(p.ctx.releaseRunningLock());
    EXPECT_FALSE(p.ctx.isRunning());
}

// Refusal does not depend on the process. A second context in this same process gets the same
// message until the first context releases the lock.
TEST(ContextLocksTest, SecondContextOfOneProcessIsRefusedToo) {
    Project p;
    p.createLockFiles();
    Context second(p.dir, "assembly", false, false, false);
    EXPECT_TRUE(p.ctx.getProjectLock());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(second.getProjectLock());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), lockedLines(second.lockPath));
    EXPECT_TRUE(p.ctx.releaseProjectLock());
    EXPECT_TRUE(second.getProjectLock());
    EXPECT_TRUE(second.releaseProjectLock());
}

TEST(ContextLocksTest, TakingAHeldLockAgainKeepsOneDescriptor) {
    Project p;
    p.createLockFiles();
    EXPECT_TRUE(p.ctx.getRunningLock());
    const int fd = p.ctx.runLockFd;
    EXPECT_TRUE(p.ctx.getRunningLock());
    EXPECT_EQ(p.ctx.runLockFd, fd);
    EXPECT_TRUE(p.ctx._getProjectLock());
    const int pfd = p.ctx.projectLockFd;
    EXPECT_TRUE(p.ctx._getProjectLock());
    EXPECT_EQ(p.ctx.projectLockFd, pfd);
    // Releasing what is not held succeeds at once.
    EXPECT_TRUE(p.ctx.releaseProjectLock());
    EXPECT_TRUE(p.ctx.releaseProjectLock());
}

// Without lock files the project lock fails quietly, while the run lock ends the process with
// status 255 and the message checked on stderr.
TEST(ContextLocksTest, MissingLockFiles) {
    Project p;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(p.ctx.getProjectLock());  // silently
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(pathExists(p.ctx.lockPath));  // never created here
    EXPECT_EXIT(p.ctx.getRunningLock(), ExitedWithCode(255),
                Eq("Error:  Unable to open the run lock file for the project.\n"));
}

// The stop flag is deleted only when a run lock that was actually held is released.
TEST(ContextLocksTest, ReleasingTheRunLockConsumesTheStopFlag) {
    Project p;
    p.createLockFiles();
    writeFile(p.ctx.stopFlagPath, "");
    EXPECT_TRUE(p.ctx.releaseRunningLock());  // never taken: the flag stays
    EXPECT_TRUE(pathExists(p.ctx.stopFlagPath));
    EXPECT_TRUE(p.ctx.getRunningLock());
    EXPECT_TRUE(p.ctx.releaseRunningLock());
    EXPECT_FALSE(pathExists(p.ctx.stopFlagPath));
}

// The next-check time is process-wide: each test starts its clock well past
// whatever an earlier test left.
time_t freshClock() {
    // Starting 1000 s past the previous test's clock leaves any earlier next-check time far behind
    // the 2 s window, so the first call of a test looks at the disk.
    static time_t base = 2000000000;
    base += 1000;
    return base;
}

// The flag exists from t on, yet keepRunning reports it only on a call made after the next-check
// time. The call at t+3 looks and moves the next look to after t+5, so t+4 and t+5 return true and
// t+6 returns false again. Looking does not delete the flag.
TEST(ContextLocksTest, StopFlagIsLookedForAtMostOncePerTwoSeconds) {
    Project p;
    projecttest::FakeHost host;
    const time_t t = freshClock();
    host.clock = t;
    EXPECT_TRUE(p.ctx.keepRunning());  // checks the disk; next check after t + 2
    writeFile(p.ctx.stopFlagPath, "");
    const struct {
        time_t at;
        bool keepRunning;
    } STEPS[] = {{t, true}, {t + 1, true}, {t + 2, true}, {t + 3, false}, {t + 4, true}, {t + 5, true},
                 {t + 6, false}};
    for (const auto& s : STEPS) {
        SCOPED_TRACE(s.at - t);
        host.clock = s.at;
        EXPECT_EQ(p.ctx.keepRunning(), s.keepRunning);
    }
    // The disk is looked at again only once the clock passes the window.
    unlink(p.ctx.stopFlagPath.c_str());
    host.clock = t + 9;
    EXPECT_TRUE(p.ctx.keepRunning());  // looked: no flag; next look after t + 11
    writeFile(p.ctx.stopFlagPath, "");
    // t+11 is not past the window, so the flag written after the look at t+9 is first seen at
    // t+12.
    host.clock = t + 11;
    EXPECT_TRUE(p.ctx.keepRunning());
    host.clock = t + 12;
    EXPECT_FALSE(p.ctx.keepRunning());
}

// The master wording wins when both flags are set. EXPECT_EXIT runs its block in a child with
// copies of this context and clock. The child takes the run lock, sees the flag one second past
// the window and exits with 255, deleting the flag on the shared disk.
TEST(ContextLocksTest, StopRequestEndsTheRunWithTheProjectsMessage) {
    const struct {
        bool master, sub;
        const char* message;
    } CASES[] = {
        {true, true, "\nWarning:  stopRun called for this project.  Stopping Multiplex Master Project...\n"},
        {false, true, "\nWarning:  stopRun called for this project.  Stopping Multiplex Sub-Project...\n"},
        {false, false, "\nWarning:  stopRun called for this project.  Stopping...\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.message);
        Project p;
        p.createLockFiles();
        projecttest::FakeHost host;
        host.clock = freshClock();
        p.ctx.multiplexMode = c.master;
        p.ctx.multiplexSubproject = c.sub;
        EXPECT_TRUE(p.ctx.checkForStopRun());
        writeFile(p.ctx.stopFlagPath, "");
        host.clock += 1;
        EXPECT_TRUE(p.ctx.checkForStopRun());  // inside the window: not seen yet
        host.clock += 2;
        EXPECT_EXIT(
            {
                p.ctx.getRunningLock();
                p.ctx.checkForStopRun();
            },
            ExitedWithCode(255), Eq(c.message));
        EXPECT_FALSE(pathExists(p.ctx.stopFlagPath));
        // The child's run lock went with it.
        EXPECT_TRUE(p.ctx.getRunningLock());
    }
}

}  // namespace
