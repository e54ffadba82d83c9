// A run must not write into a file it reads: standard output that goes to
// one of its inputs (`prog in >> in`, `prog in 1<> in`) would append to it
// or write over its first bytes, while the run may still be reading them.
// Such a run is refused before it writes anything.
#pragma once

#include <string>

#include "FileIdentity.h"
#include "FilesRead.h"

// The message refusing a run whose standard output is one of the files it
// reads (`filesRead`, all of them), or "". `standardOutput` is what standard
// output was open on when the run started (identifyDescriptor), before the
// run's own files could take a closed descriptor 1. Only a regular file
// counts: a terminal, a pipe or the null device keeps nothing the run reads.
std::string standardOutputInputRefusal(const FileIdentity& standardOutput, const FilesRead& filesRead);
