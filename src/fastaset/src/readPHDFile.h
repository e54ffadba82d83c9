// Reads the BEGIN_SEQUENCE ... END_SEQUENCE records of a PHD file, with the
// trim, trace file, template, library and direction of each, as reads.
#pragma once

#include <cstdio>

// `fp` is open at the file's start; tables may be null. Returns 1.
int readPHDFile(FILE* fp, const char* path, void* sc, void* include, void* exclude);
