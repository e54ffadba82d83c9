// The generator itself: deterministic, and its names and layout options.
#include <gtest/gtest.h>

#include "SffFixtures.h"

using namespace testsupport;
using namespace sfftest;

// Two runs with seed 7 must give byte-identical files, and seed 8 must give a different one.
TEST(SffGen, SameSeedSameBytes) {
    TempDir dir;
    generate(dir, "a.sff", {"-reads", "20", "-seed", "7"});
    generate(dir, "b.sff", {"-reads", "20", "-seed", "7"});
    generate(dir, "c.sff", {"-reads", "20", "-seed", "8"});
    EXPECT_TRUE(readFile(dir.file("a.sff")) == readFile(dir.file("b.sff")));
    EXPECT_FALSE(readFile(dir.file("a.sff")) == readFile(dir.file("c.sff")));
}

TEST(SffGen, ReadsFollowTheFlowModel) {
    TempDir dir;
    // Every generated name has 14 characters: a fixed prefix, a tenth letter from A to J, and four
    // more.
    ExpectedFile e = generate(dir, "a.sff", {"-reads", "50", "-key", "TCAG", "-minlen", "20", "-maxlen", "40"});
    for (const ExpectedRead& r : e.records) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(r.name.size(), 14u);
        EXPECT_EQ(r.name.substr(0, 9), "GXYZ12301");
        EXPECT_GE(r.name[9], 'A');
        EXPECT_LE(r.name[9], 'J');
        EXPECT_EQ(r.bases.substr(0, 4), "TCAG");
        EXPECT_GE(r.numBases, 20u);
        EXPECT_LE(r.numBases, 40u);
        for (uint32_t i = 0; i < r.numBases; i++) {
            // The dump's flow indexes count from 1, so each one minus 1 selects both the flow
            // letter and that flow's signal, which must be at least 80.
            EXPECT_EQ(r.bases[i], e.flowChars[r.flowIndex[i] - 1]);  // each base called in a flow of its letter
            EXPECT_GE(r.flowgram[r.flowIndex[i] - 1], 80u);
        }
    }
}

TEST(SffGen, ExplicitNamesAndNoIndex) {
    TempDir dir;
    // The reads keep the given name order, "-index none" leaves the index length 0, and "-noclip"
    // zeroes the quality clips.
    ExpectedFile e = generate(dir, "a.sff", {"-names", "B,A,C", "-index", "none", "-noclip"});
    ASSERT_EQ(e.records.size(), 3u);
    EXPECT_EQ(e.records[1].name, "A");
    EXPECT_EQ(e.indexLength, 0u);
    EXPECT_EQ(e.records[2].clips[0] + e.records[2].clips[1], 0);
    // Giving "-reads" with no value must make sffgen exit with status 2.
    EXPECT_EQ(runProgram("sffgen", {"-reads"}).status, 2);
}
