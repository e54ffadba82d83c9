// Outputs written beside their destinations wait here for the end of the
// run: a run that succeeds renames them into place, any other end removes
// them, so that a failed run leaves earlier outputs as they were and no
// temporary file behind.
#pragma once

#include <string>

// Registers the temporary file `tempPath` being written for `path`; the
// number returned names it in the calls below.
int pendingOutputAdd(const std::string& tempPath, const std::string& path);
// The file is complete: it goes into place when the run succeeds.
void pendingOutputFinished(int id);
// Removes the file at once (its writing failed).
void pendingOutputDrop(int id);
// Renames every finished output over its destination, in the order they
// were registered, and removes the unfinished ones. A rename that fails
// gives false and its destination in `failedPath`; the outputs after it are
// removed.
bool pendingOutputsCommit(std::string& failedPath);
