/*
 * Translates DNA codons to amino acids through a 64-entry table that initCodonTable builds from
 * the standard genetic code; every lookup reads that table, so it must be built first. codonIndex
 * turns three bases into a table index, and any codon it rejects resolves to the unknown amino
 * acid. The single-codon queries feed both dna2aa translators: one over a whole string, one over a
 * strand and frame window that can pad its output to line up under the DNA. base2codonBasePos does
 * the matching codon position arithmetic.
 */
#include "CodonTable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "SeqUtil.h"

// Indexed by codonIndex, not by the listing order of STANDARD_CODE.
std::array<AminoAcid, 64> aaTable;
const AminoAcid aaUnknown = {"Unknown Amino Acid", "Xaa", "X"};

namespace {

struct CodonCode {
    const char* codon;
    char code;
};

// The standard genetic code, written out codon by codon.
const CodonCode STANDARD_CODE[64] = {
    {"TTT", 'F'}, {"TTC", 'F'}, {"TTA", 'L'}, {"TTG", 'L'}, {"TCT", 'S'}, {"TCC", 'S'}, {"TCA", 'S'}, {"TCG", 'S'},
    {"TAT", 'Y'}, {"TAC", 'Y'}, {"TAA", '*'}, {"TAG", '*'}, {"TGT", 'C'}, {"TGC", 'C'}, {"TGA", '*'}, {"TGG", 'W'},
    {"CTT", 'L'}, {"CTC", 'L'}, {"CTA", 'L'}, {"CTG", 'L'}, {"CCT", 'P'}, {"CCC", 'P'}, {"CCA", 'P'}, {"CCG", 'P'},
    {"CAT", 'H'}, {"CAC", 'H'}, {"CAA", 'Q'}, {"CAG", 'Q'}, {"CGT", 'R'}, {"CGC", 'R'}, {"CGA", 'R'}, {"CGG", 'R'},
    {"ATT", 'I'}, {"ATC", 'I'}, {"ATA", 'I'}, {"ATG", 'M'}, {"ACT", 'T'}, {"ACC", 'T'}, {"ACA", 'T'}, {"ACG", 'T'},
    {"AAT", 'N'}, {"AAC", 'N'}, {"AAA", 'K'}, {"AAG", 'K'}, {"AGT", 'S'}, {"AGC", 'S'}, {"AGA", 'R'}, {"AGG", 'R'},
    {"GTT", 'V'}, {"GTC", 'V'}, {"GTA", 'V'}, {"GTG", 'V'}, {"GCT", 'A'}, {"GCC", 'A'}, {"GCA", 'A'}, {"GCG", 'A'},
    {"GAT", 'D'}, {"GAC", 'D'}, {"GAA", 'E'}, {"GAG", 'E'}, {"GGT", 'G'}, {"GGC", 'G'}, {"GGA", 'G'}, {"GGG", 'G'},
};

const AminoAcid AMINO_ACIDS[] = {
    {"Alanine", "Ala", "A"},       {"Arginine", "Arg", "R"},      {"Asparagine", "Asn", "N"},
    {"Aspartic acid", "Asp", "D"}, {"Cysteine", "Cys", "C"},      {"Glutamine", "Gln", "Q"},
    {"Glutamic acid", "Glu", "E"}, {"Glycine", "Gly", "G"},       {"Histidine", "His", "H"},
    {"Isoleucine", "Ile", "I"},    {"Leucine", "Leu", "L"},       {"Lysine", "Lys", "K"},
    {"Methionine", "Met", "M"},    {"Phenylalanine", "Phe", "F"}, {"Proline", "Pro", "P"},
    {"Serine", "Ser", "S"},        {"Threonine", "Thr", "T"},     {"Tryptophan", "Trp", "W"},
    {"Tyrosine", "Tyr", "Y"},      {"Valine", "Val", "V"},        {"Stop Codon", "Term", "*"},
};

// Index of the codon at `codon`, or -1 when it is short or not A/C/G/T.
int codonIndex(const char* codon) {
    // The first base is the lowest base-4 digit, weighted 1, then 4 and 16, giving 0 to 63.
    int index = 0, weight = 1;
    for (int i = 0; i < 3; i++, weight *= 4) {
        // A terminator before the third base ends the scan, so a short string is never read past.
        if (codon[i] == '\0') return -1;
        const unsigned char v = baseEncodedVal[static_cast<unsigned char>(codon[i])];
        if (v > 3) return -1;
        index += v * weight;
    }
    return index;
}

const AminoAcid& lookup(const char* codon) {
    const int index = codonIndex(codon);
    return index < 0 ? aaUnknown : aaTable[static_cast<size_t>(index)];
}

}  // namespace

void initCodonTable() {
    aaTable.fill(aaUnknown);
    for (const CodonCode& entry : STANDARD_CODE) {
        for (const AminoAcid& aa : AMINO_ACIDS) {
            // Each codon takes the amino acid with its one-letter code; a code with no match
            // leaves the unknown entry.
            if (aa.code[0] == entry.code) aaTable[static_cast<size_t>(codonIndex(entry.codon))] = aa;
        }
    }
}

const char* aaName(const char* codon) { return lookup(codon).name.c_str(); }
const char* aaAbriv(const char* codon) { return lookup(codon).abbrev.c_str(); }
char aaCode(const char* codon) { return lookup(codon).code.empty() ? '\0' : lookup(codon).code[0]; }

std::string dna2aa(const std::string& dna) {
    std::string protein;
    // Only whole codons from position 0 are translated; one or two trailing bases are dropped.
    for (size_t p = 0; p + 3 <= dna.size(); p += 3) protein += aaCode(dna.c_str() + p);
    return protein;
}

bool dna2aa(const stringbuffer& dna, stringbuffer& out, int first, int last, char strand, char frame, bool aligned) {
    if (first >= last || (strand != 0 && strand != 1) || frame < 0 || frame > 2) return false;
    const int length = dna.getLen();
    const char* text = dna.getText();
    // The reverse complement is built in a function-level buffer that is reused across calls.
    static stringbuffer dnabuf(128);
    if (strand == 1) {
        dnabuf.clear();
        for (int i = length - 1; i >= 0; i--) dnabuf.append(revcomp[static_cast<unsigned char>(text[i])]);
        text = dnabuf.getText();
        // Mirrors the inclusive range onto the reversed text. Example: length 10 with first 2 and
        // last 5 becomes 4 to 7.
        const int mirroredFirst = length - 1 - last;
        last = length - 1 - first;
        first = mirroredFirst;
    }
    first += frame;
    // e is the last usable base, capped at the sequence end, and each codon needs p + 2 <= e.
    const int e = std::min(length - 1, last + frame);
    // A range reaching before the sequence (on strand 1: past its end) has
    // codons outside the text.
    if (first < 0 || first >= e || first + 2 > e) return false;

    out.clear();
    // Each amino acid sits under its codon's first base with dots elsewhere: nine bases in frame 0
    // give X..Y..Z, padded to nine. For strand 1 the padded result is reversed back to forward
    // order.
    if (aligned)
        for (int i = 0; i < first; i++) out.append('.');
    char codon[4] = {0, 0, 0, 0};
    for (int p = first; p + 2 <= e; p += 3) {
        memcpy(codon, text + p, 3);
        out.append(aaCode(codon));
        if (aligned)
            for (int i = 0; i < std::min(2, e - p - 2); i++) out.append('.');
    }
    if (!aligned) return true;
    while (out.getLen() < length) out.append('.');
    if (strand == 1) std::reverse(out.getText(), out.getText() + out.getLen());
    return true;
}

// Returns the start of the codon holding pos, for codons laid every three bases from anchor
// shifted by offset, or -2. Example on strand 0: anchor 10, offset 1 and pos 14 give 12. On strand
// 1, counting down from 11, pos 6 gives 8.
int base2codonBasePos(int pos, int anchor, int strand, int offset) {
    if ((strand != 0 && strand != 1) || offset < 0 || offset > 2 || pos <= 0 || anchor <= 0) return -2;
    if (strand == 0) {
        const int s = anchor - offset;
        if (pos < s) return -2;
        return s + 3 * ((pos - s) / 3);
    }
    if (anchor < offset) return -2;
    const int s = anchor + offset;
    if (pos > s) return -2;
    return s - 3 * ((s - pos) / 3);
}

// Prints all 64 codons with the first letter most significant, then short and odd inputs to show
// how lookups treat them.
void aaTest() {
    static const char LETTERS[] = "ACGT";
    char codon[4] = {0, 0, 0, 0};
    for (int i = 0; i < 64; i++) {
        codon[0] = LETTERS[i / 16];
        codon[1] = LETTERS[(i / 4) % 4];
        codon[2] = LETTERS[i % 4];
        printf("%s -> %c %s %s\n", codon, aaCode(codon), aaAbriv(codon), aaName(codon));
    }
    for (const char* text : {"", "a", "aa", "z", "aaz", "aaaa"})
        printf("%s -> %c %s %s\n", text, aaCode(text), aaAbriv(text), aaName(text));
}
