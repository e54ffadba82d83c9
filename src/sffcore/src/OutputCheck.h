// The outputs of a run of flowset or fastaset must name distinct files: of
// two outputs in one file only the one written last would be left. An
// output may name one of the run's inputs, since it replaces that file only
// once the run has read it (see BlockWriter), but not where it would be
// written in place. The drivers check this before anything is written.
#pragma once

#include <string>
#include <vector>

// False, after printing the error, when two outputs name the same file, an
// output would be written in place over an input, or an output leads through
// a link the system forbids this process to follow.
bool outputsAllowed(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);
