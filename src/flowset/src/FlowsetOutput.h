// The outputs of a flowset run, from the main collection of kept reads:
// one SFF file per MID name or a count per MID name, or one SFF file with
// the MID-matched reads or a random pick of all reads.
#pragma once

#include <string>
#include <vector>

#include "FlowsetOptions.h"

// -s and -si. `numHandles` is the number of inputs registered with the MID
// layer.
void writeSplitOutputs(const FlowsetOptions& options, void* collection, void* runList, int numHandles);

void writeSingleOutput(const FlowsetOptions& options, void* collection, void* runList);

// Every file the run may write: the output, or with -s one per MID name of
// the inputs registered with the MID layer and one for the -umid name; none
// with -si.
std::vector<std::string> outputPaths(const FlowsetOptions& options, int numHandles);

// "out.sff" and MID1 give "out.MID1.sff" (the extension in any case kept);
// a path without ".sff" gets ".MID1.sff" appended.
std::string splitOutputName(const std::string& output, const std::string& midName);
