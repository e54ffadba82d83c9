/*
 * Exercises a Chord's list of aligned nodes. Adding a node computes its differences against the
 * column characters. Removing, merging, splitting, trimming and re-sequencing nodes must keep
 * offsets, lengths and the per-column depth and difference counters consistent. Each test builds a
 * chord from a column string with makeChord and places nodes with addNode, or with makeNode plus
 * updateList. It checks the outcome through diffsOf, nodeText and the counter getters, and calls
 * dropNodes before the chord is destroyed. Failed internal checks end the process with code 255
 * and a message, which the death tests match by substring.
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
// Differences as (offset from the node's first column, character) pairs: in MergeNodes the gap at
// chord column 30 of a node starting at column 10 is listed at 20.
typedef std::vector<std::pair<int, char> > Diffs;

class ChordNodeListTest : public testing::Test {
protected:
    // Fills the static tables, such as char2bits, that chords and these tests read; run once for
    // the suite before any chord is built.
    static void SetUpTestSuite() { Chord::doStaticInit(); }
};

TEST_F(ChordNodeListTest, AddToListComputesDifferences) {
    // Each case gives the columns (lower case marks a space column), the node's aligned text, its
    // base count, the expected differences and the text without gaps. For ACGT under A-GT, column
    // 1 holds C but the node has '-', so the only difference is (1,'-') and the bases read AGT.
    const struct {
        const char* cols;
        const char* text;
        int bases;
        Diffs diffs;
        const char* withoutGaps;
    } CASES[] = {
        {"ACGT", "A-GT", 3, {{1, '-'}}, "AGT"},
        {"ACGT", "ACGA", 4, {{3, 'A'}}, "ACGA"},
        {"AcGT", "A-GT", 3, {}, "AGT"},          // a gap under a space column is no difference
        {"AcGT", "ACGT", 4, {{1, 'C'}}, "ACGT"},  // a base under it is
        {"ACGT", "ACGT", 4, {}, "ACGT"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Chord> chord(makeChord(1, c.cols, false));
        // The sequence range 1..1+bases is end-exclusive, so it holds exactly the node's bases;
        // offset 0 starts the node at column 0.
        ChordNodePtr cn = addNode(chord.get(), 1, 1, 1 + c.bases, 0, c.text);
        EXPECT_EQ(diffsOf(cn), c.diffs);
        EXPECT_EQ(nodeText(*chord, cn), c.text);
        stringbuffer out;
        // With false the node's bases come out without the '-' characters, giving withoutGaps.
        chord->getNodeSequence(cn, out, false);
        EXPECT_EQ(str(out), c.withoutGaps);
        EXPECT_EQ(chord->getNumNodes(), 1);
        dropNodes(chord.get());
    }
}

TEST_F(ChordNodeListTest, AddToListBeyondTheEnd) {
    std::unique_ptr<Chord> chord(makeChord(2, "ACGT", false));
    chord->setLength(2);  // column 3 keeps its old space flag
    chord->spaces_set(3, true);
    // The node covers columns 1 to 5, past the shortened length 2. Adding it extends the chord to
    // 6 columns whose characters match the node's, so nothing differs, and the chord is flagged
    // needsRealign.
    ChordNodePtr cn = addNode(chord.get(), 1, 1, 6, 1, "CGTAA");
    EXPECT_EQ(columns(*chord), "ACGTAA");
    EXPECT_EQ(chord->getLength(), 6);
    EXPECT_TRUE(diffsOf(cn).empty());
    EXPECT_EQ(nodeText(*chord, cn), "CGTAA");
    EXPECT_TRUE(chord->needsRealign);
    // The node starts at column 5 of the six-column chord, so its '-' falls on column 6 beyond the
    // end; the add fails the assertion that this character is not a gap.
    ChordNodePtr bad = makeNode(2, 2, 1, 2, 5, 2);
    EXPECT_EXIT(chord->addToList(bad, sb("A-"), false), ExitedWithCode(255), HasSubstr("Assertion:  align[i] != '-'\n"));
    // The range 1..3 holds two bases, but the three-column text ACG has no gap to account for the
    // extra column, so the check comparing the gap count with the chord length fails.
    ChordNodePtr wrongCount = makeNode(2, 3, 1, 3, 0, 3);
    EXPECT_EXIT(chord->addToList(wrongCount, sb("ACG"), false), ExitedWithCode(255), HasSubstr("gapcnt != cn->getChordLength()"));

    // identical: no differences whatever the text.
    ChordNodePtr same = makeNode(2, 4, 1, 5, 0, 4);
    chord->addToList(same, sb("TTTT"), true);
    EXPECT_TRUE(diffsOf(same).empty());
    dropNodes(chord.get());
    // The failing addToList calls ran in death-test child processes, so in this process bad and
    // wrongCount were never listed and must be freed here.
    ChordNode::deleteNode(bad);
    ChordNode::deleteNode(wrongCount);
}

TEST_F(ChordNodeListTest, CountersFollowTheNodes) {
    std::unique_ptr<Chord> chord(makeChord(3, "ACGTACGT", false));
    for (int n = 0; n < 20; n++) addNode(chord.get(), n, 1, 8, 0, "AC-TACGT");
    addNode(chord.get(), 20, 1, 9, 0, "ACGTACGA");
    EXPECT_FALSE(chord->hasCounters());  // 20 present when it came
    // This node arrives with 21 already present, and the chord now builds counters over all 22:
    // column 0 has depth 22, column 2 holds the 20 gaps, and columns 0 and 7 each hold one
    // substitution.
    ChordNodePtr last = addNode(chord.get(), 21, 1, 9, 0, "TCGTACGT");
    ASSERT_TRUE(chord->hasCounters());
    EXPECT_EQ(chord->getColDepthCount(0), 22);
    EXPECT_EQ(chord->getColDiffCount(2), 20);
    EXPECT_EQ(chord->getColDiffCount(0), 1);
    EXPECT_EQ(chord->getColDiffCount(7), 1);
    chord->removeFromList(last, false);
    EXPECT_EQ(chord->getColDepthCount(0), 22);  // counts left as they were
    // Removal clears the chord id, as checked below; it is restored so the node can be listed
    // again.
    last->setChordId(3);
    chord->updateList(last);
    chord->removeFromList(last, true);  // counted in with its differences, out again
    // Re-adding raised column 0 to 23 and the counted removal brought it back to 22; the count
    // left behind by the first, uncounted removal is still included.
    EXPECT_EQ(chord->getColDepthCount(0), 22);
    EXPECT_EQ(chord->getColDiffCount(0), 1);
    EXPECT_EQ(last->getChordId(), INTNULL);
    EXPECT_TRUE(last->getChordNext() == nullptr);
    EXPECT_EXIT(chord->removeFromList(last, false), ExitedWithCode(255), HasSubstr("Assertion:  cn->getChordId() == getId()\n"));
    // With the id matching again but the node no longer on the chord's list, removal reports a
    // delete error.
    last->setChordId(3);
    EXPECT_EXIT(chord->removeFromList(last, false), ExitedWithCode(255), HasSubstr("Error:  Delete error in Chord::chordRemoveFromList().\n"));
    ChordNode::deleteNode(last);
    // Rebuilds the counters from the nodes still listed, dropping the count the uncounted removal
    // left behind.
    chord->recomputeColDepthDiff();
    dropNodes(chord.get());
}

TEST_F(ChordNodeListTest, GapColumns) {
    std::unique_ptr<Chord> chord(makeChord(4, "ACgTAcGT", false));
    ChordNodePtr plain = addNode(chord.get(), 1, 1, 3, 0, "AC");
    ChordCNSpaceIter none(chord.get(), plain);
    EXPECT_TRUE(none.atEnd());
    // At the end the iterator's column is the node's end column, 0 + 2.
    EXPECT_EQ(none.getCol(), 2);
    // Gaps: a '-' difference at 1, the space column 5; column 2 has a base.
    ChordNodePtr cn = addNode(chord.get(), 2, 1, 7, 0, "A-GTA-GT");
    std::vector<int> gaps;
    // Collects the columns where the node shows a gap, in column order: the '-' difference at 1
    // and the space column 5, where the node has no base. Column 2 is skipped because it holds a
    // G.
    for (ChordCNSpaceIter it(chord.get(), cn); !it.atEnd(); ++it) gaps.push_back(it.getCol());
    EXPECT_EQ(gaps, (std::vector<int>{1, 5}));
    stringbuffer wide;
    for (int i = 0; i < 10; i++) wide.append('.');
    // The node starts at column 0, so its eight gapped characters overwrite the buffer's first
    // eight positions and the last two dots are kept.
    chord->fillNodeSequence(cn, wide);
    EXPECT_EQ(str(wide), "A-GTA-GT..");
    dropNodes(chord.get());
}

TEST_F(ChordNodeListTest, Tags) {
    Chord chord(false);
    TagChordNode a, b, c;
    a.chordId = b.chordId = 7;
    a.tagStart = 0;
    a.tagEnd = 40;
    b.tagStart = 40;
    b.tagEnd = 90;
    a.seqNext = &b;
    chord.addToTagList(&a);
    chord.addToTagList(&b);
    // Each add puts the node at the head, so the list now runs c, b, a.
    chord.addToTagList(&c);
    EXPECT_EQ(chord.getTagList(), &c);
    // Merging stretches a over b's range (0..90) and clears b, but b stays on the tag list until
    // it is removed separately.
    chord.mergeTagNodes(&a, &b);
    EXPECT_EQ(a.tagStart, 0);
    EXPECT_EQ(a.tagEnd, 90);
    EXPECT_EQ(b.chordId, INTNULL);
    EXPECT_EQ(b.tagStart + b.tagEnd, 0);
    chord.removeFromTagList(&b);
    EXPECT_EQ(c.next, &a);
    chord.removeFromTagList(&c);
    EXPECT_EQ(chord.getTagList(), &a);
    // c is no longer on the list, so no predecessor is found and the assertion ends the process.
    EXPECT_EXIT(chord.removeFromTagList(&c), ExitedWithCode(255), HasSubstr("Assertion:  prev != __null\n"));
}

TEST_F(ChordNodeListTest, MergeNodes) {
    const struct {
        int secondFrom;
        bool assembly, mergeable;
    } CASES[] = {{60, false, true}, {81, false, false}, {81, true, true}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.secondFrom);
        std::unique_ptr<Chord> chord(makeChord(5, std::string(101, 'A'), c.assembly));
        chord->spaces_set(40, true);
        ChordNodePtr cn1 = makeNode(5, 1, 1, 21, 10, 20);
        ChordNodePtr cn2 = makeNode(5, 1, 21, 41, c.secondFrom, 20);
        cn1->setSeqNext(cn2);
        chord->updateList(cn1);
        chord->updateList(cn2);
        EXPECT_EQ(chord->canMergeNodes(cn1, cn2), c.mergeable);
        // Merging is not symmetric: with the nodes swapped the answer is false.
        EXPECT_FALSE(chord->canMergeNodes(cn2, cn1));
        if (c.secondFrom == 60) {
            chord->mergeNodes(cn1, cn2, true);
            EXPECT_EQ(cn1->getChordOffset(), 10);
            EXPECT_EQ(cn1->getChordLength(), 70);
            EXPECT_EQ(cn1->getSeqStart(), 1);
            EXPECT_EQ(cn1->getSeqEnd(), 41);
            // The merged node covers columns 10..79 and bases 1..41. Each gap column 30..59
            // becomes a '-' at offset col - 10, except column 40: it is a space column, so a gap
            // there is no difference.
            Diffs gaps;
            for (int col = 30; col < 60; col++)
                if (col != 40) gaps.push_back(std::make_pair(col - 10, '-'));
            EXPECT_EQ(diffsOf(cn1), gaps);
            EXPECT_EQ(chord->getNumNodes(), 1);
            EXPECT_EQ(nodeText(*chord, cn1), std::string(20, 'A') + std::string(30, '-') + std::string(20, 'A'));
        }
        if (c.assembly) {
            // Reverse nodes: the second lies to the left.
            ChordNodePtr r1 = makeNode(5, 2, 40, 20, 60, 20);
            ChordNodePtr r2 = makeNode(5, 2, 60, 40, 5, 20);
            r1->setSeqNext(r2);
            chord->updateList(r1);
            chord->updateList(r2);
            ASSERT_TRUE(chord->canMergeNodes(r1, r2));
            chord->mergeNodes(r1, r2, true);
            // On the reverse strand r2 holds the higher positions, 60 down to 40, but lies at
            // columns 5..24, left of r1 at 60..79. The merged node covers columns 5..79 (75
            // columns) and runs from 60 down to 20.
            EXPECT_EQ(r1->getChordOffset(), 5);
            EXPECT_EQ(r1->getChordLength(), 75);
            EXPECT_EQ(r1->getSeqStart(), 60);
            EXPECT_EQ(r1->getSeqEnd(), 20);
            EXPECT_EQ(chord->getColDepthCount(30), 1);  // the gap columns are counted
            EXPECT_EQ(chord->getColDiffCount(30), 1);
            EXPECT_EQ(chord->getColDiffCount(40), 0);  // a space column is no difference
        }
        dropNodes(chord.get());
    }
}

TEST_F(ChordNodeListTest, SplitNode) {
    std::unique_ptr<Chord> chord(makeChord(6, std::string(40, 'C'), false));
    ChordNodePtr cn = makeNode(6, 1, 100, 120, 10, 20, {{2, 'A'}, {7, 'G'}});
    ChordNodePtr after = makeNode(6, 1, 120, 121, 35, 1);
    cn->setSeqNext(after);
    chord->updateList(after);
    chord->updateList(cn);
    bool ok = false;
    // Column 10 is the node's start, 30 its end, and 5 lies outside it. None of them leaves two
    // parts, so no node is made, yet ok reports no problem.
    for (int col : {10, 30, 5}) {
        ok = false;
        EXPECT_TRUE(chord->splitNode(cn, col, &ok) == nullptr);
        EXPECT_TRUE(ok);
    }
    ChordNodePtr nn = chord->splitNode(cn, 15, &ok);
    ASSERT_TRUE(nn != nullptr);
    EXPECT_TRUE(ok);
    // Split at 15: cn keeps columns 10..14 and bases 100..104, and nn takes columns 15..29 and
    // bases 105..119. The G at offset 7 moves to 7 - 5 = 2 in nn, and nn follows cn in both the
    // sequence chain and the chord list.
    EXPECT_EQ(cn->getChordOffset(), 10);
    EXPECT_EQ(cn->getChordLength(), 5);
    EXPECT_EQ(cn->getSeqAbsStart(), 100);
    EXPECT_EQ(cn->getSeqAbsEnd(), 104);
    EXPECT_EQ(nn->getChordOffset(), 15);
    EXPECT_EQ(nn->getChordLength(), 15);
    EXPECT_EQ(nn->getSeqAbsStart(), 105);
    EXPECT_EQ(nn->getSeqAbsEnd(), 119);
    EXPECT_EQ(diffsOf(cn), (Diffs{{2, 'A'}}));
    EXPECT_EQ(diffsOf(nn), (Diffs{{2, 'G'}}));
    EXPECT_TRUE(cn->getSeqNext() == nn && nn->getSeqNext() == after);
    EXPECT_TRUE(cn->getChordNext() == nn);
    EXPECT_EQ(chord->getNumNodes(), 3);

    // Reverse: the new node takes the left part, the higher positions.
    ChordNodePtr rev = makeNode(6, 2, 119, 99, 10, 20);
    chord->updateList(rev);
    ChordNodePtr left = chord->splitNode(rev, 15, nullptr);
    // Columns 10..14 take the five highest bases, 119 down to 115 (114 is the exclusive end). rev
    // keeps 114 down to 100 and, holding the lower positions, now links to left.
    EXPECT_EQ(left->getChordOffset(), 10);
    EXPECT_EQ(left->getSeqStart(), 119);
    EXPECT_EQ(left->getSeqEnd(), 114);
    EXPECT_EQ(rev->getChordOffset(), 15);
    EXPECT_EQ(rev->getSeqStart(), 114);
    EXPECT_EQ(rev->getSeqEnd(), 99);
    EXPECT_TRUE(rev->getSeqNext() == left);
    dropNodes(chord.get());
}

TEST_F(ChordNodeListTest, SplitInconsistentNode) {
    // Ten columns but only eight bases in the range.
    std::unique_ptr<Chord> chord(makeChord(7, "ACGTACGTAC", false));
    ChordNodePtr cn = makeNode(7, 9, 1, 9, 0, 10, {{4, 'G'}});
    chord->updateList(cn);
    testing::internal::CaptureStdout();
    bool ok = true;
    // The first part takes five bases, 1..5, leaving only 6..9 (three bases) for five gapless
    // columns. The mismatch is printed and reported through ok, and the node stays whole.
    EXPECT_TRUE(chord->splitNode(cn, 5, &ok) == nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_EQ(cn->getChordLength(), 10);
    EXPECT_THAT(printed, HasSubstr("SplitNode problem:  split offset is 5, orig node 7:0..10  for seq 9:1..9:  4/G  \n"
                                   "      ACGTGCGTAC\n"
                                   "   Spaces list:  \n"
                                   "   charcnt1=5  charcnt2=5  gapcnt1=0  gapcnt2=0  start1=1  end1=6  start2=6  end2=9\n"
                                   "   len1=5  len2=5\n"));
    // The printed report opens with a Thread: line, ahead of the details.
    EXPECT_EQ(printed.rfind("Thread:  ", 0), 0u);
    // Without a way to report back the failure ends the process; standard
    // input is never read.
    EXPECT_EXIT(chord->splitNode(cn, 5, nullptr), ExitedWithCode(255),
                HasSubstr("Assertion:  ! ( (strand == 0 && end2 - start2 != charcnt2) || (strand == 1 && start2 - end2 != charcnt2) )\n"));
    dropNodes(chord.get());
}

TEST_F(ChordNodeListTest, TrimNode) {
    // Each case gives the columns, the node's start column and text, and the expected start and
    // text after trimNode. For CAAG with -A at column 1, the gap moves behind the A run and then
    // off the end, leaving just A at column 1.
    const struct {
        const char* name;
        const char* cols;
        int offset;
        const char* text;
        int newOffset;
        const char* newText;
    } CASES[] = {
        {"leading gap dropped", "ACGTA", 1, "-GT", 2, "GT"},
        {"gap moves behind the run, then off the end", "CAAG", 1, "-A", 1, "A"},
        {"inner gap moves right in a run", "CAAAG", 0, "CA-AG", 0, "CAA-G"},
        {"base moves to the start of its run", "CAAG", 2, "AG", 1, "A-G"},
        {"nothing to do", "ACGT", 0, "ACGT", 0, "ACGT"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Chord> chord(makeChord(8, c.cols, true));
        int bases = 0;
        for (const char* p = c.text; *p; p++) bases += *p != '-';
        ChordNodePtr cn = addNode(chord.get(), 1, 10, 10 + bases, c.offset, c.text);
        chord->trimNode(cn);
        EXPECT_EQ(cn->getChordOffset(), c.newOffset);
        EXPECT_EQ(nodeText(*chord, cn), c.newText);
        // Trimming only moves gaps, so the base count is unchanged.
        EXPECT_EQ(cn->getSeqLength(), bases);
        // The counters must follow the new placement: depth 1 exactly on the columns the trimmed
        // node covers and 0 everywhere else.
        for (int col = 0; col < chord->getLength(); col++) {
            const bool covered = col >= cn->getChordOffset() && col < cn->getChordEndOffset();
            EXPECT_EQ(chord->getColDepthCount(col), covered ? 1 : 0) << col;
        }
        dropNodes(chord.get());
    }
}

TEST_F(ChordNodeListTest, ResetNodeSequence) {
    std::unique_ptr<Chord> chord(makeChord(9, "ACGTACGT", true));
    ChordNodePtr cn = addNode(chord.get(), 1, 1, 5, 3, "TACG");
    EXPECT_TRUE(chord->resetNodeSequence(cn, sb("TTCG"), false, INTNULL));
    EXPECT_EQ(nodeText(*chord, cn), "TTCG");
    EXPECT_EQ(chord->getColDiffCount(4), 1);
    // With true and new offset 1 the node moves to column 1 and takes CGTACG. That text matches
    // the columns, so column 4's difference is gone and column 1 gains depth.
    EXPECT_TRUE(chord->resetNodeSequence(cn, sb("ACGTACG"), true, 1));
    EXPECT_EQ(cn->getChordOffset(), 1);
    EXPECT_EQ(nodeText(*chord, cn), "CGTACG");
    EXPECT_EQ(chord->getColDepthCount(1), 1);
    EXPECT_EQ(chord->getColDiffCount(4), 0);
    // The new offset may not lie to the right of the current one: 2 is greater than 1.
    EXPECT_EXIT(chord->resetNodeSequence(cn, sb("ACGTACGT"), true, 2), ExitedWithCode(255),
                HasSubstr("Assertion:  newoffset <= offset\n"));
    dropNodes(chord.get());
}

}  // namespace
