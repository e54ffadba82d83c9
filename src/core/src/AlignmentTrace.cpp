// The consensus trace and the signal statistics of an alignment.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <string>

#include <unistd.h>

#include "Alignment.h"
#include "ConsensusTrace.h"
#include "Failure.h"
#include "stringbuffer.h"

namespace {

// Used as an exclusive end in snapshotTracedGroup (last + 40) but as last + 40 + 1 when counting
// row mismatches in printTracedGroup.
const int WIDE_MARGIN = 40;       // columns shown around a traced group
// Becomes nextCol once checkcons.txt yields an empty line; a new line is read only when a column
// id exceeds nextCol, so past this value reading normally stops.
const int NO_MORE_TRACES = 1000000000;
const int MAX_STARS = 80;

// Trace state shared by every consensus of the process.
FILE* traceList = nullptr;
// Column id from the last line read from checkcons.txt; starting at -1 means the first call reads
// a line as soon as a column id exceeds -1.
int nextCol = -1;

// A single buffer kept across calls, because a traced group's label is copied from whichever line
// was read last, possibly by an earlier call.
stringbuffer& checkConsLine() {
    static stringbuffer line(128);
    return line;
}

// Quality-weighted mean of signals, 0 without weight.
struct Weighted {
    int count = 0;
    long long qualitySum = 0, weightedSum = 0;
    void add(const CONS_SIGNAL& s) {
        ++count;
        qualitySum += s.quality;
        weightedSum += (long long)s.quality * s.value;
    }
    // Rounds half up: qualities 1 and 2 on values 10 and 11 give (10 + 22) / 3 = 10.67, then +
    // 0.5, so the mean is 11.
    int mean() const { return qualitySum == 0 ? 0 : (int)((double)weightedSum / (double)qualitySum + 0.5); }
};

// endCol is exclusive, so the row must end after `last` to cover the whole group.
bool coversGroup(const AlignRow& r, int col, int last) { return r.startCol <= col && r.endCol > last; }

}  // namespace

// Treats checkcons.txt as an ascending list of column ids to trace, read one line per advance. A
// group is traced when the pending id falls inside its colId range. A line is read only once the
// current column passes the pending id, so callers must visit columns in increasing colId order.
bool selectTracedGroup(const Alignment& a, int col, int last, ConsensusTraceGroup& g) {
    g.traced = false;
    if (!traceList) {
        // Opened on the first call and kept open for all later ones.
        traceList = fopen("checkcons.txt", "r");
        if (!traceList) {
            die("Error:  Unable to open checkcons.txt\n");
            return false;
        }
    }
    stringbuffer& line = checkConsLine();
    if (a.cols[col].colId > nextCol && !feof(traceList) && line.getline(traceList)) {
        int len = line.getLen();
        while (len > 0 && (line.getText()[len - 1] == '\n' || line.getText()[len - 1] == '\r')) --len;
        // Trailing CR/LF are dropped so that a blank line shows up as length 0.
        line.erase(len, line.getLen());
        if (len == 0) {
            nextCol = NO_MORE_TRACES;
        } else {
            const long id = strtol(line.c_str(), nullptr, 10);
            // strtol yields a long, and clamping keeps huge ids from wrapping: 9999999999 becomes
            // INT_MAX. Text without a leading number gives 0.
            nextCol = (int)std::max<long>(std::min<long>(id, INT_MAX), INT_MIN);
        }
    }
    // Both ends are inclusive; the label is the whole current line, id included.
    g.traced = a.cols[col].colId <= nextCol && nextCol <= a.cols[last].colId;
    if (g.traced) g.label.assign(line.c_str(), (size_t)line.getLen());
    return g.traced;
}

// `wide` runs up to WIDE_MARGIN columns on each side, with an exclusive end: col 5, last 7 and 100
// columns give columns 0..46. `count` is the number of non-gap consensus bases in the group.
void snapshotTracedGroup(const Alignment& a, int col, int last, std::string& group, std::string& wide, int& count) {
    wide.clear();
    group.clear();
    count = 0;
    for (int c = std::max(col - WIDE_MARGIN, 0); c < std::min(last + WIDE_MARGIN, a.numCols); ++c)
        wide += a.cols[c].consBase;
    for (int c = col; c <= last; ++c) {
        group += a.cols[c].consBase;
        if (a.cols[c].consBase != '-') ++count;
    }
}

// Prints the before snapshot held in g next to one taken now, then the details of each signal, the
// weighted summaries and the rows over the group.
void printTracedGroup(const Alignment& a, int col, int last, const ConsensusTraceGroup& g, const char* mode,
                      int rowCount, int multiflowCount) {
    std::string groupAfter, wideAfter;
    int after = 0;
    snapshotTracedGroup(a, col, last, groupAfter, wideAfter, after);

    printf("Unique Cols:  %d..%d\n\n", a.cols[col].colId, a.cols[last].colId);
    printf("%s\n", g.label.c_str());
    printf("Difference:  %d..%d  before=%d  after=%d\n %s   %s\n %s   %s\n\n", col, last, g.before, after,
           g.groupBefore.c_str(), g.wideBefore.c_str(), groupAfter.c_str(), wideAfter.c_str());
    printf("Call Mode:  %s\n\n", mode);

    // Sorts a copy, so the alignment's own signal order is left untouched.
    std::vector<CONS_SIGNAL> signals(a.consSignals);
    std::sort(signals.begin(), signals.end(), sigSortFn);
    printf("All signals (%d):  \n", (int)signals.size());
    for (size_t i = 0; i < signals.size(); ++i) {
        const CONS_SIGNAL& s = signals[i];
        const AlignRow& row = a.rows[s.rowIdx];
        int under = 0, over = 0;
        const int from = std::max({row.startCol, 0, col - WIDE_MARGIN});
        const int to = std::min({row.endCol, a.numCols, last + WIDE_MARGIN + 1});
        for (int c = from; c < to; ++c) {
            const char base = a.cells[s.rowIdx][c].base;
            // Cells that match the consensus are skipped; a gap against a consensus base counts as
            // under, and any other differing base counts as over.
            if (base == a.cols[c].consBase) continue;
            if (base == '-')
                ++under;
            else
                ++over;
        }
        printf(" %2d:  %5d (%2d)   %2d   %3d %3d   under=%d  over=%d   seqid=%d\n", (int)i, s.value, s.quality,
               s.group, s.leftCount, s.rightCount, under, over, row.seqId);
    }
    printf("\n");
    printf("Cons Signal:  %.2f\n", a.cols[col].consSignal);
    printf("Row count:  %d\n", rowCount);
    printf("Multiflow count:  %d\n", multiflowCount);
    printf("\n");

    int most = 0;
    for (const CONS_SIGNAL& s : signals) most = std::max(most, s.leftCount + s.rightCount);
    // Skipped when there are no signals or every left+right count is zero.
    if (!signals.empty() && most > 0) {
        // Integer 70% of the largest count: most = 13 gives cut = 91 / 10 = 9.
        const int cut = 7 * most / 10;
        Weighted close;
        for (const CONS_SIGNAL& s : signals)
            if (s.leftCount + s.rightCount >= cut) close.add(s);
        printf("Close Signal:  %d  %d  %d  %d\n", cut, close.count, (int)close.qualitySum, close.mean());
    }
    printf("\n");
    Weighted forward, reverse;
    for (const CONS_SIGNAL& s : signals) (a.rows[s.rowIdx].isReverse ? reverse : forward).add(s);
    printf("Forward Strand:  %d  %d  %d\n", forward.count, (int)forward.qualitySum, forward.mean());
    printf("Reverse Strand:  %d  %d  %d\n", reverse.count, (int)reverse.qualitySum, reverse.mean());
    printf("\n");

    const bool multiflow = std::string(mode) == "Multiflow Mode";
    // A negative firstRow is read as row 0; lastRowEnd is exclusive.
    const int first = a.cols[col].firstRow, end = a.cols[col].lastRowEnd;
    for (int r = first < 0 ? 0 : first; r < end; ++r) {
        const AlignRow& row = a.rows[r];
        if (row.isRef || !coversGroup(row, col, last)) continue;
        // Outside Multiflow Mode, only rows whose group-head cell has snpMode 5 are listed.
        if (a.cells[r][col].snpMode() != 5 && !multiflow) continue;
        printf("  Seq %d: %d   ", row.seqId, a.cells[r][col].flowIdx);
        for (int c = col; c <= last; ++c) printf("%c/%d  ", a.cells[r][c].base, a.cells[r][c].flowIdx);
        printf("\n");
    }
    printf("\n");
    fflush(stdout);
    // The trace pauses for a person at a terminal; a batch run goes on.
    if (isatty(fileno(stdin))) ask(stdout);
}

// Sorts the signals in place, then picks the run of k = n - n/5 consecutive values with the least
// total absolute deviation from its integer mean. count, sum and sumOfSquares describe that run,
// scaled by 0.01. For example, n = 7 gives k = 6 and tries runs starting at 0 and 1. For even n,
// the median is the upper middle value.
void Alignment::computeSignalStats(std::vector<int>& signals, int& count, float& sum, float& sumOfSquares,
                                   float& median) {
    std::sort(signals.begin(), signals.end());
    const int n = (int)signals.size();
    SAFE_ASSERT(n > 0);
    // The tightest run of four fifths of the signals.
    const int k = n - n / 5;
    int best = 0;
    // A run whose spread is 1000000 or more never replaces the start, so best then stays 0.
    long long bestSpread = 1000000;
    for (int i = 0; i <= n - k; ++i) {
        long long total = 0;
        for (int j = i; j < i + k; ++j) total += signals[j];
        const long long mean = total / k;
        long long spread = 0;
        for (int j = i; j < i + k; ++j) spread += std::llabs(signals[j] - mean);
        if (spread < bestSpread) {
            bestSpread = spread;
            best = i;
        }
    }
    median = signals[n / 2] * 0.01f;
    count = k;
    sum = 0;
    sumOfSquares = 0;
    for (int j = best; j < best + k; ++j) {
        const float x = signals[j] * 0.01f;
        sum += x;
        sumOfSquares += x * x;
    }
}

// Writes one line per key, where keys are hundredths printed as tenths (150 prints as 1.5). A gap
// of 11 to 60 is filled with empty bins every 10, so prev 100 and key 140 add 1.1, 1.2 and 1.3.
// Wider gaps get one blank line.
void Alignment::writeSignalHistogram(FILE* fp, const std::map<int, int>& histogram) {
    SAFE_ASSERT(fp != __null);
    int total = 0;
    bool first = true;
    int prev = 0;
    for (const auto& entry : histogram) {
        const int key = entry.first, count = entry.second;
        if (!first) {
            if (key - prev > 60)
                fputs("\n", fp);
            else if (key - prev > 10)
                for (int k = prev + 10; k < key; k += 10) fprintf(fp, "\t%.1f: [0 ]\n", k / 100.0);
        }
        fprintf(fp, "\t%.1f: [%-2d] ", key / 100.0, count);
        const int stars = std::min(std::max(count, 0), MAX_STARS);
        for (int i = 0; i < stars; ++i) fputc('*', fp);
        // TOTAL adds up the stars drawn, so a bin above MAX_STARS adds only 80 to it.
        total += stars;
        if (count > MAX_STARS)
            fprintf(fp, "(%d)\n", count);
        else
            fputs("\n", fp);
        prev = key;
        first = false;
    }
    fprintf(fp, "TOTAL: %d\n\n", total);
}

void Alignment::printSignalDistribution(FILE* fp, int col) {
    SAFE_ASSERT(fp != __null);
    SAFE_ASSERT(col >= 0 && col < numCols);
    fputs("\nSignal Distribution:\n", fp);
    std::map<int, int> histogram;
    // Signals are gathered at the head of the homopolymer group that holds col, not at col itself.
    getSignalsAtCol(histogram, cols[col].nmerStartCol);
    writeSignalHistogram(fp, histogram);
}

void Alignment::getSignalsAtCol(std::map<int, int>& histogram, int col) {
    SAFE_ASSERT(col >= 0 && col < numCols);
    const int first = cols[col].firstRow, end = cols[col].lastRowEnd;
    for (int r = first < 0 ? 0 : first; r < end; ++r) {
        const AlignRow& row = rows[r];
        if (row.isRef || col < row.startCol || col >= row.endCol) continue;
        const AlignCell& cell = cells[r][col];
        // The signals getSignalList lists, binned to the histogram's tenths.
        if (cell.flowIdx == 0 || cell.outsideEndNmer()) continue;
        // Rounds to the nearest 10: signal 104 gives 109 / 10 * 10 = 100, and 105 gives 110.
        ++histogram[(cell.signal + 5) / 10 * 10];
    }
}
