/*
 * Tests DiffUtil::selfAlign, which finds repeats of a sequence against itself, takes each result
 * record from the DiffAlignBuffer pool, appends its pointer to out and returns the size of out. A
 * repeat must span 40 columns with at most 3 differences; results come best first, and a repeat
 * lying on a better one's path is dropped. selfSortFn, which orders candidates by score, is
 * checked on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DiffAlignBuffer.h"
#include "AlignTestSupport.h"
#include "DiffUtil.h"

namespace {

using namespace aligntest;

// Changes each listed 0-based position: 'A' becomes 'C' and any other base becomes 'A', so every
// listed base differs from the original.
std::string withSubstitutions(std::string s, std::vector<int> at) {
    for (int p : at) s[p] = s[p] == 'A' ? 'C' : 'A';
    return s;
}

// Strips gap columns so that a row can be compared with the sequence range it covers.
std::string bases(std::string row) {
    row.erase(std::remove(row.begin(), row.end(), '-'), row.end());
    return row;
}

// Expected 1-based inclusive query and subject ranges and the substitution count.
struct Repeat {
    int qs, qe, ss, se, sub;
};

TEST(DiffUtilSelfTest, RepeatsFound) {
    // Seeded random bases keep the cases reproducible; x39 is the first 39 bases of x40.
    const std::string x40 = randomBases(40, 17), x39 = x40.substr(0, 39), x80 = randomBases(80, 23);
    const struct {
        const char* name;
        std::string seq;
        std::vector<Repeat> want;
    } cases[] = {
        {"an exact copy of 40 bases", x40 + x40, {{1, 40, 41, 80, 0}}},
        // A repeat needs 40 columns: 39 identical ones get there only with a
        // gap column (score 78 - 5), found once from each side.
        {"39 identical columns and a gap", x39 + x39, {{1, 40, 40, 78, 0}, {1, 39, 39, 78, 0}}},
        {"40 columns with 3 differences", x40 + withSubstitutions(x40, {10, 20, 30}), {{1, 40, 41, 80, 3}}},
        {"40 columns with 4 differences", x40 + withSubstitutions(x40, {8, 16, 24, 32}), {}},
        {"no repeat", x80, {}},
        // Three copies: copies 1-2 against 2-3 score best and come first; the
        // pair 1-2 lies on that path and is dropped; 1 against 3 is apart.
        {"tandem copies: best first, overlapping dropped", x40 + x40 + x40, {{1, 80, 41, 120, 0}, {1, 40, 81, 120, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiffUtil util;
        DiffAlignBuffer pool;
        std::vector<DiffAlign*> out;
        int n = util.selfAlign(buf(c.seq), pool, out);
        ASSERT_EQ(n, (int)c.want.size());
        ASSERT_EQ(out.size(), c.want.size());
        for (size_t i = 0; i < out.size(); i++) {
            const Repeat& w = c.want[i];
            const DiffAlign& a = *out[i];
            EXPECT_EQ(a.queryStart, w.qs);
            EXPECT_EQ(a.queryEnd, w.qe);
            EXPECT_EQ(a.subjStart, w.ss);
            EXPECT_EQ(a.subjEnd, w.se);
            EXPECT_EQ(a.sub, w.sub);
            EXPECT_TRUE(a.newStorageFlag);
            // Converts the 1-based start to a 0-based offset, e.g. qs 41 to qe 80 covers
            // c.seq.substr(40, 40).
            EXPECT_EQ(bases(str(a.origQalignBuf)), c.seq.substr(w.qs - 1, w.qe - w.qs + 1));
            EXPECT_EQ(bases(str(a.origSalignBuf)), c.seq.substr(w.ss - 1, w.se - w.ss + 1));
        }
    }
}

TEST(DiffUtilSelfTest, KeepsRecordsAlreadyInOut) {
    const std::string x40 = randomBases(40, 17);
    DiffUtil util;
    DiffAlignBuffer pool;
    // out already holds one record, so the count of 2 covers it plus the one repeat found.
    std::vector<DiffAlign*> out{pool.newDiffAlign()};
    out[0]->queryStart = 7;
    EXPECT_EQ(util.selfAlign(buf(x40 + x40), pool, out), 2);
    EXPECT_EQ(out[0]->queryStart, 7);
    // The object is reused: a second call finds the same repeat.
    std::vector<DiffAlign*> again;
    // A fresh vector holds only the new result, so the count is 1.
    EXPECT_EQ(util.selfAlign(buf(x40 + x40), pool, again), 1);
    EXPECT_EQ(again[0]->subjStart, 41);
}

TEST(DiffUtilSelfTest, SortFunctionPutsHigherScoresFirst) {
    // True only when the first score is strictly higher: 9 against 3 is true, while a tie at 3 and
    // 2 against 3 are both false.
    EXPECT_TRUE(selfSortFn({{1, 2}, 9}, {{0, 0}, 3}));
    EXPECT_FALSE(selfSortFn({{1, 2}, 3}, {{0, 0}, 3}));
    EXPECT_FALSE(selfSortFn({{1, 2}, 2}, {{0, 0}, 3}));
}

}  // namespace
