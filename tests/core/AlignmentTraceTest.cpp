/*
 * Tests the diagnostic output that consensus calling can print for chosen column groups. It covers
 * the signal statistics over the tightest window, the text histogram of signals, the per-group
 * signal distribution, and the traced consensus driven by a checkcons.txt list of column ids.
 * printed() collects anything written to a FILE* into a string. TraceRun runs one traced consensus
 * in a child process whose standard input and output are files, because a trace prints and then
 * reads an answer. traceGrid() builds the five-read alignment, with fixed column ids, that both
 * trace tests use.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Alignment.h"
#include "ChordWorldSupport.h"
#include "ConsensusFixture.h"
#include "TestSupport.h"
#include "Threshold.h"

using consfix::copies;
using consfix::Grid;
using testing::ExitedWithCode;

namespace {

// Runs fn against an in-memory stream and returns all it wrote; open_memstream allocates the
// buffer itself, so it is released with free once the text is copied.
template <class Fn>
std::string printed(Fn fn) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    fn(out);
    // text and size are only certain to hold the whole output after the stream is closed, so the
    // string is built after fclose and not before.
    fclose(out);
    std::string s(text, size);
    free(text);
    return s;
}

// Signals are hundredths: 100 reads as 1.00. Sorted, the 10 signals give three windows of 8, and
// 100..107 is the narrowest. Its sum is 8.28, its sum of squares is 8 + 0.02·28 + 0.0001·140 =
// 8.574, and its median 1.04 is the upper of the two middle values. With 4 signals all of them are
// kept, so the median is 120 of 100, 110, 120, 130.
TEST(AlignmentTrace, SignalStatsUseTheTightestFourFifths) {
    Alignment a;
    const struct {
        const char* what;
        std::vector<int> signals;
        int count;
        float sum, sumSq, median;
    } CASES[] = {
        // 10 signals: windows of 8; the middle one (1.00 .. 1.07) is tightest.
        {"10 signals", {500, 107, 10, 106, 105, 104, 103, 102, 101, 100}, 8, 8.28f, 8.574f, 1.04f},
        {"4 signals: the whole list", {130, 100, 120, 110}, 4, 4.6f, 5.34f, 1.2f},
        {"1 signal", {250}, 1, 2.5f, 6.25f, 2.5f},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        // computeSignalStats sorts its vector in place, so each case works on a copy, and the sort
        // is itself checked below.
        std::vector<int> s = c.signals;
        // -1 sentinels make an output the call never writes fail the comparisons.
        int count = -1;
        float sum = -1, sumSq = -1, median = -1;
        a.computeSignalStats(s, count, sum, sumSq, median);
        EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
        EXPECT_EQ(count, c.count);
        EXPECT_NEAR(sum, c.sum, 1e-4);
        EXPECT_NEAR(sumSq, c.sumSq, 1e-4);
        EXPECT_NEAR(median, c.median, 1e-6);
    }
    std::vector<int> none;
    int count;
    float sum, sumSq, median;
    // An empty list stops the process on the "n > 0" assertion rather than returning zeros.
    EXPECT_DEATH(a.computeSignalStats(none, count, sum, sumSq, median), "n > 0");
}

// Keys are signals in hundredths, printed with one decimal. Adjacent keys up to 0.60 apart get
// zero-count lines for each tenth between them; a wider gap, such as 1.0 to 1.7, prints one blank
// line instead. A bar stops at 80 stars, with the real count in parentheses, and TOTAL adds the
// printed stars, so a count of 120 gives TOTAL: 80.
TEST(AlignmentTrace, SignalHistogramText) {
    Alignment a;
    const struct {
        const char* what;
        std::map<int, int> histogram;
        std::string text;
    } CASES[] = {
        {"zero lines fill gaps up to 0.60",
         {{100, 3}, {150, 1}},
         "\t1.0: [3 ] ***\n\t1.1: [0 ]\n\t1.2: [0 ]\n\t1.3: [0 ]\n\t1.4: [0 ]\n\t1.5: [1 ] *\nTOTAL: 4\n\n"},
        {"a wider gap is a blank line", {{100, 1}, {170, 2}}, "\t1.0: [1 ] *\n\n\t1.7: [2 ] **\nTOTAL: 3\n\n"},
        {"at most 80 stars", {{200, 120}}, "\t2.0: [120] " + std::string(80, '*') + "(120)\nTOTAL: 80\n\n"},
        {"empty", {}, "TOTAL: 0\n\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printed([&](FILE* out) { a.writeSignalHistogram(out, c.histogram); }), c.text);
    }
    // A null stream is an assertion failure, not a silent no-op.
    EXPECT_DEATH(a.writeSignalHistogram(nullptr, {}), "fp != __null");
}

// Each read is GTAACGT, so columns 2 and 3 form the AA group and column 3 asks about it. 146
// rounds to 1.5 and 104 to 1.0. The third read is excluded by its quality bit, and the untouched
// read shows up as 2.0, so three signals are counted.
TEST(AlignmentTrace, SignalDistributionCountsTheReadsAtTheGroup) {
    Grid g(copies("GTAACGT", 4), false, 1);
    g.cell(1, 2).signal = 146;  // counts as 1.5
    g.cell(2, 2).signal = 104;  // as 1.0
    g.cell(3, 2).qual |= 1;  // untrusted end homopolymer: left out
    g.finish();
    EXPECT_EQ(printed([&](FILE* out) { g.a.printSignalDistribution(out, 3); }),
              "\nSignal Distribution:\n\t1.0: [1 ] *\n\t1.1: [0 ]\n\t1.2: [0 ]\n\t1.3: [0 ]\n\t1.4: [0 ]\n"
              "\t1.5: [1 ] *\n\t1.6: [0 ]\n\t1.7: [0 ]\n\t1.8: [0 ]\n\t1.9: [0 ]\n\t2.0: [1 ] *\nTOTAL: 3\n\n");

    // The second read has blanks over the A, so only the first read covers the group; once its
    // quality bit drops it, only the header and TOTAL: 0 remain.
    Grid none({"GTACGT", "GT  GT"}, false, 1);
    none.cell(0, 2).qual |= 1;
    none.finish();
    EXPECT_EQ(printed([&](FILE* out) { none.a.printSignalDistribution(out, 2); }),
              "\nSignal Distribution:\nTOTAL: 0\n\n");
}

// Traced groups print to standard output and then prompt on standard input,
// so each trace runs in a child process with both redirected to files.
struct TraceRun {
    // Holds checkcons.txt, the answers file and the output file; the child changes into it, so the
    // relative names resolve there.
    testsupport::TempDir dir;

    // Runs the consensus of `g` with the trace list `list`, answering the
    // prompt with `answers`; returns what it printed.
    std::string run(Grid& g, const std::string& list, const std::string& answers, int status) {
        // An empty list writes no checkcons.txt, so whatever an earlier run left there is read
        // instead.
        if (!list.empty()) testsupport::writeFile(dir.file("checkcons.txt"), list);
        testsupport::writeFile(dir.file("answers"), answers);
        const std::string out = dir.file("out");
        // EXPECT_EXIT forks, so the consensus and its redirects touch only the child. std::_Exit
        // skips normal exit handling, which is why stdout is flushed by hand first. Exit code 9
        // marks a failed chdir or redirect, separate from the expected status.
        EXPECT_EXIT(
            {
                chordworld::World w(chordworld::MAPPING);
                w.ctx->checkConsensus = true;
                g.a.seqCache = w.store;
                if (chdir(dir.path().c_str()) != 0 || !freopen("answers", "r", stdin) ||
                    !freopen(out.c_str(), "w", stdout))
                    std::_Exit(9);
                Threshold t;
                t.computeDistribution();
                g.a.newComputeConsensus(&t);
                fflush(stdout);
                std::_Exit(0);
            },
            ExitedWithCode(status), "");
        // The output file is missing when the child stopped before redirecting stdout; that case
        // returns an empty string.
        return testsupport::pathExists(out) ? testsupport::readFile(out) : std::string();
    }
};

// Column ids 1000, 1010, ...; groups G, T, AAAAA (full signal mode), C, G, T.
std::unique_ptr<Grid> traceGrid() {
    // Columns: G at 0, T at 1, the AAAAA group at 2..6, then C, G and T at 7..9.
    std::vector<std::string> rows = copies("GTAAAAACGT", 4);
    rows.push_back("G-AAAAACTT");  // one base short and one over outside the group
    std::unique_ptr<Grid> g(new Grid(rows, false, 1));
    g->cell(1, 2).signal = 490;
    g->cell(3, 6).flowIdx = 9;  // row 3 is multiflow at the A's
    g->finish();
    // Column c gets id 1000 + 10·c, so the A group spans ids 1020..1060 and id 1015 matches no
    // column.
    for (int c = 0; c < 10; ++c) g->a.cols[c].colId = 1000 + 10 * c;
    return g;
}

TEST(AlignmentTrace, ListedGroupIsTracedOnce) {
    std::unique_ptr<Grid> g = traceGrid();
    TraceRun t;
    // 1015 lies between groups and is passed over; the empty line ends the list.
    const std::string out = t.run(*g, "1015 between\n1030 inside the A's\n\n1070 never\n", "y\n", 0);
    // The four single-flow signals are listed in ascending order, with row 1's 490 first, and
    // their mean (490 + 500 + 500 + 500) / 4 = 497.5 is shown as 4.98. Read 104 reports under=1
    // and over=1 from its gap at column 1 and its T at column 8. Read 103, the multiflow row, is
    // missing from the signal list and printed at the end with its per-base flow indexes, the last
    // being the 9 set at column 6.
    EXPECT_EQ(out,
              "Unique Cols:  1020..1060\n\n"
              "1030 inside the A's\n"
              "Difference:  2..6  before=5  after=5\n AAAAA   GTAAAAACGT\n AAAAA   GTAAAAACGT\n\n"
              "Call Mode:  Full Signal Mode\n\n"
              "All signals (4):  \n"
              "  0:    490 (20)   498     0   3   under=0  over=0   seqid=101\n"
              "  1:    500 (20)   498     1   2   under=0  over=0   seqid=100\n"
              "  2:    500 (20)   498     2   1   under=0  over=0   seqid=102\n"
              "  3:    500 (20)   498     3   0   under=1  over=1   seqid=104\n"
              "\n"
              "Cons Signal:  4.98\n"
              "Row count:  5\n"  // the reads over the group, not the multiflow count
              "Multiflow count:  1\n"
              "\n"
              "Close Signal:  2  4  80  498\n"
              "\n"
              "Forward Strand:  4  80  498\n"
              "Reverse Strand:  0  0  0\n"
              "\n"
              "  Seq 103: 3   A/3  A/3  A/3  A/3  A/9  \n"
              "\n");  // standard input is no terminal here: no "Continue? " pause
}

// No list file is written into the empty temporary directory, so the traced consensus fails to
// open checkcons.txt and exits with status 255 and that message.
TEST(AlignmentTrace, MissingListEndsTheRun) {
    std::unique_ptr<Grid> g = traceGrid();
    TraceRun t;
    EXPECT_EXIT(
        {
            chordworld::World w(chordworld::MAPPING);
            w.ctx->checkConsensus = true;
            g->a.seqCache = w.store;
            if (chdir(t.dir.path().c_str()) != 0) std::_Exit(9);
            g->a.newComputeConsensus(nullptr);
            std::_Exit(0);
        },
        ExitedWithCode(255), "Error:  Unable to open checkcons.txt\n");
}

}  // namespace
