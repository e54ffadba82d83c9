// This process's limit of open files (ulimit -n), in the words of the
// messages that refuse a run for it.
#pragma once

#include <string>

// "the limit of open files (ulimit -n) is N:  raise it with ulimit -n":
// what ends a message about running out of open files.
std::string openFilesLimitWords();
// Why an open failed with `error` (an errno value), to follow a file name:
// the limit of open files where that is why, else the system's words.
std::string openFailureWords(int error);
// "" when this process can open `count` more files at once now; else the
// message refusing the run, naming the limit.
std::string openFilesShortage(int count);
