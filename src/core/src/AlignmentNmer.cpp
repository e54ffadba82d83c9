// Homopolymer column groups, the reference's comparison codes and duplicate
// reads of an alignment.
#include <algorithm>
#include <cstdlib>

#include "Alignment.h"
#include "ChordMatrix.h"
#include "Context.h"
#include "Failure.h"
#include "SeqUtil.h"

namespace {

// The value with the largest count; among equal counts the larger value.
int modeOf(const std::vector<std::pair<int, int> >& hist) {
    // Starts from value 0 with count 0, so an empty histogram yields 0, and a tie goes to the
    // larger value whatever the entry order; for {(5,2),(7,2),(3,1)} the result is 7.
    int best = 0, bestCount = 0;
    for (const auto& p : hist)
        if (p.second > bestCount || (p.second == bestCount && p.first > best)) {
            best = p.first;
            bestCount = p.second;
        }
    return best;
}

// Row spans are half-open: startCol is covered, endCol is not.
bool covers(const AlignRow& r, int col) { return r.startCol <= col && col < r.endCol; }

}  // namespace

char Alignment::getReference(int col) const {
    SAFE_ASSERT(col >= 0 && col < numCols);
    // Row 0 is the reference row's slot, so a column outside its span reads as a gap, just as when
    // there is no reference.
    if (!hasRefRow() || !covers(rows[0], col)) return '-';
    return cells[0][col].base;
}

// Linear search: bumps the count of an existing entry for len, or appends (len, 1), so each value
// appears at most once and entries keep first-seen order.
void Alignment::_countInGroup(std::vector<std::pair<int, int> >& hist, int len) {
    for (auto& p : hist)
        if (p.first == len) {
            p.second++;
            return;
        }
    hist.emplace_back(len, 1);
}

void Alignment::_setGroup(int first, int last) {
    // Both bounds are inclusive; a later call over the same columns overwrites earlier bounds.
    for (int c = first; c <= last; c++) {
        cols[c].nmerStartCol = first;
        cols[c].nmerEndCol = last;
    }
}

void Alignment::setNmerCols() {
    const bool hasRef = hasRefRow();

    // Consensus pass: the base code with the largest count wins, and with strict '>' a tie keeps
    // the lower code; a column with no depth gets a gap. A non-gap consensus also replaces
    // chordBase, so the grouping below compares against it.
    for (int c = 0; c < numCols; c++) {
        AlignColumn& col = cols[c];
        if (col.depth <= 0) {
            col.consBase = '-';
            continue;
        }
        int maxi = -1, maxCount = 0;
        for (int k = 0; k < 8; k++)
            if (col.baseCounts[k] > maxCount) {
                maxCount = col.baseCounts[k];
                maxi = k;
            }
        // A column with positive depth but all eight counts zero fails here.
        SAFE_ASSERT(maxi != -1);
        col.consBase = SeqUtil::threeBitsToChar(maxi);
        if (col.consBase != '-' && col.consBase != col.chordBase) col.chordBase = col.consBase;
    }

    // Outside mode 2, groups are runs of columns whose consensus equals the first column's
    // chordBase or is a gap. For consensus "AA-C" the run is 0..2; if column 2's chordBase is not
    // A it is split off as 2..2 with zero lengths, leaving 0..1 as the group.
    if (alignMode != 2) {
        int e = 0;
        while (e < numCols) {
            const char base = cols[e].chordBase;
            int refCount = 0, consCount = 0, l = e;
            while (l < numCols && (cols[l].consBase == base || cols[l].consBase == '-')) {
                if (hasRef && getReference(l) != '-') refCount++;
                if (cols[l].consBase != '-') consCount++;
                l++;
            }
            const int runEnd = std::max(l - 1, e);
            int k = runEnd;
            while (k > e && cols[k].consBase == '-' && cols[k].chordBase != base) k--;
            // Lengths are stored only on a group's first column; with a reference both lengths are
            // the count of reference bases, gap-consensus columns included.
            cols[e].consNmerLen = hasRef ? refCount : consCount;
            cols[e].refNmerLen = hasRef ? refCount : 0;
            _setGroup(e, k);
            if (k < runEnd) {
                _setGroup(k + 1, runEnd);
                cols[k + 1].consNmerLen = cols[k + 1].refNmerLen = 0;
            }
            e = runEnd + 1;
        }
        return;
    }

    // Reference homopolymer numbers.
    for (int i = 0; i < numRows; i++) {
        if (!rows[i].isRef) continue;
        int counter = 0;
        char prev = 0;
        for (int c = rows[i].startCol; c < rows[i].endCol; c++) {
            AlignCell& cell = cells[i][c];
            if (cell.base != '-') {
                if (prev == 0 || cell.base != prev) counter++;
                prev = cell.base;
            }
            cell.flowIdx = counter;
        }
    }

    // Row runs: one read homopolymer with the gaps that follow it.
    for (int i = 0; i < numRows; i++) {
        const AlignRow& r = rows[i];
        AlignCell* row = cells[i];
        int g = r.startCol;
        while (g < r.endCol) {
            const int v = row[g].flowIdx;
            int k = g + 1;
            while (k < r.endCol && (row[k].flowIdx == v || (row[k].flowIdx == 0 && v != 0))) k++;
            for (int c = g; c < k; c++) {
                row[c].rowNmerStart = g;
                row[c].rowNmerEnd = k - 1;
            }
            g = k;
        }
    }

    // Column groups: the most common read homopolymer end at their start.
    int col = 0;
    while (col < numCols) {
        nmerStartLens.clear();
        nmerLens.clear();
        const AlignColumn& c = cols[col];
        // firstRow == -2 marks a column no row covers; the histograms then stay empty, h is 0 and
        // the group is the single column.
        if (c.firstRow != -2) {
            for (int i = c.firstRow; i < c.lastRowEnd; i++) {
                if (!covers(rows[i], col)) continue;
                const AlignCell& cell = cells[i][col];
                // len is the run's exclusive end column, not a length; it is always greater than
                // col because the cell covers col.
                const int len = cell.rowNmerEnd + 1;
                _countInGroup(nmerLens, len);
                // Only runs starting at this column count toward the start histogram, and only
                // when they end before the row's last column or reach numCols; when none qualify,
                // the ends of all covering runs decide.
                if (col == cell.rowNmerStart && (len == numCols || len < rows[i].endCol))
                    _countInGroup(nmerStartLens, len);
            }
        }
        const int h = modeOf(nmerStartLens.empty() ? nmerLens : nmerStartLens);
        const int end = h == 0 ? col + 1 : h;
        int last = end - 1;
        while (last > col && cols[last].chordBase != cols[col].chordBase) last--;
        const int nmerEndCol = last;
        SAFE_ASSERT(nmerEndCol >= col);
        _setGroup(col, last);
        if (last < end - 1) _setGroup(last + 1, end - 1);
        col = end;
    }

    // Row edges are extended only after grouping, and _compareReference walks the groups through
    // nmerEndCol, so it must run last.
    _extendRowEdges();
    _compareReference();
}

// Rows whose read goes on beyond the alignment's edge are padded with gaps
// to that edge, so that they count as covering it.
void Alignment::_extendRowEdges() {
    for (int i = 0; i < numRows; i++) {
        AlignRow& r = rows[i];
        AlignCell* row = cells[i];
        int padFrom = -1, padTo = -1;
        // A row is padded leftwards when leftExt reaches column 0; each pad cell copies the first
        // cell (flowIdx and seqPos included) as a gap with zero signal, and all pad cells form one
        // run 0..oldStart-1.
        if (r.startCol > 0 && r.leftExt >= r.startCol) {
            const int oldStart = r.startCol;
            for (int c = oldStart - 1; c >= 0; c--) {
                row[c] = row[c + 1];
                row[c].base = '-';
                row[c].signal = 0;
                row[c].rowNmerStart = 0;
                row[c].rowNmerEnd = oldStart - 1;
            }
            r.startCol = 0;
            padFrom = 0;
            padTo = oldStart;
        }
        // Row 0 is never added to the columns' row ranges; other padded rows widen firstRow and
        // lastRowEnd so that range scans reach them.
        if (i != 0 && padFrom >= 0) {
            for (int c = padFrom; c < padTo; c++) {
                if (cols[c].firstRow == -2 || cols[c].firstRow > i) cols[c].firstRow = i;
                if (cols[c].lastRowEnd < i + 1) cols[c].lastRowEnd = i + 1;
            }
        }
        // Right padding copies the last cell, keeping its run bounds and signal, and gives each
        // pad cell the sequence position one past seqEnd in the read's direction.
        if (r.endCol < numCols && r.endCol + r.rightExt >= numCols) {
            const int oldEnd = r.endCol;
            for (int c = oldEnd; c < numCols; c++) {
                row[c] = row[c - 1];
                row[c].base = '-';
                row[c].seqPos = r.isReverse ? r.seqEnd - 1 : r.seqEnd + 1;
            }
            r.endCol = numCols;
            if (i != 0) {
                for (int c = oldEnd; c < numCols; c++) {
                    if (cols[c].firstRow == -2 || cols[c].firstRow > i) cols[c].firstRow = i;
                    if (cols[c].lastRowEnd < i + 1) cols[c].lastRowEnd = i + 1;
                }
            }
        }
    }
}

void Alignment::_compareReference() {
    const bool hasRef = hasRefRow();
    // Walks group by group: l counts non-gap consensus columns, k reference bases. A mismatch is a
    // first reference base not at the group start or not equal to chordBase, or reference bases
    // from more than one homopolymer. Otherwise the code is 2 with no reference base, 4 when k <
    // l, 3 when k > l, else 1; consensus "AAA" over reference "AA-" gives k=2, l=3, code 4.
    for (int o = 0; o < numCols; o = cols[o].nmerEndCol + 1) {
        const int end = cols[o].nmerEndCol;
        int l = 0;
        for (int c = o; c <= end; c++)
            if (cols[c].consBase != '-') l++;
        int k = 0;
        if (hasRef) {
            bool mismatch = false;
            int firstFlow = 0;
            for (int c = o; c <= end; c++) {
                if (getReference(c) == '-') continue;
                const AlignCell& cell = cells[0][c];
                if (k == 0) {
                    firstFlow = cell.flowIdx;
                    if (c != o || cell.base != cols[o].chordBase) mismatch = true;
                } else if (cell.flowIdx != firstFlow) {
                    mismatch = true;
                }
                k++;
            }
            // The code and length are stored only on the reference cell at the group's start, and
            // only when the reference covers it.
            if (covers(rows[0], o)) {
                AlignCell& refCell = cells[0][o];
                refCell.setSnpMode(mismatch ? 5 : k == 0 ? 2 : k < l ? 4 : l < k ? 3 : 1);
                refCell.refNmerLen = (uint8_t)k;
            }
        }
        cols[o].consNmerLen = l;
        cols[o].refNmerLen = k;
    }
}

int Alignment::getRefNmer(int col) const {
    int n = 0;
    // Counts from the group start up to col inclusive; without a reference every column counts.
    // Group start 5, col 7, reference bases at 5 and 7 gives 2.
    for (int c = cols[col].nmerStartCol; c <= col; c++)
        if (!hasRefRow() || getReference(c) != '-') n++;
    return n;
}

bool Alignment::isMultimerChange(int col) const {
    const int s = cols[col].nmerStartCol;
    // Lengths come from the group's start column, the score from this column: consensus 5 against
    // reference 3 with consScore 20 is true.
    return std::abs(cols[s].consNmerLen - cols[s].refNmerLen) >= 2 && cols[col].consScore > 19;
}

int Alignment::getCellSnpMode(int row, int col) const {
    SAFE_ASSERT(row < numRows && col < numCols && row >= 0 && col >= 0);
    return cells[row][col].snpMode();
}

void Alignment::incrementUniqueDepth(int startCol, int endCol) {
    SAFE_ASSERT(startCol >= 0 && endCol <= numCols);
    // An empty or inverted range changes nothing; only the upper bound is checked.
    for (int c = startCol; c < endCol; c++) cols[c].uniqueDepth++;
}

void Alignment::setDuplicates(ChordMatrix* cm) {
    Context* ctx = cm->getContext();
    // Without duplicate marking every row is its own representative with count 1, and each
    // non-reference row adds to the unique depth of its span.
    if (alignMode != 2 || (ctx && ctx->skipDuplicateMarking)) {
        for (int a = 0; a < numRows; a++) {
            rows[a].dupIdx = a;
            rows[a].dupCount = 1;
            if (!rows[a].isRef) incrementUniqueDepth(rows[a].startCol, rows[a].endCol);
        }
        return;
    }
    for (int a = 0; a < numRows; a++) {
        // -2 marks a row not yet assigned to a duplicate group.
        rows[a].dupIdx = -2;
        rows[a].dupCount = 0;
    }
    dupRows.reserve(100);
    for (int a = 0; a < numRows; a++) {
        AlignRow& ra = rows[a];
        if (ra.dupIdx != -2) continue;
        if (a == 0 && ra.isRef) {
            ra.dupIdx = 0;
            ra.dupCount = 1;
            continue;
        }
        dupRows.clear();
        dupRows.push_back(a);
        int best = a;
        int bestScore = cm->getSeqDiffScore(ra.seqId);
        // Copies of one molecule start (forward) or end (reverse) in the same
        // homopolymer at nearly the same read position.
        const bool rev = ra.isReverse != 0;
        // Each later unassigned row is compared with row a's anchor, not with other members. With
        // anchorPos 100, a row starting at 101 joins and one at 103 does not.
        const int anchorGroup = rev ? cols[ra.endCol - 1].nmerStartCol : cols[ra.startCol].nmerStartCol;
        const int anchorPos = rev ? ra.seqEnd : ra.seqStart;
        for (int d = a + 1; d < numRows; d++) {
            const AlignRow& rd = rows[d];
            if (rd.dupIdx != -2 || rd.isReverse != ra.isReverse) continue;
            const int group = rev ? cols[rd.endCol - 1].nmerStartCol : cols[rd.startCol].nmerStartCol;
            const int pos = rev ? rd.seqEnd : rd.seqStart;
            if (group != anchorGroup || std::abs(pos - anchorPos) > 2) continue;
            dupRows.push_back(d);
            const int score = cm->getSeqDiffScore(rd.seqId);
            // Strict '>' keeps the earliest row on equal scores.
            if (score > bestScore) {
                best = d;
                bestScore = score;
            }
        }
        for (int m : dupRows) {
            rows[m].dupIdx = best;
            rows[m].dupCount = (int)dupRows.size();
        }
        // Unique depth grows once per duplicate group, over the chosen representative's span.
        incrementUniqueDepth(rows[best].startCol, rows[best].endCol);
    }
}
