// An index among the reads, padded to a multiple of 8 or not: every view
// prints, from a file and from standard input, what the same reads give
// with the index at the end.
#include <gtest/gtest.h>

#include <sstream>

#include "SffIndexLayouts.h"

using namespace testsupport;

namespace {

RunResult dump(std::vector<std::string> args, const std::string& input = "") {
    return runProgram("flowdump", args, RunOptions{input, "", {}, {}});
}

// The default view without the common header, whose index fields differ.
std::string reads(const std::string& out) {
    size_t first = out.find("\n\n>");
    return first == std::string::npos ? out : out.substr(first);
}

}  // namespace

TEST(IndexLayouts, EveryReadIsPrintedAsWithTheIndexAtTheEnd) {
    TempDir dir;
    for (const sffindex::Layout& l : sffindex::LAYOUTS) {
        SCOPED_TRACE(l.name);
        const std::string ref = sffindex::write(dir, "ref.sff", l, true);
        const std::string path = sffindex::write(dir, "x.sff", l);
        const std::string bytes = readFile(path), refBytes = readFile(ref);
        const std::string names = dump({"-a", ref}).out;
        std::vector<std::string> name;
        std::istringstream lines(names);
        for (std::string line; std::getline(lines, line);) name.push_back(line);
        ASSERT_EQ(name.size(), size_t(sffindex::READS));
        // Reads after the index, looked up by name and found by a scan.
        const std::vector<std::string> named = {name[39], name[10], name[0]};
        // The default view prints every field of a read; the manifest view
        // takes the index that standard input meets among the reads.
        const std::vector<std::vector<std::string>> views = {{}, {"-a"}, {"-m"}};
        for (auto view : views) {
            SCOPED_TRACE(view.empty() ? "default view" : view[0]);
            for (bool withNames : {false, true}) {
                SCOPED_TRACE(withNames ? "named reads" : "all reads");
                auto run = [&](const std::string& file, const std::string& input) {
                    std::vector<std::string> args = view;
                    args.push_back(file);
                    if (withNames) args.insert(args.end(), named.begin(), named.end());
                    return dump(args, input);
                };
                for (bool stream : {false, true}) {
                    SCOPED_TRACE(stream ? "standard input" : "file");
                    RunResult want = stream ? run("-", refBytes) : run(ref, "");
                    RunResult got = stream ? run("-", bytes) : run(path, "");
                    EXPECT_EQ(got.status, 0);
                    EXPECT_EQ(got.err, want.err);
                    EXPECT_EQ(reads(got.out), reads(want.out));
                }
            }
        }
        const std::string length = std::to_string(16 + l.manifestLength + 20 * sffindex::READS);
        EXPECT_NE(dump({path}).out.find("\n  Index Length:  " + length + "\n"), std::string::npos);
    }
}
