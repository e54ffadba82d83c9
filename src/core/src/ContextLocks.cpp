// The project lock, the run lock and the stop flag of a project.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "Context.h"
#include "HostFacts.h"
#include "Util.h"

namespace {

// Opens an existing lock file (lock files are never created here) and takes
// an exclusive non-blocking lock on it: the descriptor, or -1.
int lockFile(const std::string& path, bool& opened) {
    int fd = open(path.c_str(), O_RDWR);
    // opened tells the caller whether the file was opened, separately from whether the lock was
    // taken.
    opened = fd != -1;
    if (fd == -1) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    // errno is saved across close so the caller still sees why flock failed, for example
    // EWOULDBLOCK when another process holds the lock.
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
}

}  // namespace

bool Context::_getProjectLock() {
    // A lock already held here counts as success without locking again.
    if (projectLockFd != -1) return true;
    bool opened;
    projectLockFd = lockFile(lockPath, opened);
    return projectLockFd != -1;
}

bool Context::getProjectLock() {
    int lastErrno = 0;
    // Makes up to five attempts, 100 ms apart. Only a lock held elsewhere (EAGAIN or EWOULDBLOCK)
    // is reported; an open failure returns false without a message.
    for (int attempt = 0; attempt < 5; attempt++) {
        if (_getProjectLock()) return true;
        lastErrno = errno;
        millisleep(100);
    }
    if (lastErrno == EAGAIN || lastErrno == EWOULDBLOCK) {
        printf("Error in Context:getProjectLock.\n");
        printf("  The project lock file %s is locked. \n", lockPath.c_str());
        printf("  Unable to get the project file lock. \n");
        fflush(stdout);
    }
    return false;
}

bool Context::releaseProjectLock() {
    if (projectLockFd == -1) return true;
    if (flock(projectLockFd, LOCK_UN) != 0) {
        printf("Context error: Unable to remove lock on project lock file %s\n", lockPath.c_str());
        return false;
    }
    close(projectLockFd);
    projectLockFd = -1;
    return true;
}

bool Context::getRunningLock() {
    if (runLockFd != -1) return true;
    bool opened;
    runLockFd = lockFile(runLockPath, opened);
    // A missing run-lock file goes to die, while a run lock held by another process only returns
    // false.
    if (!opened) die("Error:  Unable to open the run lock file for the project.\n");
    return runLockFd != -1;
}

bool Context::releaseRunningLock() {
    if (runLockFd == -1) return true;
    if (flock(runLockFd, LOCK_UN) != 0) {
        printf("Context error: Unable to remove lock on running semaphore file %s\n", runLockPath.c_str());
        return false;
    }
    close(runLockFd);
    runLockFd = -1;
    unlink(stopFlagPath.c_str());  // the stop request is consumed
    return true;
}

bool Context::keepRunning() {
    // One disk check per two-second window lets long loops poll every step.
    static time_t nextCheck = 0;
    const time_t now = host().now();
    // nextCheck is shared by every Context in the process, and between checks the stop flag is
    // taken as absent. A flag created right after a check is seen up to about two seconds later.
    if (now <= nextCheck) return true;
    nextCheck = now + 2;
    struct stat st;
    // The run continues while stat fails, that is, while no stop-flag file exists.
    return stat(stopFlagPath.c_str(), &st) != 0;
}

bool Context::checkForStopRun() {
    if (keepRunning()) return true;
    // Releasing the run lock also deletes the stop flag, before the warning and the exit.
    releaseRunningLock();
    if (multiplexMode)
        warn("\nWarning:  stopRun called for this project.  Stopping Multiplex Master Project...\n");
    else if (multiplexSubproject)
        warn("\nWarning:  stopRun called for this project.  Stopping Multiplex Sub-Project...\n");
    else
        warn("\nWarning:  stopRun called for this project.  Stopping...\n");
    safeExit(-1);
    return false;
}
