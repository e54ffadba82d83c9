// Writing a file beside its final path and renaming it into place once it
// is complete, so that a crash or a failed write never leaves a cut file.
#pragma once

#include <cstdio>
#include <string>

// A new temporary file in the directory of `path` (its name in tempPath),
// open for writing; -1 when it cannot be made. Its name is never longer than
// the directory allows for a name as long as the last component of `path`.
// It takes the permission bits of the file at `path`, and its owner and
// group as far as the process may set them; where there is no file yet, the
// mode a newly created file of the process would have.
int createReplacement(const std::string& path, std::string& tempPath);
// Gives the temporary file `fd` the permission bits of the file at `path`
// again, once all its data is written: a write by a process without the
// privilege clears the set-user and set-group bits.
void keepModeOfReplaced(int fd, const std::string& path);
// Renames the finished temporary file over `path`; on failure removes it.
bool renameReplacement(const std::string& tempPath, const std::string& path);
// True when the process may make a file in the directory of `path` and
// rename it over `path`, as a replacement needs.
bool replacementAllowed(const std::string& path);

// As createReplacement, as a stream; null when it cannot be made.
FILE* openReplacement(const std::string& path, std::string& tempPath);
// Flushes the data to disk, closes the file and renames it over `path`.
// On any failure the temporary file is removed and false returned.
bool commitReplacement(FILE* fp, const std::string& tempPath, const std::string& path);
