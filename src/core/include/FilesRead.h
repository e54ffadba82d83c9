// The files one run reads, as the run judged them: its inputs, the quality
// scores file read with an input, and the files its options name. Each
// program builds this one list; the checks that keep what a run writes off
// what it reads go through it.
#pragma once

#include <string>
#include <vector>

#include "FileIdentity.h"

// One file a run reads.
struct RunInput {
    std::string name;   // as messages show it
    FileIdentity file;  // what its look-up found
    // Of a quality scores file read with an input: that input's name; ""
    // otherwise.
    std::string qualityOf;
};

class FilesRead {
public:
    void addInput(const std::string& name, const FileIdentity& file);
    // The quality scores file `name` read with the input `input`.
    void addQualityFile(const std::string& name, const FileIdentity& file, const std::string& input);
    // A file the option `option` names (an accession or trim list, a
    // configuration file), shown as "path (-option)".
    void addOptionFile(const std::string& path, const char* option);

    // The inputs, then the quality files read with them: what the run reads
    // while it may write.
    std::vector<const RunInput*> inputsAndQualityFiles() const;
    // Those, then the option files.
    std::vector<const RunInput*> all() const;

private:
    std::vector<RunInput> _inputs;
    std::vector<RunInput> _qualityFiles;
    std::vector<RunInput> _optionFiles;
};
