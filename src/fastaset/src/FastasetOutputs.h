// The files a run of fastaset may write, judged before any is opened.
#pragma once

#include <string>
#include <vector>

#include "FastaNames.h"
#include "FastasetOptions.h"
#include "FilesRead.h"

// The pairs the run writes: `plain`, or with -s one per MID name of the
// `handleCount` registered inputs and the -umid name; none with -si.
std::vector<FastaPair> outputPairs(const FastasetOptions& opt, const FastaPair& plain, int handleCount);

// Before the first line, which would land in an output written in place
// over standard output: every file the run may write, as named before it
// reads (`plain`, or the pairs for each MID name of the scheme and the -umid
// name), judged against the streams. A quality file is written only where
// some read has scores, known once the reads are in: until then only
// standard output is judged. False after printing the error.
bool namedOutputsOffTheStreams(const FastasetOptions& opt, const FastaPair& plain, const char* firstInput);

// Once the reads are in, before any output is opened: the FASTA files of
// `pairs`, and their quality files where some read has `scores` (none is
// written otherwise), against each other, the files the run reads, the
// streams and the start of the file a descriptor they name is open on.
// False after printing the error.
bool outputsWritable(const std::vector<FastaPair>& pairs, bool scores, const FilesRead& filesRead);
