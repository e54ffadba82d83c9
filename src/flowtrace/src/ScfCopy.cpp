#include "ScfCopy.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Failure.h"
#include "ScfOutput.h"

static const char OPEN_FAILED[] = "Error:  Unable to open SCF file:  %s\n";
static const char READ_FAILED[] = "Error:  Unable to read SCF file:  %s\n";
static const char COMMAND_FAILED[] = "Error:  SCF command failed:  %s\n";

// Copies `in` to `output`; false when reading `in` failed part way.
static bool copyStream(FILE* in, const std::string& output, bool noFollow, const TracedInput& input) {
    int fd = ftOpenOutput(output, noFollow, input);
    char buffer[1 << 16];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) ftWriteAll(fd, buffer, n, output);
    bool readOk = !ferror(in);
    ftCloseOutput(fd, output);
    return readOk;
}

// A partial copy must not pass for a trace: it is removed before the error.
[[noreturn]] static void failCopy(const std::string& output, const char* message, const std::string& source) {
    unlink(output.c_str());
    die(message, source.c_str());
    exit(255);  // die returns only while the process is already exiting
}

void writeScfFile(const std::string& source, const std::string& output, bool noFollow) {
    FILE* in = fopen(source.c_str(), "rb");
    if (!in) die(OPEN_FAILED, source.c_str());
    // The file opened, held until the copy ends, is the one the output may not be.
    bool readOk = copyStream(in, output, noFollow, TracedInput{source, {identifyDescriptor(fileno(in))}});
    fclose(in);
    if (!readOk) failCopy(output, READ_FAILED, source);
}

void writeScfCommand(const std::string& command, const std::string& shown, const std::string& output,
                     bool noFollow) {
    FILE* in = popen(command.c_str(), "r");
    if (!in) die(OPEN_FAILED, shown.c_str());
    bool readOk = copyStream(in, output, noFollow, TracedInput());
    // The shell reports a command it cannot run with status 126 or 127; any
    // status but 0, or a signal, means the output is not the whole trace.
    int status = pclose(in);
    if (!readOk || status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        failCopy(output, COMMAND_FAILED, shown);
}
