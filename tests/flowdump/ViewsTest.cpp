// Every view of flowdump pinned by golden files over one small fixture.
// FLOWDUMP_UPDATE_GOLDEN=1 rewrites the files (review the diff by hand).
#include <gtest/gtest.h>

#include <cstdlib>

#include "SffKit.h"

using namespace testsupport;

namespace {

// Golden files are found under the source tree, so an update run rewrites the checked-in files.
std::string goldenPath(const std::string& name) { return sourcePath("tests/flowdump/golden/" + name); }

}  // namespace

TEST(Views, GoldenFiles) {
    TempDir dir;
    // A manifest index is used so that the -m view has a manifest to print.
    sffkit::Layout mft;
    mft.index = sffkit::Index::Mft;
    writeFile(dir.file("small.sff"), sffkit::smallFile(mft));
    // Only the presence of the variable is tested, so any value, even an empty one, turns on
    // rewriting.
    const bool update = getenv("FLOWDUMP_UPDATE_GOLDEN") != nullptr;
    const struct {
        const char* golden;
        std::vector<std::string> options;
    } cases[] = {
        {"summary.txt", {}},
        {"accessions.txt", {"-a"}},
        {"sequences.txt", {"-s"}},
        {"sequences-tab.txt", {"-s", "-t"}},
        {"sequences-notrim.txt", {"-s", "-n"}},
        {"qualities.txt", {"-q"}},
        {"qualities-tab.txt", {"-q", "-t"}},
        {"qualities-notrim.txt", {"-q", "-n"}},
        {"flowgrams.txt", {"-f"}},
        {"flowgrams-tab.txt", {"-f", "-t"}},
        {"flowgrams-notrim.txt", {"-f", "-n"}},
        {"flowgrams-numbered.txt", {"-fn"}},
        {"manifest.txt", {"-m"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        std::vector<std::string> args = c.options;
        args.push_back(dir.file("small.sff"));
        RunResult r = runProgram("flowdump", args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // The file is written before the comparison, so in an update run the check compares the
        // output with itself and always passes.
        if (update) writeFile(goldenPath(c.golden), r.out);
        EXPECT_EQ(r.out, readFile(goldenPath(c.golden)));
    }
}

// The manifest view without a manifest.
TEST(Views, NoManifest) {
    TempDir dir;
    const struct {
        const char* name;
        sffkit::Index index;
        const char* out;
    } cases[] = {
        {"sorted index", sffkit::Index::Srt, "No manifest found.\n"},
        {"no index", sffkit::Index::None, ""},
    };
    // A sorted index yields the "No manifest found." line, while a file with no index prints
    // nothing at all, both from a file and from standard input.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sffkit::Layout layout;
        layout.index = c.index;
        writeFile(dir.file("x.sff"), sffkit::smallFile(layout));
        RunResult r = runProgram("flowdump", {"-m", dir.file("x.sff")});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        r = runProgram("flowdump", {"-m", "-"}, RunOptions{sffkit::smallFile(layout), "", {}, {}});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.index == sffkit::Index::Srt ? "No manifest found.\n" : "");
    }
    // Standard input finds the manifest where the index lies.
    sffkit::Layout mft;
    mft.index = sffkit::Index::Mft;
    // With the index after two records, standard input meets the manifest partway through the
    // records rather than at the end.
    mft.indexAfter = 2;
    RunResult r = runProgram("flowdump", {"-m", "-"}, RunOptions{sffkit::smallFile(mft), "", {}, {}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, sffkit::smallManifest());
}

// Option words: case-blind prefixes of at least two characters.
TEST(Views, OptionWords) {
    TempDir dir;
    writeFile(dir.file("x.sff"), sffkit::smallFile(sffkit::Layout()));
    const std::string seq = runProgram("flowdump", {"-s", dir.file("x.sff")}).out;
    const std::string flow = runProgram("flowdump", {"-f", dir.file("x.sff")}).out;
    ASSERT_FALSE(seq.empty());
    // expect refers to seq or flow, which live for the whole test.
    const struct {
        std::vector<std::string> options;
        const std::string& expect;
    } cases[] = {
        {{"-SEQ"}, seq}, {{"-Se"}, seq}, {{"-seqx"}, seq}, {{"-seqs"}, seq},
        {{"-q", "-s"}, seq}, {{"-s", "-FLOW"}, flow}, {{"-a", "-fl"}, flow},
    };
    // Where two view options are given, the output matches the last one, as the "-q -s" and "-a
    // -fl" cases show.
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        SCOPED_TRACE(args[0]);
        args.push_back(dir.file("x.sff"));
        RunResult r = runProgram("flowdump", args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.expect);
    }
}
