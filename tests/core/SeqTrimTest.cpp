// The trims that need no database: quality, droop, N runs, 3' primers; and
// the built-in sequences.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AlignTestSupport.h"
#include "Context.h"
#include "ProjectTestSupport.h"
#include "SeqTrim.h"
#include "SeqUtil.h"
#include "Sequence.h"
#include "TrimSequences.h"

namespace {

using aligntest::buf;
using aligntest::randomBases;
using testsupport::TempDir;
using Range = std::pair<int, int>;

// Each test gets its own temporary directory and a Context over a project made there, so settings
// a test changes, such as nScreenLimit and minimumReadLength, do not reach another test.
class SeqTrimTest : public ::testing::Test {
protected:
    TempDir tmp;
    Context ctx{projecttest::makeProject(tmp, false, false, false), "assembly", false, false, false};
};

// Qualities from a pattern: 'l' is 5, 'h' is 30, '9' is 40.
std::vector<unsigned char> quals(const std::string& pattern) {
    // Any letter other than 'l' or 'h' gives 40, so "lh9" becomes 5, 30, 40. The scores 5 and 30
    // sit on either side of the limit 20 that the quality cases pass.
    std::vector<unsigned char> q;
    for (char c : pattern) q.push_back(c == 'l' ? 5 : c == 'h' ? 30 : 40);
    return q;
}

std::string rep(char c, int n) { return std::string(n, c); }

// Clip ranges here are 1-based and inclusive. A run of 7 bad bases at an end stays and a run of 8
// goes. N and X are bad at any quality. With left 11, only bases 11 to 18 of the 18 low ones are
// scanned; that is 8 bad bases, so the range starts at 19.
TEST_F(SeqTrimTest, QualityTrimmingClipPoints) {
    const struct {
        const char* what;
        std::string bases, quals;
        int left, right;
        Range want;
    } cases[] = {
        {"15 positions are left alone", rep('A', 40), rep('l', 40), 1, 15, {1, 15}},
        {"a low prefix of 7 stays", rep('A', 60), rep('l', 7) + rep('h', 53), 1, 60, {1, 60}},
        {"a low prefix of 8 goes", rep('A', 60), rep('l', 8) + rep('h', 52), 1, 60, {9, 60}},
        {"a low suffix of 7 stays", rep('A', 60), rep('h', 53) + rep('l', 7), 1, 60, {1, 60}},
        {"a low suffix of 8 goes", rep('A', 60), rep('h', 52) + rep('l', 8), 1, 60, {1, 52}},
        {"the clip range bounds the scan", rep('A', 80), rep('l', 18) + rep('h', 62), 11, 80, {19, 80}},
        {"high-quality Ns count as bad", rep('N', 8) + rep('A', 52), rep('9', 60), 1, 60, {9, 60}},
        {"so do Xs", rep('A', 52) + rep('X', 8), rep('9', 60), 1, 60, {1, 52}},
        {"nothing good left gives (R, R)", rep('A', 20), rep('l', 20), 1, 20, {20, 20}},
        {"six kept bases survive", rep('A', 40), rep('l', 17) + rep('9', 6) + rep('l', 17), 1, 40, {18, 23}},
    };
    SeqTrim trim(&ctx);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> q = quals(c.quals);
        EXPECT_EQ(trim.doQualityTrimming(c.bases.c_str(), q.data(), c.left, c.right, 20), c.want);
    }
}

// trimStart 4 and trimEnd 63 count from 0, and the result counts from 1, which gives 5 to 64. With
// 14 low scores, positions 5 to 14 are 10 bad bases inside the range, more than 7, so the start
// moves to 15.
TEST_F(SeqTrimTest, QualityTrimmingOfAReadUsesItsClipRange) {
    SeqTrim trim(&ctx);
    Sequence read;
    read.setSequence(rep('A', 70));
    read.trimStart = 4;
    read.trimEnd = 63;  // positions 5 .. 64
    EXPECT_EQ(trim.doQualityTrimming(&read, 20), Range(5, 64)) << "no qualities: the clip range";

    const std::vector<unsigned char> q = quals(rep('l', 14) + rep('h', 56));
    read.setQualityScores((int)q.size(), q.data());
    EXPECT_EQ(trim.doQualityTrimming(&read, 20), Range(15, 64));
}

// Flows that advance by 2 up to base p and by 1 (directly following) after.
std::vector<int> droopFlows(int n, int p) {
    std::vector<int> f(n);
    f[0] = 1;
    for (int k = 2; k <= n; k++) f[k - 1] = f[k - 2] + (k <= p ? 2 : 1);
    return f;
}

TEST_F(SeqTrimTest, DroopTrimmingClipPoints) {
    // The window ending at e counts e - p directly following bases, so the
    // last window below 20 ends at p + 19.
    const struct {
        const char* what;
        // n is the read length and p the last base reached by a step of 2. want is the returned
        // right clip, where right itself means no trim was made.
        int n, p, left, right, want;
    } cases[] = {
        {"a trim of 5 is made", 100, 76, 1, 100, 95},
        {"a trim of 4 is not", 100, 77, 1, 100, 100},
        {"a long droop", 100, 40, 1, 100, 59},
        {"no droop", 100, 100, 1, 100, 100},
        {"all droop: no window qualifies", 100, 1, 1, 100, 100},
        {"right - left = 30 is left alone", 100, 1, 1, 31, 31},
        {"a window ending at left + 31 is examined", 100, 13, 1, 100, 32},
        {"one ending at left + 30 is not", 100, 12, 1, 100, 100},
    };
    SeqTrim trim(&ctx);
    const std::string bases = rep('A', 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> flows = droopFlows(c.n, c.p);
        // Traced: with p 76, the window ending at 95 holds 19 directly following bases, so 95
        // comes back, a trim of 5. With p 77 it would be 96, a trim of 4, which is refused. With p
        // 1, the last window below 20 ends at 20, before left + 31, so none is examined.
        EXPECT_EQ(trim.doDroopTrimming(bases.c_str(), flows.data(), c.left, c.right), c.want);
    }
}

// Ranges here count from 0 with an exclusive end. fourInner has 100 bases and loses only its
// leading N, giving 1 to 100. With a fifth inner N, the empty range sits at index 20, the first
// inner N.
TEST_F(SeqTrimTest, NTrimmingAndScreening) {
    std::string fourInner = "N" + randomBases(99, 7);
    for (int i : {20, 40, 60, 80}) fourInner[i] = 'N';
    std::string fiveInner = fourInner;
    fiveInner[90] = 'N';

    const struct {
        const char* what;
        std::string bases;
        Range want;
    } cases[] = {
        {"four inner Ns keep the trimmed range", fourInner, {1, 100}},
        {"five inner Ns screen at the first", fiveInner, {20, 20}},
        {"shorter than the minimum length", "NNNNACGT", {0, 8}},
        {"all N", rep('N', 30), {0, 0}},
        {"a tail NANN goes whole", rep('C', 20) + "ACGTNANN", {0, 24}},
        {"a head ANA goes too", "ANA" + rep('C', 25), {2, 28}},
        {"at most the minimum length left: no screening", rep('A', 8) + "NNNNN" + rep('A', 7), {0, 20}},
        {"no N", rep('G', 25), {0, 25}},
    };
    SeqTrim trim(&ctx);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(trim.trimAndScreenNs(buf(c.bases)), c.want);
    }

    // Settings changed after the trimmer was built still apply. When screening is off, or the read
    // is not longer than the minimum length, the whole read comes back with its leading N.
    ctx.nScreenLimit = 0;
    EXPECT_EQ(trim.trimAndScreenNs(buf(fiveInner)), Range(0, 100)) << "limit 0 switches it off";
    ctx.nScreenLimit = 5;
    ctx.minimumReadLength = 101;
    EXPECT_EQ(trim.trimAndScreenNs(buf(fiveInner)), Range(0, 100)) << "the minimum length is read at each call";
}

TEST_F(SeqTrimTest, PrimerTrimming) {
    const std::string insert = randomBases(60, 3);
    const std::string klv = KLV_PRIMER_SEQ, mdq = MDQ_PRIMER_SEQ;
    std::string klvFourDiffs = klv;
    // Each of the four positions becomes A, or C where it was A, so it always differs from the
    // primer.
    for (int i : {3, 7, 30, 40}) klvFourDiffs[i] = klvFourDiffs[i] == 'A' ? 'C' : 'A';
    const struct {
        const char* what;
        std::string bases;
        // left and right are 1-based and inclusive. want is the new right end: 60 is the insert's
        // last base, and an unchanged right means no primer was cut.
        int left, right, want;
    } cases[] = {
        {"the long primer", insert + klv, 1, 104, 60},
        {"the short primer", insert + mdq, 1, 90, 60},
        {"a primer before an N tail", insert + mdq + "NANN", 1, 94, 60},
        {"a primer with differences", insert + klvFourDiffs, 1, 104, 60},
        {"the part of the read beyond right is not seen", insert + mdq + "ACGTACGT", 1, 90, 60},
        {"a primer at the end but beyond right", insert + mdq, 1, 80, 80},
        {"no primer", insert + randomBases(44, 11), 1, 104, 104},
        {"never below left", klv, 10, 44, 10},
    };
    SeqTrim trim(&ctx);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(trim.doPrimerTrimming(c.bases.c_str(), c.left, c.right), c.want);
    }
}

TEST_F(SeqTrimTest, CheckForLinkersAppendsToOneFileInTheCurrentDirectory) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The file is created in the current directory, so the test moves into the temporary directory
    // before both calls and returns to the old one afterwards.
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    SeqTrim trim(&ctx), other(&ctx);
    trim.checkForLinkers("r1", buf("ACGT"));
    other.checkForLinkers("r2", buf("GG"));
    fflush(nullptr);  // the file stays open for the whole run
    ASSERT_EQ(chdir(cwd), 0);
    std::ifstream in(tmp.file("trimmedReads.fna"));
    std::stringstream text;
    text << in.rdbuf();
    // Both records appear in call order, so the second trimmer added to what the first wrote
    // instead of replacing it.
    EXPECT_EQ(text.str(), ">r1\nACGT\n>r2\nGG\n");
}

TEST(TrimSequencesTest, TheCloningVector) {
    const std::string v(PUC19_SEQ, PUC19_LEN);
    ASSERT_EQ(v.size(), 2686u);
    EXPECT_EQ(v.substr(0, 30), "TCGCGCGTTTCGGTGATGACGGTGAAAACC");
    EXPECT_EQ(v.substr(2656), "AAAATAGGCGTATCACGAGGCCCTTTCGTC");
    std::map<char, int> counts;
    for (char c : v) counts[c]++;
    // The four counts add up to 2686, so the vector holds only A, C, G and T.
    EXPECT_EQ(counts, (std::map<char, int>{{'A', 667}, {'C', 675}, {'G', 685}, {'T', 659}}));
}

TEST(TrimSequencesTest, DatabasesAndPrimers) {
    const struct {
        const char* what;
        TrimDatabase db;
        std::vector<int> lengths;
    } cases[] = {
        {"adaptors", ILLUMINA_ADAPTOR_DB, {50, 40, 39, 63}},
        {"capture array", TELLARIN_ADAPTOR_DB, {20}},
        {"cDNA", CDNA_DB, {22, 22, 12, 15, 20, 40, 30, 22}},
        {"paired end", PAIRED_END_DB, {44, 42, 2686}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> lengths;
        // Each length runs up to the entry's first NUL. The third paired-end entry has 2686 bases,
        // as many as the cloning vector.
        for (int i = 0; i < c.db.count; i++) lengths.push_back((int)std::string(c.db.seqs[i]).size());
        EXPECT_EQ(lengths, c.lengths);
    }
    EXPECT_EQ(SeqUtil::reverseComplement(CDNA_DB.seqs[0]), CDNA_DB.seqs[1]);
    EXPECT_EQ(SeqUtil::reverseComplement(PAIRED_END_DB.seqs[0]), PAIRED_END_DB.seqs[0]);
    EXPECT_EQ(std::string(KLV_PRIMER_SEQ).size(), 44u);
    EXPECT_EQ(std::string(MDQ_PRIMER_SEQ).size(), 30u);
}

}  // namespace
