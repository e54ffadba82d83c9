// Per-read differences of homopolymer groups, the rows that support a
// difference, and the reads that supply the consensus bases.
#include <algorithm>
#include <string>

#include "Alignment.h"
#include "Failure.h"
#include "Sequence.h"

namespace {

const int EDGE_MARGIN = 5;  // a difference this close to a read's end is not trusted
// A differing reference column with a consensus score above this makes the group confident.
const int CONFIDENT_SCORE = 29;
// Cells with an expected quality below this are dropped unless the group is confident.
const int TRUSTED_QUALITY = 20;
const int DIFF_BOUND = 1000;  // reads with this many differences rarely supply a base

bool covers(const AlignRow& r, int col) { return r.startCol <= col && col < r.endCol; }

bool contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Some column of the group holds bases in both rows that differ.
bool basesDiffer(const Alignment& a, int row, int g, int e) {
    for (int c = g; c <= e; ++c) {
        // Only columns where both rows hold bases are compared; a gap on either side never counts
        // as a difference.
        const char b = a.cells[row][c].base, r = a.getReference(c);
        if (b != '-' && r != '-' && b != r) return true;
    }
    return false;
}

// The reference's comparison code at a group head: 0 when it does not cover it.
int refSnpMode(const Alignment& a, int col) {
    // Row 0 serves as the reference row whenever hasRefRow() holds.
    if (!a.hasRefRow() || !covers(a.rows[0], col)) return 0;
    return a.cells[0][col].snpMode();
}

// Decides whether a read's cell at group head b differs from the reference
// in the way the reference's code at b predicts.
bool cellDiffers(const Alignment& a, int row, int b, int refMode) {
    const AlignCell& cell = a.cells[row][b];
    // A cell whose diff flag is already set never counts here.
    if (cell.diffFlag()) return false;
    const int m = cell.snpMode();
    // Each reference code accepts a fixed set of read codes. Under code 5, a read that also has
    // code 5 still differs when basesDiffer finds a mismatch across the group.
    switch (refMode) {
    case 1:
        return m == 2 || m == 3 || m == 4;
    case 2:
        return m == 1 || m == 3 || m == 5;
    case 3:
    case 4:
        return m == 1 || m == 2;
    case 5:
        return m != 5 || basesDiffer(a, row, b, a.cols[b].nmerEndCol);
    default:
        return false;
    }
}

// Whether the group at b differs for enough of the rows to widen over it.
bool widenOver(Alignment& a, int b, const std::vector<int>& rowList, bool verbose) {
    const int refMode = refSnpMode(a, b);
    // n counts rows that are their own dupIdx, k those of them covering b, and d those that
    // differ. With n=10, k=9, d=6: 10 >= 90/8 = 11 fails and 9 >= 60/6 = 10 fails, so the range
    // widens. With d=5, 9 >= 8 stops it.
    int n = 0, k = 0, d = 0;
    stringbuffer acc;
    for (int idx : rowList) {
        const AlignRow& row = a.rows[idx];
        if (row.dupIdx != idx) continue;
        ++n;
        if (!covers(row, b)) continue;
        ++k;
        const bool isDiff = cellDiffers(a, idx, b, refMode);
        if (verbose) {
            // Falls back to the numeric seqId when the row has no accession.
            if (!a.getRowAccNo(idx, acc)) {
                acc.clear();
                const std::string id = std::to_string(row.seqId);
                acc.append(id.data(), (int)id.size());
            }
            printf("   %d(%s):  snpMode=%d, diffFlag=%s, isDiff=%s\n", idx, acc.c_str(), a.cells[idx][b].snpMode(),
                   a.cells[idx][b].diffFlag() ? "true" : "false", isDiff ? "true" : "false");
        }
        if (isDiff) ++d;
    }
    // Stop where many rows miss the group or fewer than 60% of those over it differ.
    return !(n >= k * 10 / 8 || k >= d * 10 / 6);
}

}  // namespace

// Walks whole homopolymer groups from the first group head at or after startCol up to endCol. At
// each head it clears the diff flag of every covering cell. It then emits one Diff, and sets that
// cell's flag, for each eligible read whose group differs from the reference, or from the
// consensus signal when no reference covers it.
void Alignment::newGetDifferences(int startCol, int endCol, std::vector<Diff>& out) {
    out.clear();
    if (startCol < 0 || startCol >= numCols) return;
    const bool hasRef = hasRefRow();
    int g = startCol;
    // A startCol inside a group moves forward to the next group's head.
    if (cols[g].nmerStartCol != g) g = cols[g].nmerEndCol + 1;
    std::vector<std::string> alleles;
    std::string bases;
    for (; g < endCol && g < numCols; g = cols[g].nmerEndCol + 1) {
        const int e = cols[g].nmerEndCol;
        // Without reference coverage, the group is compared with the consensus signal as if under
        // code 2.
        int refMode = 2, refCall = cols[g].consSignalX100;
        if (hasRef && covers(rows[0], g)) {
            refMode = cells[0][g].snpMode();
            refCall = cells[0][g].nmerCall;
        }
        bool confident = false;
        // The group is confident when any of its columns has a reference base unlike the consensus
        // together with a high score or a multimer change.
        if (hasRef)
            for (int c = g; c <= e && !confident; ++c)
                confident = getReference(c) != cols[c].consBase &&
                            (cols[c].consScore > CONFIDENT_SCORE || isMultimerChange(c));

        alleles.clear();
        const int first = cols[g].firstRow < 0 ? 0 : cols[g].firstRow;
        for (int r = first; r < cols[g].lastRowEnd; ++r) {
            AlignRow& row = rows[r];
            if (!covers(row, g)) continue;
            AlignCell& cell = cells[r][g];
            // Cleared for every covering row, duplicates and the reference included, before those
            // rows are skipped.
            cell.expQual &= (uint8_t)~1u;  // diffFlag
            if (row.isRef || row.dupIdx != r) continue;
            // With EDGE_MARGIN 5, a row spanning 100..200 is used only for group heads 105..194.
            if (g < row.startCol + EDGE_MARGIN || g + EDGE_MARGIN >= row.endCol) continue;

            const int m = hasRef ? cell.snpModeRef() : cell.snpMode();
            if (m == 0 || m == 6 || m == 7) continue;
            if (m != 2 && cell.outsideEndNmer()) continue;
            if (!confident && cell.expQuality() < TRUSTED_QUALITY) continue;

            int type;
            // Type 1 is a base change: both codes are 5 with differing bases, or exactly one code
            // is 5. Otherwise the n-mer calls are compared, giving type 3 when confident and type
            // 2 when not.
            if (refMode == 5 && m == 5) {
                if (!basesDiffer(*this, r, g, e)) continue;
                type = 1;
            } else if ((refMode == 5) != (m == 5)) {
                type = 1;
            } else {
                if (cell.nmerCall == refCall) continue;
                type = confident ? 3 : 2;
            }

            Diff d;
            d.type = type;
            d.row = r;
            d.startCol = g;
            // endCol is exclusive; seqFirst and seqLast stay -1 when the read has only gaps in the
            // group.
            d.endCol = e + 1;
            bases.clear();
            d.seqFirst = d.seqLast = -1;
            for (int c = g; c <= e; ++c) {
                const AlignCell& x = cells[r][c];
                if (x.base == '-') continue;
                bases += x.base;
                if (d.seqFirst == -1) d.seqFirst = x.seqPos;
                d.seqLast = x.seqPos;
            }
            // Type 1 alleles are numbered by first appearance of their base string in this group:
            // reads AC, AT, AC get 0, 1, 0.
            if (type == 1) {
                auto it = std::find(alleles.begin(), alleles.end(), bases);
                d.allele = (int)(it - alleles.begin());
                if (it == alleles.end()) alleles.push_back(bases);
            } else {
                d.allele = cell.nmerCall;
            }
            d.quality = cell.expQuality();
            d.cafie = cell.cafieScore;
            // Keeps the lower of the cell's score and the read's score at that position.
            if (row.seq) d.cafie = std::min(d.cafie, row.seq->getCafieScore(cell.seqPos));
            d.refStartPos = getReferencePos(g);
            d.refEndPos = getReferencePos(e);
            d.marked = false;
            out.push_back(d);
            cell.expQual |= 1;
        }
    }
}

// Returns the range unchanged without a reference. Otherwise it grows left one whole group at a
// time while widenOver holds for the group just before it. It then grows right from endCol, one
// group per step.
std::pair<int, int> Alignment::expandMatchingRows(int startCol, int endCol, const std::vector<int>& rowList,
                                                  const std::vector<int>&, bool verbose) {
    if (!hasRefRow()) return {startCol, endCol};
    if (verbose) printf("ExpandMatchingRows from %d..%d:\n", startCol, endCol);
    int newStartCol = startCol;
    while (newStartCol > 0) {
        const int b = cols[newStartCol - 1].nmerStartCol;
        if (verbose) printf("  Checking start of %d, refSnpMode=%d\n", b, refSnpMode(*this, b));
        if (!widenOver(*this, b, rowList, verbose)) break;
        newStartCol = b;
        if (verbose) printf("   -> Changed start col to %d.\n", newStartCol);
    }
    int newEndCol = endCol;
    while (newEndCol < numCols - 1) {
        // endCol must be a group head, so nmerEndCol + 1 lands on the next head.
        SAFE_ASSERT(newEndCol == cols[newEndCol].nmerStartCol);
        if (verbose) printf("  Checking end of %d, refSnpMode=%d\n", newEndCol, refSnpMode(*this, newEndCol));
        if (!widenOver(*this, newEndCol, rowList, verbose)) break;
        newEndCol = cols[newEndCol].nmerEndCol + 1;
        if (verbose) printf("   -> Changed end col to %d.\n", newEndCol);
    }
    return {newStartCol, newEndCol};
}

void Alignment::getMatchingRows(int startCol, int endCol, const std::vector<std::pair<int, char> >& pattern,
                                const stringbuffer& a, const stringbuffer& b, std::vector<int>& matching,
                                std::vector<int>& nonMatching, bool verbose) {
    if (verbose) printf("matchingRowTest:\n  %s\n  %s\n", a.c_str(), b.c_str());
    // A row needs more than half the pattern: 5 entries need 3 matching bases, and 4 need 3.
    const int need = (int)pattern.size() / 2 + 1;
    // Row 0 is never tested; a row must span the range with EDGE_MARGIN to spare and cover every
    // pattern column.
    for (int r = 1; r < numRows; ++r) {
        const AlignRow& row = rows[r];
        if (!(row.startCol + EDGE_MARGIN <= startCol && endCol + EDGE_MARGIN <= row.endCol)) continue;
        int matches = 0;
        bool inside = true;
        for (const auto& p : pattern) {
            if (!covers(row, p.first)) {
                inside = false;
                break;
            }
            if (cells[r][p.first].base == p.second) ++matches;
        }
        if (!inside) continue;
        (matches >= need ? matching : nonMatching).push_back(r);
    }
}

// Appends to `out` without clearing it: each row listed at startCol that spans the range with the
// edge margin, unless that row or its dupIdx is excluded.
void Alignment::newGetVarRows(int startCol, int endCol, const std::vector<int>& exclude, std::vector<int>& out) {
    if (startCol < 0 || startCol >= numCols) return;
    const int first = cols[startCol].firstRow < 0 ? 0 : cols[startCol].firstRow;
    for (int r = first; r < cols[startCol].lastRowEnd; ++r) {
        const AlignRow& row = rows[r];
        if (!(row.startCol + EDGE_MARGIN <= startCol && endCol + EDGE_MARGIN <= row.endCol)) continue;
        if (!contains(exclude, r) && !contains(exclude, row.dupIdx)) out.push_back(r);
    }
}

// For each column, appends the supplier's seqId and sequence position. The supplier is the
// covering row with the fewest numDiffs whose base equals the consensus; failing that, any
// covering row; failing that, the last row.
void Alignment::computeACEBS(int startCol, int endCol, std::vector<std::pair<int, int> >& out) {
    if (numRows == 0) return;
    for (int c = startCol; c < endCol; ++c) {
        // The covering read with the fewest differences, among those that
        // show the consensus base first; longer reads win ties.
        int matchRow = -1, matchDiffs = DIFF_BOUND, matchEnd = -1;
        int anyRow = -1, anyDiffs = DIFF_BOUND, anyEnd = -1;
        const int first = cols[c].firstRow < 0 ? 0 : cols[c].firstRow;
        for (int r = first; r < cols[c].lastRowEnd; ++r) {
            const AlignRow& row = rows[r];
            if (!covers(row, c)) continue;
            // Starting at DIFF_BOUND means rows with more differences than that are never chosen;
            // among equal counts, the row ending later wins.
            const bool better = row.numDiffs < anyDiffs || (row.numDiffs == anyDiffs && row.endCol > anyEnd);
            if (better) {
                anyRow = r;
                anyDiffs = row.numDiffs;
                anyEnd = row.endCol;
            }
            if (cells[r][c].base != cols[c].consBase) continue;
            if (row.numDiffs < matchDiffs || (row.numDiffs == matchDiffs && row.endCol > matchEnd)) {
                matchRow = r;
                matchDiffs = row.numDiffs;
                matchEnd = row.endCol;
            }
        }
        const int supplier = matchRow >= 0 ? matchRow : anyRow >= 0 ? anyRow : numRows - 1;
        out.emplace_back(rows[supplier].seqId, getSeqPos(supplier, c, 2));
    }
}
