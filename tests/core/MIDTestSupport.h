// Shared pieces of the MID and configuration-file tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace midtest {

// Death-test matcher for the whole of standard error, byte for byte.
inline ::testing::Matcher<const std::string&> exactly(const std::string& text) {
    return ::testing::Matcher<const std::string&>(text);
}

// Writes `text` to a file in `dir` and returns its path.
inline std::string writeConfig(const testsupport::TempDir& dir, const std::string& text,
                               const std::string& name = "MIDConfig.parse") {
    std::string path = dir.file(name);
    testsupport::writeFile(path, text);
    return path;
}

// `format` with its one "%s" replaced by `path`.
inline std::string withPath(const std::string& format, const std::string& path) {
    std::string text = format;
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path);
    return text;
}

// VQMIDS holds M1 and M2 (count 2, M2 with a 3' sequence), PWMIDS holds R1.
const char* const EXAMPLE_CONFIG =
    "/* MID sets */\n"
    "VQMIDS {\n"
    "   MID = M1, ACGTACGTAC, 2;\n"
    "   MID = M2, TGCATGCATG, 2, CATGCA;\n"
    "}\n"
    "pwmids {\n"
    "   mid = R1, acacgtgt, 1;\n"
    "}\n";

const char* const USAGE =
    "Usage:  <Program_Name> <Program_Params> <Multiplex_ID_Params>\n"
    "        where Multiplex_ID_Params is of the form:\n"
    "                [MID_List@](flowset | [regionlist:]analysisDir)...\n"
    "        and MID_List is of the form [MIDset:]([MID/[Num_Errors]])...\n"
    "        - MIDset is the name of the MID set given in MIDConfig.parse file,\n"
    "        - MID can be given either as an MID in the MIDConfig.parse file or as a DNA sequence,\n"
    "        - Num_Errors is # of errors allowed for given MID's DNA sequence (optional),\n"
    "        - No spaces, '@', ':', ',' or '/' characters allowed in MID set names and/or MID names.\n";

}  // namespace midtest
