// Opening a file to write it from its start, where it stands.
#pragma once

#include <cstdio>

// Opens the file at `path` for writing, cut to nothing, without O_CREAT:
// the kernel refuses O_CREAT on another user's file or FIFO in a sticky
// directory (protected_regular, protected_fifos) even where the file lets
// this user write it. The descriptor, or -1 with errno set (ENOENT where
// nothing is there).
int openExistingInPlace(const char* path);

// As fopen(path, "w"), but a file that is there is opened as above; only a
// name not there is created (mode 0666 less the umask). Null with errno set
// where it cannot be opened.
FILE* openInPlace(const char* path);
