// An input looked up once, by the name given, as the kernel opens it. No
// descriptor is kept past the look-up, so a run holds none per input: every
// later open goes by one name (`resolved`) and must find the file the
// look-up found (its device and inode) again. A name that has come to lead to
// another file, or to none, is refused as changed, never read.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "FileIdentity.h"

struct InputLookup {
    // errno of the look-up when the name led nowhere this process may go:
    // nothing there, or a link or directory on the way the kernel refused.
    int lookupError = 0;
    // What the name led to, when lookupError is 0.
    struct stat st = {};
    // A pipe, FIFO, socket or terminal: its bytes are gone once read. A
    // FIFO is never opened (a writer waiting at the other end would be let
    // through into a reader that leaves).
    bool stream = false;
    // The name led to another file, or to none, while it was looked up.
    bool changed = false;
    // errno of opening the file found for reading; 0 when it could be, and
    // for a stream, which is not tried.
    int openError = 0;
    // The name every later open goes by: the absolute name of the file
    // found, links resolved, or the name as given where no such name leads
    // there (one too long, or through a directory this user may not
    // search); "" for a stream and when the look-up failed or changed.
    std::string resolved;

    // The file found, as every later open must find it again.
    FileIdentity file() const;
};

InputLookup lookUpInput(const char* name);

// Opens `path` for binary reading. When `found` is a file a look-up found,
// `path` must still lead to it: another file there, or none, ends the run
// naming `path` as changed since it was checked. Null, with errno, when
// the file is there but cannot be opened.
FILE* openAsFound(const std::string& path, const FileIdentity& found);
