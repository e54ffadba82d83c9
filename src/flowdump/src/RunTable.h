// The runs named in an SFF file's manifest, and which run a read came from.
#pragma once

#include <string>
#include <vector>

struct RunInfo {
    std::string accessionPrefix;
    std::string runName;
    std::string analysisName;
    std::string path;
};

class RunTable {
public:
    // Takes every <run> element of the manifest text; runs without a path
    // are not kept.
    void parse(const std::string& manifest);
    // The only run, else the first whose accession prefix starts `name`;
    // nullptr when there is none.
    const RunInfo* find(const char* name, size_t len) const;

private:
    std::vector<RunInfo> runs_;
};
