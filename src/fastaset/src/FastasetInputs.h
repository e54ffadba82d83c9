// Expands the input arguments into the files to read, with their MID handles.
#pragma once

#include <string>
#include <vector>

struct FastasetInput {
    std::string path;
    int midHandle;
    bool report;  // files named on the command line report their problems
};

// Returns false when an argument was missing or a directory could not be
// opened (after examining every argument). `scheme` is prefixed to each
// argument in the split modes (null otherwise).
bool collectInputs(int argc, char** argv, int first, const char* scheme,
                   std::vector<FastasetInput>& inputs);
