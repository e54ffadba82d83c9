// Edits the reads' description lines before output: -af annotation texts, the
// -ac command's output line and -t/-tr trim points.
#pragma once

#include <string>
#include <vector>

// The -af file: one text per accession, `table` maps accession to index.
struct AccnoMap {
    std::vector<std::string> texts;
    void* table = nullptr;
};

// Reads an "accno text" file; errors end the program.
void parseAccnoMap(const char* path, AccnoMap& map);

// Trim pairs from the -t/-tr file: pair i is (pairs[2i], pairs[2i+1]).
struct TrimMap {
    const int* pairs = nullptr;
    int count = 0;
    void* table = nullptr;
};

void updateTemplateInfo(void* sc, const std::string& command, const AccnoMap& annotations,
                        const TrimMap& trims, bool resetTrim, bool trimmedOutput);
