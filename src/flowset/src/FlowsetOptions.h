// The command line of flowset: options into settings, inputs left over,
// the usage and version texts.
#pragma once

#include <string>
#include <vector>

#include "FilesRead.h"

enum SplitMode { SPLIT_NONE = 0, SPLIT_FILES = 1, SPLIT_COUNT = 2 };

struct FlowsetOptions {
    std::string output = "QelReads.sff";
    void* includeTable = nullptr;  // null unless -i was given
    void* excludeTable = nullptr;  // null unless -e was given
    bool manifest = true;
    bool volume = false;
    bool volumeCheck = false;
    int targetFlows = 0;  // 0: no conversion
    int* trims = nullptr;
    int numTrims = 0;
    void* trimTable = nullptr;
    bool trimReset = false;
    bool rescore = false;
    bool qualTableGiven = false;
    std::string qualTablePath;
    bool midConfigGiven = false;
    std::string midConfigPath;
    SplitMode splitMode = SPLIT_NONE;
    std::string scheme;
    bool schemeDefaulted = false;
    bool unassignedGiven = false;
    std::string unassignedName;
    long long pickBases = 0;
    long long pickReads = 0;
    std::vector<std::string> inputs;
    // The files the run reads: those the options name (-i, -e, -t, -tr,
    // -mcf and, to rescore, -rcf), then the inputs the driver adds.
    FilesRead filesRead;
};

// Fills `options` from the command line; prints the usage or version text
// or an error and ends the program (status 255) where the command line asks
// for it or is wrong. Include, exclude and trim files are read at once.
void parseFlowsetOptions(int argc, char** argv, FlowsetOptions& options);

[[noreturn]] void flowsetUsage();
