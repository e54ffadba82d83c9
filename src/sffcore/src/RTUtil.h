// Process-wide settings of the run being written (flows, flow order, key,
// workspace), the program exit that removes the workspace, and big-endian
// stores into byte arrays.
#pragma once

void RTSetNumFlows(int numFlows);
// 0 until set.
int RTGetNumFlows();
// Setters keep copies. The getters of the flow order and the key end the
// program when nothing was set.
void RTSetFlowOrder(const char* flowOrder);
const char* RTGetFlowOrder();
void RTSetKeySequence(const char* key);
const char* RTGetKeySequence();
void RTSetWorkspace(const char* path);
// Null until set.
const char* RTGetWorkspace();

// Removes the workspace when one is registered, then ends the process with
// `status` (-1 gives 255). With 0, finished outputs first replace their
// destinations; one that cannot gives status 255. Any other end removes them.
[[noreturn]] void doExit(int status);
// Ends a run that did its work through doExit(0), unless standard output
// could not take every line: then with an error and status 255, since a
// full disk must not end with status 0.
[[noreturn]] void finishRun();

void swriteuint1(unsigned char* bytes, unsigned int value);
void swriteuint2(unsigned char* bytes, unsigned int value);
void swriteuint4(unsigned char* bytes, unsigned int value);
