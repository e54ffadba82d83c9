#include "RTUtil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FileTree.h"
#include "PendingOutputs.h"

namespace {

int numFlows = 0;
char* flowOrder = nullptr;
char* keySequence = nullptr;
char* workspace = nullptr;

// A failed copy is reported with this module's own text, not the generic
// out-of-memory report of the core allocator.
char* copyText(const char* text) {
    char* copy = strdup(text ? text : "");
    if (!copy) {
        fprintf(stderr, "Error:  Unable to allocate memory.\n");
        doExit(-1);
    }
    return copy;
}

}  // namespace

void RTSetNumFlows(int n) { numFlows = n; }
int RTGetNumFlows() { return numFlows; }

void RTSetFlowOrder(const char* text) {
    free(flowOrder);
    flowOrder = copyText(text);
}

const char* RTGetFlowOrder() {
    if (!flowOrder) {
        fprintf(stderr, "Error:  The flow order has not been set.\n");
        doExit(-1);
    }
    return flowOrder;
}

void RTSetKeySequence(const char* text) {
    free(keySequence);
    keySequence = copyText(text);
}

const char* RTGetKeySequence() {
    if (!keySequence) {
        fprintf(stderr, "Error:  The key sequence has not been set.\n");
        doExit(-1);
    }
    return keySequence;
}

namespace {
// Exits that bypass doExit (the core's die, for one) still remove the workspace.
void removeWorkspaceAtExit() {
    if (workspace) removeTree(workspace);
}
}  // namespace

void RTSetWorkspace(const char* path) {
    static bool removalRegistered = false;
    if (!removalRegistered) {
        atexit(removeWorkspaceAtExit);
        removalRegistered = true;
    }
    free(workspace);
    workspace = copyText(path);
}

const char* RTGetWorkspace() { return workspace; }

void doExit(int code) {
    // Outputs replace earlier files only now that the run has succeeded.
    std::string failedPath;
    if (code == 0 && !pendingOutputsCommit(failedPath)) {
        fprintf(stderr, "Error:  Unable to write output file:  %s\n", failedPath.c_str());
        code = -1;
    }
    // A failed removal must not turn a finished run into a failure.
    if (workspace) removeTree(workspace);
    fflush(stdout);
    exit(code == -1 ? 255 : code);
}

void finishRun() {
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "Error:  Unable to write to standard output.\n");
        doExit(-1);
    }
    doExit(0);
}

void swriteuint1(unsigned char* b, unsigned int v) { b[0] = (unsigned char)v; }

void swriteuint2(unsigned char* b, unsigned int v) {
    b[0] = (unsigned char)(v >> 8);
    b[1] = (unsigned char)v;
}

void swriteuint4(unsigned char* b, unsigned int v) {
    b[0] = (unsigned char)(v >> 24);
    b[1] = (unsigned char)(v >> 16);
    b[2] = (unsigned char)(v >> 8);
    b[3] = (unsigned char)v;
}
