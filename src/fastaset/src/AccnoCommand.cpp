/*
 * Runs the user's command for one read through /bin/sh in a forked child whose standard output is
 * a pipe, reads the first line back from it and then reaps the child. The accession and
 * description are passed as positional arguments, never spliced into the script text. Failure to
 * create the pipe, fork or open the pipe stream ends the program through cannotRun.
 */
#include "AccnoCommand.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "RTUtil.h"

namespace {

void cannotRun(const char* accno, const std::string& script) {
    fprintf(stderr, "Error:  Unable to run command for read '%s':  \"%s\"\n", accno, script.c_str());
    doExit(-1);
}

}  // namespace

bool runAccnoCommand(const std::string& command, const char* accno, const char* description,
                     std::string& out) {
    const std::string script = command + " \"$1\" \"$2\"";
    int fds[2];
    if (pipe(fds) != 0) cannotRun(accno, script);
    // Flushing before fork keeps buffered output from being printed a second time by the child.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) cannotRun(accno, script);
    if (pid == 0) {
        close(fds[0]);
        if (fds[1] != STDOUT_FILENO) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[1]);
        }
        // "sh" fills $0, so accno and description become $1 and $2. If exec fails, _exit(127) ends
        // the child without running the parent's exit handlers.
        execl("/bin/sh", "sh", "-c", script.c_str(), "sh", accno, description, (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    FILE* pipeIn = fdopen(fds[0], "r");
    if (!pipeIn) cannotRun(accno, script);

    // Static, so getline reuses and grows the same buffer across calls.
    static char* line = nullptr;
    static size_t cap = 0;
    ssize_t n = getline(&line, &cap, pipeIn);
    // Closing the read end before waiting means that a child still writing gets a broken pipe
    // rather than blocking forever.
    fclose(pipeIn);  // the rest of the output is not wanted
    int status;
    // Retried only while interrupted by a signal.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (n <= 0) return false;
    if (line[n - 1] == '\n') n--;
    out.assign(line, (size_t)n);
    return true;
}
