// Chord edits on small graphs: splitting, cutting at the column limit,
// division, flipping and removal, concatenation and merging, realignment.
// The whole graph is checked after every edit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "ChordEditTestSupport.h"
#include "Failure.h"

using namespace matrixtest;
using namespace edittest;
using graphcheck::checkGraph;
using graphcheck::dumpGraph;

namespace {

// ---------------------------------------------------------------- split

TEST(ChordSplitTest, NothingIsCutAtEitherEnd) {
    Graph g;
    g.addReads({30});
    Chord* c = g.newChord(cols(30));
    lay(g, c, 0, 0, 1, cols(30));
    const std::string before = dumpGraph(*g.m);
    EXPECT_EQ(nullptr, g.m->splitChord(c, 0, 0, false));
    EXPECT_EQ(nullptr, g.m->splitChord(c, 30, 1, false));
    EXPECT_EQ(before, dumpGraph(*g.m));
    EXPECT_EQ(1, g.cache()->getNumChords());
}

// 100 columns with space columns at 3, 45 and 77, cut at 40: a read with a
// base in every column, a read from column 40, and two tags over 5..70.
// Chords of a mapping project keep space columns that hold a base.
TEST(ChordSplitTest, ModesAt40Of100WithTags) {
    for (int mode = 0; mode < 2; mode++) {
        SCOPED_TRACE(mode);
        Graph g(false);
        std::string text = cols(100);
        for (int s : {3, 45, 77}) text[s] = (char)tolower(text[s]);
        const std::string second = matching(text, 40, 20);
        g.addReads({100, baseCount(second)});
        Chord* c = g.newChord(text);
        lay(g, c, 0, 0, 1, upper(text));
        lay(g, c, 40, 1, 1, second);
        TagChordNode* fwd = new TagChordNode{c->getId(), 5, 70, 0};
        TagChordNode* rev = new TagChordNode{c->getId(), 5, 70, 1};
        c->addToTagList(rev);
        c->addToTagList(fwd);
        CHECK_GRAPH(g);

        Chord* n = g.m->splitChord(c, 40, mode, false);
        ASSERT_NE(nullptr, n);
        CHECK_GRAPH(g);
        Chord* left = mode == 0 ? c : n;
        Chord* right = mode == 0 ? n : c;
        EXPECT_EQ(text.substr(0, 40), chordtest::columns(*left));
        EXPECT_EQ(text.substr(40), chordtest::columns(*right));
        EXPECT_TRUE(left->needsRealign && right->needsRealign);
        // The read of column 40 moved whole, to the right chord's column 0.
        ChordNodePtr r1 = g.m->getSeqList(1);
        EXPECT_EQ(right->getId(), r1->getChordId());
        EXPECT_EQ(0, r1->getChordOffset());
        EXPECT_TRUE(r1->getSeqNext() == nullptr);
        // The long read is cut in two, one piece per chord.
        std::vector<ChordNodePtr> chain = g.chain(0);
        ASSERT_EQ(2u, chain.size());
        EXPECT_EQ(left->getId(), chain[0]->getChordId());
        EXPECT_EQ(40, chain[0]->getSeqLength());
        EXPECT_EQ(right->getId(), chain[1]->getChordId());

        // Forward: the old record keeps the left piece; reverse: the right.
        EXPECT_EQ(left->getId(), fwd->chordId);
        EXPECT_EQ(5, fwd->tagStart);
        EXPECT_EQ(40, fwd->tagEnd);
        TagChordNode* fwdRight = fwd->seqNext;
        ASSERT_NE(nullptr, fwdRight);
        EXPECT_EQ(right->getId(), fwdRight->chordId);
        EXPECT_EQ(0, fwdRight->tagStart);
        EXPECT_EQ(30, fwdRight->tagEnd);
        EXPECT_EQ(right->getId(), rev->chordId);
        EXPECT_EQ(0, rev->tagStart);
        EXPECT_EQ(30, rev->tagEnd);
        TagChordNode* revLeft = rev->seqNext;
        ASSERT_NE(nullptr, revLeft);
        EXPECT_EQ(left->getId(), revLeft->chordId);
        EXPECT_EQ(5, revLeft->tagStart);
        EXPECT_EQ(40, revLeft->tagEnd);
        // Each list is in the reverse of the walk order (fwd, then rev).
        ASSERT_EQ(revLeft, left->getTagList());
        EXPECT_EQ(fwd, left->getTagList()->next);
        ASSERT_EQ(rev, right->getTagList());
        EXPECT_EQ(fwdRight, right->getTagList()->next);

        for (Chord* ch : {left, right}) {
            std::vector<TagChordNode*> tags;
            for (TagChordNode* t = ch->getTagList(); t; t = t->next) tags.push_back(t);
            while (ch->getTagList()) ch->removeFromTagList(ch->getTagList());
            for (TagChordNode* t : tags) delete t;
        }
    }
}

// A node whose characters do not match its range cannot be split: the
// check is reported as an internal error and the chord stays whole (seen
// here with the exit already under way, when the report returns).
TEST(ChordSplitDeathTest, UnsplittableNodeLeavesTheChordWhole) {
    EXPECT_EXIT(
        {
            Graph g;
            g.addReads({10});
            Chord* c = g.newChord(cols(12));
            ChordNodePtr bad = chordtest::makeNode(c->getId(), 0, 1, 11, 0, 12);
            c->updateList(bad);
            const std::string before = dumpGraph(*g.m);
            atexitFlag = true;
            Chord* r = g.m->splitChord(c, 6, 0, false);
            const bool whole = r == nullptr && dumpGraph(*g.m) == before && g.cache()->getNumChords() == 1;
            _exit(whole ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "SplitNode problem|Assertion:  ok");
}

TEST(ChordSplitTest, CheckAddChordColumnCutsNearTheMiddle) {
    const struct {
        const char* name;
        int length;
        int change;  // first column of the second run
        int space;   // a space column of another character, or -1
        int split;
    } CASES[] = {
        {"40: change at the window start", 40, 10, -1, 10},
        {"40: change at the window end", 40, 29, -1, 29},
        {"40: change past the window", 40, 30, -1, 20},
        {"400: change at 185", 400, 185, -1, 185},
        {"400: change before the window", 400, 184, -1, 200},
        {"400: change at 215", 400, 215, -1, 215},
        {"400: change past the window", 400, 216, -1, 200},
        {"400: a base change beats a closer space column", 400, 210, 201, 210},
    };
    for (const auto& t : CASES) {
        SCOPED_TRACE(t.name);
        // Mapping chords: a space column never counts as a base column.
        Graph g(false);
        std::string text = std::string(t.change, 'A') + std::string(t.length - t.change, 'G');
        if (t.space >= 0) text[t.space] = 'c';
        g.addReads({t.length});
        Chord* c = g.newChord(text);
        lay(g, c, 0, 0, 1, upper(text));
        EXPECT_TRUE(g.m->checkAddChordColumn(c, 989 - t.length));
        EXPECT_EQ(1, g.cache()->getNumChords());
        EXPECT_FALSE(g.m->checkAddChordColumn(c, 990 - t.length));
        ASSERT_EQ(2, g.cache()->getNumChords());
        EXPECT_EQ(t.split, c->getLength());
        EXPECT_EQ(t.length - t.split, g.chord(1)->getLength());
        CHECK_GRAPH(g);
    }
}

// ---------------------------------------------------- divide, flip, remove

// A reference of two chords, a read crossing from the first into the
// second, and a read inside the second.
struct TwoChords {
    Graph g;
    std::string ref;
    Chord* a;
    Chord* b;
    TwoChords() : ref(bases(1600, 11)) {
        g.addRef(ref);
        g.addReads({60, 30});
        // References are laid in without edges between their pieces; the
        // graph checks want every join recorded.
        g.m->addToEdges(g.m->getSeqList(0), true);
        a = g.chord(0);
        b = g.chord(1);
        lay(g, a, 770, 1, 1, ref.substr(770, 30));
        lay(g, b, 0, 1, 31, ref.substr(800, 30));
        lay(g, b, 100, 2, 1, ref.substr(900, 30));
    }
};

TEST(ChordDivideTest, ChosenNodesMoveToANewChord) {
    TwoChords f;
    Graph& g = f.g;
    CHECK_GRAPH(g);
    ASSERT_EQ(1, g.numEdges());  // the reference and the read cross on one edge
    std::vector<ChordNodePtr> chosen = {g.m->getSeqList(1)->getSeqNext(), g.m->getSeqList(2)};
    Chord* n = g.m->divideChord(f.b, chosen);
    CHECK_GRAPH(g);
    EXPECT_EQ(2, n->getNumNodes());
    EXPECT_EQ(1, f.b->getNumNodes());
    EXPECT_EQ(n->getId(), g.m->getSeqList(2)->getChordId());
    EXPECT_TRUE(n->needsRealign && f.b->needsRealign);
    // The crossing read now enters the new chord.
    EXPECT_EQ(2, g.numEdges());
    EXPECT_EQ(1, n->getNumEdges(0));
}

TEST(ChordDivideTest, NamingNoNodeOfTheChordMovesNothing) {
    TwoChords f;
    Graph& g = f.g;
    std::vector<ChordNodePtr> before;
    for (ChordNodePtr cn = f.b->getNodeList(); cn != nullptr; cn = cn->getChordNext()) before.push_back(cn);
    std::vector<ChordNodePtr> chosen = {g.m->getSeqList(1)};  // lies in chord a
    Chord* n = g.m->divideChord(f.b, chosen);
    CHECK_GRAPH(g);
    EXPECT_EQ(0, n->getNumNodes());
    std::vector<ChordNodePtr> after;
    for (ChordNodePtr cn = f.b->getNodeList(); cn != nullptr; cn = cn->getChordNext()) after.push_back(cn);
    EXPECT_EQ(std::vector<ChordNodePtr>(before.rbegin(), before.rend()), after);
}

TEST(ChordFlipRemoveTest, FlipKeepsTheJoinsAndRemovalUpdatesChainsAndIndex) {
    TwoChords f;
    Graph& g = f.g;
    g.m->flipChord(f.b);
    CHECK_GRAPH(g);
    EXPECT_EQ(1, g.m->getSeqList(0)->getSeqNext()->getSeqStrand());
    EXPECT_EQ(1, g.numEdges());
    stringbuffer back;
    g.m->getSeqFromChords(0, back);
    EXPECT_EQ(f.ref, str(back));

    g.m->removeNodeFromChords(g.m->getSeqList(2));
    CHECK_GRAPH(g);
    EXPECT_TRUE(g.m->getSeqList(2) == nullptr);
    EXPECT_EQ(2, f.b->getNumNodes());

    // Removing the reference's second chord takes it out of the index too.
    g.m->removeChord(f.b);
    CHECK_GRAPH(g);
    EXPECT_EQ(nullptr, g.chord(1));
    EXPECT_TRUE((*g.m->getRefListIndex(0))[1] == nullptr);
    EXPECT_EQ(1u, g.chain(0).size());
    EXPECT_EQ(1u, g.chain(1).size());
    EXPECT_EQ(0, g.numEdges());
}

TEST(ChordFlipRemoveTest, RemovingTheLastNodeDeletesTheChord) {
    Graph g;
    g.addReads({20});
    Chord* c = g.newChord(cols(20));
    lay(g, c, 0, 0, 1, cols(20));
    g.m->removeNodeFromChords(g.m->getSeqList(0));
    CHECK_GRAPH(g);
    EXPECT_EQ(nullptr, g.chord(0));
}

// ------------------------------------------------------------- concatenate

TEST(ChordConcatTest, SixHundredAndFiveHundredWithTrims) {
    Graph g;
    g.addReads({600, 500});
    Chord* a = g.newChord(cols(600, 1));
    Chord* b = g.newChord(cols(500, 2));
    lay(g, a, 0, 0, 1, cols(600, 1));
    lay(g, b, 0, 1, 1, cols(500, 2));
    const std::string before = dumpGraph(*g.m);

    EXPECT_EQ(nullptr, g.m->concatChords(a, 0, b, 100, false));  // 1000 columns
    EXPECT_EQ(before, dumpGraph(*g.m));
    EXPECT_EQ(2, g.cache()->getNumChords());

    EXPECT_EQ(a, g.m->concatChords(a, 50, b, 60, false));
    CHECK_GRAPH(g);
    EXPECT_EQ(990, a->getLength());
    EXPECT_EQ(cols(600, 1).substr(0, 550) + cols(500, 2).substr(60), chordtest::columns(*a));
    EXPECT_EQ(nullptr, g.chord(1));
    EXPECT_TRUE(a->needsRealign);
    // Two cut-off pieces remain as chords of their own.
    EXPECT_EQ(50, g.chord(2)->getLength());
    EXPECT_EQ(60, g.chord(3)->getLength());
}

TEST(ChordConcatTest, NodesShiftAndAContinuingReadBecomesOneNode) {
    Graph g;
    g.addReads({300, 25, 40});
    const std::string ca = cols(300, 1), cb = cols(200, 2);
    Chord* a = g.newChord(ca);
    Chord* b = g.newChord(cb);
    lay(g, a, 0, 0, 1, ca);
    lay(g, a, 280, 1, 1, ca.substr(280, 20));
    lay(g, b, 0, 1, 21, cb.substr(0, 5));
    lay(g, b, 5, 2, 1, cb.substr(5, 40));
    ASSERT_EQ(1, g.numEdges());
    EXPECT_EQ(a, g.m->concatChords(a, 0, b, 0, false));
    CHECK_GRAPH(g);
    EXPECT_EQ(305, g.m->getSeqList(2)->getChordOffset());
    std::vector<ChordNodePtr> read1 = g.chain(1);
    ASSERT_EQ(1u, read1.size());
    EXPECT_EQ(280, read1[0]->getChordOffset());
    EXPECT_EQ(25, read1[0]->getSeqLength());
    EXPECT_EQ(0, g.numEdges());
}

}  // namespace
