// The checks every seqkin input passes before the read store loads it: SFF
// is told from FASTA and FASTQ by its first four bytes, unusable files are
// refused with a message, and each file is tested for paired-end reads. A
// null result means the file was refused; its message has been written.
#pragma once

class ClusterContext;
class InputFile;

// The context the SFF sample reader and the paired-end trimmer are built on;
// set once by the driver before the first check.
void setInputCheckContext(ClusterContext* context);

// Looks the input `argument` up once, by that name, as the kernel opens
// it, and checks the file found, with its quality file when it has one.
// The InputFile records the file's absolute name with links resolved and
// what its look-up found (and its quality file's): every later open must
// find those files again. Holds no descriptor once it returns.
InputFile* checkInputFile(const char* argument);
