// Helpers of the seqkin tests: running the program in a directory, its
// usage text, and small read files.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace seqkintest {

inline testsupport::RunResult seqkin(const std::vector<std::string>& args, const std::string& cwd) {
    testsupport::RunOptions options;
    options.cwd = cwd;
    return testsupport::runProgram("seqkin", args, options);
}

// The usage text, as the bare command prints it after "No input file.".
inline const std::string& usageText() {
    static const std::string text = [] {
        testsupport::TempDir dir;
        std::string err = seqkin({}, dir.path()).err;
        const std::string lead = "No input file.\n";
        return err.compare(0, lead.size(), lead) == 0 ? err.substr(lead.size()) : err;
    }();
    return text;
}

}  // namespace seqkintest
