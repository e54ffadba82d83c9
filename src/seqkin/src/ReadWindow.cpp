/*
 * Finds a read's compared window: reads with no bases or with lengths outside the limits are
 * skipped, and the rest are cut to the -from/-for window by moving the pointer and length, with no
 * copy.
 */
#include "ReadWindow.h"

#include <algorithm>

#include "ClusterContext.h"
#include "SeqCache.h"
#include "stringbuffer.h"

namespace {

const int UNLIMITED = 10000;

}  // namespace

int maxConsideredLength(const ClusterContext* context) {
    return context->maxReadLength == 0 ? UNLIMITED : context->maxReadLength;
}

bool cutToWindow(const ClusterContext* context, const char*& text, int& len) {
    const int from = context->fromBase;
    if (from == 0 && context->forBases == 0) return true;
    if (len <= from) return false;
    const int window = context->forBases != 0 ? context->forBases : UNLIMITED;
    // Example: len 150, from 20, -for 100 gives end 120 and len 100; without -for, end is 150 and
    // len 130. The long long sum keeps from + window from overflowing int.
    const long long end = std::min<long long>(len, (long long)from + window);
    text += from;
    len = (int)(end - from);
    return true;
}

bool getReadWindow(ClusterContext* context, SeqCache* seqCache, int id, stringbuffer& buf, const char*& text,
                   int& len) {
    if (!seqCache->hasSeqBases(id)) return false;
    seqCache->getSeqBases(id, buf);
    len = buf.getLen();
    if (len < context->minimumReadLength || len > maxConsideredLength(context)) return false;
    text = buf.getText();
    return cutToWindow(context, text, len);
}
