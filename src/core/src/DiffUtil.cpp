#include "DiffUtil.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "SeqUtil.h"
#include "Util.h"

namespace {

const int MAX_STEPS = DiffUtil::MAX_DIFF_STEPS;
// Row d covers diagonals -d..d; cell l + DIAG_OFFSET holds diagonal l.
const int DIAG_OFFSET = MAX_STEPS + 1;
const int ROW_CELLS = 2 * DIAG_OFFSET + 1;

const int FROM_START = -2;
const int FROM_QUERY_GAP = -1;  // query base against a gap, from diagonal l-1
const int FROM_SUB = 0;         // substitution, from diagonal l
const int FROM_SUBJ_GAP = 1;    // subject base against a gap, from diagonal l+1

struct Cell {
    int reach;   // furthest reach min(a, b) on this diagonal
    int run;     // identical columns followed after the step into the cell
    int from;    // FROM_*
    int weight;  // 1 per gap column, 2 per substitution
};

// Scratch of one thread: the work table and the traceback rows.
struct DiffScratch {
    Cell matrix[MAX_STEPS + 1][ROW_CELLS];
    stringbuffer qrow;
    stringbuffer srow;
};

DiffScratch& scratch() {
    static thread_local std::unique_ptr<DiffScratch> work;
    if (!work) work.reset(new DiffScratch);
    return *work;
}

// A sequence read from a 1-based start in one direction; character k (from 0)
// is the k-th one read, complemented when reading backward. A start outside
// the sequence reads nothing rather than memory beyond the text.
struct Reader {
    const char* text;
    int len;
    int start;  // 1-based
    bool backward;
    bool has(int k) const {
        int i = backward ? start - 1 - k : start - 1 + k;
        return i >= 0 && i < len;
    }
    char at(int k) const { return backward ? revcompChar(text[start - 1 - k]) : text[start - 1 + k]; }
    int pos(int k) const { return backward ? start - k : start + k; }
};

}  // namespace

int DiffUtil::diff(const stringbuffer& query, int queryPos, int queryDir, const stringbuffer& subj, int subjPos,
                   int subjDir, int maxDiffs, bool makeStrings, bool subOnce, DiffAlign& align, bool reportTies) {
    const Reader Q{query.getText(), query.getLen(), queryPos, queryDir == 1};
    const Reader S{subj.getText(), subj.getLen(), subjPos, subjDir == 1};
    DiffScratch& work = scratch();
    auto cell = [&](int d, int l) -> Cell& { return work.matrix[d][l + DIAG_OFFSET]; };

    bool endReached = false;
    auto follow = [&](Cell& c, int l) {
        int a = c.reach + std::max(l, 0);
        int b = c.reach + std::max(-l, 0);
        for (;;) {
            if (!Q.has(a) || !S.has(b)) {
                endReached = true;
                return;
            }
            if (Q.at(a) != S.at(b)) return;
            c.reach++;
            c.run++;
            a++;
            b++;
        }
    };

    cell(0, 0) = Cell{0, 0, FROM_START, 0};
    follow(cell(0, 0), 0);

    const int limit = std::min(maxDiffs, MAX_STEPS);
    int lastRow = 0;
    for (int d = 1; !endReached && d <= limit; d++) {
        for (int l = -d; l <= d; l++) {
            // On equal reach: query base against gap, then substitution, then
            // subject base against gap.
            Cell best{-1, 0, FROM_START, 0};
            if (l >= 2 - d) {
                const Cell& p = cell(d - 1, l - 1);
                best = Cell{p.reach + (l <= 0 ? 1 : 0), 0, FROM_QUERY_GAP, p.weight + 1};
            }
            if (l >= -(d - 1) && l <= d - 1) {
                const Cell& p = cell(d - 1, l);
                if (p.reach + 1 > best.reach) best = Cell{p.reach + 1, 0, FROM_SUB, p.weight + 2};
            }
            if (l <= d - 2) {
                const Cell& p = cell(d - 1, l + 1);
                int reach = p.reach + (l >= 0 ? 1 : 0);
                if (reach > best.reach) best = Cell{reach, 0, FROM_SUBJ_GAP, p.weight + 1};
            }
            cell(d, l) = best;
            follow(cell(d, l), l);
        }
        lastRow = d;
    }

    const int D = lastRow;
    int bestDiag = -D;
    for (int l = -D + 1; l <= D; l++) {
        const Cell& c = cell(D, l);
        const Cell& b = cell(D, bestDiag);
        if (c.reach > b.reach || (c.reach == b.reach && c.weight < b.weight)) bestDiag = l;
    }
    const Cell& chosen = cell(D, bestDiag);
    if (reportTies) {
        for (int l = -D; l <= D; l++) {
            if (l != bestDiag && cell(D, l).reach == chosen.reach)
                printf("Ambiguous match %d on diagonals %d (%d diff) and %d (%d diff)\n", chosen.reach, bestDiag,
                       chosen.weight, l, cell(D, l).weight);
        }
    }

    align.queryEnd = Q.pos(chosen.reach + std::max(bestDiag, 0) - 1);
    align.subjEnd = S.pos(chosen.reach + std::max(-bestDiag, 0) - 1);

    // Traceback from the chosen cell to the start cell; rows come out last
    // column first.
    stringbuffer& qrow = work.qrow;
    stringbuffer& srow = work.srow;
    qrow.clear();
    srow.clear();
    int ident = 0, sub = 0, ins = 0, del = 0, columns = 0;
    int d = D, l = bestDiag;
    for (;;) {
        const Cell& c = cell(d, l);
        int a = c.reach + std::max(l, 0);
        int b = c.reach + std::max(-l, 0);
        for (int k = 1; k <= c.run; k++) {
            if (makeStrings) {
                qrow.append(Q.at(a - k));
                srow.append(S.at(b - k));
            }
            align.queryStart = Q.pos(a - k);
            align.subjStart = S.pos(b - k);
            ident++;
            columns++;
        }
        if (c.from == FROM_START) break;
        // Query and subject characters consumed before this cell's run.
        int qa = a - c.run - 1;
        int sb = b - c.run - 1;
        char qc = '-', sc = '-';
        if (c.from != FROM_SUBJ_GAP) {
            qc = Q.at(qa);
            align.queryStart = Q.pos(qa);
        }
        if (c.from != FROM_QUERY_GAP) {
            sc = S.at(sb);
            align.subjStart = S.pos(sb);
        }
        if (c.from == FROM_SUB)
            sub++;
        else if (c.from == FROM_QUERY_GAP)
            ins++;
        else
            del++;
        if (makeStrings) {
            qrow.append(qc);
            srow.append(sc);
        }
        columns++;
        l += c.from;
        d--;
    }

    if (makeStrings) {
        std::reverse(qrow.getText(), qrow.getText() + qrow.getLen());
        std::reverse(srow.getText(), srow.getText() + srow.getLen());
        align.initNewStorage();
        align.origQalignBuf.clear();
        align.origSalignBuf.clear();
        if (subOnce) {
            align.origQalignBuf.append(qrow.getText(), qrow.getLen());
            align.origSalignBuf.append(srow.getText(), srow.getLen());
        } else {
            DiffAlign::splitSubstitutions(qrow.getText(), srow.getText(), qrow.getLen(), align.origQalignBuf,
                                          align.origSalignBuf, true);
            columns = align.origQalignBuf.getLen();
        }
        align.qalignBuf.clear();
        align.salignBuf.clear();
    }

    align.ident = ident;
    align.sub = sub;
    align.ins = ins;
    align.del = del;
    align.diff = ins + del + (subOnce ? sub : 2 * sub);
    return columns;
}
