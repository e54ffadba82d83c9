// Command line of flowdump.
#pragma once

#include <string>
#include <vector>

enum class DumpView { Summary = 0, Sequences = 1, Qualities = 2, Flowgrams = 3, Manifest = 4, Accessions = 5 };

struct DumpOptions {
    DumpView view = DumpView::Summary;
    bool tab = false;
    bool trimmed = true;
    bool flowNumbers = false;
    std::string path;                     // "-" for standard input
    std::vector<std::string> accessions;  // named reads, in command-line order
};

// Parses argv; prints the usage or version text and exits where asked.
DumpOptions dumpParseOptions(int argc, char** argv);

[[noreturn]] void dumpUsage();
