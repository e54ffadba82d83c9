// The split modes: reads grouped by MID name, written per group (-s) or
// counted (-si).
#pragma once

#include "FastasetOptions.h"

// `handleCount` inputs were registered with the MID layer.
void splitByMID(void* sc, const FastasetOptions& opt, const char* fastaPath, int handleCount);
