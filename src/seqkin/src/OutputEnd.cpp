#include "OutputEnd.h"

#include <cstdlib>

#include "Failure.h"

void finishOutput(FILE* fp, const std::string& path) {
    if (fp == nullptr) return;
    if (fp == stdout) {
        if (fflush(stdout) != 0 || ferror(stdout)) die("Error:  Unable to write to standard output.\n");
        return;
    }
    const bool failed = ferror(fp) != 0;
    if (fclose(fp) != 0 || failed) die("Error:  Unable to write file:  %s\n", path.c_str());
}

void endRun() {
    finishOutput(stdout, "");
    exit(0);
}
