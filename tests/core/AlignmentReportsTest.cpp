// Variant lines and the read displays around variants and structural
// variants, over a small alignment laid out by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Alignment.h"
#include "AlignmentFixture.h"
#include "Context.h"
#include "SVpointMgr.h"
#include "SeqCache.h"
#include "Sequence.h"
#include "TestSupport.h"
#include "VarStats.h"

namespace {

using alignfix::capture;
// Every varPrint and svPrint call in this file is passed an empty Pattern.
typedef std::vector<std::pair<int, char>> Pattern;

std::string blanks(int n) { return std::string((size_t)n, ' '); }

// Describes one hand-laid row. Layout reads text[c] for every consensus column, so text must be at
// least as long as the consensus.
struct RowSpec {
    int seqId;
    int seqStart;
    bool reverse;
    // Layout turns -1 into the row's own index, so the row counts as its own representative.
    int dupIdx;  // -1: its own representative
    int dupCount;
    std::string text;  // one character per column, blank outside the row
};

// Columns 0..19; the reference differs from the consensus at 8 and 9 (the
// variant), every row has a gap at 10, and the consensus is lower case at 19.
const char* const CONS = "ACGTACGTTT-TACGTACGa";
// Row 4 ends at column 12 and row 5 duplicates row 1, which therefore has a dupCount of 2. Row 0
// is the reference only when Layout is built with hasRef.
std::vector<RowSpec> defaultRows() {
    return {
        {0, 101, false, -1, 1, "ACGTACGTAC-TACGTACGT"},  // reference
        {5, 1, false, -1, 2, "ACGTACGTTT-TACGTACGT"},
        {6, 40, true, -1, 1, "  GTACGTTT-TACGTA   "},
        {7, 10, false, -1, 1, "   TACGTAC-TACG     "},
        {8, 1, false, -1, 1, "ACGTACGTAC-TA       "},  // ends 4 columns after the variant: never counted
        {9, 1, false, 1, 1, "ACGTACGTTT-TACGTACGT"},   // duplicate of row 1
    };
}

// Fills an Alignment's rows, cells and columns directly from RowSpecs, without going through
// Alignment::set.
struct Layout {
    Alignment a;

    Layout(const std::string& cons, const std::vector<RowSpec>& specs, bool hasRef) {
        const int nr = (int)specs.size(), nc = (int)cons.size();
        a.allocMatrix(nr, nc);
        a.allocTrueCells(nr, nc);
        a.numRows = nr;
        a.numCols = nc;
        for (int c = 0; c < nc; c++) a.cols[c].consBase = cons[c];
        for (int i = 0; i < nr; i++) {
            const RowSpec& s = specs[i];
            // Each row's cell pointer is aimed at its row in the trueCells matrix allocated just
            // above.
            a.cells[i] = a.trueCells[i];
            AlignRow& r = a.rows[i];
            r.seq = nullptr;
            r.seqId = s.seqId;
            // A negative dupIdx resolves to i, so representatives point at themselves, as the
            // duplicate checks in AlignmentTest expect.
            r.dupIdx = s.dupIdx < 0 ? i : s.dupIdx;
            r.dupCount = s.dupCount;
            r.isReverse = s.reverse;
            r.isRef = hasRef && i == 0;
            // startCol is the first non-blank column and endCol is one past the last. For row 2, "
            // GTACGTTT-TACGTA   " gives startCol 2 and endCol 17.
            r.startCol = (int)s.text.find_first_not_of(' ');
            r.endCol = (int)s.text.find_last_not_of(' ') + 1;
            r.seqStart = s.seqStart;
            // Gap cells carry the position of the next base.
            int pos = s.seqStart;
            for (int c = 0; c < nc; c++) {
                AlignCell& cell = a.cells[i][c];
                cell.base = s.text[c];
                // Cells outside the row keep their blank base but get no seqPos.
                if (c < r.startCol || c >= r.endCol) continue;
                cell.seqPos = pos;
                if (s.text[c] != '-') {
                    // seqEnd ends as the position of the last base. Row 2 runs in reverse from 40
                    // over 14 bases (column 10 is a gap), so it ends at 27, the number printed
                    // after its line.
                    r.seqEnd = pos;
                    pos += s.reverse ? -1 : 1;
                }
            }
        }
    }
};

// Reference row 0 starts at 101, so variant columns 8 and 9 are reference positions 109 and 110.
// There is one forward and one reverse variant read, two in all.
VarStats variant() {
    VarStats s;
    s.nameText = chordworld::sb("chr1");
    s.startPos = 109;
    s.endPos = 110;
    s.firstText = chordworld::sb("AC");
    s.secondText = chordworld::sb("TT");
    s.spanStartCol = 8;
    s.spanEndCol = 9;
    s.fwdCount = 1;
    s.revCount = 1;
    // Distinct annotation texts g1..g6 let the tests see exactly which fields each setting adds to
    // the line.
    stringbuffer* annots[] = {&s.annotText1, &s.annotText2, &s.annotText3,
                              &s.annotText4, &s.annotText5, &s.annotText6};
    for (int i = 0; i < 6; i++) *annots[i] = chordworld::sb("g" + std::to_string(i + 1));
    s.regionText = chordworld::sb("target1");
    return s;
}

// Runs Alignment::varPrint into a captured stream and returns the text. An endCol of -1 is passed
// through unchanged, and the return value is stored only when result is non-null.
std::string varPrint(Alignment& a, const VarStats& s, const std::vector<int>& varRows, bool lineOnly,
                     bool repsOnly = false, bool byId = false, int startCol = 0, int endCol = -1,
                     bool* result = nullptr) {
    return capture([&](FILE* fp) {
        bool r = a.varPrint(fp, startCol, endCol, 0, repsOnly, false, byId, varRows, s, Pattern(), lineOnly);
        if (result) *result = r;
    });
}

// Heads of the row lines.
std::string refHead(int pos, char strand) { return "reference" + blanks(19) + std::to_string(pos) + strand + " "; }
// The position is right-aligned in nine characters. For example, "40" gets seven blanks before it.
std::string idHead(int id, const std::string& pos, char strand) {
    return std::to_string(id) + blanks(14) + " " + blanks(9 - (int)pos.size()) + pos + strand + " ";
}
// Matches the width of refHead, 33 characters, so the consensus line's bases line up with the row
// bases.
const std::string CONS_HEAD = "Consensus:" + blanks(5) + blanks(7) + blanks(8) + "1" + blanks(2);

TEST(AlignmentReports, VariantLineAndOneGroupDisplay) {
    Layout l(CONS, defaultRows(), true);
    bool result = false;
    // No variant rows are given, so the display is a single group headed by the consensus line.
    const std::string out = varPrint(l.a, variant(), {}, false, false, false, 0, -1, &result);
    // Depth 3 counts rows 1 to 3, and 2 variant reads out of 3 give 67%. The all-gap column 10 is
    // left out of every line, so 20 columns print as 19. Row 8 is not shown, while its duplicate
    // row 9 is.
    const std::string expected =
        ">chr1\t109\t110\tAC\tTT\t3\t67%\n\n" + CONS_HEAD + "........TT........-" + " 19\n\n" +
        refHead(101, '+') + "ACGTACGTACTACGTACGT 119\n" +
        idHead(5, "1", '+') + "ACGTACGTTTTACGTACGT 19\n" +
        idHead(6, "40", '-') + "  GTACGTTTTACGTA    27\n" +
        idHead(7, "10", '+') + "   TACGTACTACG      20\n" +
        idHead(9, "1", '+') + "ACGTACGTTTTACGTACGT 19\n" + "\n";
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(result);
}

TEST(AlignmentReports, TwoGroupsWithMarkers) {
    Layout l(CONS, defaultRows(), true);
    VarStats s = variant();
    s.markStartCol = 8;
    s.markEndCol = 10;
    // Rows 1 and 2 form the "Reads with Difference" group. With repsOnly, duplicate row 5 is left
    // out of "Other Reads".
    const std::string out = varPrint(l.a, s, {1, 2}, false, /*repsOnly=*/true);
    // The 33 blanks skip the row head. The stars sit under columns 8 and 9, so markEndCol 10 is
    // exclusive.
    const std::string marker = blanks(33) + "        **\n";
    const std::string expected =
        ">chr1\t109\t110\tAC\tTT\t3\t67%\n\n"
        "Reads with Difference:\n" +
        refHead(101, '+') + "ACGTACGTACTACGTACGT 119\n" + marker +
        idHead(5, "1", '+') + "ACGTACGTTTTACGTACGT 19\n" +
        idHead(6, "40", '-') + "  GTACGTTTTACGTA    27\n" + marker + "\n" +
        "Other Reads:\n" + marker +
        idHead(7, "10", '+') + "   TACGTACTACG      20\n" + marker + "\n";
    EXPECT_EQ(out, expected);
}

TEST(AlignmentReports, TwentyTwoFieldLine) {
    Layout l(CONS, defaultRows(), true);
    // Depth 3 (rows 1-3), 2 forward; rows 1 and 2 carry the variant; rows
    // 1, 3 and 5 span it forward, row 2 reverse.
    const std::string fields = "chr1\t109\t110\tAC\tTT\tg1\tg2\tg3\t3\tg4\tg5\tg6\t1\t1\t2\t1\t1\t1\t3\t1\t0\t109";
    bool result = true;
    // In line-only mode the test expects a false result even though the frequency is 67%.
    EXPECT_EQ(varPrint(l.a, variant(), {1, 2}, true, false, false, 0, -1, &result), fields + "\n");
    EXPECT_FALSE(result);
    // With targets set, the region text is appended as a 23rd field.
    l.a.hasTargets = true;
    EXPECT_EQ(varPrint(l.a, variant(), {1, 2}, true), fields + "\ttarget1\n");
}

// Reads spanning the variant, all representatives and forward.
std::vector<RowSpec> spanningReads(int n) {
    std::vector<RowSpec> rows;
    // Every read spans all 20 columns with no gap, has its own id from 1, and starts at position
    // 1.
    for (int i = 0; i < n; i++) rows.push_back({i + 1, 1, false, -1, 1, "ACGTACGTTTATACGTACGT"});
    return rows;
}

TEST(AlignmentReports, Frequency) {
    const struct {
        const char* name;
        int reads, fwd, rev;
        const char* depthAndFreq;
        bool result;
    } cases[] = {
        {"9.6 % prints as 10 % but is below 10", 125, 8, 4, "125\t10%", false},
        {"exactly 10 %", 10, 1, 0, "10\t10%", true},
        {"0.4975 % rounds down", 201, 1, 0, "201\t0%", false},
        {"more variant reads than spanning reads", 3, 5, 2, "7\t100%", true},
        {"no read at the position", 0, 0, 0, "0\t0%", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout l(CONS, spanningReads(c.reads), false);
        VarStats s = variant();
        s.fwdCount = c.fwd;
        s.revCount = c.rev;
        // Starting from the opposite of the expected value shows that varPrint really writes the
        // result.
        bool result = !c.result;
        const std::string out = varPrint(l.a, s, {}, false, false, false, 0, -1, &result);
        // Only the variant line is compared. The rest of the display is not checked here.
        EXPECT_EQ(out.substr(0, out.find('\n')), std::string(">chr1\t109\t110\tAC\tTT\t") + c.depthAndFreq);
        EXPECT_EQ(result, c.result);
    }
    // Depth below the variant count: the strand depths become the variant's.
    Layout l(CONS, spanningReads(3), false);
    VarStats s = variant();
    s.fwdCount = 5;
    s.revCount = 2;
    const std::string line = varPrint(l.a, s, {}, true);
    // In the 22-field line, the depth becomes 7 and the forward and reverse depths become the
    // variant's own 5 and 2.
    EXPECT_NE(line.find("\t7\tg4\tg5\tg6\t5\t2\t5\t2\t0\t0\t3\t0\t"), std::string::npos) << line;

    // An empty Alignment with a null file is expected to return false.
    Alignment a;
    EXPECT_FALSE(a.varPrint(nullptr, 0, -1, 0, false, false, false, {}, s, Pattern(), false));
}

TEST(AlignmentReports, ProjectSettingsWidenTheLine) {
    testsupport::TempDir dir;
    // One Context and SeqCache are shared by every case. Each loop pass sets all three settings,
    // so no case inherits another's values.
    Context ctx(dir.path(), "mapping", false, true, false);
    SeqCache store(&ctx, false);
    const struct {
        const char* name;
        bool extended;
        const char* annotationFile;
        const char* snpFile;
        const char* tail;
    } cases[] = {
        {"plain", false, "", "", ""},
        {"annotation file", false, "genes.txt", "", "\tg1\tg2\tg3\tg4\tg5\tg6"},
        {"known-SNP file", false, "", "snps.txt", "\tg1\tg2\tg3\tg4\tg5\tg6"},
        {"extended columns", true, "", "", "\tg1\tg2\tg3\tg4\tg5\tg6\t1\t1\t2\t1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ctx.extendedReportColumns = c.extended;
        ctx.annotationFile = c.annotationFile;
        ctx.knownSNPFile = c.snpFile;
        Layout l(CONS, defaultRows(), true);
        // Each fresh layout is given the shared cache before printing.
        l.a.seqCache = &store;
        const std::string out = varPrint(l.a, variant(), {}, false);
        // Either an annotation or a known-SNP file adds g1..g6. Extended columns add g1..g6 and
        // then four counts.
        EXPECT_EQ(out.substr(0, out.find('\n')), std::string(">chr1\t109\t110\tAC\tTT\t3\t67%") + c.tail);
    }
}

// The consensus line's label and numbers.
TEST(AlignmentReports, ConsensusNumbering) {
    testsupport::TempDir dir;
    Context ctx(dir.path(), "mapping", false, true, false);
    SeqCache store(&ctx, false);
    // Window 4..15: column 10 is hidden, 11 bases are shown.
    const auto line = [](const std::string& label, int first, int last) {
        char head[64];
        // The label is left-aligned in 15 characters, followed by seven blanks and the first
        // number right-aligned in nine.
        snprintf(head, sizeof head, "%-15s       %9d  ", label.c_str(), first);
        return head + std::string("....TT..... ") + std::to_string(last);
    };
    const struct {
        const char* name;
        bool mapping, cdnaAssembly;
        int contigNum, consPosBase, countFromCol;
        std::string line;
    } cases[] = {
        {"columns from 1", true, false, -2, -2, 0, line("Consensus:", 5, 15)},
        {"mapping: bases before the window", true, false, 7, 1000, 0, line("contig00007", 1004, 1014)},
        {"assembly, counted from a later column", false, false, 7, 1000, 6, line("contig00007", 998, 1008)},
        {"assembly, counted from an earlier column", false, false, 7, 1000, 2, line("contig00007", 1002, 1012)},
        {"assembly in cDNA mode: the name", false, true, 7, -2, 0, line("chr1", 5, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ctx.projectKind = c.mapping ? Context::MAPPING_PROJECT : Context::ASSEMBLY_PROJECT;
        ctx.cDNAMode = c.cdnaAssembly;
        Layout l(CONS, defaultRows(), true);
        l.a.seqCache = &store;
        l.a.isMapping = c.mapping;
        VarStats s = variant();
        s.contigNum = c.contigNum;
        s.consPosBase = c.consPosBase;
        s.countFromCol = c.countFromCol;
        // This call asks for columns 4 to 16.
        const std::string out = varPrint(l.a, s, {}, false, false, false, 4, 16);
        // Skips the variant line and the blank line after it to reach the consensus line.
        const size_t from = out.find("\n\n") + 2;
        EXPECT_EQ(out.substr(from, out.find('\n', from) - from), c.line);
    }
}

TEST(AlignmentReports, RowHeads) {
    Layout l(CONS, defaultRows(), true);
    Sequence seq;
    seq.accno = chordworld::sb("READ_WITH_A_LONG_NAME");
    // With a sequence attached, the row head shows its accno instead of the id.
    l.a.rows[1].seq = &seq;
    std::string out = varPrint(l.a, variant(), {}, false);
    // The accno is cut to 15 characters and followed by the duplicate count, here 2 for rows 1 and
    // 5.
    EXPECT_NE(out.find("\nREAD_WITH_A_LON (2)  " + blanks(9) + "1+ ACGT"), std::string::npos) << out;
    l.a.rows[1].dupCount = 1;
    out = varPrint(l.a, variant(), {}, false);
    // With a dupCount of 1, five blanks take the place of the " (2)  " tag.
    EXPECT_NE(out.find("\nREAD_WITH_A_LON " + blanks(5) + blanks(9) + "1+ ACGT"), std::string::npos) << out;
    out = varPrint(l.a, variant(), {}, false, false, /*byId=*/true);
    // byId brings back the numeric head even when a sequence is attached.
    EXPECT_NE(out.find("\n" + idHead(5, "1", '+') + "ACGT"), std::string::npos) << out;
}

TEST(AlignmentReports, StructuralDisplay) {
    Layout l(CONS, defaultRows(), true);
    VarStats s = variant();
    s.markStartCol = 8;
    s.markEndCol = 110;  // a reference position: column 9
    SVpointCluster cluster;
    SVstats sv;
    sv.pointCluster = &cluster;
    // The svPrint row head also totals 33 characters before the bases.
    const auto head = [](const std::string& pos, char strand) {
        return "reference" + blanks(13) + blanks(9 - (int)pos.size()) + pos + strand + " ";
    };
    const std::string marker = blanks(59) + "        **\n";
    const std::string svCons = CONS_HEAD + "........TT........- 20\n\n";

    // Two groups: rows drawn by membership alone, without the span test.
    stringbuffer out;
    // Row 1 carries the difference, and rows 4 and 5 are the other reads. svPrint returns 1 and
    // fills the cluster's summary.
    EXPECT_EQ(l.a.svPrint(out, 0, -1, 0, false, false, false, {1}, s, Pattern(), false, &sv, {4, 5}, false), 1);
    EXPECT_NE(cluster.summaryText, nullptr);
    EXPECT_EQ(std::string(out.getText(), out.getLen()),
              "Reads with Difference:\n" + head("101", '+') + "ACGTACGTACTACGTACGT 119\n" + marker +
                  idHead(5, "1", '+') + "ACGTACGTTTTACGTACGT 19\n" + marker + "\n" + "Other Reads:\n" + marker +
                  idHead(8, "1", '+') + "ACGTACGTACTA        12\n" + idHead(9, "1", '+') +
                  "ACGTACGTTTTACGTACGT 19\n" + marker + "\n");

    // The other-reads group first; every row headed "reference"; indented.
    sv.pairFirst = true;
    out.clear();
    // A start column of -3 adds two characters of indent before each row's bases and before the
    // stars. Only the other-reads row at index 3 is listed.
    l.a.svPrint(out, -3, -1, 0, false, false, true, {1}, s, Pattern(), false, &sv, {3}, false);
    EXPECT_EQ(std::string(out.getText(), out.getLen()),
              "Other Reads:\n" + marker.substr(0, 59) + "  " + marker.substr(59) + head("10", '+') + "  " +
                  "   TACGTACTACG      20\n" + blanks(61) + "        **\n" + "\n" + "Reads with Difference:\n" +
                  head("101", '+') + "  ACGTACGTACTACGTACGT 119\n" + blanks(61) + "        **\n" + head("1", '+') +
                  "  ACGTACGTTTTACGTACGT 19\n" + blanks(61) + "        **\n" + "\n");

    // The first row alone, one group, no summary.
    SVpointCluster untouched;
    sv.pointCluster = &untouched;
    sv.pairFirst = false;
    out.clear();
    // With no other rows and the final flag set, only the consensus and the first row are printed,
    // and the summary is not built.
    l.a.svPrint(out, 0, -1, 0, false, false, false, {1}, s, Pattern(), false, &sv, {}, true);
    EXPECT_EQ(untouched.summaryText, nullptr);
    EXPECT_EQ(std::string(out.getText(), out.getLen()), svCons + head("101", '+') + "ACGTACGTACTACGTACGT 119\n\n");

    // Summary only: the summary, no display.
    out.clear();
    // The summary-only flag makes svPrint return 0, write nothing to out, and still build the
    // summary.
    EXPECT_EQ(l.a.svPrint(out, 0, -1, 0, false, false, false, {1}, s, Pattern(), true, &sv, {}, false), 0);
    EXPECT_NE(untouched.summaryText, nullptr);
    EXPECT_EQ(out.getLen(), 0);
}

}  // namespace
