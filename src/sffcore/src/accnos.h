// Accession lists of the include and exclude options and trim files that
// give new clip points per accession.
#pragma once

// Longest accession kept from a list line; longer ones are cut.
const int ACCNO_MAX_FLOWSET = 50;
const int ACCNO_MAX_FASTASET = 90;

// Adds every accession of the file (first word of each line, after an
// optional ">", at most `maxAccnoLength` characters) to `table` with value 1.
// A file that cannot be opened ends the program (status 255).
void parseAccnos(const char* path, void* table, int maxAccnoLength);

// Reads "accno # #" / "accno #-#" lines. Returns the pairs as one array:
// pair i is (pairs[2i], pairs[2i+1]), 0 meaning "not given"; `table` maps
// each accession to its pair index and `count` receives the number of pairs.
// Format errors and repeated accessions end the program (status 255).
int* parseTrimMap(const char* path, void* table, int* count);
