// Pairwise aligners that write their result into a DiffAlign. Each aligner
// is a static member; scratch memory is per thread, so aligners may run on
// worker threads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "DiffAlign.h"
#include "stringbuffer.h"

class DiffAlignBuffer;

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

    // --- Matrix aligners: a DiffUtil object owns a growable dynamic-
    // programming matrix and belongs to one thread at a time.

    // One matrix cell. alignLen and numDiffs are kept by the self-aligner
    // only; they are 32-bit so that long repeats cannot overflow them.
    struct MatrixCell {
        int score;
        int alignLen;
        int numDiffs;
        uint8_t direction;  // 1 up, 2 diagonal, 3 left; 255 none, 254 band border
        uint8_t used;       // self-aligner: on a reported repeat's path
    };

    // Matrix scores never reach this floor on valid input (see
    // MAX_MATRIX_SPAN); it marks cells that no move reaches.
    static const int SCORE_FLOOR = -(1 << 30);
    // Longest m + n the global aligners take: every column costs at most 6,
    // so no path of valid input can fall to SCORE_FLOOR.
    static const int MAX_MATRIX_SPAN = 100000000;

    DiffUtil();
    ~DiffUtil();
    DiffUtil(const DiffUtil&) = delete;
    DiffUtil& operator=(const DiffUtil&) = delete;

    // Makes sure the matrix has more than rowsNeeded rows and more than
    // colsNeeded cells per row; counts grow in steps of 100.
    void expand(int rowsNeeded, int colsNeeded);
    // Global alignment of s1 and s2; appends the gapped rows to out1/out2
    // (passed empty) and returns the number of columns. A gap inside a run of
    // equal bases costs more than one beside it.
    int align(const stringbuffer& s1, const stringbuffer& s2, stringbuffer& out1, stringbuffer& out2, bool endGapFree,
              bool caseWeighted, bool allowMismatch);
    // Global alignment without mismatches; with mind != 0 only the diagonals
    // mind + 2 .. maxd - 2 (k - i) are filled. out1/out2 are emptied first.
    int align2(const stringbuffer& s1, const stringbuffer& s2, stringbuffer& out1, stringbuffer& out2, bool endGapFree,
               int mind, int maxd);
    // Re-aligns two gapped rows of equal length in a band around their path.
    int realign(const stringbuffer& row1, const stringbuffer& row2, stringbuffer& out1, stringbuffer& out2);

    int getRowCount() const { return rowCount; }
    int getColCount() const { return colCount; }

    // --- Seeded extension: from one base in each sequence taken to align
    // there, extend forward (and with bothDirFlag backward) in edit levels.
    // Direction 1 reads a sequence as its reverse complement in place.
    // Reentrant and allocation-free apart from the record's own rows.
    static const int EXT_LEVELS = 30;  // levels 0..29
    static bool findAlignDiff(char* querystr, int querylen, int queryPos, int queryDir, char* subjstr, int subjlen,
                              int subjPos, int subjDir, int minLen, bool snapToEnd, bool bothDirFlag,
                              DiffAlign* align, int matchScore, int diffScore, float minIdentity, int maxLevels);
    // The same search without rows: coordinates, origdiff (levels used) and
    // ident only.
    static bool findAlignDiffScores(char* querystr, int querylen, int queryPos, int queryDir, char* subjstr,
                                    int subjlen, int subjPos, int subjDir, int minLen, bool snapToEnd,
                                    bool bothDirFlag, DiffAlign* align, int matchScore, int diffScore,
                                    float minIdentity, int maxLevels);
    // Earlier form: both strands as stored, always both directions, levels
    // 0..14, result in old storage with diff-style counts.
    static bool findAlignDiffOld(char* querystr, int querylen, int queryPos, char* subjstr, int subjlen, int subjPos,
                                 int minLen, bool snapToEnd, DiffAlign* align, int matchScore, int diffScore,
                                 float minIdentity);

    // Aligns around a seed in both directions with diff and joins the two
    // walks; with buildRows the rows are cut back to identical end columns.
    static bool findDiffRegion(const stringbuffer& query, int queryPos, int queryDir, const stringbuffer& subj,
                               int subjPos, int subjDir, int minLen, int maxDiffs, bool buildRows, bool subOnce,
                               DiffAlign& align);

    // Repeats inside one sequence: local self-alignment over the upper
    // triangle, forward and from the end. Appends one pooled record per
    // repeat (earlier copy as query) and returns out.size().
    int selfAlign(const stringbuffer& seq, DiffAlignBuffer& pool, std::vector<DiffAlign*>& out);
    static void resetTimer();
    static void printTimer(FILE* file);

private:
    // Traceback of align/align2 from (m, n); false at an invalid direction.
    bool _traceback(const stringbuffer& s1, const stringbuffer& s2, stringbuffer& out1, stringbuffer& out2, int& badI,
                    int& badK);
    // One search of selfAlign (forward, or from the end) and its traceback.
    void _selfSearch(const char* seq, int n, bool fromEnd, DiffAlignBuffer& pool, std::vector<DiffAlign*>& out);

    MatrixCell** rows;
    int rowCount;
    int colCount;
    int debug;
    std::vector<std::pair<std::pair<int, int>, int> > candidates;  // self-aligner: ((i, j), score)
    stringbuffer selfQrow;
    stringbuffer selfSrow;
};

// Orders the self-aligner's candidates ((i, j), score): higher scores first.
bool selfSortFn(std::pair<std::pair<int, int>, int> a, std::pair<std::pair<int, int>, int> b);
