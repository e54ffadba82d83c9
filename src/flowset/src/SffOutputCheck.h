// Whether an SFF file can be written to an output path, judged before the
// output is opened: opening it would already truncate what it names.
#pragma once

#include <string>

// The error message that refuses `path` as an SFF output, or "" when an SFF
// file can be written there. An SFF file is written front to back and its
// header completed last, at the start of the file: the output must be
// seekable and must begin its file. Whether it may be that file at all
// (standard output, an input) is judged with the outputs of every run (see
// OutputCheck).
std::string sffOutputRefusal(const std::string& path);
