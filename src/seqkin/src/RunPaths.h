// The files of one run must be distinct: no input given twice, no output
// over an input or over another output. The driver checks this before any read is loaded, so a
// refused run has created or truncated nothing.
#pragma once

#include <string>
#include <vector>

class ClusterContext;

struct OutputPath {
    const char* option;  // the option that names it, as typed: "-o", "-ostats", ...
    std::string path;
};

// The files the run's writers open: the representatives (-o, its default
// too) and the members table in every mode but -diff, the statistics table
// in the modes that pick representatives, the proof file in complete link
// and group average, the histogram in exact and artifact clustering. "-"
// for -o or -ohist is standard output, no file, and is left out.
std::vector<OutputPath> writtenOutputs(const ClusterContext& context);

// The message refusing the first clash, or "" when every file is distinct
// (as FileIdentity tells files apart; an output that is not there yet by
// where writing it would make it, through symbolic links). Existing outputs
// that are not regular files (devices, pipes) replace no file and are not
// compared.
std::string runPathsRefusal(const std::vector<std::string>& inputs, const std::vector<OutputPath>& outputs);

// The message refusing two outputs that name the same file.
std::string sameOutputsMessage(const OutputPath& first, const OutputPath& second);
