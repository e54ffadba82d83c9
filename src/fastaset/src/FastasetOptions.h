// The command line of fastaset.
#pragma once

#include <string>
#include <vector>

#include "FilesRead.h"

enum SplitMode { SPLIT_NONE, SPLIT_FILES, SPLIT_INFO };

struct FastasetOptions {
    std::string output;           // empty: "Reads.fna"
    void* include = nullptr;      // accession tables, null when not given
    void* exclude = nullptr;
    std::string command;          // -ac
    std::string annotationFile;   // -af
    std::string trimFile;         // -t / -tr
    bool resetTrim = false;       // -tr
    bool trimmedOutput = false;   // -dotrim
    std::string umid;
    bool hasUmid = false;
    SplitMode split = SPLIT_NONE;
    std::string scheme;
    bool defaultScheme = false;
    std::string mcf;
    bool hasMcf = false;
    int firstInput = 0;           // index of the first input argument
    // The files the run reads: those the options name (-i, -e, -af, -t or
    // -tr, -mcf), then the inputs the driver adds.
    FilesRead filesRead;
};

const char* const DEFAULT_MID_SCHEME = "vqmids+pwmids";

// Scans the options; --help, --version and option errors end the program.
void parseFastasetOptions(int argc, char** argv, FastasetOptions& opt);

// Prints the usage text to standard error and ends with status 255.
[[noreturn]] void fastasetUsage();
