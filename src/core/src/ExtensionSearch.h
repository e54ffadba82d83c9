// The furthest-reaching-diagonal search shared by the seeded extension
// aligners: two halves walk away from a seed in edit levels (level r holds the
// points reachable with r edits). Everything lives in the object, which the
// callers keep on their stack: no allocation and no shared scratch.
#pragma once

#include <algorithm>

#include "SeqUtil.h"

namespace extension {

const int LEVELS = 30;              // levels 0..29
const int DIAG_OFFSET = LEVELS;     // diagonal k sits at index k + 30
const int CELLS = 2 * LEVELS + 2;   // 62 per level

struct ExtensionCell {
    int dist;      // progress after the run of identical bases
    int thisdist;  // length of that run
    int origin;    // -1 from k-1 (query base over "-"), 0 substitution, +1 from k+1; -2 at level 0
    int numdiff;   // indel 1, substitution 2
    int score;
};

struct Scores {
    int match, indel, subst;
};

// One sequence as one half walks it: offset o is the base at position
// pos + step * o; complemented in rows when the sequence is read reverse.
struct Side {
    const char* text;
    int len;
    int pos;
    int step;
    bool comp;
    bool inside(int o) const {
        int p = pos + step * o;
        return p >= 1 && p <= len;
    }
    char raw(int o) const { return text[pos - 1 + step * o]; }
    char base(int o) const {
        char c = raw(o);
        return comp ? revcompChar(c) : c;
    }
};

// How a level picks among equal candidates and when a cell displaces the
// best (or end) point.
enum class Rule {
    Current,  // ties: k, then k+1, then k-1; a point is replaced by a higher score or an equal one further on
    Strict,   // ties as Current; a point is replaced only by a higher score
    Earlier,  // ties: k+1 over both, k-1 over k; replaced only by a higher score
};

struct Point {
    int level, diag;
};

struct Half {
    ExtensionCell cells[LEVELS][CELLS];
    Side q, s;
    bool compareMapped;  // the two directions differ: compare complemented with stored
    int levels;          // levels computed
    int maxdist;
    Point best;
    int bestScore;
    Point end;  // level -1 while unset
    int endScore;
    bool done;

    ExtensionCell& at(int r, int k) { return cells[r][k + DIAG_OFFSET]; }
    const ExtensionCell& at(int r, int k) const { return cells[r][k + DIAG_OFFSET]; }
    int dist(Point p) const { return at(p.level, p.diag).dist; }
    int qdist(Point p) const { return at(p.level, p.diag).dist + std::max(p.diag, 0); }
    int sdist(Point p) const { return at(p.level, p.diag).dist + std::max(-p.diag, 0); }
    bool hasEnd() const { return end.level >= 0; }

    // Follows identical bases from the cell's offsets; true when the run
    // stepped past either sequence's end.
    bool run(ExtensionCell& c, int k, int match) {
        int a = c.dist + std::max(k, 0);
        int b = c.dist + std::max(-k, 0);
        for (;;) {
            if (!q.inside(a) || !s.inside(b)) return true;
            bool same = compareMapped ? q.base(a) == s.base(b) : q.raw(a) == s.raw(b);
            if (!same) return false;
            c.dist++;
            c.thisdist++;
            c.score += match;
            a++;
            b++;
        }
    }

    void startEmpty() {
        at(0, 0) = ExtensionCell{0, 0, -2, 0, 0};
        levels = 1;
        maxdist = 0;
        best = Point{0, 0};
        bestScore = 0;
        end = Point{-1, -1};
        endScore = -100000;
        done = true;
    }

    void startLevel0(int match) {
        startEmpty();
        done = false;
        ExtensionCell& c = at(0, 0);
        bool reached = run(c, 0, match);
        maxdist = c.dist;
        bestScore = c.score;
        if (reached) {
            end = Point{0, 0};
            endScore = c.score;
            done = true;
        }
    }

    bool displaces(Rule rule, int score, int qd, int pointScore, int pointQdist) const {
        if (score > pointScore) return true;
        return rule == Rule::Current && score == pointScore && qd > pointQdist;
    }

    void computeLevel(int r, const Scores& sc, Rule rule) {
        static const ExtensionCell sentinel{-1000, 0, 0, 1000, 0};
        auto prev = [&](int k) -> const ExtensionCell& {
            return (k < -(r - 1) || k > r - 1) ? sentinel : at(r - 1, k);
        };
        for (int k = -r; k <= r; k++) {
            const int fromLower = prev(k - 1).dist + (k <= 0 ? 1 : 0);
            const int fromSame = prev(k).dist + 1;
            const int fromUpper = prev(k + 1).dist + (k >= 0 ? 1 : 0);
            int origin;
            if (rule == Rule::Earlier) {
                if (fromLower < fromSame)
                    origin = fromUpper >= fromSame ? 1 : 0;
                else
                    origin = fromLower > fromUpper ? -1 : 1;
            } else {
                origin = 0;
                int value = fromSame;
                if (fromUpper > value) {
                    origin = 1;
                    value = fromUpper;
                }
                if (fromLower > value) origin = -1;
            }
            const ExtensionCell& p = prev(k + origin);
            ExtensionCell& c = at(r, k);
            c.dist = origin == -1 ? fromLower : origin == 0 ? fromSame : fromUpper;
            c.thisdist = 0;
            c.origin = origin;
            c.numdiff = p.numdiff + (origin == 0 ? 2 : 1);
            c.score = p.score + (origin == 0 ? sc.subst : sc.indel);
            bool reached = run(c, k, sc.match);
            maxdist = std::max(maxdist, c.dist);
            const int qd = c.dist + std::max(k, 0);
            if (displaces(rule, c.score, qd, bestScore, qdist(best))) {
                best = Point{r, k};
                bestScore = c.score;
            }
            if (reached) {
                if (!hasEnd() || displaces(rule, c.score, qd, endScore, qdist(end))) {
                    end = Point{r, k};
                    endScore = c.score;
                }
                done = true;  // the rest of this level is still computed
            }
        }
        levels = r + 1;
    }

    // Emits the columns from the point back to the seed, far end first:
    // emit(queryChar, subjChar) with "-" for a gap.
    template <class Emit>
    void trace(Point p, Emit emit) const {
        int r = p.level, k = p.diag;
        for (;;) {
            const ExtensionCell& c = at(r, k);
            int a = c.dist + std::max(k, 0);
            int b = c.dist + std::max(-k, 0);
            for (int i = 1; i <= c.thisdist; i++) emit(q.base(a - i), s.base(b - i));
            if (r == 0) return;
            a -= c.thisdist + 1;
            b -= c.thisdist + 1;
            if (c.origin == 0)
                emit(q.base(a), s.base(b));
            else if (c.origin == -1)
                emit(q.base(a), '-');
            else
                emit('-', s.base(b));
            k += c.origin;
            r--;
        }
    }
};

// The two halves from one seed. The forward half walks each sequence in its
// direction (toward the last position for 0, toward position 1 for 1), the
// reverse half the other way.
struct Search {
    Half fwd, rev;

    void init(const char* querystr, int querylen, int queryPos, int queryDir, const char* subjstr, int subjlen,
              int subjPos, int subjDir) {
        const int qstep = queryDir == 0 ? 1 : -1, sstep = subjDir == 0 ? 1 : -1;
        fwd.q = Side{querystr, querylen, queryPos, qstep, queryDir == 1};
        fwd.s = Side{subjstr, subjlen, subjPos, sstep, subjDir == 1};
        rev.q = Side{querystr, querylen, queryPos, -qstep, queryDir == 1};
        rev.s = Side{subjstr, subjlen, subjPos, -sstep, subjDir == 1};
        fwd.compareMapped = rev.compareMapped = queryDir != subjDir;
    }

    // Level 0 of both halves; without bothDirFlag the reverse half is empty.
    void start(bool bothDirFlag, int match) {
        fwd.startLevel0(match);
        if (bothDirFlag)
            rev.startLevel0(match);
        else
            rev.startEmpty();
    }

    // Levels 1, 2, ... until levelCap or maxLevels, both halves done, or the
    // halves fall behind one edit per 20 bases with no recent improvement.
    void extend(const Scores& sc, Rule rule, int levelCap, int maxLevels) {
        for (int r = 1;; r++) {
            if (r >= levelCap || r > maxLevels) break;
            if (fwd.done && rev.done) break;
            if (20 * (r - 1) > fwd.maxdist + rev.maxdist && fwd.best.level + 3 < r && rev.best.level + 3 < r)
                break;
            if (!fwd.done) fwd.computeLevel(r, sc, rule);
            if (!rev.done) rev.computeLevel(r, sc, rule);
        }
    }
};

// Best window of an alignment for identity trimming: starts at column 0 or
// where a run of identical columns starts, ends where one ends, holds at
// least minLen query bases at minIdentity percent or more, and has the
// highest score above 0 (the first found among equals). Returns false when
// none qualifies; the window is [from, to).
template <class ColumnScore>
bool bestTrimWindow(const char* q, const char* s, int n, int minLen, float minIdentity, ColumnScore columnScore,
                    int& from, int& to) {
    bool found = false;
    long long bestScore = 0;
    for (int i = 0; i < n; i++) {
        bool startsRun = q[i] == s[i] && (i == 0 || q[i - 1] != s[i - 1]);
        if (i != 0 && !startsRun) continue;
        long long score = 0;
        int ident = 0, qbases = 0;
        for (int j = i; j < n; j++) {
            score += columnScore(q[j], s[j]);
            if (q[j] == s[j]) ident++;
            if (q[j] != '-') qbases++;
            bool endsRun = q[j] == s[j] && (j + 1 == n || q[j + 1] != s[j + 1]);
            if (!endsRun) continue;
            int cols = j - i + 1;
            if (qbases < minLen || 100.0 * ident / cols < minIdentity) continue;
            if (score > bestScore) {
                bestScore = score;
                from = i;
                to = j + 1;
                found = true;
            }
        }
    }
    return found;
}

// Identity of the whole alignment is below minIdentity and it holds more
// than minLen query bases: trimming applies.
inline bool wantsTrim(const char* q, const char* s, int n, int minLen, float minIdentity) {
    if (!(minIdentity > 0.0f) || n == 0) return false;
    int ident = 0, qbases = 0;
    for (int i = 0; i < n; i++) {
        if (q[i] == s[i]) ident++;
        if (q[i] != '-') qbases++;
    }
    return qbases > minLen && 100.0 * ident / n < minIdentity;
}

}  // namespace extension
