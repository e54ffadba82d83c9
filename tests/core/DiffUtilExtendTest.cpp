/*
 * Tests of DiffUtil's seed extension. findAlignDiff grows an alignment from a seed base in each
 * sequence, forward only or, with bothDirFlag, both ways; on success it writes ranges and orig
 * rows into the record in new storage. findAlignDiffScores does the same but writes no rows, and
 * findAlignDiffOld fills old-storage strings. Ext holds one call's arguments and Got what it
 * produced, so cases read as tables. Cases fix worked alignments, the score rules for where a half
 * stops, snapping to ends, identity trimming, edit limits, long rows, use from several threads,
 * and diagnostic output.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "AlignTestSupport.h"
#include "DiffUtil.h"
#include "SeqUtil.h"
#include "TestSupport.h"

namespace {

using namespace aligntest;

// Positions are 1-based in the strings as given; a direction of 1 reads that string backward from
// the position, complementing each base, which is why rc with direction 1 still yields X20 rows.
// The cases pass -1 for scores and identity to get the built-in behaviour; maxLevels 0 allows no
// edit at all.
struct Ext {
    std::string query;
    int queryPos, queryDir;
    std::string subj;
    int subjPos, subjDir;
    int minLen;
    bool snapToEnd, bothDirFlag;
    int matchScore, diffScore;
    float minIdentity;
    int maxLevels;
};

// When ok is false, the other fields stay zero and empty.
struct Got {
    bool ok;
    int queryStart, queryEnd, subjStart, subjEnd;
    std::string qrow, srow;
};

// The strings are copied because the call takes mutable char pointers. On success the record's
// ranges and orig rows are read back.
Got extend(const Ext& e, DiffAlign& a) {
    std::string q = e.query, s = e.subj;
    bool ok = DiffUtil::findAlignDiff(&q[0], (int)q.size(), e.queryPos, e.queryDir, &s[0], (int)s.size(), e.subjPos,
                                      e.subjDir, e.minLen, e.snapToEnd, e.bothDirFlag, &a, e.matchScore, e.diffScore,
                                      e.minIdentity, e.maxLevels);
    if (!ok) return Got{false, 0, 0, 0, 0, "", ""};
    return Got{true, a.queryStart, a.queryEnd, a.subjStart, a.subjEnd, str(a.origQalignBuf), str(a.origSalignBuf)};
}

// X100 and X200 come from randomBases with fixed seeds, so every run sees the same sequences.
const std::string X20 = "ACGTTGCAAGTCCGATAGCT";
const std::string X100 = randomBases(100, 7);
const std::string X200 = randomBases(200, 11);

TEST(DiffUtilExtendTest, WorkedExamples) {
    const std::string rc = SeqUtil::reverseComplement(X20);
    // Unequal seeds work forward only, where the seed column counts as the first substitution, but
    // fail with bothDirFlag. Seeding both ways in the middle puts the seed base in the rows once.
    const struct {
        const char* name;
        Ext in;
        Got want;
    } cases[] = {
        {"identical, seed in the middle, both directions: whole sequences, seed once",
         {X20, 10, 0, X20, 10, 0, 0, false, true, -1, -1, -1, 1000},
         {true, 1, 20, 1, 20, X20, X20}},
        {"unequal seed bases forward only: a level-1 substitution, starts at the seeds",
         {"AGGTACCA", 2, 0, "ATGTACCA", 2, 0, 0, true, false, -1, -1, -1, 1000},
         {true, 2, 8, 2, 8, "GGTACCA", "TGTACCA"}},
        {"maxLevels 0 keeps the exact run through the seed",
         {"ACGTACGTAA", 1, 0, "ACGTTCGTAA", 1, 0, 0, true, false, -1, -1, -1, 0},
         {true, 1, 4, 1, 4, "ACGT", "ACGT"}},
        {"a missing base in a run: the gap goes after the run",
         {"ACGTACCCCGATTACA", 1, 0, "ACGTACCCGATTACA", 1, 0, 0, true, false, -1, -1, -1, 1000},
         {true, 1, 16, 1, 15, "ACGTACCCCGATTACA", "ACGTACCC-GATTACA"}},
        {"query forward, subject as reverse complement",
         {X20, 1, 0, rc, 20, 1, 0, true, false, -1, -1, -1, 1000},
         {true, 1, 20, 20, 1, X20, X20}},
        {"subject forward, query as reverse complement: rows carry complements",
         {rc, 20, 1, X20, 1, 0, 0, true, false, -1, -1, -1, 1000},
         {true, 20, 1, 1, 20, X20, X20}},
        {"both reverse complement, both directions",
         {rc, 11, 1, rc, 11, 1, 0, false, true, -1, -1, -1, 1000},
         {true, 20, 1, 20, 1, X20, X20}},
        {"too short for minLen",
         {X20, 1, 0, X20, 1, 0, 21, true, false, -1, -1, -1, 1000},
         {false, 0, 0, 0, 0, "", ""}},
        {"unequal seeds with both directions",
         {"ACGT", 2, 0, "AGGT", 2, 0, 0, true, true, -1, -1, -1, 1000},
         {false, 0, 0, 0, 0, "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiffAlign a;
        a.queryId = 12;
        a.score = 99;
        // queryId and score are preset to show that extension leaves them alone.
        Got g = extend(c.in, a);
        ASSERT_EQ(g.ok, c.want.ok);
        if (!g.ok) {
            EXPECT_FALSE(a.newStorageFlag) << "a failed extension leaves the record alone";
            continue;
        }
        EXPECT_EQ(g.queryStart, c.want.queryStart);
        EXPECT_EQ(g.queryEnd, c.want.queryEnd);
        EXPECT_EQ(g.subjStart, c.want.subjStart);
        EXPECT_EQ(g.subjEnd, c.want.subjEnd);
        EXPECT_EQ(g.qrow, c.want.qrow);
        EXPECT_EQ(g.srow, c.want.srow);
        EXPECT_TRUE(a.newStorageFlag);
        // Success leaves only the orig rows filled; the derived rows stay empty.
        EXPECT_EQ(a.qalignBuf.getLen(), 0);
        EXPECT_EQ(a.queryId, 12);
        EXPECT_EQ(a.score, 99);
    }
}

// Where a half stops is decided by score: a substitution costs 7 by default,
// 3 with snapToEnd; each following match earns 2.
TEST(DiffUtilExtendTest, SubstitutionScoreDecidesTheEnd) {
    const struct {
        const char* name;
        int after;  // matching bases after the substitution
        bool snapToEnd;
        int wantEnd;
    } cases[] = {
        {"-7 + 6: not worth it", 3, false, 10},
        {"-7 + 8: worth it", 4, false, 15},
        {"-3 + 2: not worth it", 1, true, 10},
        {"-3 + 4: worth it", 2, true, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The query is x, C, y and ten Ts; the subject is x, G, y and ten Cs. The substitution is
        // at 11, and nothing matches after y. Without snapToEnd, four matches after it earn 8
        // against its cost of 7, so the end moves to 15. Three earn only 6, so the end stays at
        // 10.
        const std::string x = "ACGTACGGTC", y = std::string("GATG").substr(0, c.after);
        Ext e{x + "C" + y + std::string(10, 'T'), 1, 0, x + "G" + y + std::string(10, 'C'), 1, 0, 0, c.snapToEnd,
              false, -1, -1, -1, 1000};
        DiffAlign a;
        Got g = extend(e, a);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.queryEnd, c.wantEnd);
    }
}

TEST(DiffUtilExtendTest, SnapToEndWithinSixBases) {
    const struct {
        const char* name;
        std::string qtail, stail;
        int wantEnd;
    } cases[] = {
        {"end 6 query bases past the best point: taken", "AAAAAA", "CCCCCC", 206},
        {"end 7 past it: the best point", "AAAAAAA", "CCCCCCC", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // X200 matches exactly, then every tail base differs. With snapToEnd the extension runs on
        // to the ends when they lie at most 6 query bases past the best-scoring point: 206 is
        // taken, 207 is not, leaving 200.
        Ext e{X200 + c.qtail, 1, 0, X200 + c.stail, 1, 0, 0, true, false, -1, -1, -1, 1000};
        DiffAlign a;
        Got g = extend(e, a);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.queryEnd, c.wantEnd);
        EXPECT_EQ(g.subjEnd, c.wantEnd);
    }
}

TEST(DiffUtilExtendTest, OneEditPerTenBases) {
    // Three substitutions, seed at position 1 with both directions: the seed
    // counts in both halves, so the distance is the length plus one.
    const struct {
        int len;
        bool ok;
    } cases[] = {{28, false}, {29, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.len);
        std::string q = randomBases(c.len, 3), s = q;
        for (int p : {5, 10, 15}) s[p] = q[p] == 'A' ? 'C' : 'A';
        Ext e{q, 1, 0, s, 1, 0, 0, false, true, -1, -1, -1, 1000};
        DiffAlign a;
        EXPECT_EQ(extend(e, a).ok, c.ok);
    }
}

TEST(DiffUtilExtendTest, IdentityTrimming) {
    const struct {
        const char* name;
        float minIdentity;
        int minLen;
        int wantEnd;
        int wantCols;
    } cases[] = {
        {"97% against 98: cut back to the identical columns", 98.0f, 100, 100, 100},
        {"97% against 96: kept whole", 96.0f, 100, 103, 103},
        {"-1 never trims", -1.0f, 100, 103, 103},
        {"no window holds minLen query bases: kept whole", 98.0f, 101, 103, 103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // X100 then three mismatching bases: 100 identities in 103 columns is about 97%. At
        // minIdentity 98 the end is cut back to the 100 identical columns. With minLen 101 no
        // window that meets the identity also holds 101 query bases, so nothing is cut. ident is
        // 100 in every case.
        Ext e{X100 + "AAA", 1, 0, X100 + "CCC", 1, 0, c.minLen, true, false, -1, -1, c.minIdentity, 1000};
        DiffAlign a;
        Got g = extend(e, a);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.queryStart, 1);
        EXPECT_EQ(g.queryEnd, c.wantEnd);
        EXPECT_EQ(g.subjEnd, c.wantEnd);
        EXPECT_EQ((int)g.qrow.size(), c.wantCols);
        EXPECT_EQ(a.ident, 100);
    }
}

// Alignments far longer than any fixed row: 30,000 identical bases.
TEST(DiffUtilExtendTest, LongAlignmentsGrowTheRows) {
    std::string q = randomBases(30000, 5);
    // Seeded in the middle, both ways; the rows must hold all 30,000 columns.
    Ext e{q, 15000, 0, q, 15000, 0, 0, false, true, -1, -1, -1, 1000};
    DiffAlign a;
    Got g = extend(e, a);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.queryStart, 1);
    EXPECT_EQ(g.queryEnd, 30000);
    EXPECT_EQ(g.qrow, q);
    EXPECT_EQ(a.ident, 30000);
}

TEST(DiffUtilExtendTest, ScoresOnlyVariant) {
    std::string q = X100, s = X100;
    s[60] = s[60] == 'A' ? 'C' : 'A';
    DiffAlign a;
    // Only ranges and counts come back. origdiff holds the edit levels used, and ident is the
    // distance less the levels less one. One substitution at index 60, with the seed counted in
    // both halves, gives 101 - 1 - 1 = 99.
    ASSERT_TRUE(DiffUtil::findAlignDiffScores(&q[0], 100, 50, 0, &s[0], 100, 50, 0, 0, true, true, &a, -1, -1, -1,
                                              1000));
    EXPECT_EQ(a.queryStart, 1);
    EXPECT_EQ(a.queryEnd, 100);
    EXPECT_EQ(a.subjStart, 1);
    EXPECT_EQ(a.subjEnd, 100);
    EXPECT_EQ(a.origdiff, 1) << "levels used";
    EXPECT_EQ(a.ident, 99) << "dist 101 (seed twice) - 1 level - 1";
    EXPECT_FALSE(a.newStorageFlag) << "no rows";
}

TEST(DiffUtilExtendDeathTest, ScoresOnlyVariantRejectsUnequalSeeds) {
    std::string q = "ACGT", s = "AGGT";
    DiffAlign a;
    // findAlignDiff returns false for unequal seeds with bothDirFlag; this variant ends the
    // process with an assertion naming bothDirFlag instead.
    EXPECT_EXIT(DiffUtil::findAlignDiffScores(&q[0], 4, 2, 0, &s[0], 4, 2, 0, 0, true, true, &a, -1, -1, -1, 1000),
                ::testing::ExitedWithCode(255), "bothDirFlag");
}

// Each thread extends its own pairs; results match a single-threaded run.
TEST(DiffUtilExtendTest, RunsOnSeveralThreadsAtOnce) {
    std::vector<std::string> qs, ss;
    for (int i = 0; i < 8; i++) {
        std::string q = randomBases(400, 100 + i), s = q;
        for (int p = 20; p < 400; p += 37) s[p] = s[p] == 'G' ? 'T' : 'G';
        qs.push_back(q);
        ss.push_back(s);
    }
    // Each call copies its strings, and each thread uses its own DiffAlign. The threads share only
    // the read-only inputs and want, and each writes only its own failures slot.
    auto runOne = [&](int i, DiffAlign& a) {
        std::string q = qs[i], s = ss[i];
        return DiffUtil::findAlignDiff(&q[0], 400, 200, 0, &s[0], 400, 200, 0, 50, true, true, &a, -1, -1, -1, 1000);
    };
    std::vector<std::string> want(8);
    for (int i = 0; i < 8; i++) {
        DiffAlign a;
        ASSERT_TRUE(runOne(i, a));
        want[i] = str(a.origQalignBuf) + "/" + str(a.origSalignBuf);
    }
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&, t] {
            DiffAlign a;
            for (int rep = 0; rep < 200; rep++) {
                // The offset t makes different threads work on different pairs at the same moment.
                int i = (t + rep) % 8;
                if (!runOne(i, a) || str(a.origQalignBuf) + "/" + str(a.origSalignBuf) != want[i]) failures[t]++;
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; t++) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST(DiffUtilExtendOldTest, WorkedExamples) {
    const std::string tail = "ACGATCGA";
    const struct {
        const char* name;
        std::string q, s;
        const char *orig1, *orig2, *align1, *align2;
        int ident, sub;
    } cases[] = {
        {"substitution before a matching subject base: query base first", "AGC" + tail, "ACC" + tail,
         "AGC", "ACC", "AG-C", "A-CC", 10, 1},
        {"no neighbour matches: subject base first", "AGT" + tail, "ACT" + tail, "AGT", "ACT", "A-GT", "AC-T", 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string q = c.q, s = c.s;
        DiffAlign a;
        // The old variant fills orig and derived rows as strings, where each substitution is split
        // into two gapped columns, so diff is twice sub. The order of those columns follows the
        // neighbouring bases, as the case names say.
        ASSERT_TRUE(DiffUtil::findAlignDiffOld(&q[0], (int)q.size(), 1, &s[0], (int)s.size(), 1, 0, true, &a, -1, -1,
                                               -1));
        EXPECT_TRUE(a.oldStorageFlag);
        EXPECT_EQ(a.origQalign, c.orig1 + tail);
        EXPECT_EQ(a.origSalign, c.orig2 + tail);
        EXPECT_EQ(a.qalign, c.align1 + tail);
        EXPECT_EQ(a.salign, c.align2 + tail);
        EXPECT_EQ(a.ident, c.ident);
        EXPECT_EQ(a.sub, c.sub);
        EXPECT_EQ(a.diff, 2 * c.sub);
        EXPECT_EQ(a.queryStart, 1);
        EXPECT_EQ(a.queryEnd, (int)q.size());
    }
}

TEST(DiffUtilExtendOldTest, TrimmingNeedsAPositiveWindowScore) {
    std::string q = X100 + "AAA", s = X100 + "CCC";
    const struct {
        const char* name;
        int matchScore, diffScore;
        int wantEnd;
    } cases[] = {
        {"match score 2: trimmed", 2, -3, 100},
        {"match score -1: no window scores above 0", -1, -3, 103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiffAlign a;
        // X100 then AAA against CCC, seeded at 50, with minLen 99 and minIdentity 98. The window
        // for trimming must score above zero: with match score 2 one does, and the subject end is
        // cut to 100; with -1 none does, so it stays 103.
        ASSERT_TRUE(DiffUtil::findAlignDiffOld(&q[0], 103, 50, &s[0], 103, 50, 99, true, &a, c.matchScore,
                                               c.diffScore, 98.0f));
        // Among equal scores the first end reached stays: three subject bases
        // against gaps, so only the subject range shows the trimming.
        EXPECT_EQ(a.queryStart, 1);
        EXPECT_EQ(a.queryEnd, 100);
        EXPECT_EQ(a.subjEnd, c.wantEnd);
        EXPECT_EQ((int)a.origQalign.size(), c.wantEnd);
    }
}

// After two differences the step from k-1 and the substitution reach equally
// far: the current aligner takes the substitution, the earlier one the step
// from k-1.
TEST(DiffUtilExtendOldTest, TiesGoDifferentWays) {
    const std::string p = "ACGTTGCA", tail = "TCCGATAGCTTGA";
    // After the shared prefix p the query has AG where the subject has CA, then the same tail.
    std::string q = p + "AG" + tail, s = p + "CA" + tail;
    DiffAlign now, old;
    ASSERT_TRUE(DiffUtil::findAlignDiff(&q[0], (int)q.size(), 1, 0, &s[0], (int)s.size(), 1, 0, 0, true, false, &now,
                                        -1, -1, -1, 1000));
    EXPECT_EQ(str(now.origQalignBuf), p + "AG" + tail);
    EXPECT_EQ(str(now.origSalignBuf), p + "CA" + tail);
    ASSERT_TRUE(DiffUtil::findAlignDiffOld(&q[0], (int)q.size(), 1, &s[0], (int)s.size(), 1, 0, true, &old, -1, -1, -1));
    EXPECT_EQ(old.origQalign, p + "-AG" + tail);
    EXPECT_EQ(old.origSalign, p + "CA-" + tail);
    EXPECT_EQ(old.ins, 1);
    EXPECT_EQ(old.del, 1);
}

TEST(DiffUtilExtendOldTest, LongAlignmentsGrowTheRows) {
    std::string q = randomBases(12000, 5), s = q;
    DiffAlign a;
    // 12,000 identical bases seeded in the middle; both the orig and derived strings must reach
    // full length.
    ASSERT_TRUE(DiffUtil::findAlignDiffOld(&q[0], 12000, 6000, &s[0], 12000, 6000, 0, false, &a, -1, -1, -1));
    EXPECT_EQ(a.queryStart, 1);
    EXPECT_EQ(a.queryEnd, 12000);
    EXPECT_EQ(a.origQalign, q);
    EXPECT_EQ(a.qalign, q);
    EXPECT_EQ(a.ident, 12000);
}

TEST(DiffUtilExtendOldDeathTest, UnequalSeedsAreAnInternalError) {
    std::string q = "ACGT", s = "AGGT";
    DiffAlign a;
    // The expected text is a regular expression, so the brackets are escaped.
    EXPECT_EXIT(DiffUtil::findAlignDiffOld(&q[0], 4, 2, &s[0], 4, 2, 0, true, &a, -1, -1, -1),
                ::testing::ExitedWithCode(255), "querystr\\[queryPos-1\\] == subjstr\\[subjPos-1\\]");
}

}  // namespace

namespace {

// minLen -20 prints both halves' matrices and asks whether to go on; the
// answer "n" ends the process.
TEST(DiffUtilExtendDeathTest, DiagnosticModePrintsAndAsks) {
    testsupport::TempDir dir;
    const std::string answer = dir.path() + "/answer", printed = dir.path() + "/printed";
    testsupport::writeFile(answer, "n\n");
    std::string q = X100, s = X100;
    // Inside the death-test child, stdin reads the prepared n and stdout goes to a file, so the
    // printed matrices can be read back after the child exits with 255.
    EXPECT_EXIT(
        {
            if (!freopen(answer.c_str(), "r", stdin) || !freopen(printed.c_str(), "w", stdout)) _exit(1);
            DiffAlign a;
            DiffUtil::findAlignDiff(&q[0], 100, 50, 0, &s[0], 100, 50, 0, -20, false, true, &a, -1, -1, -1, 1000);
        },
        ::testing::ExitedWithCode(255), "");
    const std::string out = testsupport::readFile(printed);
    // The reverse half covers 50 bases and scores 100, two per match. The forward half covers 51,
    // seed included, and scores 102. The forward alignment is printed as complements, from index
    // 49 onward.
    const std::string expected[] = {
        "Reverse matrix:\n   0,0:  dist=50, thisdist=50, origin=-2, numdiff=0, score=100\n",
        "   maxi=0,maxdiffs=0,maxscore=100,maxqdist=50   endi=0,enddiffs=0,endscore=100,endqdist=50\n",
        "Reverse alignment:\n   " + X100.substr(0, 50) + "\n",
        "\n\nForward matrix:\n   0,0:  dist=51, thisdist=51, origin=-2, numdiff=0, score=102\n",
        "Forward alignment:\n   " + SeqUtil::complement(X100.substr(49)) + "\n",
        "Continue? ",
    };
    for (const std::string& e : expected) EXPECT_NE(out.find(e), std::string::npos) << e << "\nin:\n" << out;
}

}  // namespace
