// Reads one FASTA file, with its quality file when there is one, into reads of
// the collection, applying the accession tables and the input's MID filter.
#pragma once

#include "InputImage.h"

// `midHandle` < 0 means no MID list. Tables may be null. Returns 1; errors
// end the program.
int readFastaFile(const InputImage& in, const char* path, int midHandle, void* sc, void* include,
                  void* exclude);
