// Writing a file beside its final path and renaming it into place once it
// is complete, so that a crash or a failed write never leaves a cut file.
#pragma once

#include <cstdio>
#include <string>

// A new temporary file in the directory of `path` (its name in tempPath),
// open for writing, with the mode a newly created file of the process would
// have; -1 when it cannot be made.
int createReplacement(const std::string& path, std::string& tempPath);
// Renames the finished temporary file over `path`; on failure removes it.
bool renameReplacement(const std::string& tempPath, const std::string& path);

// As createReplacement, as a stream; null when it cannot be made.
FILE* openReplacement(const std::string& path, std::string& tempPath);
// Flushes the data to disk, closes the file and renames it over `path`.
// On any failure the temporary file is removed and false returned.
bool commitReplacement(FILE* fp, const std::string& tempPath, const std::string& path);
