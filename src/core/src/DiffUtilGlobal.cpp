// The matrix of a DiffUtil object and its global and banded aligners.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "DiffUtil.h"
#include "Util.h"
#include "threadstatic.h"

namespace {

const uint8_t DIR_UP = 1;
const uint8_t DIR_DIAG = 2;
const uint8_t DIR_LEFT = 3;
const uint8_t DIR_BORDER = 254;
const uint8_t DIR_NONE = 255;

const int GROW_STEP = 100;
// A pair that may not be aligned (mismatch without allowMismatch) scores as
// low as a cell no move reaches: taken only when nothing else is possible.
const int FORBIDDEN = DiffUtil::SCORE_FLOOR;

// Characters counted from 1; anything beyond either end is 0.
struct Chars {
    const char* text;
    int len;
    bool upper;
    int at(int i) const {
        if (i < 1 || i > len) return 0;
        char c = text[i - 1];
        return upper ? toupper((unsigned char)c) : c;
    }
};

// Gap scores shared by align and align2. A gap inside a run of equal
// characters of the other sequence costs 2 more; otherwise 1 more when the
// character after the gap sorts below the one before it, which orders equal
// placements.
int leftGap(const Chars& a, const Chars& b, int i, int k, bool endGapFree) {
    int score = k == 0 ? -5000 : (endGapFree && (i == 0 || i == a.len) ? 0 : -4);
    if (i > 0) {
        if (a.at(i + 1) == a.at(i))
            score -= 2;
        else if (k + 1 <= b.len && (signed char)b.at(k + 1) < (signed char)a.at(i))
            score -= 1;
    }
    return score;
}

int upGap(const Chars& a, const Chars& b, int i, int k, bool endGapFree) {
    int score = i == 0 ? -5000 : (endGapFree && (k == 0 || k == b.len) ? 0 : -4);
    if (k > 0) {
        if (b.at(k + 1) == b.at(k))
            score -= 2;
        else if (i + 1 <= a.len && (signed char)a.at(i + 1) < (signed char)b.at(k))
            score -= 1;
    }
    return score;
}

// Chooses the move into (i, k): diagonal, then left, then up, each taken
// only when strictly better. Sums are formed in 64 bits so that moves out of
// unreached cells cannot wrap.
template <class PairScore>
void fillCell(DiffUtil::MatrixCell** rows, const Chars& a, const Chars& b, int i, int k, bool endGapFree,
              PairScore pairScore) {
    int64_t best = DiffUtil::SCORE_FLOOR;
    uint8_t dir = DIR_NONE;
    if (i > 0 && k > 0) {
        int64_t s = (int64_t)rows[i - 1][k - 1].score + pairScore(i, k);
        if (s > best) {
            best = s;
            dir = DIR_DIAG;
        }
    }
    if (k > 0) {
        int64_t s = (int64_t)rows[i][k - 1].score + leftGap(a, b, i, k, endGapFree);
        if (s > best) {
            best = s;
            dir = DIR_LEFT;
        }
    }
    if (i > 0) {
        int64_t s = (int64_t)rows[i - 1][k].score + upGap(a, b, i, k, endGapFree);
        if (s > best) {
            best = s;
            dir = DIR_UP;
        }
    }
    DiffUtil::MatrixCell& c = rows[i][k];
    c.score = (int)best;
    c.direction = dir;
}

void checkSpan(const char* who, int m, int n) {
    if ((int64_t)m + n > DiffUtil::MAX_MATRIX_SPAN)
        die("Error:  DiffUtil::%s - sequences of %d and %d bases are too long to align.\n", who, m, n);
}

void reverseBuf(stringbuffer& b) { std::reverse(b.getText(), b.getText() + b.getLen()); }

}  // namespace

DiffUtil::DiffUtil()
    : rows(nullptr), rowCount(0), colCount(0), debug(0), selfQrow(128), selfSrow(128) {}

DiffUtil::~DiffUtil() {
    for (int i = 0; i < rowCount; i++) safeFree(rows[i]);
    safeFree(rows);
}

void DiffUtil::expand(int rowsNeeded, int colsNeeded) {
    if (rowCount > rowsNeeded && colCount > colsNeeded) return;
    int newRows = rowCount, newCols = colCount;
    while (newRows <= rowsNeeded) newRows += GROW_STEP;
    while (newCols <= colsNeeded) newCols += GROW_STEP;
    // safeMalloc takes a 32-bit size.
    if ((uint64_t)newCols * sizeof(MatrixCell) > UINT_MAX || (uint64_t)newRows * sizeof(MatrixCell*) > UINT_MAX)
        die("Error:  DiffUtil::expand - a matrix of %d by %d cells is too large.\n", newRows, newCols);
    unsigned int rowBytes = (unsigned int)(newCols * sizeof(MatrixCell));
    if (newCols > colCount)
        for (int i = 0; i < rowCount; i++) rows[i] = (MatrixCell*)safeRealloc(rows[i], rowBytes);
    if (newRows > rowCount) {
        rows = (MatrixCell**)safeRealloc(rows, (unsigned int)(newRows * sizeof(MatrixCell*)));
        for (int i = rowCount; i < newRows; i++) rows[i] = (MatrixCell*)safeMalloc(rowBytes);
    }
    rowCount = newRows;
    colCount = newCols;
}

bool DiffUtil::_traceback(const stringbuffer& s1, const stringbuffer& s2, stringbuffer& out1, stringbuffer& out2,
                          int& badI, int& badK) {
    int i = s1.getLen(), k = s2.getLen();
    while (i > 0 || k > 0) {
        uint8_t dir = rows[i][k].direction;
        // A move off the matrix (a cell outside a band the path left) is as
        // invalid as no move.
        if ((dir == DIR_UP && i == 0) || (dir == DIR_LEFT && k == 0) || (dir == DIR_DIAG && (i == 0 || k == 0)))
            dir = DIR_NONE;
        switch (dir) {
        case DIR_UP:
            out1.append(s1[i - 1]);
            out2.append('-');
            i--;
            break;
        case DIR_DIAG:
            out1.append(s1[i - 1]);
            out2.append(s2[k - 1]);
            i--;
            k--;
            break;
        case DIR_LEFT:
            out1.append('-');
            out2.append(s2[k - 1]);
            k--;
            break;
        default:
            badI = i;
            badK = k;
            return false;
        }
    }
    reverseBuf(out1);
    reverseBuf(out2);
    return true;
}

int DiffUtil::align(const stringbuffer& s1, const stringbuffer& s2, stringbuffer& out1, stringbuffer& out2,
                    bool endGapFree, bool caseWeighted, bool allowMismatch) {
    const int m = s1.getLen(), n = s2.getLen();
    checkSpan("align", m, n);
    expand(m + 1, n + 1);
    const Chars a{s1.getText(), m, caseWeighted}, b{s2.getText(), n, caseWeighted};
    auto pairScore = [&](int i, int k) -> int {
        int x = a.at(i), y = b.at(k);
        if (x == 'N' && y == 'N') return -1;
        if (x == y) {
            if (!caseWeighted) return 4;
            return 8 - (isupper((unsigned char)s1[i - 1]) ? 0 : 2) - (isupper((unsigned char)s2[k - 1]) ? 0 : 2);
        }
        return allowMismatch ? -6 : FORBIDDEN;
    };
    MatrixCell& origin = rows[0][0];
    origin.score = 0;
    origin.direction = DIR_NONE;
    origin.alignLen = origin.numDiffs = 0;
    for (int i = 0; i <= m; i++)
        for (int k = i == 0 ? 1 : 0; k <= n; k++) fillCell(rows, a, b, i, k, endGapFree, pairScore);

    // Callers pass empty buffers: the traceback reverses them whole.
    int badI, badK;
    if (!_traceback(s1, s2, out1, out2, badI, badK)) fatal("Error:  DiffUtil::align - Invalid alignment state.\n");
    return out1.getLen();
}

int DiffUtil::align2(const stringbuffer& s1, const stringbuffer& s2, stringbuffer& out1, stringbuffer& out2,
                     bool endGapFree, int mind, int maxd) {
    const int m = s1.getLen(), n = s2.getLen();
    checkSpan("align2", m, n);
    expand(m + 1, n + 1);
    const Chars a{s1.getText(), m, false}, b{s2.getText(), n, false};
    auto pairScore = [&](int i, int k) -> int { return a.at(i) == b.at(k) ? 4 : FORBIDDEN; };
    rows[0][0].score = 0;
    rows[0][0].direction = DIR_NONE;
    for (int i = 0; i <= m; i++) {
        int lo = -1, hi = n + 1;
        if (mind != 0) {
            lo = std::max(i + mind + 1, -1);
            hi = std::min(i + maxd - 1, n + 1);
            if (debug) printf("  %d:  %d..%d\n", i, lo, hi);
            if (lo >= 0 && lo <= n) {
                rows[i][lo].score = SCORE_FLOOR;
                rows[i][lo].direction = DIR_BORDER;
            }
            if (hi >= 0 && hi <= n) {
                rows[i][hi].score = SCORE_FLOOR;
                rows[i][hi].direction = DIR_BORDER;
            }
        }
        for (int k = std::max(lo + 1, 0); k <= std::min(hi - 1, n); k++) {
            if (i == 0 && k == 0) continue;
            fillCell(rows, a, b, i, k, endGapFree, pairScore);
        }
    }
    if (debug) ask(stdout);

    out1.clear();
    out2.clear();
    int badI = 0, badK = 0;
    if (!_traceback(s1, s2, out1, out2, badI, badK)) {
        printf("Invalid direction found at [%d][%d] mind=%d  maxd=%d s1.length()=%d/%d  s2.length=%d/%d:   %d\n"
               "   %s\n   %s\n",
               badI, badK, mind, maxd, m, m, n, n, rows[badI][badK].direction, out1.c_str(), out2.c_str());
        debug = 1;
        stringbuffer scratch1, scratch2;
        align2(s1, s2, scratch1, scratch2, endGapFree, mind, maxd);
        fatal("Error:  DiffUtil::align2 - Invalid alignment state.\n");
    }
    return out1.getLen();
}

int DiffUtil::realign(const stringbuffer& row1, const stringbuffer& row2, stringbuffer& out1, stringbuffer& out2) {
    // Per-thread scratch, kept for the life of the process.
    static threadstatic<stringbuffer> bases1, bases2;
    stringbuffer& b1 = *bases1;
    stringbuffer& b2 = *bases2;
    b1.clear();
    b2.clear();
    int j = 0, lowest = 0, highest = 0;
    const int columns = std::min(row1.getLen(), row2.getLen());
    for (int c = 0; c < columns; c++) {
        if (row1[c] != '-') b1.append(row1[c]);
        if (row2[c] != '-') b2.append(row2[c]);
        // j is the diagonal (second minus first position) of the old path.
        if (row1[c] == '-') j++;
        if (row2[c] == '-') j--;
        lowest = std::min(lowest, j);
        highest = std::max(highest, j);
    }
    return align2(b1, b2, out1, out2, true, lowest - 6, highest + 6);
}
