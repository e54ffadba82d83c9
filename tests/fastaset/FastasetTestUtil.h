// Shared helpers of the fastaset tests: run the program in a scratch
// directory and read what it wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace fastasettest {

using testsupport::RunResult;

// Runs fastaset with `args` in `dir` (as `user` when given).
inline RunResult runIn(const testsupport::TempDir& dir, const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {}, const std::string& user = "") {
    testsupport::RunOptions options;
    options.cwd = dir.path();
    options.env = env;
    return testsupport::runProgramAs(user, "fastaset", args, options);
}

// Writes a file, creating the directories above it.
inline void writeFileIn(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::writeFile(path, bytes);
}

// Standard output of a run that read the named inputs and wrote one file.
inline std::string plainRunOutput(const std::vector<std::string>& files, int reads,
                                  const std::string& editLine = "") {
    std::string out = "Reading the input files/directories...\n";
    for (const auto& f : files) out += "   -> Reading file " + f + "...\n";
    out += "Getting template/library information...\n" + editLine;
    out += "Generating the fasta file(s)...\n";
    out += "   " + std::to_string(reads) + " reads written into the fasta file.\n";
    return out;
}

}  // namespace fastasettest
