// The consensus trace: groups whose column ids are listed in "checkcons.txt"
// are printed after their call, followed by the debug prompt. Process-wide
// state, for single-threaded debugging only.
#pragma once

#include <string>

class Alignment;

struct ConsensusTraceGroup {
    bool traced = false;
    std::string label;  // the list line that selected the group
    std::string groupBefore, wideBefore;
    int before = 0;  // non-gap consensus characters of the group before the call
};

// Reads the list as far as this group (at most one line) and tells whether
// the group [col, last] is traced. Ends the process when the list cannot
// be opened.
bool selectTracedGroup(const Alignment& a, int col, int last, ConsensusTraceGroup& g);
// The group's consensus characters, those 40 columns around it, and the
// number of non-gap characters in the group.
void snapshotTracedGroup(const Alignment& a, int col, int last, std::string& group, std::string& wide, int& count);
// Prints how the group was called, then asks whether to go on.
void printTracedGroup(const Alignment& a, int col, int last, const ConsensusTraceGroup& g, const char* mode,
                      int rowCount, int multiflowCount);
