/*
 * Checks SeqFile::findLinker and parsePairTags on reads built from seeded random bases, with one
 * of three linker sequences planted at a known place. findLinker gives the linker's start and its
 * end (the end is exclusive). It gives (-1, -1) when no linker is found and (-2, -2) when the read
 * is rejected, as happens with two linkers or a stray partial match. All tests call through one
 * SeqFile that is created on first use. A Context setting changed in one test, such as
 * strictLinkerCheck, is therefore still set in the tests that run after it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

#include "Context.h"
#include "RandomBases.h"
#include "SeqFile.h"
#include "SeqUtil.h"
#include "TestSupport.h"
#include "stringbuffer.h"

namespace {

// These are 44, 42 and 42 bases long, which gives the expected ends below, such as 11 + 42 = 53.
// LINKER[0] reads the same as its own reverse complement.
const std::string LINKER[3] = {
    "GTTGGAACCGAAAGGGTTTGAATTCAAACCCTTTCGGTTCCAAC",
    "TCGTATAACTTCGTATAATGTATGCTATACGAAGTTATTACG",
    "CGTAATAACTTCGTATAGCATACATTATACGAAGTTATACGA",
};

// The search keeps its set-up for the life of the process, with the context
// of its first caller: one project for every test here.
SeqFile& seqFile() {
    // These are function-local statics, created on the first call and never deleted, so the
    // directory, Context and SeqFile stay valid for every later call.
    static testsupport::TempDir* dir = new testsupport::TempDir();
    static Context* ctx = new Context(dir->path(), "assembly", false, true, false);
    static SeqFile* file = new SeqFile(dir->file("reads.fna"), ctx, InputFile::FASTA_FILE);
    return *file;
}

using testbases::twisterBases;

// Returns the pair that findLinker gives for the whole read.
std::pair<int, int> find(const std::string& read) { return seqFile().findLinker(read.c_str(), (int)read.size()); }

TEST(SeqFileLinkerTest, FindsEachLinkerOnEitherStrand) {
    std::mt19937 rng(21);
    for (int i = 0; i < 3; i++) {
        for (bool rc : {false, true}) {
            SCOPED_TRACE(std::to_string(i) + (rc ? " reverse" : " forward"));
            const std::string linker = rc ? SeqUtil::reverseComplement(LINKER[i]) : LINKER[i];
            for (int trial = 0; trial < 5; trial++) {
                // The linker starts at 5 to 104, and the right flank has 30 to 89 bases, so the
                // linker moves from trial to trial.
                const int at = 5 + (int)(rng() % 100);
                const std::string read = twisterBases(rng, at) + linker + twisterBases(rng, 30 + (int)(rng() % 60));
                EXPECT_EQ(find(read), std::make_pair(at, at + (int)linker.size()));
            }
        }
    }
}

TEST(SeqFileLinkerTest, ShortAndPlainReads) {
    std::mt19937 rng(22);
    // 64 bases are not searched, 65 are.
    const std::string read65 = twisterBases(rng, 11) + LINKER[1] + twisterBases(rng, 12);
    // The read has 11 + 42 + 12 = 65 bases. The cut drops only the last flank base, so the linker
    // is still whole and yet is not found.
    EXPECT_EQ(find(read65.substr(0, 64)), std::make_pair(-1, -1));
    EXPECT_EQ(find(read65), std::make_pair(11, 53));
    EXPECT_EQ(find(twisterBases(rng, 300)), std::make_pair(-1, -1));
}

TEST(SeqFileLinkerTest, OddReads) {
    std::mt19937 rng(25);
    const std::string longLeft = twisterBases(rng, 20000);
    // Reads with no plain base find nothing. N flanks leave the linker findable. A linker at both
    // ends of a read rejects the read.
    const struct {
        const char* name;
        std::string read;
        std::pair<int, int> expected;
    } cases[] = {
        {"all N", std::string(200, 'N'), {-1, -1}},
        {"no plain base", twisterBases(rng, 200, "RYKMSWBDHV-*"), {-1, -1}},
        {"N flanks", std::string(30, 'N') + LINKER[2] + std::string(30, 'N'), {30, 72}},
        {"very long", longLeft + LINKER[0] + twisterBases(rng, 20000), {20000, 20044}},
        {"linker at both ends of the read", LINKER[1] + std::string(10, 'N') + LINKER[1], {-2, -2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find(c.read), c.expected);
    }
}

TEST(SeqFileLinkerTest, RejectedReads) {
    std::mt19937 rng(23);
    // Two whole linkers at different places.
    const std::string two =
        twisterBases(rng, 20) + LINKER[0] + twisterBases(rng, 40) + LINKER[1] + twisterBases(rng, 20);
    EXPECT_EQ(find(two), std::make_pair(-2, -2));

    // A 30-base piece starting linker 0, 20 bases in from both ends.
    auto stray = [&](const std::vector<int>& subs) {
        std::string piece = LINKER[0].substr(0, 30);
        // Each listed position becomes C if it was A, and A otherwise, so it always differs from
        // the linker.
        for (int at : subs) piece[at] = piece[at] == 'A' ? 'C' : 'A';
        // Flanks that do not continue the linker.
        std::string left = twisterBases(rng, 20), right = twisterBases(rng, 20);
        // The bases next to the piece differ from the linker bases that would continue it, so a
        // match cannot grow past 30 bases.
        left[19] = LINKER[0][0] == 'A' ? 'C' : 'A';
        right[0] = LINKER[0][30] == 'A' ? 'C' : 'A';
        return left + piece + right;
    };
    Context* ctx = seqFile().context;
    // Two substitutions are rejected under whatever strictLinkerCheck the shared Context holds at
    // this point. Four substitutions are rejected only when the strict check is on.
    const std::string twoDiffs = stray({4, 25});
    EXPECT_EQ(find(twoDiffs), std::make_pair(-2, -2));
    const std::string fourDiffs = stray({2, 7, 22, 27});
    ctx->strictLinkerCheck = false;
    EXPECT_EQ(find(fourDiffs), std::make_pair(-1, -1));
    // Left on for the tests that follow, since they share this Context.
    ctx->strictLinkerCheck = true;
    EXPECT_EQ(find(fourDiffs), std::make_pair(-2, -2));
}

TEST(SeqFileLinkerTest, PairTags) {
    std::mt19937 rng(24);
    stringbuffer left, right;
    const std::string read = twisterBases(rng, 80) + LINKER[1] + twisterBases(rng, 78);
    // The read is 80 + 42 + 78 = 200 bases. The result is 0 and the linker's end, 122. The tags
    // are the bases before and after the linker.
    EXPECT_EQ(seqFile().parsePairTags(read.c_str(), 200, left, right), std::make_pair(0, 122));
    EXPECT_EQ(std::string(left.c_str()), read.substr(0, 80));
    EXPECT_EQ(std::string(right.c_str()), read.substr(122));

    // A tag shorter than 5 bases comes back empty, and a tag of 5 or more bases is kept.
    const struct {
        const char* name;
        int before, after;
        bool leftKept, rightKept;
    } cases[] = {
        {"linker ends 3 bases before the end", 70, 3, true, false},
        {"linker starts at position 4", 4, 70, false, true},
        {"tags of exactly 5 bases", 5, 30, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string r = twisterBases(rng, c.before) + LINKER[2] + twisterBases(rng, c.after);
        left = stringbuffer();
        right = stringbuffer();
        // Both tags start as "old", so an empty result shows that a short tag is cleared rather
        // than left untouched.
        left.append("old", 3);
        right.append("old", 3);
        EXPECT_EQ(seqFile().parsePairTags(r.c_str(), (int)r.size(), left, right),
                  std::make_pair(0, c.before + 42));
        EXPECT_EQ(std::string(left.c_str()), c.leftKept ? r.substr(0, c.before) : "");
        EXPECT_EQ(std::string(right.c_str()), c.rightKept ? r.substr(c.before + 42) : "");
    }
    // Nothing found: the tags stay as they were.
    left.clear();
    left.append("keep", 4);
    const std::string plain = twisterBases(rng, 120);
    // With no linker the result is (-1, -1). The right tag is not checked here.
    EXPECT_EQ(seqFile().parsePairTags(plain.c_str(), 120, left, right), std::make_pair(-1, -1));
    EXPECT_EQ(std::string(left.c_str()), "keep");
}

}  // namespace
