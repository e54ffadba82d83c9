/*
 * Runs flowdump as a child process with its standard output tied to a pipe. The parent reads that
 * pipe line by line into ftParseDumpLine until end of file, then waits for the child and judges
 * the run by its exit status.
 */
#include "FlowdumpPipe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "DumpText.h"

extern char** environ;

namespace {

// Reads every line of `in`, however long, into the parser.
void parseStream(FILE* in, TraceRead& read) {
    char* line = nullptr;
    size_t cap = 0;
    while (getline(&line, &cap, in) >= 0) ftParseDumpLine(read, line);
    free(line);
}

bool waitOk(pid_t pid) {
    int status = 0;
    // A wait cut short by a signal is retried; any other wait failure counts as a failed run.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool ftRunFlowdump(const std::string& sffPath, const std::string& accession, TraceRead& read) {
    // flowdump takes a leading '-' for an option: keep such a path a path.
    std::string pathArg = !sffPath.empty() && sffPath[0] == '-' ? "./" + sffPath : sffPath;
    int fds[2];
    // Both ends are close-on-exec. dup2 onto descriptor 1 clears that flag on the copy, so the
    // child keeps only its standard output.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>("flowdump"), const_cast<char*>(pathArg.c_str()),
                    const_cast<char*>(accession.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "flowdump", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or getline would never see end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    FILE* in = fdopen(fds[0], "r");
    if (!in) {
        close(fds[0]);
        // The child is still reaped when the stream cannot be made, so no finished child is left
        // unwaited.
        waitOk(pid);
        return false;
    }
    parseStream(in, read);
    fclose(in);
    bool ok = waitOk(pid);
    return ok && read.sawRead;
}
