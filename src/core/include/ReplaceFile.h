// Writing a file beside its final path and renaming it into place once it
// is complete, so that a failed write or a run that dies part way leaves the
// file that was there, not a cut one. Nothing is synced to disk: after a
// crash of the system itself the file may still be cut or empty.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>

// What the replacement of a file keeps of it: the file as it was when the
// output was planned, held from then on. Nothing is looked up by the name
// again, so that what another user puts there meanwhile sets nothing.
struct ReplacedFile {
    bool exists = false;  // a regular file was there
    mode_t mode = 0;      // its permission bits
    uid_t uid = 0;
    gid_t gid = 0;
};

// The regular file of which `st` is the status; none for anything else.
ReplacedFile replacedFileOf(const struct stat& st);

// A new temporary file in the directory of `path` (its name in tempPath),
// open for writing; -1 when it cannot be made. Its name is never longer than
// the directory allows for a name as long as the last component of `path`.
// It takes the permission bits of `old`, and its owner and group as far as
// the process may set them; where there was no file, the mode a newly
// created file of the process would have.
int createReplacement(const std::string& path, const ReplacedFile& old, std::string& tempPath);
// Gives the temporary file `fd` the permission bits of `old` again, once all
// its data is written: a write by a process without the privilege clears
// the set-user and set-group bits.
void keepModeOfReplaced(int fd, const ReplacedFile& old);
// Renames the finished temporary file over `path`; on failure removes it.
bool renameReplacement(const std::string& tempPath, const std::string& path);
// True when the process may make a file in the directory of `path` and
// rename it over `path`, as a replacement needs.
bool replacementAllowed(const std::string& path);

// A replacement written as a stream: its temporary file and what it keeps.
struct StreamReplacement {
    std::string tempPath;
    ReplacedFile old;
};
// As createReplacement for the file at `path` now, as a stream; null when
// it cannot be made.
FILE* openReplacement(const std::string& path, StreamReplacement& r);
// Flushes the data to disk, closes the file and renames it over `path`.
// On any failure the temporary file is removed and false returned.
bool commitReplacement(FILE* fp, const StreamReplacement& r, const std::string& path);
