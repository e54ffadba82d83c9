// DiffUtil::findDiffRegion: two greedy walks from one seed, joined.
#include <string>

#include "DiffUtil.h"
#include "SeqUtil.h"
#include "Util.h"

bool DiffUtil::findDiffRegion(const stringbuffer& query, int queryPos, int queryDir, const stringbuffer& subj,
                              int subjPos, int subjDir, int minLen, int maxDiffs, bool buildRows, bool subOnce,
                              DiffAlign& align) {
    auto base = [](const stringbuffer& text, int pos, int dir) {
        char c = text[pos - 1];
        return dir == 1 ? revcompChar(c) : c;
    };
    const bool seedSame = base(query, queryPos, queryDir) == base(subj, subjPos, subjDir);

    DiffAlign fwd, rev;
    const int F = diff(query, queryPos, queryDir, subj, subjPos, subjDir, maxDiffs, buildRows, subOnce, fwd, false);
    const int R = diff(query, queryPos, 1 - queryDir, subj, subjPos, 1 - subjDir, maxDiffs, buildRows, subOnce, rev,
                       false);
    if (F + R <= minLen) return false;

    // Coordinates run upward on the stored strings.
    align.queryStart = queryDir == 0 ? rev.queryEnd : fwd.queryEnd;
    align.queryEnd = queryDir == 0 ? fwd.queryEnd : rev.queryEnd;
    align.subjStart = subjDir == 0 ? rev.subjEnd : fwd.subjEnd;
    align.subjEnd = subjDir == 0 ? fwd.subjEnd : rev.subjEnd;
    // The seed column is in both walks.
    align.diff = fwd.diff + rev.diff - (seedSame ? 0 : 1);
    align.ident = fwd.ident + rev.ident - (seedSame ? 1 : 0);
    if (!buildRows) return true;

    // The reverse walk read backward from the seed: its rows, reversed and
    // complemented, run in the forward walk's direction and end at the seed.
    std::string jq, js;
    const std::string& rq = rev.getQalign();
    const std::string& rs = rev.getSalign();
    for (int i = (int)rq.size() - 1; i >= 0; i--) {
        jq.push_back(revcompChar(rq[i]));
        js.push_back(revcompChar(rs[i]));
    }
    // Both walks hold the two seed bases; the forward walk gives them up.
    // Equal seed bases are its first column; different ones may take two
    // columns (or pair a seed base with the next base of the other side), so
    // the first base of each row is dropped rather than the first column.
    const std::string& fq = fwd.getQalign();
    const std::string& fs = fwd.getSalign();
    bool qSeedDropped = false, sSeedDropped = false;
    for (size_t i = 0; i < fq.size(); i++) {
        char q = fq[i], s = fs[i];
        if (!qSeedDropped && q != '-') {
            q = '-';
            qSeedDropped = true;
        }
        if (!sSeedDropped && s != '-') {
            s = '-';
            sSeedDropped = true;
        }
        if (q == '-' && s == '-') continue;
        jq.push_back(q);
        js.push_back(s);
    }

    // Cut back to identical columns at both ends.
    const int qup = queryDir == 0 ? 1 : 0, sup = subjDir == 0 ? 1 : 0;
    int from = 0, to = (int)jq.size();
    while (from < to && jq[from] != js[from]) {
        if (jq[from] != '-') (qup ? align.queryStart++ : align.queryEnd--);
        if (js[from] != '-') (sup ? align.subjStart++ : align.subjEnd--);
        from++;
    }
    while (to > from && jq[to - 1] != js[to - 1]) {
        if (jq[to - 1] != '-') (qup ? align.queryEnd-- : align.queryStart++);
        if (js[to - 1] != '-') (sup ? align.subjEnd-- : align.subjStart++);
        to--;
    }

    align.initOldStorage();
    align.origQalign.assign(jq, from, to - from);
    align.origSalign.assign(js, from, to - from);
    // Gap-expanded form, built in the record's buffers as scratch.
    align.qalignBuf.clear();
    align.salignBuf.clear();
    DiffAlign::splitSubstitutions(align.origQalign.data(), align.origSalign.data(), to - from, align.qalignBuf,
                                  align.salignBuf, false);
    align.qalign.assign(align.qalignBuf.getText(), align.qalignBuf.getLen());
    align.salign.assign(align.salignBuf.getText(), align.salignBuf.getLen());

    int ident = 0, ins = 0, del = 0, sub = 0;
    for (int i = 0; i < to - from; i++) {
        char q = align.origQalign[i], s = align.origSalign[i];
        if (q == s)
            ident++;
        else if (s == '-')
            ins++;
        else if (q == '-')
            del++;
        else
            sub++;
    }
    align.ident = ident;
    align.ins = ins;
    align.del = del;
    align.sub = sub;
    align.diff = ins + del + 2 * sub;
    align.origdiff = ins + del + sub;
    return true;
}
