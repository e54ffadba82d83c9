// A run must not write into a file it reads: standard output that goes to
// one of its inputs (`prog in >> in`, `prog in 1<> in`) would append to it
// or write over its first bytes, while the run may still be reading them.
// Such a run is refused before it writes anything.
#pragma once

#include <string>
#include <vector>

#include "FileIdentity.h"

// One file a run reads, as the run judged it.
struct RunInput {
    std::string name;   // as messages show it
    FileIdentity file;  // what its look-up found
    // Of a quality scores file read with an input: that input's name; ""
    // otherwise.
    std::string qualityOf;
};

// A file named by the option `option` that the run reads (an accession or
// trim list, a configuration file), shown as "path (-option)".
RunInput optionInput(const std::string& path, const char* option);

// The message refusing a run whose standard output is one of `inputs`, or
// "". `standardOutput` is what standard output was open on when the run
// started (identifyDescriptor), before the run's own files could take a
// closed descriptor 1. Only a regular file counts: a terminal, a pipe or
// the null device keeps nothing the run reads.
std::string standardOutputInputRefusal(const FileIdentity& standardOutput, const std::vector<RunInput>& inputs);
