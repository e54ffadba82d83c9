// File names of the FASTA output: quality companions and per-MID split names.
#pragma once

#include <string>

// One FASTA output and the quality file that goes with it.
struct FastaPair {
    std::string fasta;
    std::string qual;
};

// Length of a recognised FASTA extension at the end of `name` (".fa" 3,
// ".fna"/".fas" 4, ".fasta" 6, any case), else 0.
int getExtLen(const char* name);
// `name` with its FASTA extension replaced by ".qual" (appended when it has none).
void makeQualFilename(const char* name, std::string& out);
// "<name without extension>.<midName><extension>".
void makeMIDFilename(const char* name, const char* midName, std::string& out);
// The pair named by the FASTA file `name`.
FastaPair fastaPairOf(const std::string& name);
