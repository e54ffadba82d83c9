// The outputs of a flowset run, from the main collection of kept reads:
// one SFF file per MID name or a count per MID name, or one SFF file with
// the MID-matched reads or a random pick of all reads.
#pragma once

#include "FlowsetOptions.h"

// -s and -si. `numHandles` is the number of inputs registered with the MID
// layer.
void writeSplitOutputs(const FlowsetOptions& options, void* collection, void* runList, int numHandles);

void writeSingleOutput(const FlowsetOptions& options, void* collection, void* runList);

// "out.sff" and MID1 give "out.MID1.sff" (the extension in any case kept);
// a path without ".sff" gets ".MID1.sff" appended.
std::string splitOutputName(const std::string& output, const std::string& midName);
