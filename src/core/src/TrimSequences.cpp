/*
 * Publishes fixed sequence lists as four TrimDatabase records, each pairing an array with its
 * entry count; the two primer strings stand alone.
 */
#include "TrimSequences.h"

const char* const KLV_PRIMER_SEQ = "CTGAGACACGCAACAGGGGATAGGCAAGGCACACAGGGGATAGG";
const char* const MDQ_PRIMER_SEQ = "CTGAGACTGCCAAGGCACACAGGGGATAGG";

namespace {

// N is deduced from the array's own type at compile time, so each count follows edits to its list.
template <int N>
constexpr int countOf(const char* const (&)[N]) {
    return N;
}

const char* const illuminaSeqs[] = {
    "AGAGCGTCGTGTAGGGAAAGAGTGTAGATCTCGGTGGTCGCCGTATCATT",
    "AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGTAGATCTC",
    "AGATCGGAAGAGCGGTTCAGCAGGAATGCCGAGACCGAT",
    "GATCGGAAGAGCACACGTCTGAACTCCAGTCACATCACGCTCTCGTATGCCGTCTTCTGCTTG",
};

const char* const tellarinSeqs[] = {
    "CTCGAGAATTCTGGATCCTC",
};

const char* const cdnaSeqs[] = {
    "TTTGTTTTGTTTGTTTTGTTTT",
    "AAAACAAAACAAACAAAACAAA",
    "AAAAAAAAAAAA",
    "AAAAAAAAAAAAAAA",
    "AAAAAAAAAAAAAAAAAAAA",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "AAGCAGTGGTATCAACGCAGAGTACGCGGG",
    "TCCTGACGTCAAGTGATCCATT",
};

const char* const pairedEndSeqs[] = {
    "GTTGGAACCGAAAGGGTTTGAATTCAAACCCTTTCGGTTCCAAC",
    "TCGTATAACTTCGTATAATGTATGCTATACGAAGTTATTACG",
    PUC19_SEQ,
};

}  // namespace

// Each count is taken from the array itself: four, one, eight and three entries.
const TrimDatabase ILLUMINA_ADAPTOR_DB = {illuminaSeqs, countOf(illuminaSeqs)};
const TrimDatabase TELLARIN_ADAPTOR_DB = {tellarinSeqs, countOf(tellarinSeqs)};
const TrimDatabase CDNA_DB = {cdnaSeqs, countOf(cdnaSeqs)};
const TrimDatabase PAIRED_END_DB = {pairedEndSeqs, countOf(pairedEndSeqs)};
