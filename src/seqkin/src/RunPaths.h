// The files of one run must be distinct: no input given twice, no output
// over an input or over another output; and every output must be one the
// run can write. The driver checks this before any read is loaded, so a
// refused run has created or truncated nothing.
#pragma once

#include <string>
#include <vector>

class ClusterContext;

struct OutputPath {
    const char* option;  // the option that names it, as typed: "-o", "-ostats", ...
    std::string path;    // "-": standard output
};

// The files the run's writers open: the representatives (-o, its default
// too) and the members table in every mode but -diff, the statistics table
// in the modes that pick representatives, the proof file in complete link
// and group average, the histogram in exact and artifact clustering.
// Standard output ("-" for -o or -ohist) comes once, under the first
// option that names it.
std::vector<OutputPath> writtenOutputs(const ClusterContext& context);

// The message refusing the run's files, or "" when they are distinct (as
// FileIdentity tells files apart; standard output by the file it goes to)
// and every output can be written. Outputs that are no regular file (the
// null device, a pipe) replace no file and are compared with nothing.
std::string runPathsRefusal(const std::vector<std::string>& inputs, const std::vector<OutputPath>& outputs);

// The message refusing two outputs that name the same file.
std::string sameOutputsMessage(const OutputPath& first, const OutputPath& second);
