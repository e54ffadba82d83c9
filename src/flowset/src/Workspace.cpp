#include "Workspace.h"

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "RTUtil.h"
#include "RunDirectory.h"
#include "SffToolsProxy.h"

namespace {

// mkdir -p for the directories above the workspace, which the output path
// may name without their existing yet.
bool makeParents(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string parent = path.substr(0, slash);
        if (mkdir(parent.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Creates the workspace and its "tmp" afresh, readable by the user only, so
// nobody else can place files among the run's inputs. mkdir fails on an
// existing entry, so a directory planted between removal and creation is
// refused rather than used.
void createWorkspace(const std::string& workspace) {
    removeTree(workspace.c_str());
    std::string tmp = workspace + "/tmp";
    if (!makeParents(workspace) || mkdir(workspace.c_str(), 0700) != 0 || mkdir(tmp.c_str(), 0700) != 0) {
        fprintf(stderr, "Error:  Unable to create workspace to convert run data.\n");
        exit(255);
    }
    RTSetWorkspace(workspace.c_str());
}

}  // namespace

void workspaceAddRunDirectory(const std::string& workspace, const RunDirectory& run, int numRegions,
                              const int* regions, bool allAccepted, std::vector<FlowsetInput>& inputs) {
    if (RTGetWorkspace() == nullptr) createWorkspace(workspace);
    if (!allAccepted) return;

    std::string tmp = workspace + "/tmp";
    std::vector<std::string> linked;
    if (linkRegionFiles(run, numRegions, regions, tmp.c_str(), 0, &linked) == 0) {
        fprintf(stderr, "Error:  Unable to find run's sff files at %s/sff.\n", run.realPath.c_str());
        doExit(-1);
    }
    // Only the links made just now become inputs; they move out of "tmp"
    // so the next run directory starts with it empty.
    for (const std::string& name : linked) {
        std::string from = tmp + "/" + name;
        std::string to = workspace + "/" + name;
        if (rename(from.c_str(), to.c_str()) != 0) {
            fprintf(stderr, "Error:  Unable to create workspace to convert run data.\n");
            doExit(-1);
        }
        inputs.push_back(FlowsetInput{to, run.regionFile(name), createMIDHandle(to)});
    }
}
