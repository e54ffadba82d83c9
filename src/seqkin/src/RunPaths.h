// The files of one run must be distinct: no input given twice, no output
// over an input or over another output or over standard error, no input
// that standard output goes to; and every output must be one the run can
// write. The driver checks this before any read is loaded, so a refused
// run has created or truncated nothing.
#pragma once

#include <string>
#include <vector>

#include "FileIdentity.h"

class ClusterContext;
struct ClosedStandardStreams;

struct InputPath {
    std::string name;   // as given: messages show it
    FileIdentity file;  // what its look-up found
    // The quality file read with it, as found; "" when none.
    std::string qualName;
    FileIdentity qualFile;
};

struct OutputPath {
    const char* option;  // the option that names it, as typed: "-o", "-ostats", ...
    std::string path;
    // "-" of -o or -ohist; every other "-" names a file.
    bool standardOutput = false;
};

// The files the run's writers open: the representatives (-o, its default
// too) and the members table in every mode but -diff, the statistics table
// in the modes that pick representatives, the proof file in complete link
// and group average, the histogram in exact and artifact clustering, and
// the debug files of -debug 47 and -study. Standard output comes once,
// under the first option that sends to it.
std::vector<OutputPath> writtenOutputs(const ClusterContext& context, bool study);

// The message refusing the run's files, or "" when they are distinct (as
// FileIdentity tells files apart; an input by the file its look-up found,
// standard output by the file it goes to; an input's quality file is
// compared with the outputs too), none is the file standard error
// goes to, standard output goes to no input or quality file (held on the
// null device when closed at start, it goes to none), every output can be
// written and, for -complete -large, the temporary file can be made. A
// standard stream closed at start (`closed`) takes no output, whether as
// "-" or by a name of its descriptor (/dev/stdout, /dev/fd/2), nor the
// answer of -diff. Outputs that are no regular file (the null device, a
// pipe) replace no file and are compared with nothing.
std::string runPathsRefusal(const std::vector<InputPath>& inputs, const std::vector<OutputPath>& outputs,
                            const ClusterContext& context, bool study, const ClosedStandardStreams& closed);

// The most files the run opens at once after the checks: the outputs the
// writers hold open together (none on standard output), or what the read
// store loads from together: one input, with its quality file when it has
// one.
int filesOpenAtOnce(const std::vector<InputPath>& inputs, const std::vector<OutputPath>& outputs);
