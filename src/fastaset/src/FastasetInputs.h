// Expands the input arguments into the files to read, with their MID handles.
// Every argument is looked up before the run prints its first line, so that
// the files it reads are known before anything is written; each is then
// reported in its turn, as it is taken.
#pragma once

#include <string>
#include <vector>

#include "FileIdentity.h"
#include "FilesRead.h"

// Whether a run reads the quality file beside an input.
enum class QualityRead {
    NO,        // an input known to be no FASTA file
    YES,       // a FASTA input
    IF_FASTA,  // an input whose bytes its look-up could not see (a stream)
};

struct FastasetInput {
    std::string path;
    int midHandle;
    bool report;        // files named on the command line report their problems
    FileIdentity file;  // what its look-up found
    // A directory entry that is no regular file: never opened, but given its
    // MID handle as every entry is.
    bool passedOver;
    QualityRead qualityRead;
    std::string qualPath;  // the quality file beside it
    FileIdentity qual;     // what the look-up of that quality file found
};

// One input argument, looked up: a file, a directory with its entries, or
// the message refusing it.
struct InputArgument {
    std::string argument;  // as the MID layer parses it (with the scheme in the split modes)
    std::string path;      // the file or directory it names
    bool directory = false;
    std::string error;     // "" when it can be read
    std::vector<FastasetInput> files;  // without MID handles yet
};

// Looks each argument from `first` on up, printing nothing. `scheme` is
// prefixed to each argument in the split modes (null otherwise).
std::vector<InputArgument> lookUpInputArguments(int argc, char** argv, int first, const char* scheme);

// Adds the files the arguments lead to, and the quality file that a FASTA
// input (or one of a kind not known yet) takes beside each: a file that is
// both is named as an input.
void addFilesRead(const std::vector<InputArgument>& arguments, FilesRead& filesRead);

// Before the run's first line: false, after printing the error, when the
// quality file beside a FASTA input is there but is no regular file, which
// is never opened.
bool qualityFilesRegular(const std::vector<InputArgument>& arguments);

// Reports each argument as it is taken and gives its files their MID
// handles. Returns false when an argument was missing or a directory could
// not be opened (after reporting every argument).
bool collectInputs(const std::vector<InputArgument>& arguments, std::vector<FastasetInput>& inputs);
