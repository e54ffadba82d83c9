// The chord matrix: references cut into chords, read pieces placed in their
// chains with edges between joining pieces, metrics, bases read back,
// removal with renumbering, and the extended (detangle) depths.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "ChordMatrixTestSupport.h"
#include "InputFile.h"
#include "PairedEndInfo.h"
#include "SeqRegions.h"
#include "Sequence.h"
#include "TestSupport.h"

using namespace matrixtest;

// Each reference is cut into chords of at most 800 columns. For 2000 bases that gives 800, 800 and
// 400; 801 leaves a one-column tail, and an empty reference gives no chord. Every piece is checked
// four ways: its column text, its chord id, its 1-based inclusive position range and its slot in
// the reference's index vector.
TEST(ChordMatrixRefTest, ReferencesAreCutIntoPiecesOf800) {
    struct Case {
        int length;
        std::vector<int> pieces;
    };
    // The zero-length case still expects a seq-list entry for the reference, while expecting no
    // chords and an empty chain.
    for (const Case& c : std::vector<Case>{{2000, {800, 800, 400}}, {800, {800}}, {801, {800, 1}}, {0, {}}}) {
        SCOPED_TRACE(c.length);
        Graph g;
        const std::string text = bases(c.length);
        const int ref = g.addRef(text);
        ASSERT_EQ(g.cache()->getNumChords(), (int)c.pieces.size());
        ASSERT_EQ(g.m->getSeqListSize(), 1);
        std::vector<ChordNodePtr> chain = g.chain(ref);
        ASSERT_EQ(chain.size(), c.pieces.size());
        const std::vector<ChordNodePtr>* index = g.m->getRefListIndex(ref);
        // Positions are 1-based, so the expected text starts at from - 1. For the 2000-base case,
        // the second piece has from = 801 and ends at 801 + 800 - 1 = 1600.
        int from = 1;
        for (size_t k = 0; k < c.pieces.size(); k++) {
            Chord* chord = g.chord((int)k);
            EXPECT_EQ(chord->getLength(), c.pieces[k]);
            stringbuffer cols;
            chord->getColChars(cols, 0, chord->getLength());
            EXPECT_EQ(str(cols), text.substr((size_t)from - 1, (size_t)c.pieces[k]));
            EXPECT_EQ(chain[k]->getChordId(), (int)k);
            EXPECT_EQ(chain[k]->getSeqAbsStart(), from);
            EXPECT_EQ(chain[k]->getSeqAbsEnd(), from + c.pieces[k] - 1);
            EXPECT_EQ(chain[k]->getNumDiffs(), 0);
            EXPECT_TRUE((*index)[k] == chain[k]);
            from += c.pieces[k];
        }
        EXPECT_EQ(g.numEdges(), 0);  // pieces of a reference are not joined
    }
}

// Two reference records exist in the store, but reference 1 is laid in while the seq list is still
// empty. The assertion that seqId equals the list's current size therefore aborts. The parentheses
// are escaped because the death message is matched as a regular expression.
TEST(ChordMatrixRefTest, ReferenceOutOfOrderIsAnInternalError) {
    Graph g;
    g.store->scmList.emplace_back(10u, SeqCacheMetadata::REFSEQ, 0u, 1u);
    g.store->scmList.emplace_back(10u, SeqCacheMetadata::REFSEQ, 0u, 1u);
    stringbuffer b = sb("ACGTACGTAC");
    EXPECT_DEATH(g.m->addRefSeq(1, &b), "seqId == \\(int\\)seqList.size\\(\\)");
}

// A 2400-base reference spans chords 0, 1 and 2 at positions 1..800, 801..1600 and 1601..2400.
// Each probe sits on or near a boundary, and one past the end finds no node.
TEST(ChordMatrixRefTest, PositionLookupStartsAtThePieceBefore) {
    Graph g;
    const int ref = g.addRef(bases(2400));
    // An empty read list still calls constructorPart2, which sizes the matrix before any lookup is
    // made.
    g.addReads({});
    struct Case {
        int pos, chordId;
    };
    for (const Case& c : std::vector<Case>{{1, 0}, {800, 0}, {801, 1}, {1599, 1}, {1601, 2}, {2400, 2}}) {
        ChordNodePtr cn = g.m->getSeqListAtPos(ref, c.pos);
        ASSERT_TRUE(cn != nullptr) << c.pos;
        EXPECT_EQ(cn->getChordId(), c.chordId) << c.pos;
    }
    EXPECT_TRUE(g.m->getSeqListAtPos(ref, 2401) == nullptr);
}

// Sizing the matrix for 8 reads after two references gives 10 entries. The reference chains
// survive, and every read entry starts with a null head.
TEST(ChordMatrixRefTest, ConstructorPart2KeepsReferencesAndAddsEmptyReads) {
    Graph g;
    g.addRef(bases(100));
    g.addRef(bases(100, 3));
    g.addReads(std::vector<int>(8, 50));
    ASSERT_EQ(g.m->getSeqListSize(), 10);
    EXPECT_TRUE(g.m->getSeqList(0) != nullptr);
    EXPECT_TRUE(g.m->getSeqList(1) != nullptr);
    for (int i = 2; i < 10; i++) EXPECT_TRUE(g.m->getSeqList(i) == nullptr);
}

// Three chords from one reference; read 1's pieces go into them.
struct PlacedRead : Graph {
    // One 2400-base reference, so chord k holds reference bases k*800 through k*800+799.
    std::string ref = bases(2400);
    PlacedRead() {
        addRef(ref);
        addReads({300});
    }
    // Lays read 1's inclusive positions from..to at column 0 of the chord. The end passed to lay
    // is exclusive, hence to + 1. The text comes from the chord's own slice of the reference:
    // piece(2, 201, 300) uses ref[1600..1699].
    bool piece(int chordId, int from, int to) {
        return lay(chord(chordId), 0, 1, from, to + 1, ref.substr((size_t)chordId * 800, (size_t)(to - from + 1)));
    }
};

TEST(ChordMatrixChainTest, PieceBetweenTwoOthersIsPlacedAndJoined) {
    PlacedRead g;
    ASSERT_TRUE(g.piece(0, 1, 100));
    ASSERT_TRUE(g.piece(2, 201, 300));
    // Positions 1..100 and 201..300 leave a gap at 101..200, so the two pieces are not neighbours
    // and no edge forms yet.
    EXPECT_EQ(g.numEdges(), 0);
    // Filling the gap makes the middle piece adjacent to both sides, so it gains one edge on each
    // of its ends.
    ASSERT_TRUE(g.piece(1, 101, 200));
    std::vector<ChordNodePtr> chain = g.chain(1);
    ASSERT_EQ(chain.size(), 3u);
    for (int k = 0; k < 3; k++) EXPECT_EQ(chain[k]->getSeqAbsStart(), 1 + 100 * k);
    // 1..100 -> 101..200 -> 201..300, each crossing a 3' end into a 5' end.
    EXPECT_EQ(g.numEdges(), 2);
    // The chord holding the earlier piece counts the edge on its end 1, and the chord holding the
    // later piece counts it on its end 0.
    EXPECT_EQ(g.chord(0)->getNumEdges(1), 1);
    EXPECT_EQ(g.chord(1)->getNumEdges(0), 1);
    EXPECT_EQ(g.chord(1)->getNumEdges(1), 1);
    EXPECT_TRUE(g.m->getPreviousNode(chain[1]) == chain[0]);
    EXPECT_TRUE(g.m->getPreviousNode(chain[0]) == nullptr);
}

// 150..250 overlaps both placed pieces. The refusal prints an error to stderr listing each
// overlapping node, showing half-open positions, then the chord id and column range.
TEST(ChordMatrixChainTest, OverlappingPieceIsRefusedWithItsReport) {
    PlacedRead g;
    ASSERT_TRUE(g.piece(0, 1, 100));
    ASSERT_TRUE(g.piece(2, 201, 300));
    const int nodesBefore = g.chord(1)->getNumNodes();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(g.piece(1, 150, 250));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: ChordMatrix::addToSeqList() : sequence region 150..250 already in chords.\n"
                       "    1..101   0,0..100\n"
                       "    201..301   2,0..100\n"
                       "\n"),
              std::string::npos)
        << err;
    // A refused piece adds nothing: the chain keeps two nodes and chord 1 keeps its node count.
    EXPECT_EQ(g.chain(1).size(), 2u);
    EXPECT_EQ(g.chord(1)->getNumNodes(), nodesBefore);
}

TEST(ChordMatrixChainTest, ReversePieceIsOrderedByItsLowestPosition) {
    PlacedRead g;
    ASSERT_TRUE(g.piece(0, 1, 100));
    // Positions 101..200 on the reverse strand: start 200, exclusive end 100.
    ASSERT_TRUE(g.lay(g.chord(1), 0, 1, 200, 100, g.ref.substr(800, 100)));
    std::vector<ChordNodePtr> chain = g.chain(1);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1]->getSeqStrand(), 1);
    EXPECT_EQ(chain[1]->getSeqAbsStart(), 101);
    EXPECT_TRUE(g.m->isSeqStartChordNode(chain[0]));
    EXPECT_TRUE(g.m->isSeqStartChordNode(chain[1]));  // reverse: nothing follows it
    EXPECT_FALSE(g.m->isSeqEndChordNode(chain[1]));   // reverse: it is not the head
    EXPECT_EQ(g.numEdges(), 1);                       // 3' end of chord 0 to 3' end of chord 1
    EXPECT_EQ(g.chord(1)->getNumEdges(1), 1);
}

// Read positions 1..50 at column 0 and 51..100 at column 50 are contiguous in both the read and
// the chord, so they merge into one chain node covering 1..100.
TEST(ChordMatrixChainTest, ConsecutivePiecesInOneChordMerge) {
    PlacedRead g;
    ASSERT_TRUE(g.lay(g.chord(0), 0, 1, 1, 51, g.ref.substr(0, 50)));
    ASSERT_TRUE(g.lay(g.chord(0), 50, 1, 51, 101, g.ref.substr(50, 50)));
    std::vector<ChordNodePtr> chain = g.chain(1);
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0]->getSeqAbsStart(), 1);
    EXPECT_EQ(chain[0]->getSeqAbsEnd(), 100);
    EXPECT_EQ(chain[0]->getChordLength(), 100);
    // Two nodes remain in chord 0: the reference's own node plus the single merged read node.
    EXPECT_EQ(g.chord(0)->getNumNodes(), 2);
}

TEST(ChordMatrixChainTest, RemovingTheHeadKeepsTheRestJoined) {
    PlacedRead g;
    ASSERT_TRUE(g.piece(0, 1, 100));
    ASSERT_TRUE(g.piece(1, 101, 200));
    ASSERT_TRUE(g.piece(2, 201, 300));
    std::vector<ChordNodePtr> chain = g.chain(1);
    // Dropping the head moves the seq-list head to the second node. It also removes the edge from
    // chord 0 and keeps the edge between chords 1 and 2.
    g.m->removeFromSeqList(chain[0]);
    EXPECT_TRUE(g.m->getSeqList(1) == chain[1]);
    EXPECT_EQ(g.numEdges(), 1);
    EXPECT_EQ(g.chord(0)->getNumEdges(1), 0);
    EXPECT_EQ(g.chord(1)->getNumEdges(1), 1);
    EXPECT_TRUE(g.m->getPreviousNode(chain[2]) == chain[1]);
    // And the middle of a chain: its neighbours no longer join.
    g.m->removeFromSeqList(chain[2]);
    // The removed node's predecessor is left with no next node, and the last remaining edge goes.
    EXPECT_TRUE(chain[1]->getSeqNext() == nullptr);
    EXPECT_EQ(g.numEdges(), 0);
}

// In a mapping project, Graph(false), read positions 1..100 land on reference bases 701..800 and
// positions 101..200 on 801..900. They are adjacent across chords 0 and 1, yet no edge is made,
// and re-adding edges explicitly still makes none.
TEST(ChordMatrixChainTest, MappingProjectsKeepNoEdges) {
    Graph g(false);
    const std::string ref = bases(1600);
    g.addRef(ref);
    g.addReads({200});
    ASSERT_TRUE(g.lay(g.chord(0), 700, 1, 1, 101, ref.substr(700, 100)));
    ASSERT_TRUE(g.lay(g.chord(1), 0, 1, 101, 201, ref.substr(800, 100)));
    EXPECT_FALSE(g.chord(0)->isAssembly);
    EXPECT_EQ(g.numEdges(), 0);
    g.m->removeFromEdges(g.m->getSeqList(1));
    g.m->addToEdges(g.m->getSeqList(1), true);
    EXPECT_EQ(g.numEdges(), 0);
}

// Every case's score fits 2 × aligned − 5 × diffs. For example, 99 aligned with 3 differences
// gives 198 − 15 = 183, and 100 with 50 gives 200 − 250 = −50. The numDiff column is checked
// separately, for reads shorter than or equal to 100 aligned bases.
TEST(ChordMatrixMetricsTest, AlignedDifferencesAndScores) {
    struct Case {
        int aligned, diffs, numDiff, score;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 0, 0}, {99, 3, 3, 183}, {100, 3, 0, 185}, {100, 50, 1, -50},
                                           {100, 4, 0, 180}}) {
        // The trace key packs both inputs, so 99 aligned with 3 differences shows as 99003.
        SCOPED_TRACE(c.aligned * 1000 + c.diffs);
        Graph g;
        const std::string ref = bases(800);
        g.addRef(ref);
        g.addReads({c.aligned});
        if (c.aligned > 0) {
            std::string text = ref.substr(0, (size_t)c.aligned);
            // Differences go at odd indexes 1, 3, 5 and onward, so 50 of them in 100 bases stop at
            // index 99 and stay in range. Each change swaps A to C and any other base to A, so the
            // base always differs from the reference.
            for (int k = 0; k < c.diffs; k++) {
                char& ch = text[(size_t)(1 + 2 * k)];
                ch = ch == 'A' ? 'C' : 'A';
            }
            ASSERT_TRUE(g.lay(g.chord(0), 0, 1, 1, c.aligned + 1, text));
        }
        EXPECT_EQ(g.m->getSeqNumAligned(1), c.aligned);
        EXPECT_EQ(g.m->getSeqDiffCnt(1), c.diffs);
        EXPECT_EQ(g.m->getSeqNumDiff(1), c.numDiff);
        EXPECT_EQ(g.m->getSeqDiffScore(1), c.score);
    }
}

TEST(ChordMatrixBasesTest, ChainReadsBackInSequenceOrder) {
    Graph g;
    const std::string read = bases(200, 11);
    // Chord 0 holds the first half forward, chord 1 the second half reversed.
    g.addRef(read.substr(0, 100) + reverseComplement(read.substr(100, 100)));
    g.addReads({200});
    ASSERT_TRUE(g.lay(g.chord(0), 0, 1, 1, 101, read.substr(0, 100)));
    ASSERT_TRUE(g.lay(g.chord(0), 100, 1, 200, 100, reverseComplement(read.substr(100, 100))));
    stringbuffer out = sb(">");
    std::pair<int, int> range = g.m->getSeqFromChords(1, out);
    // The output is appended after the existing ">" rather than replacing it.
    EXPECT_EQ(str(out), ">" + read);
    EXPECT_EQ(range, std::make_pair(1, 200));

    // A third, 30-base read record is added, and constructorPart2 resizes the matrix for it. With
    // no chain, the lookup returns an INTNULL pair, leaves the buffer untouched, and reports zero
    // aligned bases and a zero score.
    g.store->scmList.emplace_back(30u, 0u, 0u, 1u);
    g.m->constructorPart2();
    stringbuffer none = sb("x");
    EXPECT_EQ(g.m->getSeqFromChords(2, none), std::make_pair(INTNULL, INTNULL));
    EXPECT_EQ(str(none), "x");
    EXPECT_EQ(g.m->getSeqNumAligned(2), 0);
    EXPECT_EQ(g.m->getSeqDiffScore(2), 0);
}

TEST(ChordMatrixBasesTest, SubstringInAnAssemblyProject) {
    Graph g;
    const std::string ref = bases(300);
    g.addRef(ref);
    // The store gets the reference's own bases, so seq 0 can be served outside the chords.
    g.store->setRefBases(0, 300, ref.c_str(), false);
    g.addReads({100, 100}, SeqCacheMetadata::MARKED);
    ASSERT_TRUE(g.lay(g.chord(0), 0, 1, 1, 101, ref.substr(0, 100)));

    // A read wholly in chords answers with all of it, from position 1.
    stringbuffer out;
    EXPECT_EQ(g.m->getSeqSubstring(1, 20, 30, out, false), 1);
    EXPECT_EQ(str(out), ref.substr(0, 100));

    // A reference's own bases, once, cut at its length.
    out.clear();
    // The request 250..400 is clipped to the 300-base reference. The call returns 250 and writes
    // the 51 bases from 250 to 300.
    EXPECT_EQ(g.m->getSeqSubstring(0, 250, 400, out, false), 250);
    EXPECT_EQ(str(out), ref.substr(249));

    // Not in chords and not loaded: nothing written.
    out.clear();
    // Read 2 is neither laid nor loaded, so the call returns the requested start and leaves out
    // empty.
    EXPECT_EQ(g.m->getSeqSubstring(2, 5, 10, out, false), 5);
    EXPECT_EQ(out.getLen(), 0);

    struct Bad {
        int start, end;
        const char* line;
    };
    // Each bad request returns INTNULL and prints the seq id, the requested range and the read's
    // length. The three cases are start 0, an end past 100, and a start above the end.
    for (const Bad& b : std::vector<Bad>{{0, 10, "Invalid getSeqSubstring call:  1:0..10 (10)\n"},
                                         {101, 150, "Invalid getSeqSubstring call:  1:101..150 (100)\n"},
                                         {20, 10, "Invalid getSeqSubstring call:  1:20..10 (10)\n"}}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(g.m->getSeqSubstring(1, b.start, b.end, out, false), INTNULL);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), b.line);
    }
}

// In a mapping project the 2000-base reference sits in chords of 800, 800 and 400. A request for
// 900..1000 lies wholly in the second chord, so it returns 801 and that chord's 800 bases. The
// initial "old" text is replaced, not appended to.
TEST(ChordMatrixBasesTest, SubstringInAMappingProjectIsWidenedToWholeNodes) {
    Graph g(false);
    const std::string ref = bases(2000);
    g.addRef(ref);
    g.addReads({});
    stringbuffer out = sb("old");
    EXPECT_EQ(g.m->getSeqSubstring(0, 900, 1000, out, false), 801);
    EXPECT_EQ(str(out), ref.substr(800, 800));
    out.clear();
    // Because 700..1700 touches all three chords, the whole reference comes back from position 1.
    EXPECT_EQ(g.m->getSeqSubstring(0, 700, 1700, out, false), 1);
    EXPECT_EQ(str(out), ref);
}

TEST(ChordMatrixBasesTest, FillSeqRegionsLeavesFailedWindowsUnfilled) {
    Graph g;
    const std::string ref = bases(300);
    g.addRef(ref);
    g.store->setRefBases(0, 300, ref.c_str(), false);
    g.addReads({});
    SeqRegions regions;
    // The second spare holds a stray 'z'. Expecting it to come back empty shows the buffer is
    // cleared before reuse.
    stringbuffer* spareA = new stringbuffer(128);
    stringbuffer* spareB = new stringbuffer(128);
    spareB->append('z');
    regions.spareBuffers = {spareA, spareB};
    stringbuffer* kept = new stringbuffer(128);
    kept->append('k');
    // There are three windows on seq 0. 10..19 has no buffer yet; 0..5 starts at the invalid
    // position 0; 7..8 is already filled and must be left alone.
    regions.chunks.push_back(SeqChunk{0, 10, 19, nullptr, false});
    regions.chunks.push_back(SeqChunk{0, 0, 5, nullptr, false});
    regions.chunks.push_back(SeqChunk{0, 7, 8, kept, true});
    testing::internal::CaptureStdout();
    g.m->fillSeqRegions(regions);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid getSeqSubstring call:  0:0..5 (5)\n");

    const SeqChunk& good = regions.chunks[0];
    EXPECT_TRUE(good.filled);
    EXPECT_EQ(good.seq, spareB);  // last spare first, emptied
    EXPECT_EQ(str(*good.seq), ref.substr(9, 10));
    EXPECT_EQ(good.lBound, 10);
    EXPECT_EQ(good.uBound, 19);
    const SeqChunk& bad = regions.chunks[1];
    EXPECT_FALSE(bad.filled);
    EXPECT_EQ(bad.lBound, 0);
    EXPECT_EQ(bad.uBound, 5);
    EXPECT_EQ(regions.chunks[2].seq, kept);
    EXPECT_EQ(str(*kept), "k");

    // The failed window keeps its buffer, but no lookup may serve it.
    SeqBounds b;
    // A lookup for 12..30 is served from the 10..19 window's buffer, which holds reference
    // positions 10..19.
    EXPECT_EQ(str(*regions.getSeq(0, 12, 30, b)), ref.substr(9, 10));
    // The range 1..5 falls only within the window that failed, so the lookup exits with code 255
    // instead of returning stale data.
    EXPECT_EXIT(regions.getSeq(0, 1, 5, b), testing::ExitedWithCode(255),
                testing::HasSubstr("A requested sequence region was provided but never filled.\n"
                                   "Requested: subjId=0, lBound=1, uBound=5\n"));
}

// Five reads in three chords: read i covers chord i % 3 for 50 columns.
struct FiveReads : Graph {
    std::string cols = bases(60, 5);
    FiveReads() {
        addReads({50, 50, 50, 50, 50});
        // Three chords all carry the same 60 columns.
        for (int c = 0; c < 3; c++) newChord(cols);
        // Read r goes to chord r % 3 at column offset r, taking columns r..r+49. Chord 0 therefore
        // holds reads 0 and 3, chord 1 holds reads 1 and 4, and chord 2 holds read 2.
        for (int r = 0; r < 5; r++) lay(chord(r % 3), r, r, 1, 51, cols.substr((size_t)r, 50));
    }
};

// Each map entry pairs an old seq id with its new id and a keep flag. Reads 0, 2 and 4 become 0, 1
// and 2, while reads 1 and 3 are dropped.
TEST(ChordMatrixRemoveTest, RemoveSequencesRenumbersTheRest) {
    FiveReads g;
    std::map<int, std::pair<int, bool> > renumber{
        {0, {0, true}}, {1, {1, false}}, {2, {1, true}}, {3, {3, false}}, {4, {2, true}}};
    EXPECT_TRUE(g.m->removeSequences(renumber));
    ASSERT_EQ(g.m->getSeqListSize(), 3);
    EXPECT_TRUE(g.chord(0) != nullptr);     // still holds read 0
    EXPECT_EQ(g.chord(0)->getNumNodes(), 1);
    EXPECT_TRUE(g.chord(1) != nullptr);     // read 4 stays
    EXPECT_TRUE(g.chord(2) != nullptr);
    for (int id = 0; id < 3; id++) EXPECT_EQ(g.m->getSeqList(id)->getSeqId(), id);
    // Old read 2 (now 1) still sits in chord 2, and old read 4 (now 2) in chord 1. Renumbering
    // changes ids, not placement.
    EXPECT_EQ(g.m->getSeqList(1)->getChordId(), 2);
    EXPECT_EQ(g.m->getSeqList(2)->getChordId(), 1);
    // Chord 0 lost read 3 at offsets 3..52; trimming leaves read 0's columns.
    EXPECT_EQ(g.chord(0)->getLength(), 50);
}

// Read 0 sits alone in chord 0 and read 1 alone in chord 1. Dropping read 0 leaves chord 0 empty,
// so it is deleted from the cache, and read 1 becomes seq 0 without moving chords.
TEST(ChordMatrixRemoveTest, RemovingTheOnlySequenceDeletesItsChord) {
    Graph g;
    g.addReads({50, 50});
    const std::string cols = bases(50);
    g.lay(g.newChord(cols), 0, 0, 1, 51, cols);
    g.lay(g.newChord(cols), 0, 1, 1, 51, cols);
    std::map<int, std::pair<int, bool> > renumber{{0, {0, false}}, {1, {0, true}}};
    g.m->removeSequences(renumber);
    EXPECT_TRUE(g.chord(0) == nullptr);
    ASSERT_EQ(g.m->getSeqListSize(), 1);
    EXPECT_EQ(g.m->getSeqList(0)->getChordId(), 1);
    EXPECT_EQ(g.m->getSeqList(0)->getSeqId(), 0);

    // A map that keeps the one sequence under its own id leaves the list and the chord's node
    // count unchanged.
    std::map<int, std::pair<int, bool> > same{{0, {0, true}}};
    g.m->removeSequences(same);
    EXPECT_EQ(g.m->getSeqListSize(), 1);
    EXPECT_EQ(g.chord(1)->getNumNodes(), 1);
}

// Read B fills columns 10..79 of x with positions 1..70, and columns 0..29 of y with positions
// 71..100. That forms the single edge between x and y.
TEST(ChordMatrixRemoveTest, RemoveSeqListDeletesChordsHeldOnlyByThem) {
    Graph g;
    g.addReads({100, 100});  // A = 0, B = 1
    const std::string cols = bases(80, 9);
    Chord* x = g.newChord(cols);
    Chord* y = g.newChord(cols);
    ASSERT_TRUE(g.lay(x, 0, 0, 1, 51, cols.substr(0, 50)));
    ASSERT_TRUE(g.lay(x, 10, 1, 1, 71, cols.substr(10, 70)));
    ASSERT_TRUE(g.lay(y, 0, 1, 71, 101, cols.substr(0, 30)));
    ASSERT_EQ(g.numEdges(), 1);
    // B alone holds y, so y is deleted along with the edge. x keeps only A and is trimmed from 80
    // to its 50 columns. The list keeps two slots with B's head null, because nothing is
    // renumbered here.
    g.m->removeSeqListFromChords({1});
    EXPECT_TRUE(g.chord(1) == nullptr);
    EXPECT_EQ(g.numEdges(), 0);
    ASSERT_TRUE(g.chord(0) != nullptr);
    EXPECT_EQ(g.chord(0)->getNumNodes(), 1);
    EXPECT_EQ(g.chord(0)->getLength(), 50);
    EXPECT_TRUE(g.m->getSeqList(1) == nullptr);
    EXPECT_EQ(g.m->getSeqListSize(), 2);
}

// Chord of 60 columns: a read continuing from another chord enters at
// column 30; another read begins at column 30.
struct Detangle : Graph {
    std::string cols = bases(60, 13);
    Chord* c = nullptr;
    Detangle() {
        // Read 0 is 100 bases split across two chords, read 1 is 30 bases and read 2 is 60.
        addReads({100, 30, 60});
        Chord* before = newChord(bases(70, 2));
        c = newChord(cols);
        lay(before, 0, 0, 1, 71, bases(70, 2));
        // Positions 71..100 follow read 0's positions 1..70 in the preceding chord, so this node
        // continues a chain rather than starting one.
        lay(c, 30, 0, 71, 101, cols.substr(30, 30));   // enters through its predecessor
        lay(c, 30, 1, 1, 31, cols.substr(30, 30));     // genuinely begins here
        lay(c, 0, 2, 1, 61, cols);                     // spans the chord
    }
};

// Read 0 is counted from column 0, ahead of its node at column 30, because it continues from the
// chord before. The left end therefore sees read 0 and read 2, a depth of 2, and read 1 raises the
// depth to 3 from column 30 on.
TEST(ChordMatrixDetangleTest, ContinuingReadsCountBeforeTheirNode) {
    Detangle g;
    EXPECT_EQ(g.m->getDetangleEndDepths(g.c), std::make_pair(2, 3));
    EXPECT_EQ(g.m->getDetangleDepth(g.c, 0), 2);
    EXPECT_EQ(g.m->getDetangleDepth(g.c, 29), 2);
    EXPECT_EQ(g.m->getDetangleDepth(g.c, 30), 3);
    int cons = 0, depth = 0, columns = 0;
    g.m->getChordDetangleConsInfo(g.c, cons, depth, columns);
    EXPECT_EQ(cons, 60);
    // The depth total sums per-column depth: 30 columns at 2 plus 30 at 3 gives 150.
    EXPECT_EQ(depth, 30 * 2 + 30 * 3);
    EXPECT_EQ(columns, 60);
    // A second call adds to the same out-parameters rather than resetting them, so every figure
    // doubles. Callers must zero them before the first call.
    g.m->getChordDetangleConsInfo(g.c, cons, depth, columns);
    EXPECT_EQ(cons, 120);
    EXPECT_EQ(depth, 2 * (30 * 2 + 30 * 3));
    EXPECT_EQ(columns, 120);
}

TEST(ChordMatrixDetangleTest, ConsensusNeedsHalfOfThePassingSequences) {
    // Column 1 holds a base in 3 of 6 nodes in the first chord (consensus)
    // and in 2 of 5 in the second (not).
    Graph g;
    g.addReads(std::vector<int>(11, 3));
    Chord* six = g.newChord("ACG");
    Chord* five = g.newChord("ACG");
    // In the six-node chord, reads 0..2 lay "ACG" over positions 1..3, and reads 3..5 lay "A-G"
    // over two positions, leaving column 1 as a gap.
    for (int r = 0; r < 6; r++) ASSERT_TRUE(g.lay(six, 0, r, 1, r < 3 ? 4 : 3, r < 3 ? "ACG" : "A-G"));
    for (int r = 6; r < 11; r++) ASSERT_TRUE(g.lay(five, 0, r, 1, r < 8 ? 4 : 3, r < 8 ? "ACG" : "A-G"));
    struct Case {
        Chord* chord;
        const char* cons;
        std::vector<int> cols;
    };
    // Column 1 has bases in 3 of 6 nodes and is kept, but only 2 of 5 in the second chord and is
    // dropped. The column list records which chord columns made the consensus.
    for (const Case& c : std::vector<Case>{{six, "ACG", {0, 1, 2}}, {five, "AG", {0, 2}}}) {
        stringbuffer out;
        std::vector<int> cols;
        g.m->getChordDetangleConsCols(c.chord, out, cols);
        EXPECT_EQ(str(out), c.cons);
        EXPECT_EQ(cols, c.cols);
    }
}

TEST(ChordMatrixDetangleTest, ConsensusTextKeepsOrMarksOtherColumns) {
    Graph g;
    g.addReads({4, 4, 4});
    Chord* c = g.newChord("ACGT");
    ASSERT_TRUE(g.lay(c, 0, 0, 1, 5, "ACGT"));
    // Reads 1 and 2 skip columns 1 and 2, so those columns have bases in only 1 of 3 nodes and are
    // not consensus.
    ASSERT_TRUE(g.lay(c, 0, 1, 1, 3, "A--T"));
    ASSERT_TRUE(g.lay(c, 0, 2, 1, 3, "A--T"));
    struct Case {
        bool keepAll, lowerCase;
        const char* text;
    };
    // With keepAll off, non-consensus columns are left out. With it on, they appear as '-', or,
    // with lowerCase, as the chord's own bases in lower case.
    for (const Case& k : std::vector<Case>{{false, false, "AT"}, {true, false, "A--T"}, {true, true, "AcgT"}}) {
        stringbuffer out = sb(">");
        g.m->getChordDetangleConsensus(c, out, k.keepAll, k.lowerCase);
        EXPECT_EQ(str(out), std::string(">") + k.text);
    }
}

TEST(ChordMatrixPairOrderTest, BestScoringReadOfEachSideGoesFirst) {
    Graph g;
    const std::string ref = bases(800);
    g.addRef(ref);
    g.addReads({50, 50, 50, 50, 50});
    // The single 800-base chord holds exact copies. Reads 2 and 3 score 2 × 50 = 100, read 5
    // scores 2 × 20 = 40, and reads 1 and 4 are not placed.
    ASSERT_TRUE(g.lay(g.chord(0), 0, 2, 1, 51, ref.substr(0, 50)));    // score 100
    ASSERT_TRUE(g.lay(g.chord(0), 100, 3, 1, 51, ref.substr(100, 50)));  // 100 too: stays behind
    ASSERT_TRUE(g.lay(g.chord(0), 200, 5, 1, 21, ref.substr(200, 20)));  // 40
    PairedEndInfo::PairedEndTemplate t;
    t.forwardIds = {1, 2, 3};
    t.reverseIds = {4, 5};
    g.store->pairInfo->templates.push_back(t);
    t.forwardIds = {3};
    t.reverseIds = {};
    g.store->pairInfo->templates.push_back(t);
    EXPECT_EQ(g.store->adjustPairSeqs(g.m), 2);
    // Read 2 moves to the front of its side. Its tie, read 3, stays behind, and the other ids keep
    // their order. On the reverse side read 5 outscores read 4, and the one-id template is
    // unchanged.
    EXPECT_EQ(g.store->pairInfo->templates[0].forwardIds, (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(g.store->pairInfo->templates[0].reverseIds, (std::vector<int32_t>{5, 4}));
    EXPECT_EQ(g.store->pairInfo->templates[1].forwardIds, (std::vector<int32_t>{3}));
}

// Read 0 covers columns 0..9 of a 15-column chord and read 1 covers columns 5..14. Removing read 1
// empties columns 10..14, which are cut only when trimNow is set.
TEST(ChordMatrixRemoveTest, RemoveSeqFromChordsTrimsOnlyWhenAsked) {
    for (bool trimNow : {false, true}) {
        Graph g;
        g.addReads({10, 10});
        const std::string cols = bases(15, 17);
        Chord* c = g.newChord(cols);
        ASSERT_TRUE(g.lay(c, 0, 0, 1, 11, cols.substr(0, 10)));
        ASSERT_TRUE(g.lay(c, 5, 1, 1, 11, cols.substr(5, 10)));
        g.m->removeSeqFromChords(1, {}, trimNow);
        EXPECT_TRUE(g.m->getSeqList(1) == nullptr);
        EXPECT_EQ(c->getNumNodes(), 1);
        EXPECT_EQ(c->getLength(), trimNow ? 10 : 15);
    }
}

TEST(ChordMatrixStoreTest, StoreLaysInReferencesAndDropsFilesThroughTheMatrix) {
    // Locals are destroyed in reverse order, so declaring the inputs first keeps them alive past
    // the Graph.
    std::vector<std::unique_ptr<InputFile> > inputs;  // outlive the store
    Graph g;
    const std::string r1 = bases(900, 1), r2 = bases(100, 2);
    testsupport::writeFile(g.project.file("ref.fna"), storetest::fastaText({{"ref1", r1}, {"ref2", r2}}));
    inputs.emplace_back(new InputFile(g.project.file("ref.fna"), InputFile::FASTA_FILE, true));
    Sequence seq;
    stringbuffer text(1000);
    g.store->addFastaFile(inputs.back().get(), g.m, &seq, &text);
    // Reading with the matrix lays the references in: 900 bases take two chords and 100 take one,
    // giving three. The first reference record is flagged MARKED.
    ASSERT_EQ(g.cache()->getNumChords(), 3);
    ASSERT_EQ(g.m->getSeqListSize(), 2);
    stringbuffer out;
    g.m->getSeqFromChords(1, out);
    EXPECT_EQ(str(out), r2);
    EXPECT_TRUE(g.store->scmList[0].hasFlag(SeqCacheMetadata::MARKED));

    const std::string a = r1.substr(100, 60), b = r1.substr(300, 60);
    for (const char* name : {"a", "b"}) {
        const std::string path = g.project.file(std::string(name) + ".fna");
        testsupport::writeFile(path, storetest::fastaText({{name, name[0] == 'a' ? a : b}}));
        // These read files go through the overload without the matrix, so constructorPart2 must
        // size it afterwards for the two new reads.
        inputs.emplace_back(new InputFile(false, path, InputFile::FASTA_FILE, InputFile::STANDARD_SCORES,
                                          InputFile::GENERAL_ACCNO, false));
        g.store->addFastaFile(inputs.back().get());
    }
    g.m->constructorPart2();
    ASSERT_EQ(g.m->getSeqListSize(), 4);
    // Read a, seq 2, copies reference bases at offset 100 and read b, seq 3, at offset 300, both
    // in chord 0.
    ASSERT_TRUE(g.lay(g.chord(0), 100, 2, 1, 61, a));
    ASSERT_TRUE(g.lay(g.chord(0), 300, 3, 1, 61, b));

    std::vector<int> remove = {1};
    std::map<int, std::pair<int, bool> > seqIdMap;
    // Removing file index 1, the file holding read a, drops seq 2. Read b becomes seq 2 and keeps
    // its offset of 300, and chord 0 is left with the reference node and b's node.
    ASSERT_TRUE(g.store->removeFlowsets(remove, g.m, seqIdMap));
    ASSERT_EQ(g.m->getSeqListSize(), 3);
    EXPECT_EQ(g.chord(0)->getNumNodes(), 2);
    ASSERT_TRUE(g.m->getSeqList(2) != nullptr);
    EXPECT_EQ(g.m->getSeqList(2)->getSeqId(), 2);
    EXPECT_EQ(g.m->getSeqList(2)->getChordOffset(), 300);
}
