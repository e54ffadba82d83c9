// Writing a file beside its final path and renaming it into place once it
// is complete, so that a crash while writing never leaves a cut file.
#pragma once

#include <cstdio>
#include <string>

// A new temporary file in the directory of `path` (its name in tempPath);
// null when it cannot be made.
FILE* openReplacement(const std::string& path, std::string& tempPath);
// Flushes the data to disk, closes the file and renames it over `path`.
// On any failure the temporary file is removed and false returned.
bool commitReplacement(FILE* fp, const std::string& tempPath, const std::string& path);
