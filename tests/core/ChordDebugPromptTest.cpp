// The chord debug prompt driven by scripted input, and chordAssert.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "AlignmentFixture.h"
#include "ChordGraphFixture.h"
#include "ChordPrint.h"
#include "SeqUtil.h"

using alignfix::capture;

namespace {

// Writes the script into an anonymous temporary file and rewinds it, so the prompt reads from the
// first line. The caller closes the stream.
FILE* script(const std::string& lines) {
    FILE* in = tmpfile();
    fputs(lines.c_str(), in);
    rewind(in);
    return in;
}

// Runs the prompt over `lines` in `dir`; returns (prompts, standard output).
std::pair<std::string, std::string> runPrompt(ChordMatrix* m, const std::string& lines, const std::string& dir) {
    // The current directory is saved and the test moves into `dir`, so files written by the `a`
    // command land there. A failure to enter or leave the directory is only recorded; the run goes
    // on either way.
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir;
    FILE* in = script(lines);
    // Prompts go to the stream handed to `ask` and are captured by `capture`. Command output goes
    // to standard output and is captured by gtest. The pair therefore keeps the two apart.
    testing::internal::CaptureStdout();
    const std::string prompts = capture([&](FILE* fp) { m->ask(fp, in); });
    const std::string out = testing::internal::GetCapturedStdout();
    fclose(in);
    if (chdir(cwd) != 0) ADD_FAILURE() << "cannot return to " << cwd;
    return std::make_pair(prompts, out);
}

// Builds `n` copies of the prompt. The prompt is printed once for every line read, including the
// empty line that ends the session, so one command followed by an empty line expects two.
std::string prompts(int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += "Continue [c,e,g,s,t,b,r,a,d,?]? ";
    return s;
}

}  // namespace

// Each case sends one command line. Its expected standard output comes from calling the same print
// function directly with the arguments the command names. Malformed or unknown commands ("c7",
// "cx", "q 1") print nothing but still cost a prompt, and out-of-range IDs print a message
// instead.
TEST(ChordDebugPrompt, CommandsPrintWhatTheyName) {
    chordgraph::Graph g;
    ChordMatrix* m = g.w.matrix;
    testsupport::TempDir dir;
    const struct {
        const char* line;
        std::function<std::string()> expected;
    } cases[] = {
        {"c 7\n", [&] { return capture([&](FILE* fp) { printChordAndAlign(m, g.w.chord(7), fp, false, false, -1, -1); }) + "\n"; }},
        {"c 7 10 20\n", [&] { return capture([&](FILE* fp) { printChordAndAlign(m, g.w.chord(7), fp, false, false, 10, 20); }) + "\n"; }},
        // Only two numbers: all columns.
        {"c 7 10\n", [&] { return capture([&](FILE* fp) { printChordAndAlign(m, g.w.chord(7), fp, false, false, -1, -1); }) + "\n"; }},
        {"e 1\n", [&] { return capture([&](FILE* fp) { printChordSummary(m, g.w.chord(1), fp, false, ""); }) + "\n"; }},
        {"g 1\n", [&] { return capture([&](FILE* fp) { printEdges(m, g.w.chord(1), fp); }) + "\n"; }},
        {"s 8\n", [&] { return capture([&](FILE* fp) { printSeqOneLine("", m, 8, fp, false); }); }},
        {"t 8\n", [&] { return capture([&](FILE* fp) { printSeqOneLine("", m, 8, fp, true); }); }},
        {"c7\n", [] { return std::string(); }},
        {"cx\n", [] { return std::string(); }},
        {"q 1\n", [] { return std::string(); }},
        {"s 999999\n", [] { return std::string("Seq ID out of range:  999999\n"); }},
        {"c 99\n", [] { return std::string("Chord ID out of range:  99\n"); }},
        {"?\n", [] {
             // The full help text that `?` prints, one line per command letter.
             return std::string(
                 "  c # [# #] - print chord alignment [region].\n  e # - print chord summary.\n"
                 "  g # - print chord edge graph.\n  s # - print seq chord list.\n"
                 "  t # - print seq chord list with diffs.\n  b # - print seq bases.\n"
                 "  r # - print seq revcomp bases.\n  a   - print all chord alignments to file.\n"
                 "  d   - dump the current stack trace.\n");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string expected = c.expected();
        // The empty line ends the prompt; what follows it stays unread.
        const auto r = runPrompt(m, std::string(c.line) + "\nc 1\n", dir.path());
        EXPECT_EQ(r.first, prompts(2));
        EXPECT_EQ(r.second, expected);
    }
}

// Sequence 9 is given 15 stored bases so that `b` and `r` have bases to print. Chord 3 is taken
// out of the cache so that `c 3` reports that the chord does not exist. Three commands plus the
// empty line give four prompts.
TEST(ChordDebugPrompt, RemovedChordAndStoredBases) {
    chordgraph::Graph g;
    ChordMatrix* m = g.w.matrix;
    testsupport::TempDir dir;
    const std::string bases = chordgraph::bases(15, 3);
    g.w.store->baseSet.setSequence(9, (int)bases.size(), bases.data(), nullptr);
    Chord* three = g.w.chord(3);
    m->getChordCache()->removeChord(three);
    const auto r = runPrompt(m, "c 3\nb 9\nr 9\n\n", dir.path());
    EXPECT_EQ(r.first, prompts(4));
    EXPECT_EQ(r.second, "Chord does not exist:  3\nSeq 9 [15 bp]:  " + bases + "\nSeq 9 [15 bp]:  " +
                            SeqUtil::reverseComplement(bases) + "\n");
    // Puts chord 3 back into the cache before the graph goes out of scope.
    m->getChordCache()->update(three);
}

// The script has no trailing newline and no empty line. The command is still run, and reaching end
// of input then gives the second prompt and a return, as an empty line would.
TEST(ChordDebugPrompt, EndOfInputReturnsLikeAnEmptyLine) {
    chordgraph::Graph g;
    testsupport::TempDir dir;
    const auto r = runPrompt(g.w.matrix, "s 8", dir.path());
    EXPECT_EQ(r.first, prompts(2));
    EXPECT_EQ(r.second, capture([&](FILE* fp) { printSeqOneLine("", g.w.matrix, 8, fp, false); }));
}

// Standard input that is no terminal is never read.
TEST(ChordDebugPrompt, NonTerminalStandardInputIsNotRead) {
    // With a terminal on standard input, the one-argument `ask` could wait for typing, so the test
    // only runs when input is redirected.
    if (isatty(fileno(stdin))) GTEST_SKIP() << "standard input is a terminal";
    chordgraph::Graph g;
    const std::string prompts = capture([&](FILE* fp) { g.w.matrix->ask(fp); });
    EXPECT_EQ(prompts, "");
}

// The text after `a` is joined to "chords": "a x1" writes chordsx1.txt, "a" writes "chords", and
// "a " (with a trailing space) writes chords.txt. Each file must hold chords 0 to 7 printed in ID
// order.
TEST(ChordDebugPrompt, AllChordsIntoNamedFiles) {
    chordgraph::Graph g;
    testsupport::TempDir dir;
    const auto r = runPrompt(g.w.matrix, "a x1\na\na \n\n", dir.path());
    EXPECT_EQ(r.first, prompts(4));
    const std::string all = capture([&](FILE* fp) {
        for (int id = 0; id < 8; id++) printChordAndAlign(g.w.matrix, g.w.chord(id), fp, false, false, -1, -1);
    });
    for (const char* name : {"chordsx1.txt", "chords", "chords.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(testsupport::readFile(dir.file(name)), all);
    }
}

TEST(ChordDebugPromptDeathTest, QuitAndFailedChecksEndTheProcess) {
    // The "threadsafe" style re-executes the test binary for each death test, so every child
    // builds its own graph.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Answering `n` ends the process with code 255. `b 8` asks for bases of a sequence that has
    // none stored, fails the `hasSeqBases` check, and ends the same way.
    EXPECT_EXIT(
        {
            chordgraph::Graph g;
            FILE* in = script("n\n");
            g.w.matrix->ask(stdout, in);
        },
        testing::ExitedWithCode(255), "");
    EXPECT_EXIT(
        {
            chordgraph::Graph g;
            FILE* in = script("b 8\n");
            g.w.matrix->ask(stdout, in);
        },
        testing::ExitedWithCode(255), "hasSeqBases\\(seqId\\)");
    // A failed check prints the chord and reports through the failure path,
    // without waiting for input.
    EXPECT_EXIT(
        {
            chordgraph::Graph g;
            g.w.matrix->chordAssert(g.w.chord(1), true, "never");
            g.w.matrix->chordAssert(g.w.chord(1), false, "edge count");
        },
        testing::ExitedWithCode(255), "Assertion:  edge count");
}

// `dup2(2, 1)` sends standard output into standard error, which `EXPECT_EXIT` matches. The regex
// can then check the order: the thread line, the chord 1 print with its `chkEdges` failure line,
// and only then the assertion message.
TEST(ChordDebugPromptDeathTest, ChordAssertPrintsTheChordFirst) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            chordgraph::Graph g;
            dup2(2, 1);  // standard output into the checked stream
            g.w.matrix->chordAssert(g.w.chord(1), false, "edge count");
        },
        testing::ExitedWithCode(255),
        "Thread:  [0-9]+\n\nChord 1  \\(40\\):(.|\n)*chkEdges failed:  edge count\n(.|\n)*Assertion:  edge count");
}
