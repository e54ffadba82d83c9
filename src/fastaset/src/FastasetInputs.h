// Expands the input arguments into the files to read, with their MID handles.
// Every argument is looked up before the run prints its first line, so that
// the files it reads are known before anything is written; each is then
// reported in its turn, as it is taken.
#pragma once

#include <string>
#include <vector>

#include "FileIdentity.h"
#include "FilesRead.h"

struct FastasetInput {
    std::string path;
    int midHandle;
    bool report;        // files named on the command line report their problems
    FileIdentity file;  // what its look-up found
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
// input takes beside each: a file that is both is named as an input.
void addFilesRead(const std::vector<InputArgument>& arguments, FilesRead& filesRead);

// Reports each argument as it is taken and gives its files their MID
// handles. Returns false when an argument was missing or a directory could
// not be opened (after reporting every argument).
bool collectInputs(const std::vector<InputArgument>& arguments, std::vector<FastasetInput>& inputs);
