// Whether an output named through a descriptor this process holds
// (/dev/fd/N, /proc/self/fd/N and links to them) starts its file. Such a
// name is opened afresh and written from byte 0: a descriptor open for
// appending, or already past the start of a regular file, would have the
// bytes before it cut. Judged before anything is opened.
#pragma once

#include <string>

// The error message refusing `path` as the `what` ("SFF output", ...), or
// "" where it starts its file or names no such descriptor.
std::string outputStartRefusal(const std::string& path, const char* what);
