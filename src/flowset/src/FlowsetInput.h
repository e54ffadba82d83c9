// One SFF input of a flowset run: an SFF file named on the command line or
// a region file linked into the workspace, with its MID-layer handle (-1
// when it was given without a MID list).
#pragma once

#include <string>

struct FlowsetInput {
    std::string path;
    int midHandle;
};
