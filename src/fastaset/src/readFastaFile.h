// Reads one FASTA file, with its quality file when there is one, into reads of
// the collection, applying the accession tables and the input's MID filter.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "LineReader.h"

// `fp` is open at the file's start; `midHandle` < 0 means no MID list.
// Tables may be null. Returns 1; errors end the program.
int readFastaFile(FILE* fp, const char* path, int midHandle, void* sc, void* include,
                  void* exclude);

// The quality file that goes with a FASTA file, read record by record in step
// with it. The pending ">" line stays in `line` for the next record.
struct QualStream {
    FILE* fp = nullptr;
    std::string path;
    LineReader reader;
    char* line = nullptr;
    size_t length = 0;
    bool pending = false;  // `line` holds the next record's header
};

// Reads the next quality record into `scores`. Returns 1 when it belongs to
// `accno` and has `length` values, 0 when the file holds no further record.
int _readqual(QualStream& q, const char* accno, int length, std::vector<unsigned char>& scores);
