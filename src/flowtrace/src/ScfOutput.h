// The output file of flowtrace.
#pragma once

#include <cstddef>
#include <string>

// Creates or truncates `path` for writing; with `noFollow` a symbolic link
// at that name is refused rather than followed (the default output lies in
// the shared /tmp). Dies with the write message on failure.
int ftOpenOutput(const std::string& path, bool noFollow);

// Writes all bytes and closes; dies with the write message on failure.
void ftWriteAll(int fd, const void* data, size_t size, const std::string& path);
void ftCloseOutput(int fd, const std::string& path);
