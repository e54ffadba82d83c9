/*
 * Exercises SeedTable's repeat handling: pruning seeds by hit count, the printed seed-count
 * distribution and the threshold it suggests, the threshold prompt, artifact detection over long
 * single-base and two-base runs, and flagging reads covered by frequent seeds. Each test fills a
 * table with addSeeds, sorts it with buildTree and then runs the pass under test. Several tests
 * use Project, which pairs a Context in a temporary directory with a SeqCache; findArtifacts and
 * markRepeats read that cache's per-read metadata and set flags in it. Prompts read from in-memory
 * streams, and stdout and stderr are captured so the printed text can be compared exactly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Context.h"
#include "FileText.h"
#include "RandomBases.h"
#include "SeedTable.h"
#include "SeqCache.h"
#include "TestSupport.h"

namespace {

using testing::HasSubstr;

using testbases::twisterBases;

// Members are built in declaration order, so dir exists before ctx takes its path and ctx exists
// before store takes its address; reordering the fields would hand uninitialised objects to the
// constructors.
struct Project {
    testsupport::TempDir dir;
    Context ctx;
    SeqCache store;
    Project() : ctx(dir.path(), "assembly", false, true, false), store(&ctx, false) {
        // Mode 0 tables take seed length and step from the context, so this gives 10-base seeds at
        // every position; a 10-base read then yields exactly one seed.
        ctx.overlapSeedLength = 10;
        ctx.overlapSeedStep = 1;
    }
    // Only metadata is appended, not bases, and the read id is the append order, so calls must
    // follow the ids given to addSeeds.
    void addRead(int length, uint32_t flags = 0) { store.scmList.push_back(SeqCacheMetadata(length, flags, 0, 0)); }
};

using filetext::readerOf;

struct Printed {
    std::string out, err;
};

// findArtifacts with standard input that is not a terminal, so it never
// prompts; returns what it printed.
Printed runFindArtifacts(SeedTable& t, SeqCache& store, std::vector<int>& result) {
    // An empty stream makes any prompt inside findArtifacts hit end of input at once and fall back
    // to the autodetected value, as the "end of input" case of ThresholdPrompt shows.
    FILE* in = readerOf("");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    t.findArtifacts(&store, result, in);
    Printed printed;
    printed.out = testing::internal::GetCapturedStdout();
    printed.err = testing::internal::GetCapturedStderr();
    fclose(in);
    return printed;
}

// Mode 3 gives a hit limit of 70: a seed held 70 times is dropped by pruneHits, while one held 69
// times survives.
TEST(SeedTableRepeatsTest, Pruning) {
    Project p;
    SeedTable t(200, 20, &p.ctx, 3, false, 0);  // hit limit 70
    const std::string many = "ACGTTGCAAC", fewer = "TTGACCAGTA";
    std::mt19937 rng(1);
    int id = 0;
    // 70 + 69 + 20 reads of 10 bases give 159 seeds; after pruning, 69 + 20 = 89 remain, assuming
    // the 20 random reads share no seed with the others.
    for (int k = 0; k < 70; k++) t.addSeeds(id++, many, 1, 0, false, nullptr);
    for (int k = 0; k < 69; k++) t.addSeeds(id++, fewer, 1, 0, false, nullptr);
    for (int k = 0; k < 20; k++) t.addSeeds(id++, twisterBases(rng, 10), 1, 0, false, nullptr);
    t.buildTree();
    t.pruneHits();
    t.makeIndex();
    EXPECT_EQ(t.getNumSeeds(), 89u);
    // Pruning must leave the table in key order, since lookups binary-search it.
    for (uint64_t k = 1; k < t.getNumSeeds(); k++) EXPECT_LE(t._getSeed(k - 1), t._getSeed(k));
    stringbuffer q;
    q.append(fewer.c_str(), 10);
    std::vector<HitRegion> regions;
    // The 10-base query has a single window, and its region spans all 69 surviving copies of that
    // seed.
    t.newFindHits(q, 0, 0, regions, 0, 0, false);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].end - regions[0].first, 69u);

    testing::internal::CaptureStdout();
    // A frequency bound of 0 removes nothing and prints nothing.
    t.pruneRareHits(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(t.getNumSeeds(), 89u);
    testing::internal::CaptureStdout();
    // Bound 1 drops the 20 seeds seen once: 89 before, 69 after, and both counts are printed.
    t.pruneRareHits(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Pruning rare seeds (with frequency <= 1)...\nNumber of seeds: 89 (before), 69 (after) pruning\n");
    EXPECT_EQ(t.getNumSeeds(), 69u);

    SeedTable bare(2, 20, 8, 1);  // hit limit 0: pruning keeps nothing
    // With 8-base seeds at step 1, the 10-base read gives windows 1 to 3, three seeds in all, and
    // the zero limit drops every one.
    bare.addSeeds(0, std::string("ACGTACGTAC"), 1, 0, false, nullptr);
    bare.buildTree();
    bare.pruneHits();
    EXPECT_EQ(bare.getNumSeeds(), 0u);
}

TEST(SeedTableRepeatsTest, DistributionSuggestsAThreshold) {
    // Lengths 1 to 5 held by three seeds each; 40, 41 and 43 by one seed each.
    std::mt19937 rng(2);
    std::vector<std::pair<std::string, int>> seeds;
    // Each 8-base read gives one seed, so a seed's count is the number of times it is added; 45 +
    // 124 = 169 reads fit the 300 declared.
    for (int len = 1; len <= 5; len++)
        for (int k = 0; k < 3; k++) seeds.emplace_back(twisterBases(rng, 8), len);
    seeds.emplace_back("AAAAAAAA", 40);
    seeds.emplace_back("CCCCCCCC", 41);
    seeds.emplace_back("GGGGGGGG", 43);
    SeedTable t(300, 20, 8, 1);
    int id = 0;
    for (const auto& s : seeds)
        for (int k = 0; k < s.second; k++) t.addSeeds(id++, s.first, 1, 0, false, nullptr);
    t.buildTree();
    FILE* out = tmpfile();
    // The expected suggestion is 40, the smallest of the three isolated high counts.
    EXPECT_EQ(t.printSeedDistribution(out, true), 40);
    // The temporary stream was written, so it must be rewound before fgets can read the rows back.
    rewind(out);
    std::string text;
    char line[512];
    while (fgets(line, sizeof line, out)) text += line;
    fclose(out);
    // The header alone is 25 characters including its newline, which the empty-table check below
    // relies on.
    EXPECT_EQ(text.substr(0, 25), "Seed Count Distribution:\n");
    // A row holds the count right-aligned in six columns, the number of seeds with that count, one
    // such seed, and the ratio shown.
    EXPECT_THAT(text, HasSubstr("\n    40:  1   AAAAAAAA     1/40\n"));
    EXPECT_THAT(text, HasSubstr("\n    43:  1   GGGGGGGG     1/43\n"));
    EXPECT_THAT(text, HasSubstr("\n     5:  3   "));

    SeedTable empty(1, 10, 8, 1);
    out = tmpfile();
    // An empty table writes only the header and suggests 0.
    EXPECT_EQ(empty.printSeedDistribution(out, false), 0);
    EXPECT_EQ(ftell(out), 25);
    fclose(out);
    EXPECT_EQ(empty.printSeedDistribution(nullptr, false), 0);  // no stream, no log
}

TEST(SeedTableRepeatsTest, ThresholdPrompt) {
    const struct {
        const char* name;
        const char* input;
        int suggestion, result;
        bool invalid, fallback;
    } cases[] = {
        {"a word, zero, then a number", "abc\n0\n7\n", 40, 7, true, false},
        {"end of input takes the suggestion", "abc\n", 40, 40, true, true},
        {"no suggestion: the current value", "", 0, 70, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* in = readerOf(c.input);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // askThreshold takes the current value, the suggestion and the stream to read answers
        // from.
        EXPECT_EQ(SeedTable::askThreshold(70, c.suggestion, in), c.result);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        fclose(in);
        // The prompt text shows both the current value and the suggestion, whichever way the
        // answer ends.
        EXPECT_THAT(out, HasSubstr("Threshold? (current: 70, autodetect: " + std::to_string(c.suggestion) + ")"));
        // The word is reported on stdout; the zero in the first case is skipped without that
        // message and the prompt is asked again.
        EXPECT_EQ(out.find("Error:  Invalid number:  abc\n\n") != std::string::npos, c.invalid);
        // Only a fallback caused by end of input prints a note on stderr, giving the value used:
        // the suggestion, or the current value when the suggestion is 0.
        EXPECT_EQ(err.find("using " + std::to_string(c.result)) != std::string::npos, c.fallback);
    }
}

TEST(SeedTableRepeatsTest, Artifacts) {
    // Two poly-A reads: one with 30 bases of flank before its run, one whose
    // run's seeds span positions 1 to 185 of 200 (flanks 0 and 15).
    std::mt19937 rng(3);
    Project p;
    // The flanks differ where they meet the runs, so no seed but the poly-A
    // one occurs twice.
    const std::string flanked =
        twisterBases(rng, 30, "CGT") + std::string(160, 'A') + "C" + twisterBases(rng, 9, "CGT");
    // With 10-base seeds, the 160-base run yields 151 poly-A seeds and the 194-base run yields
    // 185, together 336, which becomes the threshold below.
    const std::string edge = std::string(194, 'A') + "G" + twisterBases(rng, 5, "CGT");
    // Two sequences of up to 200 bases in mode 0, so the Project's 10-base, step-1 settings apply.
    SeedTable t(2, 200, &p.ctx, 0, false, 0);
    t.addSeeds(0, flanked, 1, 0, false, nullptr);
    t.addSeeds(1, edge, 1, 0, false, nullptr);
    t.buildTree();
    // Both reads are recorded at their full 200 bases so that flank lengths can be measured
    // against the read ends.
    p.addRead(200);
    p.addRead(200);

    // The leading 99 shows that findArtifacts appends ids rather than replacing the vector.
    std::vector<int> result{99};
    const auto [out, err] = runFindArtifacts(t, p.store, result);
    // Only read 0 is reported; read 1 leaves flanks of 0 and 15 bases, under the 20 that
    // ArtifactPatternsMerge names as needed.
    EXPECT_EQ(result, (std::vector<int>{99, 0}));
    // The autodetected threshold is written back into the context's hit limit.
    EXPECT_EQ(p.ctx.overlapSeedHitLimit, 151 + 185);
    EXPECT_THAT(err, HasSubstr("using the autodetected threshold 336.\n"));
    EXPECT_THAT(out, HasSubstr("Finding artifacts:\n"));
    // Both chains end as one pattern row of count 2: below the listing's 10,
    // so the title ends the output.
    const std::string title = "High copy count patterns:\n";
    // Guarding the size first keeps substr from throwing when the output is shorter than the
    // title.
    ASSERT_GE(out.size(), title.size());
    EXPECT_EQ(out.substr(out.size() - title.size()), title);
}

// Chains whose patterns lie one inside the other count as one pattern that
// keeps the longest text; patterns of other letters stay apart.
TEST(SeedTableRepeatsTest, ArtifactPatternsMerge) {
    Project p;
    std::vector<std::string> reads;
    // Putting the longest read second checks that a later, longer pattern does not lose to an
    // earlier one, and that the 39-base text kept is not simply the last seen.
    const int lengths[] = {33, 39, 30, 36, 31, 38, 34, 32, 37, 35};  // the longest comes second
    for (int n : lengths) reads.push_back(std::string((size_t)n, 'A'));
    std::string ac;
    // The 50-base alternating string from which the ten AC reads are cut as prefixes.
    for (int k = 0; k < 50; k++) ac += "AC"[k % 2];
    for (int n : lengths) reads.push_back(ac.substr(0, (size_t)n));
    // Longer than every AC chain and holding each of them: joins their row.
    const std::string ca = "C" + ac.substr(0, 49);
    reads.push_back(ca);
    // 21 reads of at most 50 bases; ids match the positions in reads.
    SeedTable t((int)reads.size(), 50, &p.ctx, 0, false, 0);
    for (size_t id = 0; id < reads.size(); id++) {
        t.addSeeds((int)id, reads[id], 1, 0, false, nullptr);
        // Metadata is added in the same loop so that store ids stay aligned with table ids.
        p.addRead((int)reads[id].size());
    }
    t.buildTree();

    std::vector<int> result;
    const auto [out, err] = runFindArtifacts(t, p.store, result);
    // Seed counts: poly-A 255, ACACACACAC 150, CACACACACA 146; each is
    // a single run, so the threshold takes all three.
    EXPECT_THAT(err, HasSubstr("using the autodetected threshold 146.\n"));
    // Every read is nothing but a run, so no read has flank to spare.
    EXPECT_TRUE(result.empty()) << "no chain leaves 20 bases of flank";
    // Ten poly-A reads form a row of count 10, and ten AC reads plus ca form one of count 11; both
    // reach the listing's minimum of 10.
    const std::string listing = "High copy count patterns:\n  10: " + std::string(39, 'A') + "\n  11: " + ca + "\n";
    ASSERT_GE(out.size(), listing.size());
    EXPECT_EQ(out.substr(out.size() - listing.size()), listing);
}

TEST(SeedTableRepeatsTest, MarkRepeats) {
    // Frequent seeds every 5 positions: 1..66 covers 75 of 100 bases, 1..56
    // covers 65.
    std::mt19937 rng(4);
    Project p;
    // Step 5 puts seeds at positions 1, 6, 11 and so on; with 10-base seeds a run of 75 A gives 14
    // poly-A seeds, 65 A give 12 and 100 A give 19.
    p.ctx.overlapSeedStep = 5;
    // The 45 poly-A seeds exceed this limit, so that seed counts as frequent in all three reads.
    p.ctx.overlapSeedHitLimit = 14;
    SeedTable t(3, 100, &p.ctx, 0, false, 0);
    t.addSeeds(0, std::string(75, 'A') + twisterBases(rng, 25, "CGT"), 1, 0, false, nullptr);
    t.addSeeds(1, std::string(65, 'A') + twisterBases(rng, 35, "CGT"), 1, 0, false, nullptr);
    t.addSeeds(2, std::string(100, 'A'), 1, 0, false, nullptr);
    t.buildTree();
    p.addRead(100);
    p.addRead(100);
    // Read 2 is already MARKED before the pass runs.
    p.addRead(100, SeqCacheMetadata::MARKED);
    // Kept in step with the one MARKED flag set through addRead; the pass counts only reads it
    // newly marks.
    p.store.numMarkedReads = 1;
    t.markRepeats(&p.store);
    // Covering 75 of 100 bases is enough to flag a read as a repeat and mark it.
    EXPECT_EQ(p.store.scmList[0].getFlags(), SeqCacheMetadata::MARKED | SeqCacheMetadata::REPEAT);
    // At 65 of 100 bases the read keeps no flags.
    EXPECT_EQ(p.store.scmList[1].getFlags(), 0u);
    EXPECT_EQ(p.store.scmList[2].getFlags(), SeqCacheMetadata::MARKED | SeqCacheMetadata::REPEAT);
    // Only read 0 adds to the count; read 2 gains REPEAT but was already counted.
    EXPECT_EQ(p.store.numMarkedReads, 2);
}

}  // namespace
