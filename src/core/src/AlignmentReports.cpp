// Variant lines, and the text displays of the reads around a variant or a
// structural variant: a consensus line, the reads in one or two groups and a
// marker line under the variant's columns.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Alignment.h"
#include "Context.h"
#include "SVfalsePair.h"
#include "SVpointMgr.h"
#include "SVtext.h"
#include "SeqCache.h"
#include "Sequence.h"
#include "VarStats.h"

namespace {

// Columns per display block; longer windows are printed in blocks.
const int MAX_BLOCK_WIDTH = 1000000;
// A read must reach this many columns past each side of the variant.
const int SPAN_MARGIN = 5;
// Indent of a marker line: the width of a row head, or of a wider one.
const int MARKER_INDENT_REPS = 33;
const int MARKER_INDENT_ALL = 59;

// Half-open span: startCol covered, endCol not.
bool covers(const AlignRow& r, int col) { return r.startCol <= col && col < r.endCol; }

bool spansVariant(const AlignRow& r, const VarStats& s) {
    // With span 20..22, a row over columns 15..28 spans it: 15+5 <= 20 and 22+5 <= 28.
    return r.startCol + SPAN_MARGIN <= s.spanStartCol && s.spanEndCol + SPAN_MARGIN <= r.endCol;
}

// A blank stands for a column outside the row.
bool isBase(char c) { return c != '-' && c != ' '; }

void appendBlanks(stringbuffer& out, int n) {
    for (int i = 0; i < n; i++) out.append(' ');
}

void appendText(stringbuffer& out, const char* text) { out.append(text, (int)strlen(text)); }

// Row flags by row index; indexes outside the alignment are ignored.
std::vector<char> rowFlags(const std::vector<int>& rowList, int numRows) {
    std::vector<char> flags((size_t)numRows, 0);
    for (int r : rowList)
        if (r >= 0 && r < numRows) flags[(size_t)r] = 1;
    return flags;
}

// The title is printed only when there are two groups.
struct ReadGroup {
    const char* title;
    std::vector<int> rows;
};

// The display layout shared by the variant and structural-variant printers.
class ReadDisplay {
public:
    // Holds references only, so the alignment, stats and buffer must outlive the display.
    ReadDisplay(const Alignment& a, const VarStats& stats, stringbuffer& out) : a(a), stats(stats), out(out) {}

    bool structural = false;        // the structural-variant form
    bool repsOnly = false;          // only duplicate representatives decide (and, for variants, are drawn)
    bool byId = false;              // rows headed by sequence id
    bool refLabel = false;          // structural: every row headed "reference"
    bool spanHidesColumns = true;   // only reads spanning the variant decide the shown columns
    int indent = 0;                 // blanks after each line's head
    int markEnd = -2;               // end (exclusive) of the marker
    std::string label;              // of the consensus line
    std::vector<ReadGroup> groups;  // one or two

    void print(int start, int end) {
        // hasRef is cached here before any block, so blocks must be drawn through print.
        end = std::min(end, a.numCols);
        const int width = std::min(end - start, MAX_BLOCK_WIDTH);
        if (width <= 0) return;
        hasRef = a.hasRefRow();
        for (int b = start; b < end; b += width) {
            if (b != start) appendText(out, "--------------------------\n\n");
            _block(b, std::min(b + width, end));
        }
    }

private:
    void _block(int b, int e) {
        // Shown columns are recomputed per block from the deciding rows.
        _markShown(b, e);
        const bool oneGroup = groups.size() == 1;
        for (size_t g = 0; g < groups.size(); g++) {
            if (!oneGroup) appendText(out, groups[g].title);
            // With two groups the consensus line is printed only when there is no reference; row
            // 0, the reference, then heads the first group instead.
            if (g == 0 && (oneGroup || !hasRef)) _consensusLine(b, e, oneGroup);
            bool marked = false;
            for (int r : groups[g].rows) {
                if (!_drawn(r, b, e)) continue;
                // In a two-group display, marker lines are printed before the first drawn row
                // other than row 0 and again after the group, when the variant has a marker.
                if (!oneGroup && r != 0 && !marked && stats.markStartCol != -2) {
                    _markerLine(b, e);
                    marked = true;
                }
                _rowLine(r, b, e);
            }
            if (marked) _markerLine(b, e);
            out.append('\n');
        }
    }

    bool _decides(int r) const {
        const AlignRow& row = a.rows[r];
        // repsOnly limits to representatives; spanHidesColumns limits to reads spanning the
        // variant.
        return (!repsOnly || row.dupIdx == r) && (!spanHidesColumns || spansVariant(row, stats));
    }

    bool _drawn(int r, int b, int e) const {
        // Structural displays draw every listed row, even ones not overlapping the block.
        if (structural) return true;
        const AlignRow& row = a.rows[r];
        return (!repsOnly || row.dupIdx == r) && row.startCol < e && b < row.endCol && spansVariant(row, stats);
    }

    // A column is shown when a deciding row holds a base there.
    void _markShown(int b, int e) {
        // Flags are indexed by column minus the block start.
        shown.assign((size_t)(e - b), 0);
        for (int r = 0; r < a.numRows; r++) {
            if (!_decides(r)) continue;
            const AlignRow& row = a.rows[r];
            for (int c = std::max(b, row.startCol); c < std::min(e, row.endCol); c++)
                if (isBase(a.cells[r][c].base)) shown[(size_t)(c - b)] = 1;
        }
    }

    bool _shown(int b, int c) const { return shown[(size_t)(c - b)] != 0; }

    // A blank outside the reference's span, so it never equals a consensus base.
    char _refChar(int c) const { return hasRef && covers(a.rows[0], c) ? a.cells[0][c].base : ' '; }

    // Upper-case consensus bases before column b that the numbering counts.
    int _basesBefore(int b) const {
        // Mapping projects count from column 0; otherwise the count runs between countFromCol and
        // b and is negative when b lies before it. countFromCol 10, b 4, upper case at 4..9 gives
        // -6.
        int from = 0, to = b, sign = 1;
        if (!a.isMapping) {
            from = std::min(stats.countFromCol, b);
            to = std::max(stats.countFromCol, b);
            sign = b < stats.countFromCol ? -1 : 1;
        }
        from = std::max(from, 0);
        to = std::min(to, a.numCols);
        int n = 0;
        for (int c = from; c < to; c++)
            if (isupper((unsigned char)a.cols[c].consBase)) n++;
        return sign * n;
    }

    void _consensusLine(int b, int e, bool oneGroup) {
        // Structural displays and a consPosBase of -2 number the line by column; otherwise by
        // consensus base.
        const bool ownNumbers = structural || stats.consPosBase == -2;
        const int before = ownNumbers ? 0 : _basesBefore(b);
        svAppendf(out, "%-15s       %9d  ", label.c_str(), ownNumbers ? b + 1 : stats.consPosBase + before);
        appendBlanks(out, indent);
        int counted = 0, printed = 0;
        for (int c = b; c < e; c++) {
            if (!_shown(b, c)) continue;
            char ch = a.cols[c].consBase;
            // A lower-case consensus is no call when all reads are shown together.
            if (oneGroup && !byId && islower((unsigned char)ch)) ch = '-';
            if (ch != '-') counted++;
            printed++;
            // A consensus base equal to the reference prints as '.'.
            out.append(hasRef && ch == _refChar(c) ? '.' : ch);
        }
        int last;
        // consPosBase 200 with 3 bases before and 10 counted gives a head of 203 and a tail of
        // 212.
        if (structural) last = e;
        else if (stats.consPosBase == -2) last = b + printed;
        else last = stats.consPosBase + before + counted - 1;
        svAppendf(out, " %d\n\n", last);
    }

    void _markerLine(int b, int e) {
        appendBlanks(out, (repsOnly ? MARKER_INDENT_REPS : MARKER_INDENT_ALL) + indent);
        // One character per shown column up to markEnd: blank before markStartCol, '*' from it on;
        // a markEnd of -2 prints no characters.
        for (int c = b; c < e && c < markEnd; c++) {
            if (!_shown(b, c)) continue;
            out.append(c < stats.markStartCol ? ' ' : '*');
        }
        out.append('\n');
    }

    void _rowLine(int r, int b, int e) {
        const AlignRow& row = a.rows[r];
        const int step = row.isReverse ? -1 : 1;
        const char strand = row.isReverse ? '-' : '+';
        // pos starts at seqStart and moves one step per base before the block, in the read's
        // direction.
        int pos = row.seqStart;
        for (int c = row.startCol; c < b && c < row.endCol; c++)
            if (isBase(a.cells[r][c].base)) pos += step;

        const bool isRefRow = hasRef && r == 0;
        if (structural && (isRefRow || refLabel)) {
            svAppendf(out, "reference             %9d%c ", pos, strand);
        } else if (isRefRow) {
            svAppendf(out, "reference%22d%c ", pos, strand);
        } else if (!row.seq || byId) {
            svAppendf(out, "%-15d %9d%c ", row.seqId, pos, strand);
        } else {
            char dups[16] = "";
            // A row with several copies shows the copy count, such as "(3)", after its accession.
            if (row.dupCount > 1) snprintf(dups, sizeof(dups), "(%d)", row.dupCount);
            svAppendf(out, "%-15.15s %-5s %9d%c ", row.seq->accno.c_str(), dups, pos, strand);
        }
        appendBlanks(out, indent);
        for (int c = b; c < e; c++) {
            const char base = covers(row, c) ? a.cells[r][c].base : ' ';
            // Hidden columns still move the position, so the last one printed
            // is the read's true position.
            if (isBase(base)) pos += step;
            if (_shown(b, c)) out.append(base);
        }
        // pos is one step past the last base, so pos - step is that base's position.
        svAppendf(out, " %d\n", pos - step);
    }

    const Alignment& a;
    const VarStats& stats;
    stringbuffer& out;
    bool hasRef = false;
    std::vector<char> shown;  // by column of the block
};

// Reads carrying the variant (with the reference row), then the rest.
void splitRows(const Alignment& a, const std::vector<char>& isVar, const std::vector<char>* isOther,
               ReadGroup& withDiff, ReadGroup& others) {
    // Row 0 goes with the variant reads when it is the reference; the other rows go to others only
    // when isOther is absent or flags them.
    const bool hasRef = a.hasRefRow();
    for (int r = 0; r < a.numRows; r++) {
        if (isVar[(size_t)r] || (hasRef && r == 0))
            withDiff.rows.push_back(r);
        else if (!isOther || (*isOther)[(size_t)r])
            others.rows.push_back(r);
    }
}

}  // namespace

bool Alignment::varPrint(FILE* fp, int startCol, int endCol, int, bool repsOnly, bool, bool byId,
                         const std::vector<int>& varRows, const VarStats& stats,
                         const std::vector<std::pair<int, char> >&, bool lineOnly) {
    if (!fp) return false;
    const int start = std::max(startCol, 0);
    const int end = endCol < 0 ? numCols : endCol;
    const bool hasRef = hasRefRow();
    const std::vector<char> isVar = rowFlags(varRows, numRows);

    int depth = 0, depthFwd = 0, depthRev = 0;
    int varRowFwd = 0, varRowRev = 0, spanFwd = 0, spanRev = 0;
    // Only reads spanning the variant count, the reference row excluded: depth and its strand
    // split count representatives, varRow counts flagged rows and span counts all spanning rows.
    for (int r = hasRef ? 1 : 0; r < numRows; r++) {
        const AlignRow& row = rows[r];
        if (!spansVariant(row, stats)) continue;
        const bool rev = row.isReverse != 0;
        if (row.dupIdx == r) {
            depth++;
            (rev ? depthRev : depthFwd)++;
        }
        if (isVar[(size_t)r]) (rev ? varRowRev : varRowFwd)++;
        (rev ? spanRev : spanFwd)++;
    }
    const int varFwd = stats.fwdCount, varRev = stats.revCount;
    // Counts in stats above the counted depth replace it, so the frequency never exceeds 100%.
    if (depth < varFwd + varRev) {
        depth = varFwd + varRev;
        depthFwd = varFwd;
        depthRev = varRev;
    }
    // No read at the position: no frequency, rather than a division by zero.
    const double frequency = depth > 0 ? (varFwd + varRev) * 100.0 / depth : 0.0;

    Context* ctx = seqCache ? seqCache->context : nullptr;
    // The line form prints one tab-separated record and always returns false.
    if (lineOnly) {
        fprintf(fp, "%s\t%d\t%d\t%s\t%s\t%s\t%s\t%s\t%d\t%s\t%s\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d",
                stats.nameText.c_str(), stats.startPos, stats.endPos, stats.firstText.c_str(),
                stats.secondText.c_str(), stats.annotText1.c_str(), stats.annotText2.c_str(),
                stats.annotText3.c_str(), depth, stats.annotText4.c_str(), stats.annotText5.c_str(),
                stats.annotText6.c_str(), varFwd, varRev, depthFwd, depthRev, varRowFwd, varRowRev, spanFwd,
                spanRev, numRows > 0 ? rows[0].seqId : -2, stats.startPos);
        if (hasTargets) fprintf(fp, "\t%s", stats.regionText.c_str());
        fputc('\n', fp);
        return false;
    }

    // Adding 0.49 before truncation rounds the frequency: 5 variant reads at depth 40 give 12.5%,
    // printed as 12.
    fprintf(fp, ">%s\t%d\t%d\t%s\t%s\t%d\t%d%%", stats.nameText.c_str(), stats.startPos, stats.endPos,
            stats.firstText.c_str(), stats.secondText.c_str(), depth, (int)(frequency + 0.49));
    if (hasRef && ctx) {
        if (ctx->extendedReportColumns || !ctx->annotationFile.empty() || !ctx->knownSNPFile.empty())
            fprintf(fp, "\t%s\t%s\t%s\t%s\t%s\t%s", stats.annotText1.c_str(), stats.annotText2.c_str(),
                    stats.annotText3.c_str(), stats.annotText4.c_str(), stats.annotText5.c_str(),
                    stats.annotText6.c_str());
        if (ctx->extendedReportColumns) fprintf(fp, "\t%d\t%d\t%d\t%d", varFwd, varRev, depthFwd, depthRev);
    }
    if (hasTargets) fprintf(fp, "\t%s", stats.regionText.c_str());
    fputs("\n\n", fp);

    // The display is built in a buffer and written with one fwrite.
    stringbuffer text(4096);
    ReadDisplay display(*this, stats, text);
    display.repsOnly = repsOnly;
    display.byId = byId;
    display.markEnd = stats.markEndCol;
    // contigNum -2 gives "Consensus:"; otherwise a zero-padded number, contig 7 giving
    // "contig00007", except in assembly cDNA mode, which uses the variant's name.
    if (stats.contigNum == -2) {
        display.label = "Consensus:";
    } else if (ctx && ctx->projectKind == Context::ASSEMBLY_PROJECT && ctx->cDNAMode) {
        display.label = stats.nameText.c_str();
    } else {
        char name[32];
        snprintf(name, sizeof(name), "contig%05d", stats.contigNum);
        display.label = name;
    }
    // Without variant rows all rows form one untitled group; otherwise variant reads come first,
    // then the others.
    if (varRows.empty()) {
        display.groups.push_back(ReadGroup{"", {}});
        for (int r = 0; r < numRows; r++) display.groups[0].rows.push_back(r);
    } else {
        display.groups.push_back(ReadGroup{"Reads with Difference:\n", {}});
        display.groups.push_back(ReadGroup{"Other Reads:\n", {}});
        splitRows(*this, isVar, nullptr, display.groups[0], display.groups[1]);
    }
    display.print(start, end);
    fwrite(text.getText(), 1, (size_t)text.getLen(), fp);
    // True when the variant's frequency is at least 10%.
    return frequency >= 10.0;
}

int Alignment::svPrint(stringbuffer& out, int startCol, int endCol, int, bool repsOnly, bool, bool refLabel,
                       const std::vector<int>& varRows, const VarStats& stats,
                       const std::vector<std::pair<int, char> >&, bool summaryOnly, const SVstats* sv,
                       const std::vector<int>& otherRows, bool firstRowOnly) {
    // Cluster summaries run first unless only the first row is wanted; a pair is summarized only
    // when it is not pairFirst.
    if (!firstRowOnly && sv) {
        if (!sv->isPair) {
            if (sv->pointCluster) sv->pointCluster->summary(seqCache);
        } else if (!sv->pairFirst && sv->pairCluster) {
            sv->pairCluster->summary(seqCache, nullptr, nullptr);
        }
    }
    // summaryOnly returns 0 after the summaries and draws nothing.
    if (summaryOnly) return 0;

    const int start = std::max(startCol, 0);
    const int end = endCol < 0 ? numCols : endCol;
    ReadDisplay display(*this, stats, out);
    display.structural = true;
    display.repsOnly = repsOnly;
    display.refLabel = refLabel;
    // With structural stats every deciding row may show columns, spanning or not.
    display.spanHidesColumns = sv == nullptr;
    // A startCol below -1 becomes an indent: -4 gives 3 blanks, and drawing starts at column 0.
    display.indent = startCol < -1 ? -startCol - 1 : 0;
    display.label = "Consensus:";
    // The marker's end is given as a reference position.
    int col;
    if (stats.markStartCol != -2)
        display.markEnd = getColFromRefPos(stats.markEndCol, start, col) ? col + 1 : stats.markEndCol;

    if (firstRowOnly || varRows.empty()) {
        display.groups.push_back(ReadGroup{"", {}});
        if (firstRowOnly) {
            // firstRowOnly draws row 0 alone, even with variant rows.
            if (numRows > 0) display.groups[0].rows.push_back(0);
        } else {
            for (int r = 0; r < numRows; r++) display.groups[0].rows.push_back(r);
        }
    } else {
        ReadGroup withDiff{"Reads with Difference:\n", {}}, others{"Other Reads:\n", {}};
        const std::vector<char> isVar = rowFlags(varRows, numRows);
        const std::vector<char> isOther = rowFlags(otherRows, numRows);
        splitRows(*this, isVar, &isOther, withDiff, others);
        // For pairFirst the other reads are drawn before the reads with the difference.
        if (sv && sv->pairFirst) {
            display.groups.push_back(others);
            display.groups.push_back(withDiff);
        } else {
            display.groups.push_back(withDiff);
            display.groups.push_back(others);
        }
    }
    display.print(start, end);
    return 1;
}
