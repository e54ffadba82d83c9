#include "ScfCopy.h"

#include <cstdio>

#include "Failure.h"
#include "ScfOutput.h"

static const char OPEN_FAILED[] = "Error:  Unable to open SCF file:  %s\n";

static void copyStream(FILE* in, const std::string& output, bool noFollow) {
    int fd = ftOpenOutput(output, noFollow);
    char buffer[1 << 16];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) ftWriteAll(fd, buffer, n, output);
    ftCloseOutput(fd, output);
}

void writeScfFile(const std::string& source, const std::string& output, bool noFollow) {
    FILE* in = fopen(source.c_str(), "rb");
    if (!in) die(OPEN_FAILED, source.c_str());
    copyStream(in, output, noFollow);
    fclose(in);
}

void writeScfCommand(const std::string& command, const std::string& shown, const std::string& output,
                     bool noFollow) {
    FILE* in = popen(command.c_str(), "r");
    if (!in) die(OPEN_FAILED, shown.c_str());
    copyStream(in, output, noFollow);
    pclose(in);
}
