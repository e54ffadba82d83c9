// The standard genetic code: codon lookups and translation of DNA.
#pragma once

#include <array>
#include <string>

#include "stringbuffer.h"

struct AminoAcid {
    std::string name;    // "Alanine"
    std::string abbrev;  // "Ala"
    std::string code;    // "A"
};

// Indexed by v(c1) + 4 v(c2) + 16 v(c3) with v the 2-bit seed code
// (A 0, T 1, C 2, G 3). Empty until initCodonTable runs.
extern std::array<AminoAcid, 64> aaTable;
extern const AminoAcid aaUnknown;  // "Unknown Amino Acid", "Xaa", "X"

// Fills aaTable; called once by SeqUtil::doStaticInit.
void initCodonTable();

// Lookups by the first three characters of `codon` (either case); a shorter
// text or a letter outside A, C, G, T gives the unknown entry.
const char* aaName(const char* codon);
const char* aaAbriv(const char* codon);
char aaCode(const char* codon);

// Translation of frame 0: one code per complete codon.
std::string dna2aa(const std::string& dna);

// Translation of dna[first..last] (0-based, inclusive) on strand 0 or 1 in
// frame 0 to 2. With `aligned`, `out` is as long as `dna` and every code
// stands under its codon's first base on that strand, "." elsewhere. False
// (and `out` untouched) for invalid arguments or no complete codon.
bool dna2aa(const stringbuffer& dna, stringbuffer& out, int first, int last, char strand, char frame, bool aligned);

// Start of the codon covering `pos` in the frame anchored at `anchor`
// (shifted by `offset`) on `strand`; -2 when there is none.
int base2codonBasePos(int pos, int anchor, int strand, int offset);

// Prints the 64 codons and a few malformed texts with their translations.
void aaTest();
