/*
 * Orders and prints single false pairs. The comparison sorts by first end, then second end, then
 * sequence id, and display writes one tab-separated line per pair.
 */
#include "SVfalsePair.h"

#include "SVtext.h"
#include "SeqCache.h"

const char* svDirText(bool dir) { return dir ? "-->" : "<--"; }

bool ltSVfalsePairFn(const SVfalsePair& a, const SVfalsePair& b) {
    if (a.refId1 != b.refId1) return a.refId1 < b.refId1;
    if (a.pos1 != b.pos1) return a.pos1 < b.pos1;
    // On a tie in position, a pair with dir1 true sorts first.
    if (a.dir1 != b.dir1) return a.dir1;
    if (a.refId2 != b.refId2) return a.refId2 < b.refId2;
    if (a.pos2 != b.pos2) return a.pos2 < b.pos2;
    if (a.dir2 != b.dir2) return a.dir2;
    return a.seqId < b.seqId;
}

void SVfalsePair::display(stringbuffer& out, SeqCache* readStore) const {
    const char mark = sameOrder ? '+' : '-';
    if (readStore == nullptr) {
        svAppendf(out, "\t%s\t%c\tref_%d\t%10d\t%s\tref_%d\t%10d\t%s", accno.c_str(), mark, refId1, pos1,
                  svDirText(dir1), refId2, pos2, svDirText(dir2));
    } else {
        svAppendf(out, "\t%s\t%c\t%s\t%10d\t%s\t%s\t%10d\t%s", accno.c_str(), mark, svAccno(readStore, refId1).c_str(),
                  pos1, svDirText(dir1), svAccno(readStore, refId2).c_str(), pos2, svDirText(dir2));
    }
    // Only a forward-then-reverse pair on one reference gets its span as a last column; for
    // example, pos1 100 and pos2 600 add 500.
    if (refId1 == refId2 && dir1 && !dir2) svAppendf(out, "\t%d", pos2 - pos1);
    out.append('\n');
}
