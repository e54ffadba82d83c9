/*
 * Exercises Chord's column-rewriting operations, trim, trimGaps and flip, on small chords built
 * from column text in which lower case marks a space column. Each case builds a chord with
 * chordWithNodes or addNode, runs one operation, then compares the column string, each node's
 * gapped text and offset, strands, tag ranges and, where counters were set up, per-column depths
 * and difference counts. Chord::doStaticInit runs once for the suite, before any chord is built.
 * Each case unlinks and frees its nodes with dropNodes before the unique_ptr deletes the chord.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Chord.h"
#include "ChordTestSupport.h"

namespace {

using namespace chordtest;
using testing::ExitedWithCode;
using testing::HasSubstr;

class ChordTrimTest : public testing::Test {
protected:
    // Runs once before the first test of the suite, ahead of every Chord built here.
    static void SetUpTestSuite() { Chord::doStaticInit(); }
};

// Adds one node per text, all at offset 0, with sequence ids 0, 1, 2 and so on in order. Each
// node's range starts at 1 and its end is 1 plus the text's non-gap count, so "A-GT" gets 1..4.
std::unique_ptr<Chord> chordWithNodes(const std::string& cols, const std::vector<std::string>& texts, bool assembly) {
    std::unique_ptr<Chord> chord(makeChord(1, cols, assembly));
    int seq = 0;
    for (const std::string& t : texts) {
        int bases = 0;
        for (char ch : t) bases += ch != '-';
        addNode(chord.get(), seq++, 1, 1 + bases, 0, t);
    }
    return chord;
}

// Node texts in the order the nodes were added (the list is newest first).
std::vector<std::string> texts(const Chord& chord) {
    std::vector<std::string> out;
    // Each text is prefixed with one space per offset column, so nodes placed at different offsets
    // still compare by column position.
    for (ChordNodePtr cn = chord.getNodeList(); cn != nullptr; cn = cn->getChordNext())
        out.insert(out.begin(), std::string(cn->getChordOffset(), ' ') + nodeText(chord, cn));
    return out;
}

// The cases fix where trim sets needsRealign. In assembly chords 5 differing nodes of 10 leave the
// chord alone, while 6 of 10 rebuild, and so do 2 gaps of 4. A plain chord whose every column has
// a base in some node is kept, but one whose column 1 is a gap in every node rebuilds.
TEST_F(ChordTrimTest, WhenTrimRebuilds) {
    const struct {
        const char* name;
        bool assembly;
        const char* cols;
        std::vector<std::string> nodes;
        bool rebuilds;
    } CASES[] = {
        {"every column has a base", false, "ACGT", {"ACGT", "A-GT", "ACGA"}, false},
        {"depth 10, 5 differ", true, "AC", {"AC", "AC", "AC", "AC", "AC", "AG", "AG", "AG", "AG", "AG"}, false},
        {"depth 10, 6 differ", true, "AC", {"AC", "AC", "AC", "AC", "AG", "AG", "AG", "AG", "AG", "AG"}, true},
        {"depth 4, 2 differ", true, "AC", {"AC", "AC", "A-", "A-"}, true},
        {"no node has a base", false, "ACGT", {"A-GT", "A-GT"}, true},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Chord> chord = chordWithNodes(c.cols, c.nodes, c.assembly);
        // A fresh chord must start with the flag clear, or the check after trim would prove
        // nothing.
        ASSERT_FALSE(chord->needsRealign);
        const std::vector<std::string> before = texts(*chord);
        chord->trim();
        EXPECT_EQ(chord->needsRealign, c.rebuilds);
        // When nothing is rebuilt, trim must leave every node's text and offset untouched.
        if (!c.rebuilds) {
            EXPECT_EQ(texts(*chord), before);
        }
        dropNodes(chord.get());
    }
}

// In the assembly cases each column takes what most nodes show: a space column filled by 3 of 5
// becomes ordinary T, A turns to C when 3 of 5 read C, and a column with a base in 1 of 3 nodes
// becomes a space column. Node texts stay the same throughout. In the plain cases a column empty
// in every node is removed, but a column most nodes disagree with is kept.
TEST_F(ChordTrimTest, MajorityRebuild) {
    const struct {
        const char* name;
        bool assembly;
        const char* cols;
        std::vector<std::string> nodes;
        const char* newCols;
        std::vector<std::string> newNodes;
    } CASES[] = {
        {"space column filled by 3 of 5", true, "AtG", {"ATG", "ATG", "ATG", "A-G", "A-G"}, "ATG", {"ATG", "ATG", "ATG", "A-G", "A-G"}},
        {"ordinary column taken over by C", true, "AAG", {"AAG", "AAG", "ACG", "ACG", "ACG"}, "ACG", {"AAG", "AAG", "ACG", "ACG", "ACG"}},
        {"ordinary column with 1 base of 3", true, "AAG", {"AAG", "A-G", "A-G"}, "AaG", {"AAG", "A-G", "A-G"}},
        {"empty column disappears", false, "ACGT", {"A-GT", "A-GT"}, "AGT", {"AGT", "AGT"}},
        {"plain chords keep their columns", false, "AAG", {"AAG", "ACG", "ACG"}, "AAG", {"AAG", "ACG", "ACG"}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Chord> chord = chordWithNodes(c.cols, c.nodes, c.assembly);
        // Only plain chords get the per-column arrays built and counted before trim. Assembly
        // chords start trim without them.
        if (!c.assembly) {
            chord->initializeColInfoArrays();  // counters, so that trim looks closer
            chord->recomputeColDepthDiff();
        }
        chord->trim();
        EXPECT_EQ(columns(*chord), c.newCols);
        EXPECT_EQ(texts(*chord), c.newNodes);
        // The counters are recounted from the nodes.
        std::vector<int> depths;
        chord->getColDepth(depths);
        // Every node spans every column in these cases, so after the recount each remaining
        // column's depth equals the node count.
        EXPECT_EQ(depths, std::vector<int>(chord->getLength(), (int)c.nodes.size()));
        dropNodes(chord.get());
    }
    // A node's differences follow the new columns: at a new ordinary column a
    // gap is a difference, at a new space column a base is.
    std::unique_ptr<Chord> chord = chordWithNodes("AtG", {"ATG", "ATG", "ATG", "A-G", "A-G"}, true);
    chord->trim();
    // getNodeList returns the newest node, the last "A-G". Column 1 is now an ordinary T, so that
    // node's gap there is the single difference (1, '-').
    EXPECT_EQ(diffsOf(chord->getNodeList()), (std::vector<std::pair<int, char> >{{1, '-'}}));
    dropNodes(chord.get());
}

TEST_F(ChordTrimTest, NodesAndTagsMoveLeft) {
    std::unique_ptr<Chord> chord(makeChord(1, "ACGTA", false));
    addNode(chord.get(), 1, 1, 3, 0, "A-G");
    ChordNodePtr later = addNode(chord.get(), 2, 1, 4, 2, "GTA");
    TagChordNode tag;
    tag.tagStart = 1;
    tag.tagEnd = 4;
    chord->addToTagList(&tag);
    chord->trim();
    EXPECT_EQ(columns(*chord), "AGTA");
    EXPECT_EQ(later->getChordOffset(), 1);
    EXPECT_EQ(nodeText(*chord, later), "GTA");
    EXPECT_EQ(tag.tagStart, 1);
    EXPECT_EQ(tag.tagEnd, 3);
    // The tag lives on the stack, so it is taken off the chord's tag list before the chord goes
    // away.
    chord->removeFromTagList(&tag);
    dropNodes(chord.get());
}

TEST_F(ChordTrimTest, TrimGaps) {
    // The space G next to an ordinary G makes every node a candidate, also
    // one whose own ends give no reason.
    const struct {
        const char* cols;
        const char* after;
    } CASES[] = {{"CAAgGT", "CA"}, {"CAAGGT", "C-A"}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.cols);
        std::unique_ptr<Chord> chord(makeChord(1, c.cols, false));
        ChordNodePtr cn = addNode(chord.get(), 1, 1, 3, 0, "C-A");
        chord->trimGaps();
        // With the space g next to an ordinary G, trimGaps drops the node's gap and leaves "CA".
        // With all columns ordinary the node keeps "C-A".
        EXPECT_EQ(nodeText(*chord, cn), c.after);
        dropNodes(chord.get());
    }
    // A node that starts inside a run is normalised.
    std::unique_ptr<Chord> chord(makeChord(1, "CAAG", false));
    ChordNodePtr cn = addNode(chord.get(), 1, 1, 3, 2, "AG");
    chord->trimGaps();
    EXPECT_EQ(cn->getChordOffset(), 1);
    // The node starts at column 2, the second A of the AA run, with text "AG". trimGaps moves it
    // to offset 1, the run's start, and puts a gap in column 2.
    EXPECT_EQ(nodeText(*chord, cn), "A-G");
    dropNodes(chord.get());
}

// Runs flip without and with column counters, so the counter recount after reversing is checked
// too. The columns AcGTT reverse-complement to AACgT, and the space column stays a space column.
// The forward node at 10..14 ends at offset 0 on strand 1, with start 13 and absolute start 10.
// The reverse node 20..17 becomes strand 0 with start 18. The tag 1..4 becomes strand 1 with start
// 4 and end 1, and needsRealign is set.
TEST_F(ChordTrimTest, Flip) {
    for (bool counters : {false, true}) {
        SCOPED_TRACE(counters);
        std::unique_ptr<Chord> chord(makeChord(1, "AcGTT", false));
        ChordNodePtr whole = addNode(chord.get(), 1, 1, 6, 0, "ACGTT");
        ChordNodePtr fwd = addNode(chord.get(), 2, 10, 14, 1, "CGTT");
        ChordNodePtr rev = addNode(chord.get(), 3, 20, 17, 0, "A-GT");
        TagChordNode tag;
        tag.tagStart = 1;
        tag.tagEnd = 4;
        chord->addToTagList(&tag);
        if (counters) {
            chord->initializeColInfoArrays();
            chord->recomputeColDepthDiff();
        }
        chord->flip();
        EXPECT_EQ(columns(*chord), "AACgT");
        EXPECT_EQ(nodeText(*chord, whole), "AACGT");
        EXPECT_EQ(nodeText(*chord, fwd), "AACG");
        EXPECT_EQ(fwd->getChordOffset(), 0);
        EXPECT_EQ(fwd->getSeqStrand(), 1);
        EXPECT_EQ(fwd->getSeqStart(), 13);
        EXPECT_EQ(fwd->getSeqAbsStart(), 10);
        // Flipped to AC-T at column 1, then its A moves to the start of
        // the run of A columns.
        EXPECT_EQ(nodeText(*chord, rev), "A-C-T");
        EXPECT_EQ(rev->getChordOffset(), 0);
        EXPECT_EQ(rev->getSeqStrand(), 0);
        EXPECT_EQ(rev->getSeqStart(), 18);
        EXPECT_EQ(tag.tagStrand, 1);
        EXPECT_EQ(tag.tagStart, 4);
        EXPECT_EQ(tag.tagEnd, 1);
        EXPECT_TRUE(chord->needsRealign);
        if (counters) {
            std::vector<int> depths;
            chord->getColDepth(depths);
            // The last column has depth 2 because "AACG" is four columns long, one short of the
            // other two nodes.
            EXPECT_EQ(depths, (std::vector<int>{3, 3, 3, 3, 2}));
            // The expected differences are one at column 1 and two at column 3, with none in any
            // other column.
            for (int col = 0; col < 5; col++) EXPECT_EQ(chord->getColDiffCount(col), col == 1 ? 1 : col == 3 ? 2 : 0) << col;
        }
        chord->removeFromTagList(&tag);
        dropNodes(chord.get());
    }
}

}  // namespace
