// The split modes: reads grouped by MID name, written per group (-s) or
// counted (-si).
#pragma once

#include <string>
#include <vector>

#include "FastaNames.h"
#include "FastasetOptions.h"

// `handleCount` inputs were registered with the MID layer.
void splitByMID(void* sc, const FastasetOptions& opt, const char* fastaPath, int handleCount);

// The FASTA and quality files -s may write: a pair for each MID name of the
// `handleCount` registered inputs and one for the -umid name.
std::vector<FastaPair> splitOutputPairs(const FastasetOptions& opt, const char* fastaPath, int handleCount);

// The same known before any input is registered: every input takes the MIDs
// of the scheme, so their names are those of the scheme before the input
// argument `firstInput`. Only the -umid pair where the scheme is refused
// (registering the inputs ends the run).
std::vector<FastaPair> schemeOutputPairs(const FastasetOptions& opt, const char* fastaPath,
                                         const char* firstInput);
