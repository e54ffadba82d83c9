// The private workspace under which the region files of run directories are
// linked as ordinary SFF inputs. No shell is involved: paths come from the
// command line and may hold any character.
#pragma once

#include <string>
#include <vector>

#include "FileTree.h"
#include "FlowsetInput.h"
#include "RunDirectory.h"

// Brings one accepted run directory into the workspace `workspace`. The
// first call of a program run empties the workspace, creates it private to
// the user and registers it for removal at exit. While `allAccepted` holds,
// links the requested region files and appends each link this call made to
// `inputs`, registered with the MID layer under the current MID list.
void workspaceAddRunDirectory(const std::string& workspace, const RunDirectory& run, int numRegions,
                              const int* regions, bool allAccepted, std::vector<FlowsetInput>& inputs);
