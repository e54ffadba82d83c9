// The trimmer's built-in sequences: two 3' primers used as plain strings,
// and the four small databases it searches through seed tables.
#pragma once

// 3' primers, tried in this order by primer trimming.
extern const char* const KLV_PRIMER_SEQ;
extern const char* const MDQ_PRIMER_SEQ;

// The cloning vector as one linear upper-case string.
extern const char PUC19_SEQ[];
extern const int PUC19_LEN;

// One built-in database: its sequences in reference-id order.
struct TrimDatabase {
    const char* const* seqs;
    int count;
};

extern const TrimDatabase ILLUMINA_ADAPTOR_DB;
extern const TrimDatabase TELLARIN_ADAPTOR_DB;
extern const TrimDatabase CDNA_DB;
// Two paired-end linkers, then the cloning vector.
extern const TrimDatabase PAIRED_END_DB;
