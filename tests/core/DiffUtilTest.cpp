/*
 * Tests DiffUtil::diff, which extends an alignment from given query and subject positions, each
 * read forward (direction 0) or backward (direction 1, comparing complements). It counts
 * identities, substitutions, insertions and deletions until the allowed difference steps run out
 * or a sequence ends. With makeStrings it also writes the rows into the DiffAlign's orig buffers.
 * The table runs each case with and without rows; further tests check the cap on steps, the
 * printing of equal-scoring diagonals, and that concurrent callers get the same answers as a lone
 * one.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "DiffUtil.h"
#include "SeqUtil.h"

namespace {

// Copies by explicit length, so the buffer holds exactly the string's bytes.
stringbuffer buf(const std::string& s) {
    stringbuffer b;
    b.append(s.data(), (int)s.length());
    return b;
}

// Reads exactly getLen() characters of the buffer.
std::string str(const stringbuffer& b) { return std::string(b.getText(), b.getLen()); }

// maxDiffs is the number of difference steps allowed; subOnce counts a substitution as one
// difference, while false counts it as two and splits it into two gap columns in the rows.
struct Call {
    const char* query;
    int queryPos, queryDir;
    const char* subj;
    int subjPos, subjDir;
    int maxDiffs;
    bool subOnce;
};

// qrow and srow hold the expected rows; run leaves them null, and rows are read from the DiffAlign
// itself.
struct Result {
    int columns, ident, sub, ins, del, diff;
    int queryStart, queryEnd, subjStart, subjEnd;
    const char* qrow;
    const char* srow;
};

// Start fields are preset to -7 so that untouched ones show.
Result run(const Call& c, bool makeStrings, DiffAlign& a) {
    a.queryStart = a.subjStart = -7;
    stringbuffer q = buf(c.query), s = buf(c.subj);
    // The final false turns off tie reporting, which the Ties test turns on.
    int cols = DiffUtil::diff(q, c.queryPos, c.queryDir, s, c.subjPos, c.subjDir, c.maxDiffs, makeStrings, c.subOnce,
                              a, false);
    return Result{cols, a.ident, a.sub, a.ins, a.del, a.diff, a.queryStart, a.queryEnd, a.subjStart, a.subjEnd,
                  nullptr, nullptr};
}

TEST(DiffUtilTest, ResultsAndRows) {
    const struct {
        const char* name;
        Call call;
        Result want;
    } cases[] = {
        {"identical: row 0 follows to the shorter end",
         {"ACGTAC", 1, 0, "ACGTACGG", 1, 0, 3, true},
         {6, 6, 0, 0, 0, 0, 1, 6, 1, 6, "ACGTAC", "ACGTAC"}},
        {"mismatch with no steps allowed",
         {"ACGT", 1, 0, "AGGT", 1, 0, 0, true},
         {1, 1, 0, 0, 0, 0, 1, 1, 1, 1, "A", "A"}},
        {"substitution counted once",
         {"ACGT", 1, 0, "AGGT", 1, 0, 1, true},
         {4, 3, 1, 0, 0, 1, 1, 4, 1, 4, "ACGT", "AGGT"}},
        {"substitution counted twice and split in the rows",
         {"ACGT", 1, 0, "AGGT", 1, 0, 1, false},
         {5, 3, 1, 0, 0, 2, 1, 4, 1, 4, "AC-GT", "A-GGT"}},
        // The second split compares with the rewritten previous column.
        {"two substitutions in a row, split",
         {"ACC", 1, 0, "AGG", 1, 0, 2, false},
         {5, 1, 2, 0, 0, 4, 1, 3, 1, 3, "AC--C", "A-GG-"}},
        {"extra query base is an insertion",
         {"AACGT", 1, 0, "ACGT", 1, 0, 1, true},
         {5, 4, 0, 1, 0, 1, 1, 5, 1, 4, "AACGT", "A-CGT"}},
        {"extra subject base is a deletion",
         {"ACGT", 1, 0, "AACGT", 1, 0, 1, true},
         {5, 4, 0, 0, 1, 1, 1, 4, 1, 5, "A-CGT", "AACGT"}},
        {"first characters differ, no steps: nothing aligned",
         {"CAAA", 3, 0, "GAAA", 1, 0, 0, true},
         {0, 0, 0, 0, 0, 0, -7, 2, -7, 0, "", ""}},
        {"start past the end reads nothing",
         {"ACGT", 6, 1, "ACGT", 4, 1, 2, true},
         {0, 0, 0, 0, 0, 0, -7, 7, -7, 5, "", ""}},
        {"start positions inside the sequences",
         {"TTACGT", 3, 0, "GACGT", 2, 0, 2, true},
         {4, 4, 0, 0, 0, 0, 3, 6, 2, 5, "ACGT", "ACGT"}},
        {"backward reading compares complements on both sides",
         {"GGACGT", 6, 1, "GTACGT", 6, 1, 1, true},
         {6, 5, 1, 0, 0, 1, 6, 1, 6, 1, "ACGTCC", "ACGTAC"}},
        {"forward query against a backward subject",
         {"ACGTT", 1, 0, "AACGT", 5, 1, 0, true},
         {5, 5, 0, 0, 0, 0, 1, 5, 5, 1, "ACGTT", "ACGTT"}},
        // Three substitutions in a 10-base MID: found with 3 steps, cut short with 2.
        {"three differences at the allowed maximum",
         {"ACGTACGTAC", 1, 0, "ACTTACCTAGGG", 1, 0, 3, true},
         {10, 7, 3, 0, 0, 3, 1, 10, 1, 10, "ACGTACGTAC", "ACTTACCTAG"}},
        {"three differences, one past the allowed maximum",
         {"ACGTACGTAC", 1, 0, "ACTTACCTAGGG", 1, 0, 2, true},
         {9, 7, 2, 0, 0, 2, 1, 9, 1, 9, "ACGTACGTA", "ACTTACCTA"}},
        {"two deletions at the maximum",
         {"ACGTACGT", 1, 0, "ACGGTACCGT", 1, 0, 2, true},
         {10, 8, 0, 0, 2, 2, 1, 8, 1, 10, "ACG-TAC-GT", "ACGGTACCGT"}},
        {"two insertions, one step allowed",
         {"ACGGTACCGT", 1, 0, "ACGTACGT", 1, 0, 1, true},
         {7, 6, 0, 1, 0, 1, 1, 7, 1, 6, "ACGGTAC", "ACG-TAC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool makeStrings : {false, true}) {
            SCOPED_TRACE(makeStrings ? "with rows" : "counts only");
            DiffAlign a;
            Result got = run(c.call, makeStrings, a);
            const Result& w = c.want;
            // Rows never split without makeStrings.
            int wantColumns = makeStrings ? w.columns : (int)std::string(w.qrow).size() - w.sub * !c.call.subOnce;
            EXPECT_EQ(got.columns, wantColumns);
            EXPECT_EQ(got.ident, w.ident);
            EXPECT_EQ(got.sub, w.sub);
            EXPECT_EQ(got.ins, w.ins);
            EXPECT_EQ(got.del, w.del);
            EXPECT_EQ(got.diff, w.diff);
            // When nothing aligns, the starts keep -7 and each end sits one step before its start:
            // query position 3 read forward ends at 2, position 6 read backward ends at 7.
            EXPECT_EQ(got.queryStart, w.queryStart);
            EXPECT_EQ(got.queryEnd, w.queryEnd);
            EXPECT_EQ(got.subjStart, w.subjStart);
            EXPECT_EQ(got.subjEnd, w.subjEnd);
            if (makeStrings) {
                // Rows go only to the orig buffers, while qalignBuf stays empty.
                EXPECT_TRUE(a.newStorageFlag);
                EXPECT_EQ(str(a.origQalignBuf), w.qrow);
                EXPECT_EQ(str(a.origSalignBuf), w.srow);
                EXPECT_EQ(a.qalignBuf.getLen(), 0);
            } else {
                EXPECT_FALSE(a.newStorageFlag);
            }
        }
    }
}

TEST(DiffUtilTest, StepLimit) {
    // 31 substitutions spaced by one match: 100 allowed steps behave like 29.
    std::string q, s;
    for (int i = 0; i < 31; i++) {
        q += "AC";
        s += "AG";
    }
    stringbuffer qb = buf(q), sb = buf(s);
    DiffAlign a100, a29;
    int c100 = DiffUtil::diff(qb, 1, 0, sb, 1, 0, 100, false, true, a100, false);
    int c29 = DiffUtil::diff(qb, 1, 0, sb, 1, 0, DiffUtil::MAX_DIFF_STEPS, false, true, a29, false);
    EXPECT_EQ(c100, c29);
    // The walk stops after the 29th substitution at position 58, with the match at 59, before the
    // 30th at 60.
    EXPECT_EQ(a100.sub, 29);
    EXPECT_EQ(a100.queryEnd, a29.queryEnd);
    EXPECT_EQ(a100.queryEnd, 59);
}

TEST(DiffUtilTest, Ties) {
    // "ACT" against "AGT": the substitution alone reaches the end: no tie.
    stringbuffer q = buf("ACT"), s = buf("AGT");
    DiffAlign a;
    testing::internal::CaptureStdout();
    // The last argument now asks for ties to be printed to standard output.
    EXPECT_EQ(DiffUtil::diff(q, 1, 0, s, 1, 0, 1, true, true, a, true), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // "AC" against "CA": in row 1 diagonals -1, 0 and +1 all reach 1 (weights
    // 1, 2, 1). The lowest diagonal of least weight wins; the others print.
    stringbuffer q2 = buf("AC"), s2 = buf("CA");
    testing::internal::CaptureStdout();
    // Row 0 is the first column, where A meets C; the winning diagonal -1 skips the subject's C as
    // a deletion and then matches A.
    int cols = DiffUtil::diff(q2, 1, 0, s2, 1, 0, 1, true, true, a, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Ambiguous match 1 on diagonals -1 (1 diff) and 0 (2 diff)\n"
              "Ambiguous match 1 on diagonals -1 (1 diff) and 1 (1 diff)\n");
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(str(a.origQalignBuf), "-A");
    EXPECT_EQ(str(a.origSalignBuf), "CA");
    EXPECT_EQ(a.del, 1);
    EXPECT_EQ(a.queryEnd, 1);
    EXPECT_EQ(a.subjEnd, 2);

    // Without reportTies nothing is printed.
    testing::internal::CaptureStdout();
    // The same inputs, with the DiffAlign reused, print nothing when reporting is off.
    DiffUtil::diff(q2, 1, 0, s2, 1, 0, 1, true, true, a, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(DiffUtilTest, ScratchIsPerThread) {
    // Concurrent callers on different inputs get the answers of a lone caller.
    const std::vector<std::pair<std::string, std::string> > inputs = {
        {"AACGTTGCAGGATCCA", "ACGTTGCAGGTCCA"},
        {"ACGTTGCATTGACCAGT", "ACGATGCATTGCCAGT"},
        {"ACGTTGCAACGT", "ACGTTTGCAACGGT"},
        {"TTTTGGGGCCCCAAAA", "TTTGGGGCCCAAAAA"},
    };
    // Expected rows are computed on a single thread before any other thread starts.
    std::vector<std::string> want;
    for (const auto& in : inputs) {
        stringbuffer q = buf(in.first), s = buf(in.second);
        DiffAlign a;
        // subOnce is false, so substitutions are split and the rows depend on scratch state across
        // columns.
        DiffUtil::diff(q, 1, 0, s, 1, 0, 5, true, false, a, false);
        want.push_back(str(a.origQalignBuf) + "/" + str(a.origSalignBuf));
    }
    std::vector<std::thread> threads;
    std::vector<int> failures(inputs.size(), 0);
    for (size_t t = 0; t < inputs.size(); t++) {
        // t is captured by value; each thread writes only its own failures slot and reuses one
        // DiffAlign for 2000 calls.
        threads.emplace_back([&, t] {
            stringbuffer q = buf(inputs[t].first), s = buf(inputs[t].second);
            DiffAlign a;
            for (int i = 0; i < 2000; i++) {
                DiffUtil::diff(q, 1, 0, s, 1, 0, 5, true, false, a, false);
                if (str(a.origQalignBuf) + "/" + str(a.origSalignBuf) != want[t]) failures[t]++;
            }
        });
    }
    for (auto& th : threads) th.join();
    // Any nonzero slot means some call on that thread produced rows different from the lone
    // caller's.
    EXPECT_EQ(failures, std::vector<int>(inputs.size(), 0));
}

}  // namespace
