// The opening and the end of every output seqkin writes, standard output
// included: each must open and is checked to its last byte, so that lost
// output (a full disk, a device that takes nothing, a name that can no
// longer be opened) never ends a run with status 0.
#pragma once

#include <cstdio>
#include <string>

// Opens `path` for writing from its start, where it stands (openInPlace).
// Where it cannot be opened, the run ends with status 255 and `failure`,
// which names the file.
FILE* openOutput(const std::string& path, const std::string& failure);

// Whether standard output takes what an output that cannot be opened
// would have written: it was open at start (`closedAtStart` false) and is
// open for writing.
bool standardOutputTakesOutput(bool closedAtStart);

// Ends the writing of `fp` (null: nothing to end). Every write made to it
// and the flush of what is still buffered must have succeeded, else the run
// ends with status 255: "Error:  Unable to write file:  <path>", or for
// standard output "Error:  Unable to write to standard output.". A file is
// closed; standard output is only flushed, for what follows it and for
// endRun.
void finishOutput(FILE* fp, const std::string& path);

// Ends a finished run with status 0, once standard output is checked as
// above.
[[noreturn]] void endRun();
