/*
 * Checks the per-column statistics a Chord derives from its nodes: depth, base counts,
 * percentages, consensus text and per-base masks. Chords are built by chordWithNodes, which puts
 * one node per text across all columns and can force the counter arrays on. Most statistics are
 * therefore compared both with and without counters. Lower-case letters in a column string mark
 * space columns.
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

class ChordStatsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Chord::doStaticInit(); }
};

// A chord with the given column and one node per text, each over all columns.
std::unique_ptr<Chord> chordWithNodes(const std::string& cols, const std::vector<std::string>& texts, bool assembly,
                                      bool counters) {
    std::unique_ptr<Chord> chord(makeChord(1, cols, assembly));
    int seq = 0;
    for (const std::string& t : texts) {
        int bases = 0;
        for (char ch : t) bases += ch != '-';
        // The range 1..1+bases holds exactly the text's non-gap characters, and every node starts
        // at column 0.
        addNode(chord.get(), seq++, 1, 1 + bases, 0, t);
    }
    // A chord with few nodes has no counters yet. initializeColInfoArrays allocates them and
    // recomputeColDepthDiff fills them from the nodes already added.
    if (counters && !chord->hasCounters()) {
        chord->initializeColInfoArrays();
        chord->recomputeColDepthDiff();
    }
    return chord;
}

TEST_F(ChordStatsTest, EmptyChord) {
    std::unique_ptr<Chord> chord(makeChord(1, "AcGT", false));
    std::vector<int> depths(7, 9), bases;
    chord->getColDepth(depths);
    chord->getColAllCharDepth(bases);
    // Both outputs are resized to the chord's four columns, whatever they held before.
    EXPECT_EQ(depths, std::vector<int>(4, 0));
    EXPECT_EQ(bases, std::vector<int>(4, 0));
    std::vector<std::pair<int, char> > cons;
    chord->getConsList(cons);
    // With no nodes, the consensus list skips the space column 1 and gives every other column its
    // own character.
    EXPECT_EQ(cons, (std::vector<std::pair<int, char> >{{0, 'A'}, {2, 'G'}, {3, 'T'}}));
}

TEST_F(ChordStatsTest, ConsensusColumns) {
    const struct {
        bool assembly;
        std::vector<std::string> texts;
        const char *plain, *dashed, *lower;
    } CASES[] = {
        {true, {"ACG", "ACG", "ACG", "A-G", "A-G"}, "ACG", "ACG", "ACG"},  // 3 of 5 have a base: inverted
        {true, {"ACG", "ACG", "A-G", "A-G"}, "AG", "A-G", "AcG"},          // 2 of 4: equality does not invert
        {false, {"ACG", "ACG", "ACG", "A-G", "A-G"}, "AG", "A-G", "AcG"},  // only assembly chords invert
        {true, {"ACG", "AAG", "AAG"}, "AG", "A-G", "AcG"},               // an ordinary column most nodes differ at
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.plain);
        // The three-text cases use ACG, where column 1 is ordinary; the others use AcG, where it
        // is a space column.
        std::unique_ptr<Chord> chord = chordWithNodes(c.texts.size() == 3 ? "ACG" : "AcG", c.texts, c.assembly, false);
        stringbuffer out;
        // The leading x shows that getConsensus replaces the buffer's contents rather than
        // appending to them.
        out.append('x');
        // A column left out of the consensus is dropped when both flags are false. With the first
        // flag it shows as '-', and with both it shows as the column's character in lower case.
        chord->getConsensus(out, 0, 3, false, false);
        EXPECT_EQ(str(out), c.plain);
        chord->getConsensus(out, 0, 3, true, false);
        EXPECT_EQ(str(out), c.dashed);
        chord->getConsensus(out, 0, 3, true, true);
        EXPECT_EQ(str(out), c.lower);
        dropNodes(chord.get());
    }
}

TEST_F(ChordStatsTest, DepthsAndPercentages) {
    // Column 1 is a space column; column 2 has a substitution and a gap.
    const std::vector<std::string> texts = {"ACGT", "A-TT", "AC-T", "A-GT"};
    for (bool counters : {false, true}) {
        SCOPED_TRACE(counters);
        std::unique_ptr<Chord> chord = chordWithNodes("AcGT", texts, false, counters);
        EXPECT_EQ(chord->hasCounters(), counters);
        std::vector<int> depths, bases, pcts;
        chord->getColDepth(depths);
        chord->getColAllCharDepth(bases);
        chord->getColCharPcts(pcts);
        EXPECT_EQ(depths, (std::vector<int>{4, 4, 4, 4}));
        EXPECT_EQ(bases, (std::vector<int>{4, 2, 3, 4}));
        // With counters the substituted T of column 2 does not count as a base.
        EXPECT_EQ(pcts, (std::vector<int>{100, 50, counters ? 50 : 75, 100}));

        std::vector<std::vector<int> > all(4, std::vector<int>(8, -1));
        // Runs twice to show that each call overwrites the per-column entries instead of adding to
        // them.
        for (int round = 0; round < 2; round++) {
            chord->fillColAllCharPcts(all);
            // The first four entries are in A, C, G, T order, so column 2's two G and one T among
            // four nodes read 50 and 25.
            EXPECT_EQ(all[0], (std::vector<int>{100, 0, 0, 0, 0, 0, 0, 0}));
            EXPECT_EQ(all[1], (std::vector<int>{0, 50, 0, 0, 0, 0, 0, 0}));
            EXPECT_EQ(all[2], (std::vector<int>{0, 0, 50, 25, 0, 0, 0, 0}));
        }
        dropNodes(chord.get());
    }
    // Depth 3 with two A and one gap.
    std::unique_ptr<Chord> chord = chordWithNodes("A", {"A", "A", "-"}, false, false);
    std::vector<std::vector<int> > all(1, std::vector<int>(8, 0));
    chord->fillColAllCharPcts(all);
    // Two of three is 66.7 percent, which comes out as 67.
    EXPECT_EQ(all[0], (std::vector<int>{67, 0, 0, 0, 0, 0, 0, 0}));
    dropNodes(chord.get());
}

TEST_F(ChordStatsTest, BaseMasks) {
    const struct {
        const char* name;
        const char* cols;
        std::vector<std::string> texts;
        bool assembly;
        char present, repeated, frequent;
    } CASES[] = {
        {"one A of four", "a", {"A", "-", "-", "-"}, false, 1, 0, 0},
        {"two A of four", "a", {"A", "A", "-", "-"}, false, 1, 1, 1},
        {"two A of twelve", "a", {"A", "A", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}, false, 1, 1, 0},
        {"own base of a plain ordinary column", "C", {"T", "T"}, false, 10, 10, 10},
        {"assembly ordinary column", "C", {"T", "T", "C"}, true, 10, 8, 8},
        {"N column", "N", {"A"}, false, 15, 0, 0},
    };
    for (const auto& c : CASES) {
        for (bool counters : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (counters ? " with counters" : ""));
            std::unique_ptr<Chord> chord = chordWithNodes(c.cols, c.texts, c.assembly, counters);
            // The range is 0..1, so entry 1 lies outside it and must keep its preset 9.
            std::vector<char> present(2, 9), repeated(2, 9), frequent(2, 9);
            chord->markColAllCharPcts(0, 1, present, repeated, frequent);
            EXPECT_EQ(present[0], c.present);
            EXPECT_EQ(repeated[0], c.repeated);
            EXPECT_EQ(frequent[0], c.frequent);
            EXPECT_EQ(present[1], 9);  // outside the range
            dropNodes(chord.get());
        }
    }
}

}  // namespace
