// One SFF input of a flowset run: an SFF file named on the command line or
// a region file linked into the workspace, with its MID-layer handle (-1
// when it was given without a MID list).
#pragma once

#include <string>

struct FlowsetInput {
    std::string path;  // what is opened: the file named, or the link in the workspace
    // What messages name: the file named, or the region file in its run
    // directory, which the user finds when the workspace is gone.
    std::string name;
    int midHandle;
};
