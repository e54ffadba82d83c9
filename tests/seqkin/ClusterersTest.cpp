// Complete linkage and CAST on hand-made scored pairs: worked cases of
// merging, -merge, the one count per pair of reads, and CAST's seed staying
// in its own cluster.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "CASTClusterer.h"
#include "ClusterContext.h"
#include "CompleteClusterer.h"
#include "Logger.h"

namespace {

ClusterContext* quietContext() {
    // Built once and shared by every test, so each test must reset any field it changes.
    static ClusterContext* context = [] {
        ClusterContext* c = new ClusterContext();
        c->logger = new Logger();
        return c;
    }();
    return context;
}

// Groups of the clusterer's union-find, as sets of read ids (singletons too).
std::set<std::set<unsigned int> > groupsOf(CompleteClusterer& clusterer) {
    std::map<unsigned int, std::set<unsigned int> > byRoot;
    // A parent of -1 marks an id that no join touched. Every other id is grouped under its root.
    for (size_t x = 0; x < clusterer.unionFind.getParents().size(); ++x)
        if (clusterer.unionFind.getParents()[x] != -1)
            byRoot[clusterer.unionFind.find((unsigned int)x)].insert((unsigned int)x);
    std::set<std::set<unsigned int> > out;
    for (auto& g : byRoot) out.insert(g.second);
    return out;
}

}  // namespace

TEST(CompleteClusterer, MergesOnlyFullyJoinedGroups) {
    const struct {
        const char* name;
        std::vector<CompleteJoin<float> > joins;
        int mergePercent;
        std::set<std::set<unsigned int> > groups;
    } CASES[] = {
        {"one missing pair keeps C apart", {{0, 1, 0.99f}, {1, 2, 0.98f}}, 0, {{0, 1}, {2}}},
        {"-merge at 50 takes C in", {{0, 1, 0.99f}, {1, 2, 0.98f}}, 50, {{0, 1, 2}}},
        {"all pairs merge the three", {{0, 1, 0.99f}, {0, 2, 0.97f}, {1, 2, 0.98f}}, 0, {{0, 1, 2}}},
        {"a pair matched both ways counts once",
         {{0, 1, 0.99f}, {0, 1, 0.98f}, {0, 2, 0.97f}, {0, 2, 0.96f}},
         0,
         {{0, 1}, {2}}},
        {"a join inside a group changes nothing", {{3, 4, 0.9f}, {3, 4, 0.9f}}, 0, {{3, 4}}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        quietContext()->mergePercent = c.mergePercent;
        CompleteClusterer clusterer(quietContext(), nullptr);
        CompleteJoins<float> joins(c.joins.begin(), c.joins.end());
        clusterer.cluster(joins);
        EXPECT_EQ(groupsOf(clusterer), c.groups);
        // Every join at or above the threshold is consumed.
        EXPECT_TRUE(joins.empty());
    }
    quietContext()->mergePercent = 0;

    // Joins below the -real threshold stay in the list, unprocessed.
    quietContext()->realPercent = 95;
    CompleteClusterer clusterer(quietContext(), nullptr);
    CompleteJoins<float> joins = {{0, 1, 0.99f}, {1, 2, 0.9f}};
    clusterer.cluster(joins);
    quietContext()->realPercent = 0;
    EXPECT_EQ(groupsOf(clusterer), std::set<std::set<unsigned int> >({{0, 1}}));
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins.front().second, 2u);
}

TEST(CASTClusterer, SeedsStayInTheirClustersAndEveryReadOnce) {
    const struct {
        const char* name;
        std::vector<CompleteJoin<float> > joins;
        float t;
        std::vector<std::set<unsigned int> > sets;
    } CASES[] = {
        {"no joins", {}, 0.9f, {}},
        {"a pair forms one cluster with its seed", {{4, 7, 0.95f}}, 0.9f, {{4, 7}}},
        {"a weak third read stays out", {{0, 1, 0.95f}, {0, 2, 0.95f}, {1, 2, 0.5f}}, 0.9f, {{0, 1}, {2}}},
        // 2 joins first (0.96), then 3 (1.9 >= 2 x 0.9); 1 sums 1.7 < 3 x 0.9.
        {"growth stops at the first candidate below t per member",
         {{0, 1, 0.95f}, {0, 2, 0.96f}, {1, 2, 0.55f}, {0, 3, 0.95f}, {2, 3, 0.95f}, {1, 3, 0.2f}},
         0.9f,
         {{0, 2, 3}, {1}}},
        {"t 1.0 needs a full sum", {{0, 1, 1.0f}, {0, 2, 1.0f}, {1, 2, 1.0f}, {2, 3, 0.99f}}, 1.0f,
         {{0, 1, 2}, {3}}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        CASTClusterer clusterer(quietContext(), nullptr);
        CompleteJoins<float> joins(c.joins.begin(), c.joins.end());
        std::vector<std::set<unsigned int> > sets;
        // A candidate joins only if its summed scores to the members reach `t` times their count.
        // Reads with no join appear in no set.
        clusterer.cluster(joins, c.t, sets);
        EXPECT_EQ(sets, c.sets);
    }
}
