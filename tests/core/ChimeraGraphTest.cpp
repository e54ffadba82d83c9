/*
 * Tests how ChimeraGraph turns alignment pieces into a weighted graph and picks the best path
 * through it, and how it reads and writes back its weighting file. Each graph test builds a
 * Fixture, which writes a weighting file, initialises the graph, adds pieces and then runs
 * buildGraph followed by findBestPath. The edge helper then reads single edge weights by alignment
 * id. With every weight set to 1, the expected sums spell out each term that goes into an edge.
 * The weighting tests check what init and buildGraph write back to the file when the graph is
 * destroyed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "ChimeraGraph.h"
#include "DiffAlign.h"
#include "TestSupport.h"

namespace {

using namespace testsupport;

// One alignment, with its query range given low to high on either strand; add swaps the ends for
// the reverse strand.
struct Piece {
    int id, group, subj, strand, qs, qe, ss, se, ident;
};

// A graph over pieces, with every weight set to w.
struct Fixture {
    TempDir dir;
    ChimeraGraph graph;
    // store owns the alignments, aligns passes the same pointers to buildGraph in the order they
    // were added, and groups maps each alignment id to its group number.
    std::vector<std::unique_ptr<DiffAlign>> store;
    std::vector<DiffAlign*> aligns;
    std::map<int, int> groups;

    explicit Fixture(float w) {
        std::string text;
        // One tab-separated line per key in WEIGHT_KEYS, so every weight term reads as w.
        for (const char* key : ChimeraGraph::WEIGHT_KEYS) text += std::string(key) + "\t" + std::to_string(w) + "\n";
        writeFile(dir.file(".ChimericWeighting"), text);
        graph.init(dir.file(".ChimericWeighting"), false, false);
    }
    void add(const Piece& p) {
        store.emplace_back(new DiffAlign());
        DiffAlign* a = store.back().get();
        a->alignId = p.id;
        a->subjId = p.subj;
        a->strand = p.strand;
        // On the reverse strand queryStart holds the high end, for example 100 and queryEnd 1.
        a->queryStart = p.strand ? p.qe : p.qs;
        a->queryEnd = p.strand ? p.qs : p.qe;
        a->subjStart = p.ss;
        a->subjEnd = p.se;
        a->ident = p.ident;
        aligns.push_back(a);
        groups[p.id] = p.group;
    }
    bool run(int queryLen, int groupCount, std::vector<int>& path) {
        graph.buildGraph(&aligns, queryLen, &groups, groupCount);
        return graph.findBestPath(path);
    }
    // Weight of the edge between the vertices of two alignment ids (-1 for
    // the start, -2 for the end); -1 when there is none.
    float edge(int fromId, int toId) const {
        const auto& v = graph.getVertices();
        auto vertexOf = [&](int id) {
            // The start is always vertex 0 and the end is the last vertex.
            if (id == -1) return 0;
            if (id == -2) return (int)v.size() - 1;
            for (const auto& x : v)
                if (x.align && x.alignId == id) return x.index;
            // -100 matches no vertex, so edge falls through to its -1 result.
            return -100;
        };
        for (const ChimeraGraphEdge* e : graph.getEdges())
            if (e->vertex1 == vertexOf(fromId) && e->vertex2 == vertexOf(toId)) return e->weight;
        return -1;
    }
};

TEST(ChimeraGraphTest, OneAlignment) {
    Fixture f(1.0f);
    f.add({7, 1, 0, 0, 1, 100, 1, 100, 95});
    std::vector<int> path;
    ASSERT_TRUE(f.run(100, 1, path));
    EXPECT_EQ(path, std::vector<int>{7});
    // With all weights at 1, every edge expected in these tests carries 5.0 before its other
    // terms.
    EXPECT_FLOAT_EQ(f.edge(-1, 7), 5.0f);
    EXPECT_FLOAT_EQ(f.edge(7, -2), 5.0f + 5.0f);  // identity term 100 - 95
    EXPECT_EQ(f.edge(-1, -2), -1);                // a 100-base skip across two groups
}

TEST(ChimeraGraphTest, TwoHalvesChainInQueryOrder) {
    Fixture f(1.0f);
    // Added out of query order; the path still comes back as 1 then 2.
    f.add({2, 2, 0, 0, 61, 120, 61, 120, 60});
    f.add({1, 1, 0, 0, 1, 60, 1, 60, 60});
    std::vector<int> path;
    ASSERT_TRUE(f.run(120, 2, path));
    EXPECT_EQ(path, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(f.edge(1, 2), 5.0f);  // adjacent on the subject: no skip term
    EXPECT_EQ(f.edge(1, -2), -1);          // 60-base gap, groups two apart
}

TEST(ChimeraGraphTest, EdgeRules) {
    struct Case {
        const char* name;
        Piece a, b;
        int groups;
        bool edge;
    };
    // The last two cases bound the query gap between groups 1 and 3: bases 51..90 (40) keep the
    // edge, bases 51..91 (41) do not.
    const Case cases[] = {
        {"ranges within 4 at both ends", {1, 1, 0, 0, 10, 60, 1, 51, 50}, {2, 2, 1, 0, 14, 64, 1, 51, 50}, 2, false},
        {"second contained in the first", {1, 1, 0, 0, 10, 80, 1, 71, 70}, {2, 2, 1, 0, 30, 84, 1, 55, 50}, 2, false},
        {"groups 1 and 3, 41-base gap", {1, 1, 0, 0, 1, 50, 1, 50, 50}, {2, 3, 0, 0, 92, 150, 92, 150, 59}, 3, false},
        {"groups 1 and 3, 40-base gap", {1, 1, 0, 0, 1, 50, 1, 50, 50}, {2, 3, 0, 0, 91, 150, 91, 150, 60}, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(1.0f);
        f.add(c.a);
        f.add(c.b);
        std::vector<int> path;
        // The result of run is ignored; only whether the edge from 1 to 2 exists is checked.
        f.run(150, c.groups, path);
        EXPECT_EQ(f.edge(1, 2) != -1, c.edge);
    }
}

TEST(ChimeraGraphTest, Terms) {
    // Overlapping query ranges on different subjects: subject change (15)
    // and the overlap share: 11 / (60 + 61 - 11) * 10.
    Fixture f(1.0f);
    f.add({1, 1, 0, 0, 1, 60, 1, 60, 60});
    f.add({2, 2, 3, 0, 50, 110, 1, 61, 61});
    std::vector<int> path;
    ASSERT_TRUE(f.run(110, 2, path));
    // Query bases 50..60 are shared (11), and the union of 60 and 61 bases less those 11 is 110.
    EXPECT_FLOAT_EQ(f.edge(1, 2), 5.0f + 11.0f / 110.0f * 10.0f + 15.0f);
    // Same subject, subject gap of 1000: log10 skip term.
    Fixture g(1.0f);
    g.add({1, 1, 0, 0, 1, 60, 1, 60, 60});
    g.add({2, 2, 0, 0, 61, 120, 1061, 1120, 60});
    ASSERT_TRUE(g.run(120, 2, path));
    EXPECT_FLOAT_EQ(g.edge(1, 2), 5.0f + 3.0f);
}

TEST(ChimeraGraphTest, NoAlignments) {
    Fixture f(1.0f);
    std::vector<int> path{99};
    // With no groups and no alignments the search succeeds and clears the 99 placed in path.
    ASSERT_TRUE(f.run(50, 0, path));
    EXPECT_TRUE(path.empty());
    ASSERT_EQ(f.graph.getEdges().size(), 1u);
    // The only edge skips the whole 50-base query: 5 plus 50.
    EXPECT_FLOAT_EQ(f.edge(-1, -2), 5.0f + 50.0f);
    path.push_back(99);
    // With one group but no alignments no path is found, and path is still cleared.
    EXPECT_FALSE(f.run(50, 1, path));
    EXPECT_TRUE(path.empty());
}

TEST(ChimeraGraphTest, ZeroWeightsKeepTheFirstPredecessor) {
    TempDir dir;
    // An empty file leaves every weight at zero, which the loop below checks edge by edge.
    writeFile(dir.file("w"), "");
    ChimeraGraph graph;
    graph.init(dir.file("w"), false, false);
    DiffAlign a, b;
    a.alignId = 1, a.subjId = 0, a.queryStart = 1, a.queryEnd = 30, a.subjStart = 1, a.subjEnd = 30, a.ident = 30;
    b = a;
    // b copies a and is then moved to query and subject 31..60, directly after a.
    b.alignId = 2, b.queryStart = 31, b.queryEnd = 60, b.subjStart = 31, b.subjEnd = 60;
    std::vector<DiffAlign*> list{&a, &b};
    std::map<int, int> groups{{1, 1}, {2, 2}};
    graph.buildGraph(&list, 60, &groups, 2);
    std::vector<int> path;
    ASSERT_TRUE(graph.findBestPath(path));
    for (const ChimeraGraphEdge* e : graph.getEdges()) EXPECT_EQ(e->weight, 0.0f);
    // Start -> end has no edge (a 60-base skip across groups 0 and 3), so the
    // end is first reached from alignment 1, and the equal path through 2
    // does not replace it.
    EXPECT_EQ(path, std::vector<int>{1});
}

TEST(ChimeraWeightingTest, ReadAndWriteBack) {
    const std::string defaults =
        "segmentPenaltyWeight\t0.15\nqueryIntersectOrSkipWeight\t0.10\nalignIdentWeight\t0.05\n"
        "subjChangeWeight\t0.20\nstrandChangeWeight\t0.15\nsubjOrderWeight\t0.15\n"
        "subjIntersectWeight\t0.10\nsubjSkippedWeight\t0.10\n";
    struct Case {
        const char* name;
        const char* file;  // null: no file
        std::string written;
    };
    // In the third case the bogus line is ignored, 0.333 is written as 0.33, the second
    // segmentPenaltyWeight line replaces the first, and strandChangeWeight without a number gets
    // 0.40, the number read on the line before it.
    const Case cases[] = {
        {"no file: defaults", nullptr, defaults},
        {"one key", "alignIdentWeight\t0.5\n",
         "segmentPenaltyWeight\t0.00\nqueryIntersectOrSkipWeight\t0.00\nalignIdentWeight\t0.50\n"
         "subjChangeWeight\t0.00\nstrandChangeWeight\t0.00\nsubjOrderWeight\t0.00\n"
         "subjIntersectWeight\t0.00\nsubjSkippedWeight\t0.00\n"},
        {"space separator, rounding, last line wins, key without number",
         "subjChangeWeight 0.333\nbogus 7\n\nsegmentPenaltyWeight\t1\nsegmentPenaltyWeight\t2.5\n"
         "subjOrderWeight\t0.4\nstrandChangeWeight\n",
         "segmentPenaltyWeight\t2.50\nqueryIntersectOrSkipWeight\t0.00\nalignIdentWeight\t0.00\n"
         "subjChangeWeight\t0.33\nstrandChangeWeight\t0.40\nsubjOrderWeight\t0.40\n"
         "subjIntersectWeight\t0.00\nsubjSkippedWeight\t0.00\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file(".ChimericWeighting");
        if (c.file) writeFile(path, c.file);
        {
            ChimeraGraph graph;
            graph.init(path, false, false);
            std::vector<DiffAlign*> none;
            std::map<int, int> groups;
            // buildGraph loads the weights even with no alignments; the graph's destruction at the
            // end of the block writes them back in fixed key order with two decimals, and a file
            // that exists gives 0.00 to any key it lacks.
            graph.buildGraph(&none, 10, &groups, 0);
            EXPECT_TRUE(graph.weightsLoaded());
        }
        EXPECT_EQ(readFile(path), c.written);
    }
}

TEST(ChimeraWeightingTest, UnreadGraphWritesNothing) {
    TempDir dir;
    {
        ChimeraGraph graph;
        graph.init(dir.file("w"), false, false);
    }
    // init alone reads nothing, so destruction writes no file.
    EXPECT_FALSE(pathExists(dir.file("w")));
}

}  // namespace
