// The annotations of a FASTA description line that a read carries along.
#pragma once

#include <string>

struct SeqAnnot {
    int trimLeft = 0;   // first number of "trim=", 1-based
    int trimRight = 0;  // second number of "trim=", 1-based
    std::string phd;
    std::string scf;
    int scfpoints = 0;
    std::string library;
    std::string templateName;
    std::string extraText;  // the whole annotation text of the description line
    char dir = 0;           // 'F' or 'R'; 0 when unset

    // Resets in place; the strings keep their storage.
    void clear() {
        trimLeft = trimRight = scfpoints = 0;
        phd.clear();
        scf.clear();
        library.clear();
        templateName.clear();
        extraText.clear();
        dir = 0;
    }
};
