// One difference of one read from the reference (or the consensus) in one
// homopolymer group of an alignment, as the variant reports consume it.
#pragma once

struct Diff {
    int type;  // 1 base difference, 2 homopolymer length, 3 length where the consensus confidently differs
    int row;
    int startCol, endCol;  // the group's columns, end exclusive
    // Type 1: index of the read's base string among the group's distinct
    // strings, in order of first appearance; types 2 and 3: the cell's call.
    int allele;
    int quality;  // expected quality of the cell
    int cafie;    // carry-forward score
    int refStartPos, refEndPos;
    int seqFirst, seqLast;  // positions of the read's first and last base in the group; -1 none
    int aux;      // for the caller; not set here
    bool marked;  // false when listed
};
