// SFF files of 40 reads whose index lies among the reads or after them, with
// and without the zero padding up to a multiple of 8 that its length does not
// count, written by sffgen (the independent encoder). Every SFF reader of the
// suite reads each whole, as it reads the same reads with the index at the
// end. Tests that use them depend on sffgen.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace sffindex {

const int READS = 40;

struct Layout {
    const char* name;
    int manifestLength;  // 16 + M + 40 entries of 20 bytes: the index length
    long after;          // the index follows this many reads; -1: at the end
    bool pad;
};

const Layout LAYOUTS[] = {
    {"index of 916 bytes between reads 10 and 11, padded", 100, 10, true},
    {"index of 919 bytes among the reads, one byte of padding", 103, 10, true},
    {"index of 920 bytes among the reads, a multiple of 8", 104, 10, false},
    {"index of 916 bytes among the reads, unpadded", 100, 10, false},
    {"index of 919 bytes among the reads, unpadded", 103, 10, false},
    {"index of 916 bytes before the first read, padded", 100, 0, true},
    {"index of 916 bytes at the end, unpadded", 100, -1, false},
    {"index of 916 bytes at the end, padded", 100, -1, true},
};

// A manifest of exactly `length` bytes (at least 24) naming no run.
inline std::string manifest(int length) {
    std::string head = "<manifest>\n", tail = "</manifest>\n";
    return head + std::string(size_t(length) - head.size() - tail.size(), ' ') + tail;
}

// Writes `dir/name` in `layout`, or with `reference` the same reads and
// manifest with the index at the end, unpadded; returns its path.
inline std::string write(const testsupport::TempDir& dir, const std::string& name, const Layout& layout,
                         bool reference = false) {
    const std::string text = dir.file(name + ".manifest");
    testsupport::writeFile(text, manifest(layout.manifestLength));
    std::vector<std::string> args = {"-reads", std::to_string(READS), "-seed", "7", "-manifest", text};
    if (!reference && layout.after >= 0) args.insert(args.end(), {"-indexafter", std::to_string(layout.after)});
    if (!reference && layout.pad) args.push_back("-indexpad");
    args.push_back(dir.file(name));
    testsupport::RunResult r = testsupport::runProgram("sffgen", args);
    if (r.status != 0) throw std::runtime_error("sffgen failed: " + r.err);
    return dir.file(name);
}

}  // namespace sffindex
