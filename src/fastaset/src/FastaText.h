// Walks over the text of FASTA and quality records as it stands in an input
// image, and copies bases and values out of it when a read needs them apart.
#pragma once

#include <cstddef>
#include <cstdint>

// Bases and qualities per output line.
const int PER_LINE = 60;

// The sequence lines of one record: from a line start up to the next line
// that begins with ">" or the end of the input.
struct BasesScan {
    const char* end;     // where the next record starts
    uint64_t count;      // letters in the lines; every other byte is dropped
    bool laidOut;        // the lines are as they are written out: PER_LINE
                         // letters and a line feed each, the last one shorter
};
BasesScan scanBases(const char* p, const char* end);

// Copies the letters of text[0, n) to `out`; returns how many there were.
size_t gatherLetters(const char* text, size_t n, char* out);
// Stores the values of checked quality text text[0, n) in `out`, one byte
// each; returns how many there were.
size_t gatherQualities(const char* text, size_t n, unsigned char* out);
