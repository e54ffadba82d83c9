// The checks every seqkin input passes before the read store loads it: SFF
// is told from FASTA and FASTQ by its first four bytes, unusable files are
// refused with a message, and each file is tested for paired-end reads. A
// null result means the file was refused; its message has been written.
#pragma once

#include <string>

class ClusterContext;
class InputFile;
struct KeptInput;

// The context the SFF sample reader and the paired-end trimmer are built on;
// set once by the driver before the first check.
void setInputCheckContext(ClusterContext* context);

// Opens the input `argument` once, by that name, as the kernel opens it,
// and judges what it found (keepInput): `input` then holds the descriptor
// kept for the whole run, through which every later read goes. Its
// absolute name with links resolved, which is only recorded; "" after the
// message refusing it: the kernel forbids this process to follow a link on
// the way (the link is named), nothing is there, it is a stream (also one
// named by path, as /dev/stdin on a pipe), which cannot be read more than
// once, or this user may not read it.
std::string resolveInput(const char* argument, KeptInput& input);

// openPath is the name through which every test opens the file (that of
// the kept descriptor, keptInputPath); path is its resolved form
// (resolveInput), which messages show and the InputFile records.
InputFile* checkInputFile(std::string openPath, char* path);
InputFile* checkFlowset(std::string openPath, char* path);
// Checks the SFF common header and samples up to 500 reads: paired when
// more than a fifth of them carry the paired-end linker.
bool testFlowset(const std::string& openPath, const char* path, bool& paired, bool& rescore);
InputFile* checkOtherFile(std::string openPath, char* path);
// Paired by its SRA file name, or when more than a fifth of up to 501
// sampled reads are marked as pair halves.
bool isPairEndFile(InputFile* file);
