// Parser of flowdump's default text view: picks the lines flowtrace needs by
// their exact prefixes and ignores every other line.
#pragma once

#include <cstddef>

#include "TraceRead.h"

// `line` is one whole line (its line end optional), zero-terminated.
void ftParseDumpLine(TraceRead& read, const char* line);
