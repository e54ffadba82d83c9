// The small seed table: key encoding, sampling on the step grid, 'N'
// handling, unique seeds, the radix sort, spans, pruning and statistics.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "SeqUtil.h"
#include "SmallSeedTable.h"

namespace {

// Independent key encoding: A 0, T 1, C 2, G 3, first base highest.
uint64_t key(const std::string& kmer) {
    // Packs two bits per base by shifting left before each one, so the first base ends highest;
    // "GATC" gives 3<<6 | 0<<4 | 1<<2 | 2 = 198, the value that _getSeedChars must turn back into
    // "GATC" at the end of the file.
    uint64_t k = 0;
    for (char c : kmer) k = (k << 2) | (uint64_t)std::string("ATCG").find(c);
    return k;
}

struct Entry {
    std::string kmer;
    int read;
    int pos;
};

// Reads the table's three parallel arrays at each index below getEntryCount, in whatever order the
// table holds at the time, and turns each key back into text; the 33-byte buffer fits the 32-base
// limit that SeedLengthLimits checks, plus its terminator.
std::vector<Entry> entries(const SmallSeedTable& t) {
    std::vector<Entry> out;
    char buf[33];
    for (unsigned long long i = 0; i < t.getEntryCount(); ++i) {
        t._getSeedChars(t.seedKeys[i], buf);
        out.push_back({buf, t.seedReads[i], t.seedPositions[i]});
    }
    return out;
}

std::vector<int> positions(const SmallSeedTable& t) {
    std::vector<int> out;
    for (const Entry& e : entries(t)) out.push_back(e.pos);
    return out;
}

// Fills an 8-mer table with runs of the given lengths, one distinct seed
// per run, and sorts it.
void fillRuns(SmallSeedTable& t, const std::vector<int>& runLengths) {
    // Read ids rise across all runs, so every entry has its own read and a run of length n is n
    // reads that share one seed.
    int read = 0;
    for (size_t run = 0; run < runLengths.size(); ++run) {
        std::string seed(8, 'A');
        // Writes the run index as base-4 digits, lowest digit last, in key()'s ATCG order, so
        // key(seed) equals the run index; run 6 has digits 2 and 1 and gives "AAAAAATC". Sorting
        // by key therefore keeps the runs in the order given.
        for (int b = 0; b < 8; ++b) seed[7 - b] = "ATCG"[(run >> (2 * b)) & 3];
        for (int i = 0; i < runLengths[run]; ++i) t.addSeeds(read++, seed);
    }
    t.buildTree();
}

}  // namespace

TEST(SmallSeedTable, SamplingGridAndNs) {
    // The raw-character addSeeds overload is used below, so the library's static setup runs first.
    SeqUtil::doStaticInit();
    const struct {
        const char* name;
        std::string seq;
        int k, step, firstPos, start;
        std::vector<int> positions;
        int last;
    } CASES[] = {
        {"step 3 from position 1", "ACGTACGTAC", 4, 3, 1, 0, {1, 4, 7}, 7},
        {"every window", "ACGTAC", 4, 1, 1, 0, {1, 2, 3}, 3},
        {"N skipped, grid kept", "ACGTNCGTACGT", 4, 3, 1, 0, {1, 7}, 7},
        {"lower-case bases", "acgtacgt", 4, 4, 1, 0, {1, 5}, 5},
        {"shorter than k", "ACG", 4, 1, 1, 0, {}, -2},
        {"start leaves less than k", "ACGTACG", 4, 1, 1, 4, {}, -2},
        {"start and firstPos", "ACGTACGTAC", 4, 2, 3, 2, {3, 5, 7}, 7},
        {"only Ns", "NNNNNN", 2, 1, 1, 0, {}, -2},
    };
    // Positions count from firstPos at the window that starts at offset start. The return value is
    // the last sampled position, or -2 when no window is taken. In the N case the grid 1, 4, 7
    // stays fixed; window 4, "TNCG", is dropped rather than moved.
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        SmallSeedTable t(0, 0, c.k, c.step);
        // Arguments after the read id are data, length, firstPos, start, the double-step flag and
        // a null pointer.
        EXPECT_EQ(t.addSeeds(7, c.seq.data(), (int)c.seq.size(), c.firstPos, c.start, false, nullptr), c.last);
        EXPECT_EQ(positions(t), c.positions);
    }
    SmallSeedTable t(0, 0, 4, 3);
    // With step 3 the flag samples every sixth base: "ACGT" at 1 and "GTAC" at 7.
    t.addSeeds(7, "ACGTACGTAC", 10, 1, 0, true, nullptr);  // double step
    EXPECT_EQ(positions(t), (std::vector<int>{1, 7}));
    std::vector<Entry> e = entries(t);
    EXPECT_EQ(e[0].kmer, "ACGT");
    EXPECT_EQ(e[1].kmer, "GTAC");
    EXPECT_EQ(e[0].read, 7);
    EXPECT_EQ(t.seedKeys[0], key("ACGT"));
}

TEST(SmallSeedTable, UniqueSeeds) {
    SmallSeedTable t(0, 0, 4, 1);
    // An empty buffer yields -2, the same as a read with no window.
    EXPECT_EQ(t.addUniqueSeeds(0, stringbuffer(), 1, 0, false, nullptr), -2);
    stringbuffer read;
    read.append("ACGTACGTACGT", 12);
    // Nine windows give only four distinct k-mers, each kept once at its first position 1 to 4;
    // the 9 returned is the last window position, not the number of seeds added.
    EXPECT_EQ(t.addUniqueSeeds(3, read), 9);
    std::vector<Entry> e = entries(t);
    ASSERT_EQ(e.size(), 4u);
    const char* kmers[] = {"ACGT", "CGTA", "GTAC", "TACG"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e[i].kmer, kmers[i]);
        EXPECT_EQ(e[i].pos, i + 1);
    }
    // A second read adds its own copies.
    EXPECT_EQ(t.addUniqueSeeds(4, read), 9);
    // Uniqueness holds only within one read, so the same read under another id doubles the
    // entries.
    EXPECT_EQ(t.getEntryCount(), 8u);
}

TEST(SmallSeedTable, SeedLengthLimits) {
    SmallSeedTable k32(0, 0, 32, 1);
    // With 32 bases the key uses all 64 bits, and 32 G's, each worth 3, set every bit.
    EXPECT_EQ(k32.getSeedMask(), ~0ull);
    const std::string g32(32, 'G');
    k32.addSeeds(0, g32);
    EXPECT_EQ(k32.seedKeys[0], ~0ull);
    testing::internal::CaptureStderr();
    SmallSeedTable k33(0, 0, 33, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error:  Overlap seed length too long, maximum is 32 bases:  33\n");
    // A longer request prints the error and is clamped to 32; a 3-base seed masks 6 bits, 0x3F.
    EXPECT_EQ(k33.getSeedLen(), 32);
    EXPECT_EQ(SmallSeedTable(0, 0, 3, 1).getSeedMask(), 0x3Full);
}

TEST(SmallSeedTable, SortAndSpans) {
    SmallSeedTable empty(0, 0, 4, 1);
    empty.buildTree();
    EXPECT_TRUE(empty.isSorted());
    // A second buildTree on the empty table leaves it empty and does not fail.
    empty.buildTree();
    EXPECT_EQ(empty.getEntryCount(), 0u);

    // Random reads: the sorted table equals a plain sort of the same entries.
    std::mt19937 rng(5);
    SmallSeedTable t(0, 0, 5, 2);
    std::multimap<uint64_t, int> expect;
    for (int r = 0; r < 200; ++r) {
        std::string s;
        for (int i = 0; i < 30; ++i) s += "ACGT"[rng() % 4];
        s += "AAAAAA";  // the all-A key 0 in many reads
        t.addSeeds(r, s);
    }
    // Captured before sorting, so the reference sort sees the entries as they were added.
    for (unsigned long long i = 0; i < t.getEntryCount(); ++i) expect.insert({t.seedKeys[i], t.seedReads[i]});
    t.buildTree();
    EXPECT_TRUE(t.isSorted());
    for (unsigned long long i = 1; i < t.getEntryCount(); ++i) ASSERT_LE(t.seedKeys[i - 1], t.seedKeys[i]);
    // Before makeHash a lookup gives the empty span even for a key that is present.
    EXPECT_EQ(t.seedSpan(key("ACGTA")), SmallSeedTable::Span(0, 0));  // not hashed yet
    t.makeHash();
    // upper_bound steps once per distinct key. Each span must hold exactly that key's entries,
    // with read ids not falling inside it.
    for (auto it = expect.begin(); it != expect.end(); it = expect.upper_bound(it->first)) {
        const SmallSeedTable::Span span = t.seedSpan(it->first);
        ASSERT_EQ(span.second - span.first, expect.count(it->first));
        for (unsigned long long i = span.first; i < span.second; ++i) {
            EXPECT_EQ(t.seedKeys[i], it->first);
            if (i > span.first) {
                EXPECT_LE(t.seedReads[i - 1], t.seedReads[i]);
            }
        }
    }
    EXPECT_EQ(t.seedSpan(0).first, 0u);  // key 0 sorts first
    EXPECT_GT(t.seedSpan(0).second, 0u);
    // A moved span start is seen by later lookups.
    t.seedSpan(0).first += 1;
    EXPECT_EQ(t.seedSpan(0).first, 1u);
    SmallSeedTable::Span out;
    // A key above every 5-mer (GGGGG is 1023) still reports true, with the empty span.
    EXPECT_TRUE(t.getSeedSpan(key("GGGGG") + 1000, out));
    EXPECT_EQ(out, SmallSeedTable::Span(0, 0));
}

// Spans made without some reads hold only the others' entries, in read
// order, also for key 0 and for a key only left-out reads have.
TEST(SmallSeedTable, SpansWithoutLeftOutReads) {
    // With step 4, each 8-base read gives two seeds, at positions 1 and 5.
    SmallSeedTable t(0, 0, 4, 4);
    const std::vector<std::string> reads = {"AAAACCCC", "CCCCAAAA", "AAAAGGGG", "AAAACCCC", "TTTTCCCC"};
    for (int r = 0; r < (int)reads.size(); ++r) t.addSeeds(r, reads[(size_t)r]);
    t.buildTree();
    // A 1 marks a read to leave out, here reads 1 and 4. AAAA is in reads 0 to 3, so read 1's copy
    // drops out, and TTTT, held only by read 4, gets an empty span.
    t.makeHash(std::vector<unsigned char>{0, 1, 0, 0, 1});
    const struct {
        const char* kmer;
        std::vector<int> reads;
    } CASES[] = {{"AAAA", {0, 2, 3}}, {"CCCC", {0, 3}}, {"GGGG", {2}}, {"TTTT", {}}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.kmer);
        const SmallSeedTable::Span span = t.seedSpan(key(c.kmer));
        std::vector<int> got;
        for (unsigned long long i = span.first; i < span.second; ++i) got.push_back(t.seedReads[i]);
        EXPECT_EQ(got, c.reads);
    }
}

TEST(SmallSeedTable, PruningAndStatistics) {
    SmallSeedTable t(0, 0, 8, 1);
    fillRuns(t, {1, 2, 3});
    // Runs of 1, 2 and 3 give 1 + 4 + 9 = 14; after the single-entry run is pruned, 4 + 9 = 13.
    EXPECT_EQ(t.estimateDifficulty(), 14u);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // Only the call with 1 prints anything. Both calls write to standard error alone.
    t.pruneRareHits(0);
    t.pruneRareHits(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Pruning rare seeds (with frequency <= 1)...\n"
              "Number of seeds: 6 (before), 5 (after) pruning\n");
    EXPECT_EQ(t.getEntryCount(), 5u);
    EXPECT_EQ(t.estimateDifficulty(), 13u);

    SmallSeedTable h(0, 0, 8, 1);
    fillRuns(h, {1, 5, 2, 6});
    h.hitLimit = 5;
    // Runs of 1, 5, 2 and 6 with limit 5 keep 3 entries, the runs of 1 and 2, so every run at or
    // above the limit goes.
    h.pruneHits();
    EXPECT_EQ(h.getEntryCount(), 3u);
}

// A read's weight counts its entries that many times in pruning and in
// the entry count, as copies of it would; the entries stored stay one per
// read and k-mer, and spans hold them as without weights.
TEST(SmallSeedTable, ReadWeightsCountInPruningAndEntryCount) {
    // The seeds are AAAA and CCCC (read 0), CCCC and GGGG (read 1), and AAAA and TTTT (read 2).
    // With weights 1, 1, 2 the counted runs are AAAA 3, CCCC 2, GGGG 1 and TTTT 2, so 8 before,
    // and minsf 2 leaves AAAA's 3.
    const std::vector<std::string> reads = {"AAAACCCC", "CCCCGGGG", "AAAATTTT"};
    const struct {
        const char* what;
        std::vector<uint32_t> weights;
        int minsf;
        unsigned long long before, after;
        std::vector<std::string> kept;
    } CASES[] = {
        {"no weights", {}, 1, 6, 4, {"AAAA", "CCCC"}},
        {"no weights, runs of two pruned", {}, 2, 6, 0, {}},
        {"first read thrice", {3, 1, 1}, 1, 10, 8, {"AAAA", "CCCC"}},
        {"first read thrice, runs of four kept", {3, 1, 1}, 3, 10, 8, {"AAAA", "CCCC"}},
        {"first read thrice, runs of four pruned", {3, 1, 1}, 4, 10, 0, {}},
        {"last read twice", {1, 1, 2}, 2, 8, 3, {"AAAA"}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        SmallSeedTable t(0, 0, 4, 4);
        for (int r = 0; r < (int)reads.size(); ++r) t.addSeeds(r, reads[(size_t)r]);
        t.setReadWeights(c.weights);
        EXPECT_EQ(t.countedEntries(), c.before);
        t.buildTree();
        testing::internal::CaptureStderr();
        t.pruneRareHits(c.minsf);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Pruning rare seeds (with frequency <= " + std::to_string(c.minsf) +
                      ")...\nNumber of seeds: " + std::to_string(c.before) + " (before), " +
                      std::to_string(c.after) + " (after) pruning\n");
        EXPECT_EQ(t.countedEntries(), c.after);
        std::vector<std::string> kept;
        for (const Entry& e : entries(t))
            if (kept.empty() || kept.back() != e.kmer) kept.push_back(e.kmer);
        EXPECT_EQ(kept, c.kept);
        t.makeHash();
        const SmallSeedTable::Span span = t.seedSpan(key("CCCC"));
        // Weights do not add stored entries: CCCC's span holds its two reads whenever it survives.
        EXPECT_EQ(span.second - span.first, c.kept.size() > 1 ? 2u : 0u);
    }
}

TEST(SmallSeedTable, AutoSeedThreshold) {
    // Run length -> number of runs.
    const struct {
        std::map<int, int> histogram;
        int threshold;
    } CASES[] = {
        {{{1, 500}, {2, 80}, {3, 9}, {5, 1}, {7, 1}, {8, 1}, {40, 1}}, 5},
        {{{1, 50}, {2, 10}}, 0},
        {{{3, 1}}, 3},
        {{{1, 20}, {4, 1}, {6, 3}, {9, 1}}, 9},
        {{}, 0},
    };
    for (const auto& c : CASES) {
        std::vector<int> runs;
        // Expands the histogram into one run per count; fillRuns then gives every run its own
        // seed.
        for (const auto& h : c.histogram)
            for (int i = 0; i < h.second; ++i) runs.push_back(h.first);
        SmallSeedTable t(0, 0, 8, 1);
        fillRuns(t, runs);
        EXPECT_EQ(t.autoSeedThresh(), c.threshold) << "case with " << runs.size() << " runs";
    }
}

TEST(SmallSeedTable, SeedDistributionAndSmallFunctions) {
    SmallSeedTable t(0, 0, 8, 1);
    fillRuns(t, {1, 2, 2});
    char* text = nullptr;
    size_t size = 0;
    // open_memstream gathers the output in memory; text must be freed after fclose.
    FILE* f = open_memstream(&text, &size);
    EXPECT_EQ(t.printSeedDistribution(f, true), 0);  // length 2 is not a singleton
    fclose(f);
    EXPECT_EQ(std::string(text, size),
              "Seed Count Distribution:\n"
              "     1:  1   AAAAAAAA     1/1\n"
              "     2:  2   AAAAAAAC\n");
    free(text);
    EXPECT_EQ(t.printSeedDistribution(nullptr, true), 0);  // no sink

    // This isprime accepts 0 and 1. findprime(90) gives 97, the next prime above 90.
    for (unsigned int p : {0u, 1u, 2u, 3u, 5u, 97u}) EXPECT_TRUE(SmallSeedTable::isprime(p)) << p;
    for (unsigned int p : {4u, 9u, 91u}) EXPECT_FALSE(SmallSeedTable::isprime(p)) << p;
    EXPECT_EQ(SmallSeedTable::findprime(90), 97u);
    char buf[33];
    SmallSeedTable(0, 0, 4, 1)._getSeedChars(key("GATC"), buf);
    EXPECT_STREQ(buf, "GATC");
    // clear empties the table and resets the sorted state.
    t.clear();
    EXPECT_FALSE(t.isSorted());
    EXPECT_EQ(t.getEntryCount(), 0u);
}
