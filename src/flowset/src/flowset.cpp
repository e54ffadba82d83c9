// flowset: builds SFF files from SFF files and run analysis directories.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FileIdentity.h"
#include "FlowsetInput.h"
#include "FlowsetOptions.h"
#include "FlowsetOutput.h"
#include "OutputCheck.h"
#include "RTUtil.h"
#include "RunDirectory.h"
#include "SFFInput.h"
#include "SffOutputCheck.h"
#include "SffToolsProxy.h"
#include "Util.h"
#include "Workspace.h"
#include "RunList.h"
#include "QualValProxy.h"
#include "regions.h"
#include "sc.h"

namespace {

[[noreturn]] void fail(const char* message) {
    fprintf(stderr, "%s", message);
    exit(255);
}

void checkSettings(const FlowsetOptions& o) {
    if (o.midConfigGiven && !fileExist(o.midConfigPath)) {
        fprintf(stderr, "Error:  Cannot find multiplex configuration file:  %s\n", o.midConfigPath.c_str());
        exit(255);
    }
    if (o.qualTableGiven && !fileExist(o.qualTablePath)) {
        fprintf(stderr, "Error:  Cannot find the rescore configuration file (quality score lookup table):  %s\n",
                o.qualTablePath.c_str());
        exit(255);
    }
    if (o.pickBases > 0 || o.pickReads > 0) {
        if (o.pickBases > 0 && o.pickReads > 0) fail("Error:  Options -rndbases and -rndreads are mutually exclusuve.\n");
        if (o.splitMode != SPLIT_NONE)
            fail("Error:  Cannot combine MID split operation together with -rndbases or -rndreads options.\n");
    }
}

// An input that cannot be examined is taken for a run directory, so a
// missing file is reported by the directory check.
bool isRunDirectory(const char* path) {
    struct stat st;
    return stat(path, &st) != 0 || S_ISDIR(st.st_mode);
}

// Checks every argument before any read is taken, registering each SFF
// input with the MID layer; ends the program when any was rejected.
std::vector<FlowsetInput> collectInputs(const FlowsetOptions& o) {
    std::vector<FlowsetInput> inputs;
    std::string workspace = o.output + ".workspace";
    int flowCountFree = o.targetFlows > 0 ? 1 : 0;
    bool allAccepted = true;
    for (const std::string& arg : o.inputs) {
        std::string midArg = o.splitMode != SPLIT_NONE ? o.scheme + "@" + arg : arg;
        std::string path = parseFileMIDs(midArg.c_str());
        // "-" means standard input, even where a file of that name is there
        // (./- names the file).
        if (path == "-") {
            sffStandardInputError();
            allAccepted = false;
        } else if (isRunDirectory(path.c_str())) {
            std::string dir;
            std::vector<int> regions;
            int numRegions = parseFileWithRegions(path.c_str(), dir, regions);
            RunDirectory run;
            if (checkAnalysisDirectory(dir.c_str(), run, numRegions, regions.data(), flowCountFree))
                workspaceAddRunDirectory(workspace, run, numRegions, regions.data(), allAccepted, inputs);
            else
                allAccepted = false;
        } else if (checkFlowset(path.c_str(), flowCountFree)) {
            inputs.push_back(FlowsetInput{path, path, createMIDHandle(path)});
        } else {
            allAccepted = false;
        }
    }
    if (!allAccepted) doExit(-1);
    return inputs;
}

// The SFF inputs as found now: a run directory's region files through
// their links in the workspace, named as they are in the run directory.
void addSffInputs(const std::vector<FlowsetInput>& inputs, FilesRead& filesRead) {
    for (const FlowsetInput& input : inputs) filesRead.addInput(input.name, identifyFile(input.path));
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before any file of the run can take a closed descriptor 1.
    const FileIdentity standardOutput = identifyDescriptor(STDOUT_FILENO);
    FlowsetOptions o;
    parseFlowsetOptions(argc, argv, o);
    checkSettings(o);
    if (o.inputs.empty()) flowsetUsage();

    createMIDProxy(o.midConfigPath.c_str(), 0);
    if (o.splitMode != SPLIT_NONE)
        for (const std::string& arg : o.inputs)
            if (arg != parseFileMIDs(arg.c_str()))
                fail("Error:  Cannot combine MID split operation with MID filtering of the command-line files.\n");
    if (o.unassignedGiven && o.splitMode == SPLIT_NONE)
        fail("Error:  The -umid option is valid only with -s or -si options.\n");
    if (o.rescore && qualCreateProxy(o.qualTablePath.c_str()) == -1)
        fail("Error:  The rescore option was specified, but cannot find rescore config. file (quality score "
             "lookup table).\n");

    // Refused before any input is read or the output opened.
    if (o.splitMode == SPLIT_NONE && !o.volumeCheck) {
        std::string refusal = sffOutputRefusal(o.output);
        if (!refusal.empty()) fail(refusal.c_str());
        if (!outputsOffTheStreams({o.output})) exit(255);
    }
    std::vector<FlowsetInput> inputs = collectInputs(o);
    addSffInputs(inputs, o.filesRead);
    if (!standardOutputOffTheInputs(standardOutput, o.filesRead)) doExit(-1);
    if (o.volumeCheck) {
        removeTree((o.output + ".workspace").c_str());
        exit(0);
    }

    int numHandles = 0;
    for (const FlowsetInput& input : inputs)
        if (input.midHandle >= 0) numHandles = input.midHandle + 1;
    const std::vector<std::string> outputs = outputPaths(o, numHandles);
    // The split outputs are known now, before any read is taken.
    if (o.splitMode == SPLIT_FILES) {
        for (const std::string& path : outputs) {
            std::string refusal = sffOutputRefusal(path);
            if (!refusal.empty()) {
                fputs(refusal.c_str(), stderr);
                doExit(-1);
            }
        }
    }
    if (!outputsAllowed(outputs, o.filesRead)) doExit(-1);

    printf("Reading the input SFF file(s)...\n");
    fflush(stdout);
    void* collection = scNew();
    void* runList = manifestNew();
    for (const FlowsetInput& input : inputs) {
        readFlowset(input.path.c_str(), input.name.c_str(), input.midHandle, collection, runList, o.includeTable,
                    o.excludeTable, o.trims, o.numTrims, o.trimTable, o.trimReset ? 1 : 0, o.rescore ? 1 : 0,
                    o.targetFlows);
    }
    if (o.rescore) qualDeleteProxy();

    if (o.splitMode != SPLIT_NONE) writeSplitOutputs(o, collection, runList, numHandles);
    else writeSingleOutput(o, collection, runList);

    deleteMIDProxy();
    finishRun();
}
