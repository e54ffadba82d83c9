// Run analysis directories: a directory with a marker file and an "sff"
// subdirectory holding one SFF file per plate region.
#pragma once

#include <string>
#include <vector>

#include "OwnedDescriptor.h"

// A run directory opened by the name given, so that the kernel judged every
// link on the way. Its markers, its "sff" subdirectory and the region files
// checked are reached through its descriptors, not by a name looked up
// again; the workspace links name the region files by the resolved path.
struct RunDirectory {
    std::string realPath;  // absolute, links resolved: what messages and links name
    OwnedDescriptor sff;   // its "sff" subdirectory (O_PATH)

    // The region file `fileName` of "sff" by its resolved path: what the
    // workspace link to it holds, and the name messages give for it.
    std::string regionFile(const std::string& fileName) const { return realPath + "/sff/" + fileName; }
};

// Checks the directory and the requested regions (region 1 when none are
// requested; the first region's file must pass the SFF input check). Either
// marker marks the directory where its name leads to a file of any kind; a
// marker is looked at, never opened. A region file to be linked that is
// there but is no regular file is refused by name, and none is opened in a
// way that waits.
// Returns 1 when it is usable and sets `run`; 0 after an error message.
int checkAnalysisDirectory(const char* path, RunDirectory& run, int numRegions, const int* regions,
                           int flowCountFree);

// Links the requested region files (all when none are requested) into
// `targetDir`, in ascending name order, and returns the number of links.
// Each link's file name is appended to `linked` when it is given, so the
// caller knows exactly which entries this call made. With `listFlag` each
// link is reported on standard output.
int linkRegionFiles(const RunDirectory& run, int numRegions, const int* regions, const char* targetDir,
                    int listFlag, std::vector<std::string>* linked = nullptr);

// Creates `path` (mode 0777 before the umask) unless it exists; an
// existing non-directory ends the program.
void setupOutputDirectory(const char* path);
