// Random picks of reads or bases.
#include <gtest/gtest.h>

#include <set>

#include "FlowsetFixtures.h"

using namespace flowsettest;
using testsupport::TempDir;

namespace {

// 20 reads R00..R19 of 10 + i bases, all kept whole.
File twenty() {
    // Read i takes the first 10 + i of these 33 bases, so lengths run from 10 to 29 and total 390,
    // the figure the cases below use.
    File f;
    std::string bases = "TCAGGATTACAGGATTACATTTGGCAGGTTCAG";
    for (int i = 0; i < 20; i++) {
        char name[8];
        snprintf(name, sizeof name, "R%02d", i);
        f.reads.push_back(makeRead(name, bases.substr(0, 10 + i), 400));
    }
    return f;
}

// The count starts 12 characters past the match, just after "   Total of ". The function returns
// -1 when that line is missing.
long long basesTaken(const std::string& out) {
    size_t at = out.find("   Total of ");
    if (at == std::string::npos) return -1;
    return atoll(out.c_str() + at + 12);
}

}  // namespace

TEST(FlowsetPick, ReadsAndBasesAreCountedUpToTheAmount) {
    TempDir dir;
    File f = twenty();
    std::string in = write(dir, "a.sff", f);
    const struct {
        std::vector<std::string> option;
        size_t minReads, maxReads;
        long long minBases;
    } CASES[] = {
        {{"-pickr", "5"}, 5, 5, 0},
        {{"-pickr", "1k"}, 20, 20, 390},  // fewer reads than asked: all of them
        {{"-pick", "100"}, 4, 10, 100},   // the last read taken crosses the amount
        {{"-pickb", "1K"}, 20, 20, 390},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.option[0] + " " + c.option[1]);
        std::vector<std::string> args = c.option;
        args.insert(args.end(), {"-o", dir.file("out.sff"), in});
        auto r = flowset(args);
        ASSERT_EQ(r.status, 0) << r.err;
        Output o = readBack(dir.file("out.sff"));
        EXPECT_GE(o.records.size(), c.minReads);
        EXPECT_LE(o.records.size(), c.maxReads);
        // beforeLast holds the sum before the last record. For -pick 100 this lets the test
        // require a sum of at least 100 while the reads before the last stay under 100.
        long long sum = 0, beforeLast = 0;
        std::set<std::string> seen;
        for (const Back& b : o.records) {
            beforeLast = sum;
            sum += b.bases.size();
            // No read may be picked twice.
            EXPECT_TRUE(seen.insert(b.name).second) << b.name;
        }
        EXPECT_EQ(basesTaken(r.out), sum) << r.out;
        EXPECT_GE(sum, c.minBases);
        // This check is skipped for read counts and for amounts of 390 or more, where every read
        // is taken whole.
        if (c.option[0] != "-pickr" && c.minBases < 390) {
            EXPECT_LT(beforeLast, c.minBases);
        }
        // The total line may appear no more than once.
        EXPECT_EQ(r.out.find("Total of"), r.out.rfind("Total of"));
    }
}
