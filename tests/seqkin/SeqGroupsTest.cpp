// Grouping by shared text: one group per distinct text, numbered in order
// of first appearance, members in the order added, across table growth.
#include <gtest/gtest.h>

#include <string>

#include "SeqGroups.h"

TEST(SeqGroups, GroupsSurviveGrowthAndKeepOrder) {
    SeqGroups groups;
    const int distinct = 5000;  // several doublings of the slot table
    for (unsigned int read = 0; read < 3 * distinct; ++read) groups.add(std::to_string(read % distinct), read);
    groups.add("", 99999);
    groups.add("7", 7);  // the same read twice in one group
    ASSERT_EQ(groups.numGroups(), (size_t)distinct + 1);
    for (int g = 0; g < distinct; ++g) {
        ASSERT_EQ(groups.text(g), std::to_string(g));
        const size_t expected = g == 7 ? 4 : 3;
        ASSERT_EQ(groups.numMembers(g), expected);
        for (size_t m = 0; m < 3; ++m) ASSERT_EQ(groups.membersBegin(g)[m], (unsigned int)(g + m * distinct));
    }
    EXPECT_EQ(groups.membersBegin(7)[3], 7u);
    EXPECT_EQ(groups.text(distinct), "");
    EXPECT_EQ(groups.numMembers(distinct), 1u);
}
