// Realignment of marked chords: the passes that move single bases and shift
// columns, the lighter mapping pass, and the same edits made on disjoint
// chords by several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ChordEditTestSupport.h"
#include "TestSupport.h"

using namespace matrixtest;
using namespace edittest;

namespace {

typedef ChordMatrix::RealignMoves Moves;

Moves::value_type move(int seqId, int from, int to) { return std::make_pair(seqId, std::make_pair(from, to)); }

// A chord of the given columns without counters, as mapping chords are.
Chord* plainChord(Graph& g, const std::string& text) {
    Chord* c = chordtest::makeChord(INTNULL, text, false);
    g.cache()->addChord(c);
    return c;
}

TEST(ChordRealignTest, UnmarkedChordIsLeftAlone) {
    Graph g;
    g.addReads({2});
    Chord* c = g.newChord("AGT");
    lay(g, c, 0, 0, 1, "A-G");
    c->needsRealign = false;
    Moves moves;
    EXPECT_FALSE(g.m->realignChord(c, moves));
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ("A-G", chordtest::nodeText(*c, g.m->getSeqList(0)));
}

// Columns A, G, T; the read has A, a gap, G: its G moves under the G
// column; the next call finds nothing and unmarks the chord.
TEST(ChordRealignTest, SingleBaseMovesToTheColumnOfItsCharacter) {
    Graph g;
    g.addReads({2});
    Chord* c = g.newChord("AGT");
    lay(g, c, 0, 0, 1, "A-G");
    c->needsRealign = true;
    Moves moves;
    EXPECT_TRUE(g.m->realignChord(c, moves));
    CHECK_GRAPH(g);
    EXPECT_EQ(Moves{move(0, 2, 1)}, moves);
    EXPECT_EQ("AG", chordtest::nodeText(*c, g.m->getSeqList(0)));
    EXPECT_FALSE(g.m->realignChord(c, moves));
    EXPECT_FALSE(c->needsRealign);
    EXPECT_EQ(1u, moves.size());
    CHECK_GRAPH(g);
}

// Columns A C G T. Read 0 is A C - T, read 1 is A C, read 2 is G T: no
// single base moves and no column shifts left, so the C of column 1 shifts
// right: read 0 swaps it with its gap, read 1 grows by a column to reach it.
// Column 1 is then empty and trimmed away.
TEST(ChordRealignTest, ShiftRightGrowsANodeAtItsEnd) {
    Graph g;
    g.addReads({3, 2, 2});
    Chord* c = plainChord(g, "ACGT");
    lay(g, c, 0, 0, 1, "AC-T");
    lay(g, c, 0, 1, 1, "AC");
    lay(g, c, 2, 2, 1, "GT");
    c->needsRealign = true;
    Moves moves;
    EXPECT_TRUE(g.m->realignChord(c, moves));
    CHECK_GRAPH(g);
    EXPECT_EQ((Moves{move(1, 1, 2), move(0, 1, 2)}), moves);
    EXPECT_EQ("AGT", chordtest::columns(*c));
    ChordNodePtr grown = g.m->getSeqList(1);
    EXPECT_EQ(0, grown->getChordOffset());
    EXPECT_EQ(2, grown->getChordLength());
    EXPECT_EQ("AC", chordtest::nodeText(*c, grown));
    EXPECT_EQ("ACT", chordtest::nodeText(*c, g.m->getSeqList(0)));
    // Nothing further: the call unmarks the chord.
    EXPECT_FALSE(g.m->realignChord(c, moves));
    EXPECT_FALSE(c->needsRealign);
    CHECK_GRAPH(g);
}

// Pass 1 finds nothing to move in these chords, and no node has bases on
// both sides of the shifted column, so that column shifts left: a base
// after a gap swaps with the gap, a node starting there starts earlier.
// The emptied column is trimmed away. Nodes are visited newest first, and
// a column's target, once moved to the column of a base's own character,
// holds for the nodes visited after.
TEST(ChordRealignTest, ShiftLeft) {
    struct Piece {
        int offset;
        std::string text;
    };
    const struct {
        const char* name;
        std::string cols;
        std::vector<Piece> reads;
        Moves moves;  // sorted
        std::string colsAfter;
        std::vector<Piece> after;
        std::vector<Piece> settled;  // once later calls find nothing
    } CASES[] = {
        {"into the next column",
         "TGCA",
         {{0, "T-CA"}, {2, "CA"}, {0, "TG"}},
         {move(0, 2, 1), move(1, 2, 1)},
         "TGA",
         {{0, "TCA"}, {1, "CA"}, {0, "TG"}},
         {{0, "TCA"}, {1, "CA"}, {0, "TG"}}},
        // Column 3 (C 50 %, G 50 %): read 2's G finds its G column 2 in the
        // gap run, which becomes the column's target; read 0's C follows
        // it there, and pass 1 of the next call moves it on to column 1.
        {"across a gap run",
         "TCGCA",
         {{0, "T--CA"}, {0, "TCG"}, {3, "GA"}},
         {move(0, 3, 2), move(2, 3, 2)},
         "TCGA",
         {{0, "T-CA"}, {0, "TCG"}, {2, "GA"}},
         {{0, "TC-A"}, {0, "TCG"}, {2, "GA"}}},
    };
    for (const auto& t : CASES) {
        SCOPED_TRACE(t.name);
        Graph g;
        std::vector<int> lengths;
        for (const Piece& r : t.reads) lengths.push_back(baseCount(r.text));
        g.addReads(lengths);
        Chord* c = plainChord(g, t.cols);
        for (size_t id = 0; id < t.reads.size(); id++) lay(g, c, t.reads[id].offset, (int)id, 1, t.reads[id].text);
        c->needsRealign = true;
        Moves moves;
        EXPECT_TRUE(g.m->realignChord(c, moves));
        CHECK_GRAPH(g);
        std::sort(moves.begin(), moves.end());
        EXPECT_EQ(t.moves, moves);
        EXPECT_EQ(t.colsAfter, chordtest::columns(*c));
        auto expectNodes = [&](const std::vector<Piece>& want) {
            for (size_t id = 0; id < want.size(); id++) {
                ChordNodePtr cn = g.m->getSeqList((int)id);
                EXPECT_EQ(want[id].offset, cn->getChordOffset()) << id;
                EXPECT_EQ(want[id].text, chordtest::nodeText(*c, cn)) << id;
            }
        };
        expectNodes(t.after);
        int calls = 0;
        while (g.m->realignChord(c, moves) && ++calls < 5) CHECK_GRAPH(g);
        EXPECT_LT(calls, 5);
        EXPECT_FALSE(c->needsRealign);
        expectNodes(t.settled);
        CHECK_GRAPH(g);
    }
}

TEST(ChordRealignTest, MappingPass) {
    const struct {
        const char* name;
        std::string cols, read;
        Moves moves;
        std::string after;
    } CASES[] = {
        {"an N moves to the farthest gap of its run", "ACGTC", "A--NC", {move(0, 3, 1)}, "AN--C"},
        {"a base before the same base stays", "ACGTC", "A-TTC", {}, "A-TTC"},
        {"a base moves to the column of its character", "ACGTC", "AG--C", {move(0, 1, 2)}, "A-G-C"},
    };
    for (const auto& t : CASES) {
        SCOPED_TRACE(t.name);
        Graph g(false);
        g.addReads({baseCount(t.read)});
        Chord* c = g.newChord(t.cols);
        lay(g, c, 0, 0, 1, t.read);
        c->needsRealign = true;
        Moves moves;
        EXPECT_EQ(!t.moves.empty(), g.m->mapRealignChord(c, moves));
        EXPECT_EQ(t.moves, moves);
        EXPECT_EQ(t.after, chordtest::nodeText(*c, g.m->getSeqList(0)));
        // The mark is the caller's to clear.
        EXPECT_TRUE(c->needsRealign);
        CHECK_GRAPH(g);
    }
}

TEST(ChordRealignDeathTest, MappingPassInAnAssemblyProject) {
    Graph g;
    g.addReads({2});
    Chord* c = g.newChord("AGT");
    lay(g, c, 0, 0, 1, "A-G");
    c->needsRealign = true;
    Moves moves;
    EXPECT_DEATH(g.m->mapRealignChord(c, moves), "context->isMapping\\(\\)");
}

// ------------------------------------------------------------ threads

const int THREADS = 4;
const int READS_PER_REF = 6;

// One reference of two chords per thread, and per reference a read
// crossing between its chords plus reads with a misplaced gap.
struct ParallelGraph {
    Graph g;
    std::vector<std::string> refs;
    ParallelGraph() {
        for (int k = 0; k < THREADS; k++) {
            refs.push_back(bases(1600, 100 + k));
            g.addRef(refs.back());
        }
        std::vector<int> lengths;
        for (int k = 0; k < THREADS; k++) {
            lengths.push_back(200);
            for (int j = 1; j < READS_PER_REF; j++) lengths.push_back(39);
        }
        g.addReads(lengths);
        for (int k = 0; k < THREADS; k++) g.m->addToEdges(g.m->getSeqList(k), true);
    }
    int readId(int ref, int j) const { return THREADS + ref * READS_PER_REF + j; }

    // Everything done to reference k's chords, in one fixed order.
    void edit(int k, Moves& moves) {
        Chord* a = g.chord(2 * k);
        Chord* b = g.chord(2 * k + 1);
        const std::string& ref = refs[k];
        lay(g, a, 700, readId(k, 0), 1, ref.substr(700, 100));
        lay(g, b, 0, readId(k, 0), 101, ref.substr(800, 100));
        for (int j = 1; j < READS_PER_REF; j++) {
            const int o = 60 * j;
            std::string seg = ref.substr(o, 41);
            int p = 10;
            while (seg[p] == seg[p + 1] || seg[p + 1] == seg[p + 2]) p++;
            // The base after p is missing and the gap sits before p.
            std::string text = seg.substr(0, p) + "-" + seg[p] + seg.substr(p + 2, 41 - p - 2);
            lay(g, a, o, readId(k, j), 1, text.substr(0, 40));
        }
        a->trim();
        g.m->flipChord(b);
        for (Chord* c : {a, b})
            while (g.m->realignChord(c, moves)) {
            }
    }
};

TEST(ChordParallelEditTest, DisjointChordsGiveTheSameStateAsOneThread) {
    testsupport::TempDir tmp;
    ParallelGraph serial;
    std::vector<Moves> serialMoves(THREADS);
    for (int k = 0; k < THREADS; k++) serial.edit(k, serialMoves[k]);
    CHECK_GRAPH(serial.g);
    serial.g.m->write(tmp.file("serial"));

    ParallelGraph parallel;
    std::vector<Moves> parallelMoves(THREADS);
    std::vector<std::thread> threads;
    for (int k = 0; k < THREADS; k++) {
        threads.emplace_back([&parallel, &parallelMoves, k] {
            // Each thread runs its own job, which holds its two chords.
            ChordCache::lockingId() = k + 1;
            parallel.g.cache()->addChordLock(2 * k);
            parallel.g.cache()->addChordLock(2 * k + 1);
            parallel.edit(k, parallelMoves[k]);
            ChordCache::lockingId() = INTNULL;
        });
    }
    for (std::thread& t : threads) t.join();
    CHECK_GRAPH(parallel.g);
    parallel.g.m->write(tmp.file("parallel"));

    for (int k = 0; k < THREADS; k++) EXPECT_FALSE(serialMoves[k].empty());
    EXPECT_EQ(serialMoves, parallelMoves);
    const std::string bytes = testsupport::readFile(tmp.file("serial"));
    EXPECT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes, testsupport::readFile(tmp.file("parallel")));
}

}  // namespace
