// The pieces under single-link output: union-find, the representative walk
// on a join tree, and the edit distance (full and bounded) against a plain
// full-table reference on random texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "EditDistance.h"
#include "RepresentativeGraph.h"
#include "SeqkinReference.h"
#include "UnionFind.h"

TEST(UnionFind, UnitesByTheSecondRootAndCountsPresentSets) {
    UnionFind u;
    EXPECT_EQ(u.find(5), 5u);
    EXPECT_EQ(u.getParents(), std::vector<int>({-1, -1, -1, -1, -1, 5}));
    EXPECT_EQ(u.getCount(), 1);
    UnionFind v;
    EXPECT_TRUE(v.unite(0, 1));
    EXPECT_TRUE(v.unite(1, 2));
    EXPECT_EQ(v.getParents(), std::vector<int>({1, 2, 2}));  // 0 compressed only by a find
    EXPECT_EQ(v.getCount(), 1);
    EXPECT_FALSE(v.unite(0, 2));
    EXPECT_EQ(v.getParents(), std::vector<int>({2, 2, 2}));
    // A chain far deeper than any stack: unbalanced unions, iterative find.
    UnionFind chain;
    for (unsigned int i = 0; i < 1000000; ++i) chain.unite(i, i + 1);
    EXPECT_EQ(chain.find(0), 1000000u);
}

TEST(Graph, RepresentativeWalksTowardTheLargerSide) {
    const struct {
        const char* tree;
        std::vector<Join> joins;
        int representative;
    } CASES[] = {
        {"pair", {{10, 11}}, 10},
        {"chain in order", {{1, 2}, {2, 3}}, 1},
        {"chain joined from the middle", {{2, 3}, {1, 2}}, 2},
        {"star", {{3, 1}, {3, 2}, {3, 4}}, 3},
        {"redundant join adds no edge", {{1, 2}, {2, 3}, {1, 3}, {3, 4}}, 2},
        {"leaf start: the walk turns back at the centre", {{5, 1}, {1, 2}, {1, 3}, {1, 4}}, 5},
    };
    Graph graph;  // one graph serves every cluster
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.tree);
        EXPECT_EQ(graph.representative(c.joins), c.representative);
    }
    // A chain of 200,000 reads: side counts without deep recursion; the
    // walk turns back at the middle onto the read before it.
    std::vector<Join> chain;
    for (unsigned int i = 0; i + 1 < 200001; ++i) chain.push_back({i, i + 1});
    EXPECT_EQ(graph.representative(chain), 99999);
}

TEST(EditDistance, AgreesWithAFullTableOnRandomTexts) {
    EditDistance rows;
    const struct {
        const char *a, *b;
        int d;
    } CASES[] = {{"ACGT", "AGT", 1}, {"ACGT", "ACGT", 0}, {"", "ACG", 3}, {"ACGTT", "ACG", 2},
                 {"NNAC", "AAAC", 2}, {"acgt", "ACGT", 4}};
    for (const auto& c : CASES) EXPECT_EQ(rows.distance(c.a, (int)strlen(c.a), c.b, (int)strlen(c.b)), c.d) << c.a;
    EXPECT_FLOAT_EQ(rows.similarity("ACGT", 4, "AGT", 3), 0.75f);

    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        const int la = (int)(rng() % 300), lb = round < 10 ? 2500 + (int)(rng() % 100) : (int)(rng() % 300);
        std::string a, b;
        for (int i = 0; i < la; ++i) a += "ACGTN"[rng() % 5];
        b = a.substr(0, std::min(la, lb));
        for (auto& c : b)
            if (rng() % 10 == 0) c = "ACGT"[rng() % 4];
        while ((int)b.size() < lb) b += "ACGT"[rng() % 4];
        // Long windows (beyond 2,000 bases) are measured exactly too.
        if (round < 10) a += std::string(2200, 'A');
        ASSERT_EQ(rows.distance(a.data(), (int)a.size(), b.data(), (int)b.size()), seqkinref::distance(a, b))
            << "round " << round;
    }
}

// Pairs of every shape the bound meets: one block or several, equal or
// different lengths, close or unrelated, against every bound near the
// distance: exact up to the bound, bound + 1 beyond it.
TEST(EditDistance, BoundedDistanceIsExactWithinTheBound) {
    EditDistance rows;
    std::mt19937 rng(11);
    auto mutate = [&](const std::string& t, int percent) {
        std::string out;
        for (const char c : t) {
            const int roll = (int)(rng() % 300);
            if (roll < percent) continue;                                  // deletion
            if (roll < 2 * percent) out += "ACGT"[rng() % 4];              // insertion
            out += roll < 3 * percent ? "ACGTN"[rng() % 5] : c;            // substitution
        }
        return out;
    };
    const int LENGTHS[] = {1, 2, 40, 63, 64, 65, 127, 129, 200, 450, 700};
    const int PERCENTS[] = {0, 1, 3, 10, 40};
    for (const int length : LENGTHS) {
        for (const int percent : PERCENTS) {
            for (int round = 0; round < 4; ++round) {
                std::string a;
                for (int i = 0; i < length; ++i) a += "ACGT"[rng() % 4];
                // The second text: a copy with differences, an unrelated text, a
                // copy with a stretch added at one end, or a copy shifted by a few
                // bases (a path far off the main diagonal).
                std::string b = mutate(a, percent);
                if (round == 3) b = b.substr(std::min(b.size(), (size_t)(1 + percent))) + std::string(1 + percent, 'T');
                if (round == 1 && percent == 40) {
                    b.clear();
                    for (int i = 0; i < length; ++i) b += "ACGT"[rng() % 4];
                }
                if (round == 2) b = rng() % 2 ? b + std::string(length / 10 + 1, 'G') : "TT" + b;
                const int d = seqkinref::distance(a, b);
                std::vector<int> bounds = {0, d / 2, 2 * d, (int)std::max(a.size(), b.size())};
                for (int k = std::max(0, d - 4); k <= d + 3; ++k) bounds.push_back(k);
                for (const int k : bounds) {
                    const int want = d <= k ? d : k + 1;
                    ASSERT_EQ(rows.boundedDistance(a.data(), (int)a.size(), b.data(), (int)b.size(), k), want)
                        << "length " << length << ", " << percent << " %, round " << round << ", bound " << k;
                    ASSERT_EQ(rows.boundedDistance(b.data(), (int)b.size(), a.data(), (int)a.size(), k), want);
                }
            }
        }
    }
}

// The largest passing distance is the last d whose single-precision
// similarity, times 100, is not below the percentage.
TEST(EditDistance, MaxPassingDistanceIsTheLastDistanceThatPasses) {
    for (const int pct : {-5, 0, 1, 50, 85, 90, 92, 97, 99, 100, 101}) {
        for (int longer = 1; longer <= 1200; ++longer) {
            int want = -1;
            for (int d = 0; d <= longer; ++d)
                if (!(((float)longer - (float)d) / (float)longer * 100.0f < (float)pct)) want = d;
            ASSERT_EQ(EditDistance::maxPassingDistance(longer, pct), want) << longer << " at " << pct;
        }
    }
}
