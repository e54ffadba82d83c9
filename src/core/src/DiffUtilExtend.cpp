// Seeded extension: DiffUtil::findAlignDiff and findAlignDiffScores.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "DiffUtil.h"
#include "ExtensionSearch.h"
#include "SeqUtil.h"
#include "Util.h"

using extension::Half;
using extension::Point;
using extension::Rule;
using extension::Scores;
using extension::Search;

namespace {

Scores extendScores(int matchScore, int diffScore, bool snapToEnd, int plainIndel, int plainSubst) {
    if (matchScore > 0) return Scores{matchScore, diffScore, diffScore};
    if (snapToEnd) return Scores{2, -3, -3};
    return Scores{2, plainIndel, plainSubst};
}

char mapped(const char* text, int pos, int dir) {
    char c = text[pos - 1];
    return dir == 0 ? c : revcompChar(c);
}

// With snapToEnd a half runs on to the sequence end it reached when that end
// lies at most 6 query bases beyond its best point.
Point snapPoint(const Half& h, bool snap) {
    if (snap && h.hasEnd()) {
        int qe = h.qdist(h.end);
        if (qe > 0 && qe <= h.qdist(h.best) + 6) return h.end;
    }
    return h.best;
}

// As snapPoint for the rows-free search: the end is taken when its progress
// comes within 6 of the furthest the half got.
Point snapPointByDist(const Half& h, bool snap) {
    if (snap && h.hasEnd() && h.dist(h.end) + 6 > h.maxdist) return h.end;
    return h.best;
}

// 1-based position offset-1 bases from pos along the direction (0 up, 1 down).
int along(int pos, int dir, int offset) { return dir == 0 ? pos + (offset - 1) : pos - (offset - 1); }

struct Request {
    const char* querystr;
    int querylen, queryPos, queryDir;
    const char* subjstr;
    int subjlen, subjPos, subjDir;
    int minLen;
    bool snapToEnd, bothDirFlag;
    int maxLevels;
};

// The search and the tests both variants share. On success the chosen
// points are in rp/fp and the four range fields of align are written;
// false leaves align alone. withRows picks the rows variant's rules.
bool extendFromSeed(const Request& in, const Scores& sc, bool withRows, Search& search, Point& rp, Point& fp,
                    DiffAlign* align) {
    search.init(in.querystr, in.querylen, in.queryPos, in.queryDir, in.subjstr, in.subjlen, in.subjPos, in.subjDir);
    search.start(in.bothDirFlag, sc.match);
    search.extend(sc, withRows ? Rule::Current : Rule::Strict, DiffUtil::EXT_LEVELS, in.maxLevels);

    const Half& fwd = search.fwd;
    const Half& rev = search.rev;
    if (fwd.maxdist + rev.maxdist < in.minLen) return false;
    const bool snapRev = in.bothDirFlag && in.snapToEnd;
    rp = withRows ? snapPoint(rev, snapRev) : snapPointByDist(rev, snapRev);
    fp = withRows ? snapPoint(fwd, in.snapToEnd) : snapPointByDist(fwd, in.snapToEnd);
    const int distSum = rev.dist(rp) + fwd.dist(fp);
    if (distSum < in.minLen) return false;
    // At most one edit per ten bases unless the caller snaps to ends.
    if (in.bothDirFlag && !in.snapToEnd && 10 * (rp.level + fp.level) > distSum) return false;

    if (in.bothDirFlag) {
        align->queryStart = along(in.queryPos, 1 - in.queryDir, rev.qdist(rp));
        align->subjStart = along(in.subjPos, 1 - in.subjDir, rev.sdist(rp));
    } else {
        align->queryStart = in.queryPos;
        align->subjStart = in.subjPos;
    }
    align->queryEnd = along(in.queryPos, in.queryDir, fwd.qdist(fp));
    align->subjEnd = along(in.subjPos, in.subjDir, fwd.sdist(fp));
    return true;
}

void printHalf(const char* title, const Half& h) {
    printf("%s\n", title);
    for (int r = 0; r < h.levels; r++)
        for (int k = -r; k <= r; k++) {
            const extension::ExtensionCell& c = h.at(r, k);
            printf("   %d,%d:  dist=%d, thisdist=%d, origin=%d, numdiff=%d, score=%d\n", r, k, c.dist, c.thisdist,
                   c.origin, c.numdiff, c.score);
        }
    printf("   maxi=%d,maxdiffs=%d,maxscore=%d,maxqdist=%d   endi=%d,enddiffs=%d,endscore=%d,endqdist=%d\n",
           h.best.diag, h.best.level, h.bestScore, h.qdist(h.best), h.end.diag, h.end.level, h.endScore,
           h.hasEnd() ? h.qdist(h.end) : 0);
}

void printDiagnostic(bool bothDirFlag, const Search& search, const stringbuffer& qrow, const stringbuffer& srow,
                     int revColumns) {
    if (bothDirFlag) {
        printHalf("Reverse matrix:", search.rev);
        printf("Reverse alignment:\n   %.*s\n   %.*s\n", revColumns, qrow.getText(), revColumns, srow.getText());
        printf("\n\n");
    }
    printHalf("Forward matrix:", search.fwd);
    // The forward rows print complemented, in column order.
    stringbuffer fq, fs;
    int n = qrow.getLen() - revColumns;
    for (int i = 0; i < n; i++) {
        fq.append(revcompChar(qrow[revColumns + i]));
        fs.append(revcompChar(srow[revColumns + i]));
    }
    printf("Forward alignment:\n   %s\n   %s\n", fq.c_str(), fs.c_str());
    ask(stdout);
}

}  // namespace

bool DiffUtil::findAlignDiff(char* querystr, int querylen, int queryPos, int queryDir, char* subjstr, int subjlen,
                             int subjPos, int subjDir, int minLen, bool snapToEnd, bool bothDirFlag, DiffAlign* align,
                             int matchScore, int diffScore, float minIdentity, int maxLevels) {
    bool diagnostic = false;
    if (minLen == -20) {
        minLen = 40;
        diagnostic = true;
    }
    if (bothDirFlag && mapped(querystr, queryPos, queryDir) != mapped(subjstr, subjPos, subjDir)) return false;
    const Scores sc = extendScores(matchScore, diffScore, snapToEnd, -5, -7);

    Search search;
    Point rp, fp;
    const Request in{querystr, querylen, queryPos, queryDir, subjstr, subjlen, subjPos, subjDir,
                     minLen,   snapToEnd, bothDirFlag, maxLevels};
    if (!extendFromSeed(in, sc, true, search, rp, fp, align)) return false;
    const Half& fwd = search.fwd;
    const Half& rev = search.rev;

    // Rows go straight into the record's buffers, which keep their capacity
    // from call to call.
    align->initNewStorage();
    stringbuffer& qrow = align->origQalignBuf;
    stringbuffer& srow = align->origSalignBuf;
    qrow.clear();
    srow.clear();
    align->qalignBuf.clear();
    align->salignBuf.clear();
    auto emit = [&](char q, char s) {
        qrow.append(q);
        srow.append(s);
    };
    // The reverse half traces from its far end to the seed: already in
    // column order. The forward half traces toward the seed and is reversed.
    rev.trace(rp, emit);
    const int revColumns = qrow.getLen();
    fwd.trace(fp, emit);
    std::reverse(qrow.getText() + revColumns, qrow.getText() + qrow.getLen());
    std::reverse(srow.getText() + revColumns, srow.getText() + srow.getLen());

    if (diagnostic) printDiagnostic(bothDirFlag, search, qrow, srow, revColumns);

    // Both halves hold the seed column; keep it once.
    if (bothDirFlag && qrow.getLen() > revColumns) {
        qrow.erase(revColumns);
        srow.erase(revColumns);
    }

    const int n = qrow.getLen();
    int from = 0, to = n;
    if (extension::wantsTrim(qrow.getText(), srow.getText(), n, minLen, minIdentity) &&
        extension::bestTrimWindow(qrow.getText(), srow.getText(), n, minLen, minIdentity,
                                  [&](char q, char s) {
                                      return q == s ? sc.match : (q == '-' || s == '-') ? sc.indel : sc.subst;
                                  },
                                  from, to)) {
        const int qfwd = queryDir == 0 ? 1 : -1, sfwd = subjDir == 0 ? 1 : -1;
        for (int i = 0; i < from; i++) {
            if (qrow[i] != '-') align->queryStart += qfwd;
            if (srow[i] != '-') align->subjStart += sfwd;
        }
        for (int i = to; i < n; i++) {
            if (qrow[i] != '-') align->queryEnd -= qfwd;
            if (srow[i] != '-') align->subjEnd -= sfwd;
        }
        if (to < n) {
            qrow.erase(to, n);
            srow.erase(to, n);
        }
        if (from > 0) {
            qrow.erase(0, from);
            srow.erase(0, from);
        }
    }
    align->computeStats();
    return true;
}

bool DiffUtil::findAlignDiffScores(char* querystr, int querylen, int queryPos, int queryDir, char* subjstr,
                                   int subjlen, int subjPos, int subjDir, int minLen, bool snapToEnd,
                                   bool bothDirFlag, DiffAlign* align, int matchScore, int diffScore,
                                   float minIdentity, int maxLevels) {
    (void)minIdentity;  // no rows, so nothing to trim
    if (bothDirFlag && mapped(querystr, queryPos, queryDir) != mapped(subjstr, subjPos, subjDir))
        safeAssert("!bothDirFlag || (queryDir == 0 ? querystr[queryPos-1] : revcomp[(int) querystr[queryPos-1]]) == "
                   "(subjDir == 0 ? subjstr[subjPos-1] : revcomp[(int) subjstr[subjPos-1]])",
                   __FILE__, __LINE__, __PRETTY_FUNCTION__);
    const Scores sc = extendScores(matchScore, diffScore, snapToEnd, -4, -8);

    Search search;
    Point rp, fp;
    const Request in{querystr, querylen, queryPos, queryDir, subjstr, subjlen, subjPos, subjDir,
                     minLen,   snapToEnd, bothDirFlag, maxLevels};
    if (!extendFromSeed(in, sc, false, search, rp, fp, align)) return false;
    const int distSum = search.rev.dist(rp) + search.fwd.dist(fp);
    const int levelSum = rp.level + fp.level;
    align->origdiff = levelSum;
    // The seed base is counted in both halves.
    align->ident = distSum - levelSum - (bothDirFlag ? 1 : 0);
    return true;
}
