// Region-split runs: "1,3-5:run/dir" arguments and links to a run's region
// SFF files ("sff/<7 chars><2-digit region>.sff").
#pragma once

#include <string>
#include <utility>
#include <vector>

class Logger;

// Highest region number a region list may name.
const int MAX_REGION = 999;

// Splits a region argument into its path (with "~" expanded from HOME) and
// its regions in increasing order; returns how many regions were selected.
// Anything that is not a well-formed region list is a plain path with 0
// regions. A region above MAX_REGION ends the program.
int parseFileWithRegions(Logger* logger, const char* argument, std::string& path, std::vector<int>& regions);

// Links the region files of runDir/sff whose region appears in `regions`
// into destDir, records each linked file's name in its pair and returns the
// number of links made (0 when the run has no sff directory).
int linkRunRegionFlowsets(const std::string& runDir, std::vector<std::pair<int, std::string> >& regions,
                          const std::string& destDir);
