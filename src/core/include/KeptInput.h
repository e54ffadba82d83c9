// An input looked up once, by the name given, as the kernel opens it, and
// kept open for the whole run. Every later read reopens the same file
// through its descriptor (keptInputPath), so a name changed meanwhile
// (swapped for a link, another file or a FIFO) is never looked up again.
#pragma once

#include <sys/stat.h>

#include <string>

struct KeptInput {
    // errno of the look-up when the name led nowhere this process may go:
    // nothing there, or a link or directory on the way the kernel refused.
    int lookupError = 0;
    // What the name led to, when lookupError is 0.
    struct stat st = {};
    // A pipe, FIFO, socket or terminal: its bytes are gone once read. Not
    // kept, and a FIFO is never opened for reading (a writer waiting at
    // the other end would be let through into a reader that leaves).
    bool stream = false;
    // Open for reading, close-on-exec, reads waiting as any read does; -1
    // when not kept: nothing found, a stream, or a file this process could
    // not open for reading (openError, an errno value, says why).
    int fd = -1;
    int openError = 0;
    // The absolute name of the file found, links resolved; "" when it has
    // none (removed, or too long). Only recorded: it is never opened.
    std::string resolved;
};

KeptInput keepInput(const char* name);

// The name that opens the kept file again without looking up any name the
// user gave: /proc/self/fd/N.
std::string keptInputPath(int fd);

// Raises this process's soft limit of open descriptors to its hard limit:
// every input keeps one for the run besides the ones its readers open.
void allowKeptInputs();
