// Extension and banded alignment against the plain global aligner and a
// unit-cost edit distance, over random pairs from a fixed seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "AlignTestSupport.h"
#include "DiffUtil.h"

namespace {

using namespace aligntest;

// Differing columns of two rows; the rows must spell the two sequences.
int checkRows(const std::string& r1, const std::string& r2, const std::string& s1, const std::string& s2) {
    EXPECT_EQ(r1.size(), r2.size());
    std::string b1, b2;
    int diffs = 0;
    for (size_t i = 0; i < r1.size() && i < r2.size(); i++) {
        if (r1[i] != '-') b1.push_back(r1[i]);
        if (r2[i] != '-') b2.push_back(r2[i]);
        if (r1[i] != r2[i]) diffs++;
    }
    EXPECT_EQ(b1, s1);
    EXPECT_EQ(b2, s2);
    return diffs;
}

struct Pair {
    std::string a, b;
    int anchorA, anchorB;  // 1-based positions of one base left unedited, mid-read
};

// A copy of a random read with a few substitutions and single-base indels,
// spaced so that each edit is the cheapest explanation of its difference.
Pair mutatedPair(std::mt19937& rng, int len, int edits) {
    std::uniform_int_distribution<int> base(0, 3);
    Pair p;
    for (int i = 0; i < len; i++) p.a.push_back("ACGT"[base(rng)]);
    std::vector<int> at;
    std::uniform_int_distribution<int> pos(12, len - 13);
    while ((int)at.size() < edits) {
        int x = pos(rng);
        bool apart = true;
        for (int y : at) apart = apart && std::abs(x - y) >= 12;
        if (apart) at.push_back(x);
    }
    std::sort(at.begin(), at.end());
    std::uniform_int_distribution<int> kind(0, 2);
    size_t next = 0;
    p.anchorA = len / 2 + 1;
    p.anchorB = -1;
    for (int i = 0; i < len; i++) {
        if (next < at.size() && at[next] == i) {
            next++;
            int k = kind(rng);
            if (k == 0) {  // substitution
                char c = p.a[i];
                do c = "ACGT"[base(rng)];
                while (c == p.a[i]);
                p.b.push_back(c);
            } else if (k == 1) {  // insertion into b
                p.b.push_back(p.a[i]);
                p.b.push_back("ACGT"[base(rng)]);
            }
            // k == 2: deletion from b
            if (i + 1 == p.anchorA) p.anchorA++;
            continue;
        }
        if (i + 1 == p.anchorA) p.anchorB = (int)p.b.size() + 1;
        p.b.push_back(p.a[i]);
    }
    return p;
}

TEST(DiffUtilCrossCheckTest, BandedAgreesWithUnbanded) {
    std::mt19937 rng(20261212);
    DiffUtil util;
    for (int round = 0; round < 200; round++) {
        Pair p = mutatedPair(rng, 150, 4);
        SCOPED_TRACE(p.a + " / " + p.b);
        stringbuffer g1, g2, u1, u2, b1, b2;
        util.align(buf(p.a), buf(p.b), g1, g2, false, false, true);
        util.align2(buf(p.a), buf(p.b), u1, u2, true, 0, 0);
        // The band follows the global aligner's path.
        util.realign(g1, g2, b1, b2);
        EXPECT_EQ(str(b1), str(u1));
        EXPECT_EQ(str(b2), str(u2));
        checkRows(str(b1), str(b2), p.a, p.b);
    }
}

TEST(DiffUtilCrossCheckTest, ExtensionAgreesWithGlobal) {
    std::mt19937 rng(7);
    DiffUtil util;
    DiffAlign fwd, both;
    for (int round = 0; round < 300; round++) {
        Pair p = mutatedPair(rng, 200, 1 + round % 6);
        SCOPED_TRACE(p.a + " / " + p.b);
        const int dist = editDistance(p.a, p.b);

        stringbuffer g1, g2;
        util.align(buf(p.a), buf(p.b), g1, g2, false, false, true);
        const int globalDiffs = checkRows(str(g1), str(g2), p.a, p.b);
        EXPECT_EQ(globalDiffs, dist);

        // Forward from the first bases, snapping to the ends.
        std::string a = p.a, b = p.b;
        ASSERT_TRUE(DiffUtil::findAlignDiff(&a[0], (int)a.size(), 1, 0, &b[0], (int)b.size(), 1, 0, 0, true, false,
                                            &fwd, -1, -1, -1, 1000));
        EXPECT_EQ(fwd.queryEnd, (int)a.size());
        EXPECT_EQ(fwd.subjEnd, (int)b.size());
        EXPECT_EQ(checkRows(str(fwd.origQalignBuf), str(fwd.origSalignBuf), p.a, p.b), dist);
        EXPECT_EQ(fwd.origdiff, globalDiffs);

        // Both directions from an unedited base in the middle.
        ASSERT_GT(p.anchorB, 0);
        ASSERT_TRUE(DiffUtil::findAlignDiff(&a[0], (int)a.size(), p.anchorA, 0, &b[0], (int)b.size(), p.anchorB, 0,
                                            0, true, true, &both, -1, -1, -1, 1000));
        EXPECT_EQ(both.queryStart, 1);
        EXPECT_EQ(both.subjStart, 1);
        EXPECT_EQ(both.queryEnd, (int)a.size());
        EXPECT_EQ(both.subjEnd, (int)b.size());
        EXPECT_EQ(checkRows(str(both.origQalignBuf), str(both.origSalignBuf), p.a, p.b), dist);
    }
}

}  // namespace
