// Running out of memory ends seqkin through the failure path: a clear
// message and status 255, never an uncaught exception. Copies of one read
// under -complete and -ave cost about what one read costs, so such a set
// runs within a small address limit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "SeqkinReference.h"

using namespace seqkintest;
using seqkinref::fasta;
using testsupport::TempDir;

namespace {

// seqkin with args in dir, its address space limited to kb kilobytes.
testsupport::RunResult seqkinWithin(long kb, const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> all = {"-c", "ulimit -v " + std::to_string(kb) + " && exec \"$0\" \"$@\"",
                                    testsupport::binPath("seqkin")};
    all.insert(all.end(), args.begin(), args.end());
    testsupport::RunOptions options;
    options.cwd = dir;
    return testsupport::runProgram("/bin/sh", all, options);
}

}  // namespace

TEST(SeqkinOutOfMemory, CopiesFitAndExhaustionEndsThroughTheFailurePath) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve more address space than any limit here allows";
#endif
    TempDir dir;
    std::mt19937 rng(50);
    std::vector<std::string> reads;
    for (int i = 0; i < 300; ++i) reads.push_back(randomBases(rng, 200));
    for (int i = 0; i < 4000; ++i) reads.push_back(reads[7]);
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));
    const struct {
        const char* what;
        long kb;
        int status;
        std::string err;
    } CASES[] = {
        // Every pair of the copies held as a record needed over 100 MB.
        {"4,000 copies in 80 MB", 80000, 0, ""},
        {"too little for the reads", 20000, 255, "Error:  The computation ran out of memory and is unable to continue.\n"},
    };
    for (const auto& c : CASES)
        for (const char* mode : {"-complete", "-ave"}) {
            SCOPED_TRACE(std::string(c.what) + " " + mode);
            auto r = seqkinWithin(c.kb, {"-quiet", mode, "-pct", "90", "-cpu", "1", "-o", "out.fna", "reads.fna"}, dir.path());
            EXPECT_EQ(r.status, c.status) << r.err;
            EXPECT_EQ(r.err, c.err);
        }
}

// Memory that runs out as seqkin starts, in the static set-up of its units
// or before main has set anything up, ends through the failure path too.
// Where exactly depends on the libraries and on address-space layout, so
// every limit from where the loader itself gives up (status 127, its own
// words) to where the usage text shows is tried.
TEST(SeqkinOutOfMemory, ExhaustionAtStartEndsThroughTheFailurePath) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve more address space than any limit here allows";
#endif
    TempDir dir;
    auto starts = [&](long kb) { return seqkinWithin(kb, {}, dir.path()).status == 0; };
    // The least limit (to 32 KB) under which the bare command shows its usage.
    long low = 1000, high = 400000;
    ASSERT_FALSE(starts(low));
    ASSERT_TRUE(starts(high));
    while (high - low > 32) {
        const long mid = (low + high) / 2;
        (starts(mid) ? high : low) = mid;
    }
    int loaderFailures = 0;
    for (long kb = high + 256; kb >= high - 768; kb -= 8) {
        SCOPED_TRACE(kb);
        auto r = seqkinWithin(kb, {}, dir.path());
        if (r.status == 127) {
            ++loaderFailures;
            continue;
        }
        if (r.status == 0) {
            EXPECT_EQ(r.err, "No input file.\n" + usageText());
        } else {
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.err, "Error:  The computation ran out of memory and is unable to continue.\n");
        }
    }
    EXPECT_GT(loaderFailures, 0) << "no limit low enough to stop the loader was tried";
}
