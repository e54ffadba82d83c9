// The earlier seeded extension aligner, DiffUtil::findAlignDiffOld: both
// sequences as stored, always both directions, levels 0..14, old storage.
#include <algorithm>
#include <cctype>
#include <climits>

#include "DiffUtil.h"
#include "ExtensionSearch.h"
#include "Util.h"

using extension::Half;
using extension::Point;
using extension::Rule;
using extension::Scores;
using extension::Search;

namespace {

// Level limit handed to Search::extend.
const int OLD_LEVEL_CAP = 15;

// Accepts a letter or a gap; the cast keeps isalpha defined for bytes above 127.
bool isRowChar(char c) { return isalpha((unsigned char)c) || c == '-'; }

// With snapping, the half's end point wins when it lies within five of the farthest distance
// reached; otherwise the best point does. With maxdist 100, an end at distance 95 gives 101 > 100
// and is taken, but one at 94 is not.
Point endOrBest(const Half& h, bool snap) {
    if (snap && h.hasEnd() && h.dist(h.end) + 6 > h.maxdist) return h.end;
    return h.best;
}

// Column tallies. Tracing adds each column with +1 and trimming takes dropped columns out with -1,
// so the totals match the kept columns. Equality is tested first, so a gap paired with a gap
// counts as identical.
struct Counts {
    int ident = 0, ins = 0, del = 0, sub = 0;
    void add(char q, char s, int by) {
        if (q == s)
            ident += by;
        else if (s == '-')
            ins += by;
        else if (q == '-')
            del += by;
        else
            sub += by;
    }
};

}  // namespace

// Positions are 1-based. Every rejection returns false before align is written.
bool DiffUtil::findAlignDiffOld(char* querystr, int querylen, int queryPos, char* subjstr, int subjlen, int subjPos,
                                int minLen, bool snapToEnd, DiffAlign* align, int matchScore, int diffScore,
                                float minIdentity) {
    if (querystr[queryPos - 1] != subjstr[subjPos - 1])
        safeAssert("querystr[queryPos-1] == subjstr[subjPos-1]", __FILE__, __LINE__, __PRETTY_FUNCTION__);
    // Match comes first. A positive matchScore puts diffScore in both other slots; otherwise
    // snapping uses milder penalties than the default.
    Scores sc{2, -4, -8};
    if (matchScore > 0)
        sc = Scores{matchScore, diffScore, diffScore};
    else if (snapToEnd)
        sc = Scores{2, -3, -3};

    Search search;
    search.init(querystr, querylen, queryPos, 0, subjstr, subjlen, subjPos, 0);
    search.start(true, sc.match);
    search.extend(sc, Rule::Earlier, OLD_LEVEL_CAP, INT_MAX);

    const Half& fwd = search.fwd;
    const Half& rev = search.rev;
    // Cheap rejection before any end point is chosen.
    if (fwd.maxdist + rev.maxdist < minLen) return false;
    const Point rp = endOrBest(rev, snapToEnd);
    const Point fp = endOrBest(fwd, snapToEnd);
    const int distSum = rev.dist(rp) + fwd.dist(fp);
    if (distSum < minLen) return false;
    // Without snapping, more than one level per ten of distance rejects. For example, distSum 50
    // with levels 3 and 3 gives 60 > 50 and fails, while levels summing to 5 give 50 and pass.
    if (!snapToEnd && 10 * (rp.level + fp.level) > distSum) return false;

    // Each half's distances count the seed, hence the -1. A reverse query distance of 10 from
    // queryPos 100 starts at 91, so 91..100 spans ten bases.
    align->queryStart = queryPos - (rev.qdist(rp) - 1);
    align->subjStart = subjPos - (rev.sdist(rp) - 1);
    align->queryEnd = queryPos + (fwd.qdist(fp) - 1);
    align->subjEnd = subjPos + (fwd.sdist(fp) - 1);

    align->initOldStorage();
    std::string& oq = align->origQalign;
    std::string& os = align->origSalign;
    oq.clear();
    os.clear();
    Counts counts;
    auto emit = [&](char q, char s) {
        oq.push_back(q);
        os.push_back(s);
        counts.add(q, s, 1);
    };
    // The reverse half's columns come out in alignment order. The forward half's come out from its
    // far end and are flipped in place after being appended.
    rev.trace(rp, emit);
    const int revColumns = (int)oq.size();
    for (int i = 0; i < revColumns; i++)
        if (!isRowChar(oq[i]) || !isRowChar(os[i]))
            safeAssert("(isalpha(rqalign[i]) || rqalign[i] == '-') && (isalpha(rsalign[i]) || rsalign[i] == '-')",
                       __FILE__, __LINE__, __PRETTY_FUNCTION__);
    fwd.trace(fp, emit);
    std::reverse(oq.begin() + revColumns, oq.end());
    std::reverse(os.begin() + revColumns, os.end());
    for (int i = revColumns; i < (int)oq.size(); i++)
        if (!isRowChar(oq[i]) || !isRowChar(os[i]))
            safeAssert("(isalpha(fqalign[i]) || fqalign[i] == '-') && (isalpha(fsalign[i]) || fsalign[i] == '-')",
                       __FILE__, __LINE__, __PRETTY_FUNCTION__);
    // The seed column ends the reverse half and starts the forward one; the
    // counts keep it twice, which ident corrects below.
    if ((int)oq.size() > revColumns) {
        oq.erase(revColumns, 1);
        os.erase(revColumns, 1);
    }

    const int n = (int)oq.size();
    int from = 0, to = n;
    // The window is kept as [from, to), scoring each column with the caller's matchScore and
    // diffScore.
    if (extension::wantsTrim(oq.data(), os.data(), n, minLen, minIdentity) &&
        extension::bestTrimWindow(oq.data(), os.data(), n, minLen, minIdentity,
                                  [&](char q, char s) { return q == s ? matchScore : diffScore; }, from, to)) {
        // A dropped column moves a side's coordinate inward unless it holds a gap there: a leading
        // column moves the start up, a trailing one moves the end down.
        for (int i = 0; i < n; i++) {
            if (i >= from && i < to) continue;
            counts.add(oq[i], os[i], -1);
            if (i < from) {
                if (oq[i] != '-') align->queryStart++;
                if (os[i] != '-') align->subjStart++;
            } else {
                if (oq[i] != '-') align->queryEnd--;
                if (os[i] != '-') align->subjEnd--;
            }
        }
        // The tail goes first so that from still indexes the same column.
        oq.erase(to);
        os.erase(to);
        oq.erase(0, from);
        os.erase(0, from);
    }

    // Gap-expanded form, built in the record's buffers as scratch.
    align->qalignBuf.clear();
    align->salignBuf.clear();
    DiffAlign::splitSubstitutions(oq.data(), os.data(), (int)oq.size(), align->qalignBuf, align->salignBuf, false);
    align->qalign.assign(align->qalignBuf.getText(), align->qalignBuf.getLen());
    align->salign.assign(align->salignBuf.getText(), align->salignBuf.getLen());

    align->ident = counts.ident - 1;
    align->ins = counts.ins;
    align->del = counts.del;
    align->sub = counts.sub;
    // diff counts a substitution twice and origdiff once: 2 insertions, 1 deletion and 3
    // substitutions give 9 and 6.
    align->diff = counts.ins + counts.del + 2 * counts.sub;
    align->origdiff = counts.ins + counts.del + counts.sub;
    return true;
}
