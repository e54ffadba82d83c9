// Running seqkin so that it waits at its first message, for a test to
// change its files between what it did before (the checks of its paths)
// and what it does after.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace seqkintest {

// Whether process `pid` waits inside a write to its standard error.
inline bool waitsWritingStandardError(pid_t pid) {
    std::istringstream call(testsupport::readFile("/proc/" + std::to_string(pid) + "/syscall"));
    long number = -1;
    std::string fd;
    call >> number >> fd;
    return number == SYS_write && fd == "0x2";
}

struct PausedRun {
    bool paused = false;  // `meanwhile` ran while seqkin waited
    int status = -1;
    std::string err;  // after the filler
};

// Runs seqkin in `dir` with standard error a pipe already full, so that its
// first message waits there, after all it did before it, until `meanwhile`
// has run. Standard output goes to the file `output` in `dir`, or nowhere
// when it is empty; with `outputClosed` it is closed. With `asNobody`
// (the tests run as root) seqkin runs as the user "nobody".
inline PausedRun seqkinPausedAtFirstMessage(const std::vector<std::string>& args, const testsupport::TempDir& dir,
                                            const std::function<void()>& meanwhile, const std::string& output = "",
                                            bool outputClosed = false, bool asNobody = false) {
    PausedRun run;
    const struct passwd* nobody = asNobody ? getpwnam("nobody") : nullptr;
    if (asNobody && nobody == nullptr) return run;
    const uid_t uid = asNobody ? nobody->pw_uid : 0;
    const gid_t gid = asNobody ? nobody->pw_gid : 0;
    int errPipe[2];
    if (pipe2(errPipe, O_CLOEXEC) != 0) return run;
    fcntl(errPipe[1], F_SETFL, O_NONBLOCK);
    const std::string filler(4096, 'x');
    size_t filled = 0;
    for (size_t piece : {filler.size(), size_t(1)})
        while (write(errPipe[1], filler.data(), piece) == ssize_t(piece)) filled += piece;
    fcntl(errPipe[1], F_SETFL, 0);

    std::vector<std::string> argStore = {testsupport::binPath("seqkin")};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const std::string outPath = output.empty() ? "/dev/null" : dir.file(output);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (null < 0 || out < 0 || dup2(null, 0) < 0 || dup2(out, 1) < 0 || dup2(errPipe[1], 2) < 0 ||
            chdir(dir.path().c_str()) != 0)
            _exit(126);
        if (outputClosed) close(1);
        if (asNobody && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(errPipe[1]);
    for (int tries = 0; pid > 0 && tries < 3000 && !run.paused; ++tries) {
        run.paused = waitsWritingStandardError(pid);
        if (!run.paused) usleep(10000);
    }
    if (run.paused) meanwhile();
    std::string err;
    char buf[4096];
    for (ssize_t n; (n = read(errPipe[0], buf, sizeof buf)) != 0;)
        if (n > 0) err.append(buf, size_t(n));
        else if (errno != EINTR) break;
    close(errPipe[0]);
    int wstatus = 0;
    while (pid > 0 && waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
    run.err = err.size() >= filled ? err.substr(filled) : err;
    return run;
}

}  // namespace seqkintest
