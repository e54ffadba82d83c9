// Merging chords over their aligned consensus strings: ranges widened to
// whole runs, nodes moved across, crossing sequences given room, refused
// merges leaving the graph as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChordEditTestSupport.h"

using namespace matrixtest;
using namespace edittest;
using graphcheck::dumpGraph;

namespace {

Chord* merge(Graph& g, Chord* c1, int s1, int n1, Chord* c2, int s2, int n2, bool flip2, Chord** pieces) {
    return g.m->mergeChords(c1, s1, n1, c2, s2, n2, flip2, false, false, false, &pieces[0], &pieces[1], &pieces[2],
                            &pieces[3], nullptr);
}

TEST(ChordMergeTest, IdenticalConsensusMovesNodesToTheSameColumns) {
    Graph g;
    g.addReads({50, 30});
    const std::string text = cols(50);
    Chord* c1 = g.newChord(text);
    Chord* c2 = g.newChord(text);
    lay(g, c1, 0, 0, 1, text);
    lay(g, c2, 10, 1, 1, text.substr(10, 30));
    Chord* pieces[4];
    EXPECT_EQ(c1, merge(g, c1, 0, 50, c2, 0, 50, false, pieces));
    CHECK_GRAPH(g);
    for (Chord* p : pieces) EXPECT_EQ(nullptr, p);
    EXPECT_EQ(nullptr, g.chord(1));
    EXPECT_EQ(text, chordtest::columns(*c1));
    ChordNodePtr r1 = g.m->getSeqList(1);
    EXPECT_EQ(c1->getId(), r1->getChordId());
    EXPECT_EQ(10, r1->getChordOffset());
    EXPECT_EQ(30, r1->getChordLength());
    EXPECT_EQ(0, r1->getNumDiffs());
    EXPECT_TRUE(c1->needsRealign);
}

// Chords thick enough to keep column counters, in either kind of project.
TEST(ChordMergeTest, ChordsWithCountersMerge) {
    for (bool assembly : {false, true}) {
        SCOPED_TRACE(assembly);
        Graph g(assembly);
        g.addReads(std::vector<int>(30, 40));
        const std::string text = cols(50);
        Chord* c1 = g.newChord(text);
        Chord* c2 = g.newChord(text);
        for (int r = 0; r < 25; r++) lay(g, c1, r % 10, r, 1, text.substr(r % 10, 40));
        for (int r = 25; r < 30; r++) lay(g, c2, 5, r, 1, text.substr(5, 40));
        ASSERT_TRUE(c1->hasCounters());
        Chord* pieces[4];
        EXPECT_EQ(c1, merge(g, c1, 0, 50, c2, 0, 50, false, pieces));
        CHECK_GRAPH(g);
        EXPECT_EQ(30, c1->getNumNodes());
        EXPECT_EQ(30, c1->getColDepthCount(20));
    }
}

// Start inside a run of three A columns, end inside a run of three G
// columns: the range grows to both runs whole.
TEST(ChordMergeTest, RangeIsWidenedToWholeRuns) {
    Graph g;
    const std::string text = "TGCATCAAAGTCGGGATCTG";
    const std::string part = text.substr(6, 9);
    g.addReads({20, 9});
    Chord* c1 = g.newChord(text);
    Chord* c2 = g.newChord(part);
    lay(g, c1, 0, 0, 1, text);
    lay(g, c2, 0, 1, 1, part);
    Chord* pieces[4];
    EXPECT_EQ(c1, merge(g, c1, 7, 6, c2, 0, 9, false, pieces));
    CHECK_GRAPH(g);
    ASSERT_NE(nullptr, pieces[0]);
    ASSERT_NE(nullptr, pieces[1]);
    EXPECT_EQ("TGCATC", chordtest::columns(*pieces[0]));
    EXPECT_EQ("ATCTG", chordtest::columns(*pieces[1]));
    EXPECT_EQ(nullptr, pieces[2]);
    EXPECT_EQ(nullptr, pieces[3]);
    EXPECT_EQ(part, chordtest::columns(*c1));
    EXPECT_EQ(3u, g.chain(0).size());
    EXPECT_EQ(c1->getId(), g.m->getSeqList(1)->getChordId());
}

// The second chord holds the reverse complement: it is flipped before the
// merge, and its cut-off pieces change sides with it.
TEST(ChordMergeTest, FlippedSecondChordAndItsPieces) {
    Graph g;
    const std::string pre = "CTGAC", text = "GATCCTAGGATCAGTC", post = "TGACG";
    const std::string c2text = reverseComplement(pre + text + post);
    g.addReads({16, 26});
    Chord* c1 = g.newChord(text);
    Chord* c2 = g.newChord(c2text);
    lay(g, c1, 0, 0, 1, text);
    lay(g, c2, 0, 1, 1, c2text);
    Chord* pieces[4];
    EXPECT_EQ(c1, merge(g, c1, 0, 16, c2, 5, 16, true, pieces));
    CHECK_GRAPH(g);
    EXPECT_EQ(text, chordtest::columns(*c1));
    ASSERT_NE(nullptr, pieces[2]);
    ASSERT_NE(nullptr, pieces[3]);
    // Left of the merged range after the flip: the piece cut off at the end.
    EXPECT_EQ(reverseComplement(pre), chordtest::columns(*pieces[2]));
    EXPECT_EQ(reverseComplement(post), chordtest::columns(*pieces[3]));
    std::vector<ChordNodePtr> read = g.chain(1);
    ASSERT_EQ(3u, read.size());
    EXPECT_EQ(c1->getId(), read[1]->getChordId());
    EXPECT_EQ(1, read[1]->getSeqStrand());
    EXPECT_EQ(2, g.numEdges());
}

// A read runs from columns 0..9 of one chord into columns 7..15 of the
// other: its two nodes overlap on three G columns, which are inserted in
// both chords so that the nodes become one.
TEST(ChordMergeTest, CrossingReadGetsRoomAndBecomesOneNode) {
    Graph g;
    const std::string text = "GATCCTAGGGTCAGTC";
    g.addReads({16, 16, 19});
    Chord* c1 = g.newChord(text);
    Chord* c2 = g.newChord(text);
    lay(g, c1, 0, 0, 1, text);
    lay(g, c2, 0, 1, 1, text);
    lay(g, c1, 0, 2, 1, text.substr(0, 10));
    lay(g, c2, 7, 2, 11, text.substr(7, 9));
    ASSERT_EQ(1, g.numEdges());
    Chord* pieces[4];
    EXPECT_EQ(c1, merge(g, c1, 0, 16, c2, 0, 16, false, pieces));
    CHECK_GRAPH(g);
    EXPECT_EQ(19, c1->getLength());
    EXPECT_EQ("GATCCTAGGGGGGTCAGTC", upper(chordtest::columns(*c1)));
    std::vector<ChordNodePtr> read = g.chain(2);
    ASSERT_EQ(1u, read.size());
    EXPECT_EQ(0, read[0]->getChordOffset());
    EXPECT_EQ(19, read[0]->getChordLength());
    EXPECT_EQ(0, g.numEdges());
}

// A refused merge leaves every chord, node, chain and edge as it was and
// reports no piece.
TEST(ChordMergeTest, RefusedMergeLeavesTheGraphAsItWas) {
    const struct {
        const char* name;
        std::string cols1, read1, cols2;
        int start1, length1, start2, length2;
        bool flip2;
    } CASES[] = {
        // Column 2 holds no base: the cut at 6 trims it away.
        {"the right cut shortens chord1", "ACGTACGATCGA", "AC-TACGATCGA", "ACGTAC", 0, 6, 0, 6, false},
        // 999 columns cannot take another one.
        {"the alignment reaches 999 columns", cols(999, 5), cols(999, 5), cols(20, 6), 0, 999, 2, 10, true},
    };
    for (const auto& t : CASES) {
        SCOPED_TRACE(t.name);
        Graph g;
        g.addReads({baseCount(t.read1), (int)t.cols2.size()});
        Chord* c1 = g.newChord(t.cols1);
        Chord* c2 = g.newChord(t.cols2);
        lay(g, c1, 0, 0, 1, t.read1);
        lay(g, c2, 0, 1, 1, t.cols2);
        const std::string before = dumpGraph(*g.m);
        Chord* pieces[4];
        EXPECT_EQ(nullptr, merge(g, c1, t.start1, t.length1, c2, t.start2, t.length2, t.flip2, pieces));
        for (Chord* p : pieces) EXPECT_EQ(nullptr, p);
        EXPECT_EQ(before, dumpGraph(*g.m));
        EXPECT_EQ(2, g.cache()->getNumChords());
        CHECK_GRAPH(g);
    }
}

TEST(ChordMergeTest, MergeChordNodesJoinsContinuingTags) {
    Graph g;
    g.addReads({10});
    Chord* c = g.newChord(cols(10));
    lay(g, c, 0, 0, 1, cols(10));
    TagChordNode* second = new TagChordNode{c->getId(), 5, 9, 0};
    TagChordNode* first = new TagChordNode{c->getId(), 0, 5, 0};
    first->seqNext = second;
    c->addToTagList(second);
    c->addToTagList(first);
    g.m->mergeChordNodes(c);
    CHECK_GRAPH(g);
    EXPECT_EQ(0, first->tagStart);
    EXPECT_EQ(9, first->tagEnd);
    EXPECT_EQ(INTNULL, second->chordId);
    while (c->getTagList()) c->removeFromTagList(c->getTagList());
    delete first;
    delete second;
}

}  // namespace
