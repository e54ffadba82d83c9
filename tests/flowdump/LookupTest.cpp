// Named reads: through the index in command-line order, by a scan in file
// order, from a file and from standard input; all agree read by read.
#include <gtest/gtest.h>

#include <cstdio>

#include "SffKit.h"

using namespace testsupport;

namespace {

// One layout of the small fixture under test; indexed is true where a lookup from a file prints
// named reads in command-line order, and false where a scan prints them in file order.
struct Variant {
    const char* name;
    sffkit::Layout layout;
    bool indexed;  // lookups follow the command line
};

// Each variant starts from a fresh default Layout (sorted index, four digits, index at the end)
// and changes one field, so every case differs from the default in just that field.
std::vector<Variant> variants() {
    std::vector<Variant> v;
    sffkit::Layout l;
    l.index = sffkit::Index::Mft;
    v.push_back({"manifest index", l, true});
    l = sffkit::Layout();
    l.digits = 6;
    v.push_back({"sorted index, six digits", l, true});
    l = sffkit::Layout();
    l.indexAfter = 2;
    v.push_back({"index between records", l, true});
    l = sffkit::Layout();
    l.index = sffkit::Index::None;
    v.push_back({"no index", l, false});
    l = sffkit::Layout();
    l.version = "2.00";
    // Version text "2.00" matches neither "1.00" nor "1.01", so the test expects the
    // unsupported-index warning and a scan in file order.
    v.push_back({"unknown index version", l, false});
    return v;
}

// Arguments go in the order options, path (or "-" for standard input), then names; input is fed to
// the program's standard input.
RunResult dump(const std::vector<std::string>& options, const std::string& path,
               const std::vector<std::string>& names, const std::string& input = "") {
    std::vector<std::string> args = options;
    args.push_back(path);
    args.insert(args.end(), names.begin(), names.end());
    return runProgram("flowdump", args, RunOptions{input, "", {}, {}});
}

}  // namespace

TEST(Lookup, IndexScanAndStdinAgree) {
    TempDir dir;
    const auto reads = sffkit::smallReads();
    sffkit::Layout plain;
    plain.index = sffkit::Index::None;
    writeFile(dir.file("plain.sff"), sffkit::smallFile(plain));
    // view[0] names each view in the trace, so every view needs at least one option word.
    const std::vector<std::string> views[] = {{"-s"}, {"-q", "-t"}, {"-f"}, {"-a"}};
    for (const auto& view : views) {
        // Each read alone, from a file without index: the reference.
        std::vector<std::string> single;
        // The reference output for each read comes from a file with no index, so it is found by a
        // scan and printed alone.
        for (const auto& r : reads) single.push_back(dump(view, dir.file("plain.sff"), {r.name}).out);
        for (const auto& v : variants()) {
            SCOPED_TRACE(std::string(v.name) + " " + view[0]);
            const std::string bytes = sffkit::smallFile(v.layout);
            writeFile(dir.file("x.sff"), bytes);
            // The warning is expected only where an index is present but not followed, which here
            // is just the unknown version; it is checked only on the two-name file run below.
            const std::string warn = v.indexed || v.layout.index == sffkit::Index::None
                                         ? ""
                                         : "Warning:  Unsupported index format.  Scanning file...\n";
            for (size_t i = 0; i < reads.size(); ++i) {
                RunResult r = dump(view, dir.file("x.sff"), {reads[i].name});
                EXPECT_EQ(r.status, 0);
                EXPECT_EQ(r.out, single[i]) << reads[i].name;
                // The same bytes come through standard input, and no variant may print anything on
                // standard error there, the unknown version included.
                RunResult s = dump(view, "-", {reads[i].name}, bytes);
                EXPECT_EQ(s.status, 0);
                EXPECT_EQ(s.err, "");
                EXPECT_EQ(s.out, single[i]) << reads[i].name;
            }
            // Two names, last read first.
            const std::vector<std::string> pair = {reads[4].name, reads[0].name};
            RunResult r = dump(view, dir.file("x.sff"), pair);
            EXPECT_EQ(r.err, warn);
            // For indexed variants reads[4] comes out before reads[0], as on the command line;
            // scanned variants give file order.
            EXPECT_EQ(r.out, v.indexed ? single[4] + single[0] : single[0] + single[4]);
            RunResult s = dump(view, "-", pair, bytes);
            // Standard input always gives file order, whatever the index.
            EXPECT_EQ(s.out, single[0] + single[4]);
        }
    }
}

// A large index takes the halving search, also past entries longer than
// half the range; names that are prefixes of others match only exactly.
TEST(Lookup, HalvingSearch) {
    TempDir dir;
    const std::string f = sffkit::flowChars();
    std::vector<sffkit::Read> reads;
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i) {
        char name[16];
        // Since 37 and 120 share no factor, i from 0 to 119 gives each number once in shuffled
        // order, e.g. i = 1 gives read037 and i = 2 gives read074.
        snprintf(name, sizeof name, "read%03d", (i * 37) % 120);
        names.push_back(name);
    }
    names.push_back("read01");
    names.push_back(std::string("read05") + std::string(900, 'x'));
    names.push_back(std::string("zz") + std::string(600, 'y'));
    for (const auto& n : names) reads.push_back(sffkit::callRead(n, f, "TACG"));
    // Both offset widths are tried over the same reads.
    for (int digits : {4, 6}) {
        sffkit::Layout layout;
        layout.digits = digits;
        writeFile(dir.file("many.sff"), sffkit::file(f, "TCAG", reads, layout));
        for (const auto& n : names) {
            RunResult r = dump({"-a"}, dir.file("many.sff"), {n});
            EXPECT_EQ(r.out, n + "\n");
            EXPECT_EQ(r.err, "");
        }
        // "read" and "read05" are prefixes of stored names, "a" sorts before every name and "zzz"
        // after every name, so none of these may match.
        for (const std::string missing : {"read", "read0011", "a", "zzz", "read05"}) {
            RunResult r = dump({"-a"}, dir.file("many.sff"), {missing});
            // A missing name still gives exit status 0, with only the error line.
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "Error:  Sequence " + missing + " does not exist in SFF file.\n");
        }
    }
}

// A missing name is reported and skipped; the others still print.
TEST(Lookup, MissingNameIsSkipped) {
    TempDir dir;
    writeFile(dir.file("x.sff"), sffkit::smallFile(sffkit::Layout()));
    // The unknown name sits between two present ones, and both present reads still print in
    // command-line order.
    RunResult r = dump({"-a"}, dir.file("x.sff"), {"zero", "nosuch", "plainread"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "zero\nplainread\n");
    EXPECT_EQ(r.err, "Error:  Sequence nosuch does not exist in SFF file.\n");
}
