// Inputs whose bytes are gone once read: a pipe, FIFO, socket or terminal.
// A program that reads a file more than once (to sniff it, then to load
// it) refuses these.
#pragma once

#include <sys/stat.h>

// Found without reading `path` (opening a FIFO would wait for a writer);
// a character device is opened, without becoming the controlling terminal,
// only to ask whether it is a terminal.
bool isStreamInput(const char* path);
// The same for a file already looked at: `st` is what stat() gave for it,
// `fd` a descriptor open on it, or -1 when none is (a character device
// then counts as no terminal).
bool isStreamInput(const struct stat& st, int fd);
// Opens `name` (relative to the directory `dirFd`, or AT_FDCWD) for reading,
// close-on-exec, without becoming the controlling terminal and without
// waiting on a FIFO or device put there: non-blocking for the open only.
// -1, with errno, when it cannot be opened.
int openWithoutWaiting(int dirFd, const char* name);
