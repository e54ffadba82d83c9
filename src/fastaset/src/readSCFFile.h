// Reads one SCF trace file (versions 1 to 3) as one read: base calls, the
// quality of each called base and the clip counts as a trim= annotation.
#pragma once

#include <cstdio>

// `fp` is open at the file's start; tables may be null. Returns 0 when the
// file does not start with ".scf", else 1.
int readSCFFile(FILE* fp, const char* path, void* sc, void* include, void* exclude);
