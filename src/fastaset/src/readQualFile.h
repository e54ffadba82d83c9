// The quality file that goes with a FASTA file, read record by record in step
// with it.
#pragma once

#include <cstddef>
#include <string>

#include "InputImage.h"

struct QualStream {
    bool open = false;
    InputImage image;
    const char* at = nullptr;  // where the next record is looked for
    std::string path;
};

// One quality record as it stands in the image.
struct QualRecord {
    const char* header;  // its ">" line, line feed included
    size_t headerLen;
    size_t valuesLen;    // the value lines after the header
    bool laidOut;        // the values are as they are written out
};

// Checks the next quality record. Returns 1 when it belongs to the accession
// accno[0, accnoLen) and has `length` values, 0 when the file holds no
// further record; other faults end the program.
int _readqual(QualStream& q, const char* accno, size_t accnoLen, int length, QualRecord& rec);
