// Text dumps of chords, chains and edge neighbourhoods.
#include <gtest/gtest.h>

#include "AlignmentFixture.h"
#include "ChordGraphFixture.h"
#include "ChordPrint.h"

using alignfix::capture;
using alignfix::expectGolden;

// Each case writes one group of print calls into a captured stream and checks the text against its
// golden file, so any change of format shows up against that file.
TEST(ChordPrint, GoldenFiles) {
    chordgraph::Graph g;
    ChordMatrix* m = g.w.matrix;
    const struct {
        const char* golden;
        std::function<void(FILE*)> print;
    } cases[] = {
        {"chord_print.txt",
         [&](FILE* fp) {
             printChord(m, g.w.chord(1), fp, true, false, true);
             printChord(m, g.w.chord(1), fp, false, false, true);
             printChord(m, g.w.chord(2), fp, true, false, true);
             printChord(m, g.w.chord(0), fp, false, true, false);
         }},
        {"chord_seq_lines.txt",
         [&](FILE* fp) {
             printSeqOneLine("x", m, g.x, fp, true);
             printSeqOneLine("", m, g.y, fp, false);
             printSeqOneLine("", m, g.y, fp, true);
             printSeqOneLine("z", m, g.z, fp, true);
             printSeqOneLine("", m, 1, fp, false);
         }},
        {"chord_summary.txt",
         [&](FILE* fp) {
             printChordSummary(m, g.w.chord(1), fp, false, "");
             printChordSummary(m, g.w.chord(1), fp, true, "");
             printChordAndAlign(m, g.w.chord(1), fp, true, false, 5, 25);
         }},
        {"chord_edges.txt",
         [&](FILE* fp) {
             for (int id : {0, 1, 2, 3}) printEdges(m, g.w.chord(id), fp);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        expectGolden(c.golden, capture(c.print));
    }
}

TEST(ChordPrint, NullStreamPrintsNothing) {
    chordgraph::Graph g;
    ChordMatrix* m = g.w.matrix;
    // Every print call here gets a null stream, except the one with a null chord, which gets
    // stdout; both standard streams are captured to show that nothing is written.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    printSeqOneLine("", m, g.x, nullptr, true);
    printChord(m, g.w.chord(1), nullptr, true, false, true);
    printChord(m, nullptr, stdout, true, false, true);
    printChordSummary(m, g.w.chord(1), nullptr, false, "");
    printChordAndAlign(m, g.w.chord(1), nullptr, true, true, -1, -1);
    printEdges(m, g.w.chord(1), nullptr);
    // Flushes stdout first so any buffered output would reach the capture.
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ChordPrint, AllChordsIntoAFile) {
    chordgraph::Graph g;
    testsupport::TempDir dir;
    const std::string path = dir.file("all.txt");
    printAllChords(g.w.matrix, path);
    const std::string expected = capture([&](FILE* fp) {
        // printAllChords must write the same text as printChordAndAlign over chords 0 to 7, with
        // both flags false and -1 for both range arguments.
        for (int id = 0; id < 8; id++) printChordAndAlign(g.w.matrix, g.w.chord(id), fp, false, false, -1, -1);
    });
    EXPECT_EQ(testsupport::readFile(path), expected);
}

TEST(ChordPrintDeathTest, UnwritableFileEndsTheProcess) {
    // The threadsafe style re-runs the test binary for the death test instead of forking the
    // current process.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The path's directory does not exist, so the file cannot be written and the process exits
    // with 255 after the error line.
    EXPECT_EXIT(
        {
            chordgraph::Graph g;
            printAllChords(g.w.matrix, "/nonexistent-dir/chords");
        },
        testing::ExitedWithCode(255), "Error:  Cannot write file:  /nonexistent-dir/chords\n");
}
