// Taking reads in: the check of every SFF input's common header before
// anything is read, and the record reader that clips, MID-trims, filters,
// retrims, rescores and converts each read and keeps it in a collection.
#pragma once

// "-" names standard input, which flowset cannot read: prints the error.
void sffStandardInputError();
// `path` names an input whose bytes are gone once read (a pipe, FIFO,
// socket or terminal): prints the error.
void sffStreamInputError(const char* path);
// `path` names no regular file (a directory, a device): prints the error.
void notRegularFileError(const char* path);

// Returns 1 when the file is an SFF file that agrees with the first input
// on flows (unless `flowCountFree`), flow order and key; the first accepted
// file sets the run's flows, flow order and key. 0 after an error message.
// Every input is read twice, checked here and read later: a pipe, FIFO,
// socket or terminal is refused before anything is taken from it.
int checkFlowset(const char* path, int flowCountFree);
// The same for the file `name` in the directory open as `dirFd` (an O_PATH
// descriptor will do), named `path` in every message, which must be a
// regular file (checkRegularFileAt).
int checkFlowsetAt(int dirFd, const char* name, const char* path, int flowCountFree);
// Returns 0 after refusing, by name, the file `name` in the directory
// `dirFd` when it is there but is no regular file: a FIFO or socket with
// sffStreamInputError, anything else with notRegularFileError. Nothing is
// opened; 1 otherwise, also when it cannot be looked at (whatever opens it
// then says why).
int checkRegularFileAt(int dirFd, const char* name, const char* path);

// Reads every record of `path`, named `shownName` in every message, into
// `collection` and the runs of its manifest into `runList`. `midHandle` is
// the MID-layer handle or -1; include/exclude tables may be null; `trims`
// holds `numTrims` pairs (left, right) indexed through `trimTable`;
// `targetFlows` 0 converts nothing. Errors end the program through doExit.
void readFlowset(const char* path, const char* shownName, int midHandle, void* collection, void* runList,
                 void* includeTable, void* excludeTable, int* trims, int numTrims, void* trimTable, int trimReset,
                 int rescore, int targetFlows);
