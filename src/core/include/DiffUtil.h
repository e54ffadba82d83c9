// Pairwise aligners that write their result into a DiffAlign. Each aligner
// is a static member; scratch memory is per thread, so aligners may run on
// worker threads.
#pragma once

#include "DiffAlign.h"
#include "stringbuffer.h"

class DiffUtil {
public:
    // Most edit steps diff ever takes, whatever maxDiffs asks for.
    static const int MAX_DIFF_STEPS = 29;

    // Greedy difference alignment from the given 1-based start positions
    // outward. Direction 0 reads forward; direction 1 reads backward and
    // complemented. Uses at most maxDiffs edit steps (substitution, or one
    // base against a gap) and returns the alignment that gets furthest, with
    // the fewest weighted differences among those.
    //
    // Writes into align: ident, sub, del (subject base against "-" in the
    // query row), ins (query base against "-" in the subject row), diff
    // (ins + del + sub, or with subOnce false ins + del + 2 sub), and the
    // four range fields (for a backward reading the start is the higher
    // position). With makeStrings the rows, as read, go into new storage;
    // with makeStrings and subOnce false every substitution column is split
    // into two gap columns. Nothing else in align is touched.
    //
    // Returns the number of columns, 0 when nothing could be aligned (the
    // start fields are then left as they were). With reportTies, diagonals of
    // the last row that tie with the chosen one are printed.
    //
    // Note: unlike DiffAlign::computeStats, a gap in the query row counts as
    // del here.
    static int diff(const stringbuffer& query, int queryPos, int queryDir, const stringbuffer& subj, int subjPos,
                    int subjDir, int maxDiffs, bool makeStrings, bool subOnce, DiffAlign& align, bool reportTies);
};
