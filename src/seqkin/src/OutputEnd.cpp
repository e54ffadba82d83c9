/*
 * Opens, checks and ends outputs so that any failure ends the run through die; a file is checked
 * when it is closed, and standard output when it is flushed.
 */
#include "OutputEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "Failure.h"
#include "InPlaceOpen.h"

FILE* openOutput(const std::string& path, const std::string& failure) {
    FILE* fp = openInPlace(path.c_str());
    if (fp == nullptr) die("%s", failure.c_str());
    return fp;
}

bool standardOutputTakesOutput(bool closedAtStart) {
    if (closedAtStart) return false;
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    // An fcntl failure (-1) or a read-only access mode counts as not taking output.
    return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

void finishOutput(FILE* fp, const std::string& path) {
    if (fp == nullptr) return;
    if (fp == stdout) {
        if (fflush(stdout) != 0 || ferror(stdout)) die("Error:  Unable to write to standard output.\n");
        return;
    }
    // The error flag is read before fclose, because the stream cannot be asked once it is closed.
    const bool failed = ferror(fp) != 0;
    if (fclose(fp) != 0 || failed) die("Error:  Unable to write file:  %s\n", path.c_str());
}

void endRun() {
    finishOutput(stdout, "");
    exit(0);
}
