// One multiplex identifier (MID) definition, as loaded from the MID
// configuration file, given on a command line or stored in a project file.
#pragma once

#include <string>

struct MIDInfo {
    std::string name;       // upper case; empty for a MID given as a bare DNA sequence
    std::string origName;   // as the user wrote it
    std::string seq;        // 5' DNA sequence
    int numErrors = -2;     // differences allowed at the 5' end; -2 = not given
    std::string threepSeq;  // 3' sequence as it occurs at the read's end; empty when none
    int threepNumErrors = 0;
    bool hasThreepSeq = false;
};
