// The quality file that goes with a FASTA file, read record by record in step
// with it.
#pragma once

#include <cstdio>
#include <string>

#include "LineReader.h"

struct QualStream {
    FILE* fp = nullptr;
    std::string path;
    LineReader reader;  // stops before the next record's ">" line
};

// Reads the next quality record, gathering its values in the read store
// (seqScoresRoom). Returns 1 when it belongs to `accno` and has `length`
// values, 0 when the file holds no further record.
int _readqual(QualStream& q, const char* accno, int length);
