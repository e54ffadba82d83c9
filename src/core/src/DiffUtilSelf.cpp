// DiffUtil::selfAlign: repeats inside one sequence by local alignment of the
// sequence against itself over the upper triangle of the object's matrix.
#include <algorithm>

#include "DiffAlignBuffer.h"
#include "DiffUtil.h"
#include "Util.h"

namespace {

// A mismatch or gap costs as much as two and a half matches, and no cell falls below zero, where a
// new path starts.
const int MATCH = 2;
const int MISMATCH = -5;
const int GAP = -5;
const int UNSET = -10000;      // cells outside the band
const int MIN_REPEAT = 40;     // columns
const int BAND_FROM_ROW = 7;   // rows before this keep their full range

// checkDir takes any direction above DIR_LEFT as corrupt.
const uint8_t DIR_START = 0;
const uint8_t DIR_UP = 1;
const uint8_t DIR_DIAG = 2;
const uint8_t DIR_LEFT = 3;

// Repeats of more than 32,767 columns must not wrap the path counters.
static_assert(sizeof(DiffUtil::MatrixCell::alignLen) >= 4 && sizeof(DiffUtil::MatrixCell::numDiffs) >= 4,
              "self-alignment path counters must hold long repeats");

}  // namespace

// Orders candidates by score, highest first.
bool selfSortFn(std::pair<std::pair<int, int>, int> a, std::pair<std::pair<int, int>, int> b) {
    return a.second > b.second;
}

// Timing is not kept; both timer calls do nothing.
void DiffUtil::resetTimer() {}

void DiffUtil::printTimer(FILE* file) { (void)file; }

// The forward pass must run first, because the pass from the end skips any repeat whose
// coordinates already appear in out. Entries are appended, so the returned count includes anything
// out held on entry.
int DiffUtil::selfAlign(const stringbuffer& seq, DiffAlignBuffer& pool, std::vector<DiffAlign*>& out) {
    const int n = seq.getLen();
    expand(n + 1, n + 1);
    _selfSearch(seq.getText(), n, false, pool, out);
    _selfSearch(seq.getText(), n, true, pool, out);
    return (int)out.size();
}

// Fills the part of the matrix right of the diagonal and collects cells that end long, close
// repeats. It then traces those best first into records taken from pool.
void DiffUtil::_selfSearch(const char* seq, int n, bool fromEnd, DiffAlignBuffer& pool, std::vector<DiffAlign*>& out) {
    // Row and column index k stand for position k, or n - k + 1 from the end.
    auto base = [&](int k) { return fromEnd ? seq[n - k] : seq[k - 1]; };
    auto checkDir = [](const MatrixCell& c, const char* expression) {
        if (c.direction > DIR_LEFT) safeAssert(expression, __FILE__, __LINE__, __PRETTY_FUNCTION__);
    };

    candidates.clear();
    rows[0][0] = MatrixCell{UNSET, 0, 0, DIR_START, 0};
    int carriedStart = 1, carriedEnd = n;
    for (int i = 0; i <= n; i++) {
        // Columns start right of the diagonal, so a position is never paired with itself. The last
        // row has no such column and ends the loop.
        const int lo = std::max(carriedStart, i + 1), hi = std::min(n, carriedEnd);
        if (lo > hi) break;
        int start = lo, endMark = hi;
        MatrixCell* row = rows[i];
        for (int j = lo; j <= hi; j++) {
            // Each cell starts as a new path of score 0, and a move replaces it only when strictly
            // better. Stored scores are therefore 0 or more, apart from UNSET.
            MatrixCell cell{0, 0, 0, DIR_START, 0};
            if (j > lo) {
                const MatrixCell& c = row[j - 1];
                if (c.score + GAP > cell.score) {
                    checkDir(c, "matrix2[i][j-1].direction >= 0 && matrix2[i][j-1].direction <= 3");
                    cell = MatrixCell{c.score + GAP, c.alignLen + 1, c.numDiffs + 1, DIR_LEFT, 0};
                }
            }
            // Row i-1 holds column j either in its own range or as the UNSET cell set just past
            // it.
            if (i > 0) {
                const MatrixCell& c = rows[i - 1][j];
                if (c.score + GAP > cell.score) {
                    checkDir(c, "matrix2[i-1][j].direction >= 0 && matrix2[i-1][j].direction <= 3");
                    cell = MatrixCell{c.score + GAP, c.alignLen + 1, c.numDiffs + 1, DIR_UP, 0};
                }
            }
            if (i > 0 && j > lo) {
                const MatrixCell& c = rows[i - 1][j - 1];
                // Since j > i, the sequence is compared with a later stretch of itself.
                const bool same = base(i) == base(j);
                if (c.score + (same ? MATCH : MISMATCH) > cell.score) {
                    checkDir(c, "matrix2[i-1][j-1].direction >= 0 && matrix2[i-1][j-1].direction <= 3");
                    cell = MatrixCell{c.score + (same ? MATCH : MISMATCH), c.alignLen + 1,
                                      c.numDiffs + (same ? 0 : 1), DIR_DIAG, 0};
                }
            }
            // After the first rows, keep each row to the span that still
            // holds positive scores.
            if (i >= BAND_FROM_ROW) {
                // A positive cell lets the next row run one column past it.
                if (cell.score > 0) {
                    endMark = j + 1;
                } else if (cell.score == 0) {
                    // UNSET plus any move stays below zero, so nothing builds on this cell.
                    // Leading zeros also advance the next row's start: scores 0, 0, 3 from lo
                    // leave start at lo + 2.
                    cell.score = UNSET;
                    if (j == start) start++;
                }
            }
            row[j] = cell;
            // A repeat needs at least 40 columns with fewer than a tenth differing. 40 and 49
            // columns both allow 3 differences; 50 columns allow 4.
            if (cell.alignLen >= MIN_REPEAT && cell.numDiffs < cell.alignLen / 10)
                candidates.push_back({{i, j}, cell.score});
        }
        if (start >= endMark) break;
        carriedEnd = std::min(n, endMark);
        // The next row reads one column beyond this row's range.
        if (carriedEnd > hi) rows[i][carriedEnd].score = UNSET;
        carriedStart = start;
    }
    // Equal scores keep the order they were found in.
    std::stable_sort(candidates.begin(), candidates.end(), selfSortFn);

    // Higher scores trace first and claim their cells. A path that meets a claimed cell is
    // dropped, though the cells it already passed stay claimed.
    for (const auto& cand : candidates) {
        selfQrow.clear();
        selfSrow.clear();
        int i = cand.first.first, j = cand.first.second;
        int firstI = -1, lastI = -1, firstJ = -1, lastJ = -1;
        // firstI is the index at the path's end; lastI is the one nearest its start.
        auto takeI = [&] {
            if (firstI < 0) firstI = i;
            lastI = i;
        };
        auto takeJ = [&] {
            if (firstJ < 0) firstJ = j;
            lastJ = j;
        };
        bool abandoned = false;
        while (i > 0 || j > 0) {
            MatrixCell& c = rows[i][j];
            // Two repeats never share a cell.
            if (c.used) {
                abandoned = true;
                break;
            }
            c.used = 1;
            // The start cell is claimed but adds no column.
            if (c.direction == DIR_START) break;
            switch (c.direction) {
            case DIR_UP:
                takeI();
                // Rows index the earlier position in the forward pass and the later one from the
                // end. The query row therefore always takes the earlier copy's base.
                if (fromEnd) {
                    selfQrow.append('-');
                    selfSrow.append(base(i));
                } else {
                    selfQrow.append(base(i));
                    selfSrow.append('-');
                }
                i--;
                break;
            case DIR_DIAG:
                takeI();
                takeJ();
                if (fromEnd) {
                    selfQrow.append(base(j));
                    selfSrow.append(base(i));
                } else {
                    selfQrow.append(base(i));
                    selfSrow.append(base(j));
                }
                i--;
                j--;
                break;
            case DIR_LEFT:
                takeJ();
                if (fromEnd) {
                    selfQrow.append(base(j));
                    selfSrow.append('-');
                } else {
                    selfQrow.append('-');
                    selfSrow.append(base(j));
                }
                j--;
                break;
            default:
                // If the assertion returns, the candidate is dropped.
                safeAssert("false", __FILE__, __LINE__, __PRETTY_FUNCTION__);
                abandoned = true;
                break;
            }
            if (abandoned) break;
        }
        if (abandoned) continue;

        int qs, qe, ss, se;
        if (fromEnd) {
            // Walking down the indexes walks up the positions: the rows are
            // already in order.
            qs = n - firstJ + 1;
            qe = n - lastJ + 1;
            ss = n - firstI + 1;
            se = n - lastI + 1;
            // Only this pass checks for a repeat already in out, whether it came from the forward
            // pass or from the caller.
            bool seen = false;
            for (const DiffAlign* a : out)
                if (a->queryStart == qs && a->queryEnd == qe && a->subjStart == ss && a->subjEnd == se) seen = true;
            if (seen) continue;
        } else {
            std::reverse(selfQrow.getText(), selfQrow.getText() + selfQrow.getLen());
            std::reverse(selfSrow.getText(), selfSrow.getText() + selfSrow.getLen());
            // After the flip, a path traced from row 50 down to row 11 gives query 11..50.
            qs = lastI;
            qe = firstI;
            ss = lastJ;
            se = firstJ;
        }
        DiffAlign* a = pool.newDiffAlign();
        a->initNewStorage();
        a->origQalignBuf.clear();
        a->origSalignBuf.clear();
        a->origQalignBuf.append(selfQrow.getText(), selfQrow.getLen());
        a->origSalignBuf.append(selfSrow.getText(), selfSrow.getLen());
        a->qalignBuf.clear();
        a->salignBuf.clear();
        a->queryStart = qs;
        a->queryEnd = qe;
        a->subjStart = ss;
        a->subjEnd = se;
        a->computeStats();
        out.push_back(a);
    }
}
