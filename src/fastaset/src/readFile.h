// Opens one input, tells SCF, FASTA and PHD apart by their first bytes and
// hands it to the matching reader.
#pragma once

// Returns 1 when a reader ran, 0 when the file was not read. Problems are
// reported only when `report` is set (files named on the command line).
int readFile(void* sc, const char* path, int midHandle, int report, void* include, void* exclude);
