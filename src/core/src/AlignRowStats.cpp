/*
 * Fills an alignment's counts from two pairs of aligned strings: identities, deletions and the gap
 * count from the current pair, and gapped columns and substitutions from the original pair.
 * Substitutions also serve as the error count.
 */
#include "AlignRowStats.h"

#include <string>

void countRowStats(DiffAlign& aln) {
    const std::string& qa = aln.getQalign();
    const std::string& sa = aln.getSalign();
    const std::string& origQa = aln.getOrigQalign();
    const std::string& origSa = aln.getOrigSalign();

    int ident = 0, del = 0, diff = 0;
    for (size_t j = 0; j < qa.size(); j++) {
        if (sa[j] != '-' && qa[j] == sa[j]) ident++;
        if (sa[j] == '-') del++;
        // A column that holds a gap in both strings adds 2 to diff.
        if (qa[j] == '-') diff++;
        if (sa[j] == '-') diff++;
    }
    int origdiff = 0, sub = 0;
    for (size_t j = 0; j < origQa.size(); j++) {
        if (origQa[j] == '-' || origSa[j] == '-')
            origdiff++;
        else if (origQa[j] != origSa[j])
            sub++;
    }
    aln.ident = ident;
    aln.del = del;
    aln.sub = sub;
    aln.diff = diff;
    aln.origdiff = origdiff;
    aln.errors = sub;
}
