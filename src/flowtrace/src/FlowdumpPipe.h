// Runs flowdump on one SFF file and accession and parses its text.
#pragma once

#include <string>

#include "TraceRead.h"

// Starts "flowdump <sffPath> <accession>" (found on the search path, no
// shell) and parses its standard output into `read`. False when it cannot
// be started, ends with a non-zero status or prints no read.
bool ftRunFlowdump(const std::string& sffPath, const std::string& accession, TraceRead& read);
