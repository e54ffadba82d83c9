// Open reading frames on the six frames of a sequence, and a printer that
// lays their translations under the DNA.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "stringbuffer.h"

struct OrfInfo {
    int32_t start = 0;      // lowest base on the forward strand, 0-based
    int32_t end = 0;        // highest base, inclusive (whole codons, stop included)
    int32_t numStarts = 0;  // ATG codons from the ORF's own start up to its stop
    int8_t frame = 0;       // +1..+3 forward frames 0..2, -1..-3 reverse frames 0..2
};

// Sort type 1: by start, then end. Type 2: longest first, then fewer starts.
struct OrfInfoSortFn {
    explicit OrfInfoSortFn(int type) : sortType(type) {}
    bool operator()(const OrfInfo& a, const OrfInfo& b) const;
    int sortType;
};

// Appends one ORF given in the scan coordinates of a frame (first base of
// each codon on its strand; -2 for the frame's beginning or end); false when
// it is shorter than minLen.
bool addOrf(std::vector<OrfInfo>& orfs, int minLen, int start, int stop, int seqLen, int strand, int frame,
            int numStarts);

// Appends the ORFs of all six frames, sorted by sortType when not 0; true
// when a codon that is not A/C/G/T was met.
bool findOrfs(stringbuffer& seq, std::vector<OrfInfo>& orfs, int minLen, int sortType);

// Prints `seq` in blocks of `width` with the translation of each ORF
// (proteins[i] belongs to orfs[i]) under its codons.
void printOrfAlign(FILE* out, std::string& name, stringbuffer& seq, std::vector<OrfInfo>& orfs,
                   std::vector<std::string>& proteins, int width);
