// The output file of flowtrace, which may not be the file the run reads.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "FileIdentity.h"

// The file a run reads: its name in messages and what that name was found
// to lead to (more than once where another process opens it). None for a
// command, which reads no file of ours.
struct TracedInput {
    std::string name;
    std::vector<FileIdentity> found;
};

// Ends the run, naming both, when `path` leads to the input, as opening it
// would (with `noFollow` a link there leads nowhere).
void ftRefuseOutputIsInput(const std::string& path, bool noFollow, const TracedInput& input);

// Creates or truncates `path` for writing; with `noFollow` a symbolic link
// at that name is refused rather than followed (the default output lies in
// the shared /tmp). Refused as above when it leads to the input, judged by
// name and then by the file opened, before anything is cut. Dies with the
// write message on failure.
int ftOpenOutput(const std::string& path, bool noFollow, const TracedInput& input);

// Writes all bytes and closes; dies with the write message on failure.
void ftWriteAll(int fd, const void* data, size_t size, const std::string& path);
void ftCloseOutput(int fd, const std::string& path);
