// Edit-distance similarity of two reads of the read store on their compared
// windows: the better of the forward strand and, unless -norev, the reverse
// complement of the second read. A read matches itself with 1. One object
// serves one thread: the rows and buffers are its scratch.
#pragma once

#include "ClusterContext.h"
#include "EditDistance.h"
#include "ReadWindow.h"
#include "SeqCache.h"
#include "SeqUtil.h"
#include "stringbuffer.h"

class NonthreadedEditDist {
public:
    NonthreadedEditDist(SeqCache* cache, ClusterContext* ctx) : seqCache(cache), context(ctx) {}

    // Similarity from 0 to 1; emptyWindow (when given) tells that either
    // read has no base in its window, which gives 0.
    float getEditSimilarity(unsigned int a, unsigned int b, bool* emptyWindow = nullptr) {
        const char *q = nullptr, *s = nullptr;
        int qlen = 0, slen = 0;
        windowOf(a, qBuf, q, qlen);
        windowOf(b, sBuf, s, slen);
        if (emptyWindow != nullptr) *emptyWindow = qlen == 0 || slen == 0;
        const float forward = rows.similarity(q, qlen, s, slen);
        if (!context->reverseMatches || qlen == 0 || slen == 0) return forward;
        rcBuf.clear();
        rcBuf.append(s, slen);
        SeqUtil::revcomplement(rcBuf);
        const float reverse = rows.similarity(q, qlen, rcBuf.getText(), slen);
        return reverse > forward ? reverse : forward;
    }

    // Whether read b reaches pct percent against the query window q (the
    // window of some read, already cut), by the rule of getEditSimilarity
    // but computing distances only as far as that bound. When it does and
    // similarity is given, *similarity is getEditSimilarity's exact value.
    bool reachesPercent(const char* q, int qlen, unsigned int b, int pct, float* similarity) {
        const char* s = nullptr;
        int slen = 0;
        windowOf(b, sBuf, s, slen);
        if (qlen == 0 || slen == 0) {
            if (similarity != nullptr) *similarity = 0.0f;
            return ::reachesPercent(0.0f, pct);
        }
        const int longer = qlen > slen ? qlen : slen;
        const int bound = EditDistance::maxPassingDistance(longer, pct);
        if (bound < 0) return false;
        int best = rows.boundedDistance(q, qlen, s, slen, bound);
        if (best <= bound && similarity == nullptr) return true;
        // The reverse strand counts when it passes, or when it is better.
        const int reverseBound = best <= bound ? best - 1 : bound;
        if (context->reverseMatches && reverseBound >= 0) {
            rcBuf.clear();
            rcBuf.append(s, slen);
            SeqUtil::revcomplement(rcBuf);
            const int d = rows.boundedDistance(q, qlen, rcBuf.getText(), slen, reverseBound);
            if (d <= reverseBound) best = d;
        }
        if (best > bound) return false;
        if (similarity != nullptr) *similarity = editSimilarity(longer, best);
        return true;
    }

    EditDistance& editDistance() { return rows; }

private:
    void windowOf(unsigned int id, stringbuffer& buf, const char*& text, int& len) {
        seqCache->getSeqBases((int)id, buf);
        text = buf.getText();
        len = buf.getLen();
        if (!cutToWindow(context, text, len)) len = 0;
    }

    EditDistance rows;
    SeqCache* seqCache;
    ClusterContext* context;
    stringbuffer qBuf{128}, sBuf{128}, rcBuf{128};
};
