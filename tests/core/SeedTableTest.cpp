/*
 * Tests the SeedTable core: how the declared sequence count, maximum length and seed length choose
 * field widths, mode presets from Context, compression of long runs, the grid of windows addSeeds
 * stores, sorting and binary search, growth, range checks, the hit limit in newFindHits, and Hit
 * records with their diagonals. A local pack function encodes expected keys independently of the
 * table, so stored keys can be compared directly, and randomDna gives repeatable sequences from a
 * seeded generator. The order the tests follow is addSeeds, then buildTree, then lookups;
 * SortAndIndex shows that adding after sorting is fatal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Context.h"
#include "SeedTable.h"
#include "SeqUtil.h"
#include "TestSupport.h"

namespace {

using testing::ExitedWithCode;
using testing::HasSubstr;
using testsupport::TempDir;

// Independent packing: two bits a base in the order A, T, C, G.
uint64_t pack(const std::string& s) {
    // Two bits per base with the first base most significant: "TC" packs to (1 << 2) + 2 = 6.
    uint64_t k = 0;
    // find returns npos for any other letter, so callers pass only A, C, G and T.
    for (char c : s) k = (k << 2) + std::string("ATCG").find(c);
    return k;
}

std::string randomDna(std::mt19937& rng, int n) {
    std::string s;
    // Uses the four letters only, so every window here is a valid seed unless an N is inserted.
    for (int i = 0; i < n; i++) s += "ACGT"[rng() % 4];
    return s;
}

struct Project {
    TempDir dir;
    Context ctx;
    // The temporary directory is built before ctx, which takes its path.
    explicit Project(const char* kind = "assembly") : ctx(dir.path(), kind, false, true, false) {}
};

TEST(SeedTableTest, FieldWidthsFollowTheDeclaredCounts) {
    const struct {
        int seqs, maxLen, seedLen, idWidth, posWidth, keyWidth;
    } cases[] = {
        {255, 65535, 16, 1, 2, 4},
        {256, 65536, 17, 2, 4, 8},
        {65535, 255, 32, 2, 1, 8},
        {65536, 256, 8, 4, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seqs);
        // The four-argument form takes sequence count, maximum length, seed length and step, with
        // no Context and so no mode or hit limit.
        SeedTable t(c.seqs, c.maxLen, c.seedLen, 4);
        // Expected widths: 255 sequences fit one byte and 256 need two; up to 65,535 fits two
        // bytes and 65,536 needs four. Positions follow the maximum length the same way, and keys
        // take four bytes up to 16 bases and eight above.
        EXPECT_EQ(t.getIdWidth(), c.idWidth);
        EXPECT_EQ(t.getPosWidth(), c.posWidth);
        EXPECT_EQ(t.getKeyWidth(), c.keyWidth);
        // The starting capacity does not depend on any of the three counts.
        EXPECT_EQ(t.getCapacity(), 20000u);
        EXPECT_EQ(t.getHitLimit(), 0);
        EXPECT_FALSE(t.isMapping() || t.isVectorTrim() || t.isLargeGenome());
    }
    // 32 bases fill a 64-bit key at two bits each, so 33 ends the process with status 255.
    EXPECT_EXIT(SeedTable(1, 10, 33, 1), ExitedWithCode(255),
                HasSubstr("Error:  Overlap seed length too long, maximum is 32 bases:  33\n"));
}

TEST(SeedTableTest, ModePresets) {
    const struct {
        int mode;
        const char* kind;
        int seedLen, step;
        bool mapping;
    } cases[] = {
        {0, "assembly", 16, 12, false}, {0, "mapping", 16, 12, true}, {1, "assembly", 14, 8, true},
        {2, "assembly", 10, 1, true},   {3, "mapping", 10, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Project p(c.kind);
        p.ctx.overlapSeedHitLimit = 5;
        // Mode 0 keeps the context's seed length, step and hit limit; modes 1 to 3 override them,
        // as the expected values show.
        SeedTable t(3, 44, &p.ctx, c.mode, false, 0);
        EXPECT_EQ(t.getSeedLength(), c.seedLen);
        EXPECT_EQ(t.getSeedStep(), c.step);
        EXPECT_EQ(t.isMapping(), c.mapping);
        EXPECT_EQ(t.isVectorTrim(), c.mode != 0);
        // Every mode other than 0 forces a hit limit of 70, ignoring the 5 set on the context.
        EXPECT_EQ(t.getHitLimit(), c.mode ? 70 : 5);
        EXPECT_EQ(t.getKeyWidth(), 4);
        EXPECT_NE(t.getLogger(), nullptr);
    }
    Project p;
    p.ctx.overlapSeedLength = 33;
    EXPECT_EXIT(SeedTable(1, 10, &p.ctx, 0, false, 0), ExitedWithCode(255),
                HasSubstr("Error:  Overlap seed length too long, maximum is 32 bases:  33\n"));
    p.ctx.overlapSeedLength = 16;
    p.ctx.largeGenome = true;
    // A large-genome table sizes its capacity from the last argument instead of the fixed 20,000.
    SeedTable big(1, 10, &p.ctx, 0, false, 1200000);
    EXPECT_TRUE(big.isLargeGenome());
    // 1,200,000 / 12 + 10,000 = 110,000.
    EXPECT_EQ(big.getCapacity(), 1200000u / 12 + 10000);
}

TEST(SeedTableTest, CompressSeq) {
    const std::string a20(20, 'A');
    const struct {
        std::string in, out;
    } cases[] = {
        {"CGTCG" + a20 + "G", "CGTCGAAAAG"},
        {"CGTCG" + a20, "CGTCGAAAAA"},  // the final base is never part of a run
        {"CGTCGACACACACACACACACACG", "CGTCGACACACACG"},
        {std::string(10, 'A'), std::string(9, 'A')},  // counting starts at index 5
        {"ACGTA", "ACGTA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        stringbuffer out;
        std::vector<int> map;
        // Examples from the cases: a run of 20 A is kept as 4 bases, and an 18-base AC run is kept
        // as 8 before the closing G.
        SeedTable::compressSeq(c.in.c_str(), (int)c.in.size(), out, map);
        EXPECT_EQ(std::string(out.c_str()), c.out);
        // The map holds one entry more than the output.
        EXPECT_EQ(map.size(), c.out.size() + 1);
    }
    stringbuffer out;
    std::vector<int> map;
    const std::string in = "CGTCG" + a20 + "G";
    // Entry k + 1 holds the input index of output base k, and entry 0 is 0; so the G at input 25
    // appears last.
    SeedTable::compressSeq(in.c_str(), (int)in.size(), out, map);
    // The fourth kept A takes the index of the last removed one.
    EXPECT_EQ(map, (std::vector<int>{0, 0, 1, 2, 3, 4, 5, 6, 7, 24, 25}));
}

TEST(SeedTableTest, AddSeedsGridAndReturn) {
    std::mt19937 rng(3);
    const std::string s = randomDna(rng, 40);
    const struct {
        const char* name;
        std::string text;
        bool halfStep;
        std::vector<int> positions;
        int result;
    } cases[] = {
        {"too short", s.substr(0, 7), false, {}, -2},
        {"exactly one window", s.substr(0, 8), false, {1}, 1},
        {"step grid", s, false, {1, 5, 9, 13, 17, 21, 25, 29, 33}, 33},
        {"N at index 11 skips windows 5 and 9", s.substr(0, 11) + "N" + s.substr(12), false, {1, 13, 17, 21, 25, 29, 33}, 33},
        {"half step", s, true, {1, 9, 17, 25, 33}, 33},
        {"other letters count as N", s.substr(0, 11) + "x" + s.substr(12, 8), false, {1, 13}, 13},
        {"lower-case n", s.substr(0, 11) + "n" + s.substr(12, 8), false, {1, 13}, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 8-base seeds at step 4: in a 40-base text the windows are 1 to 33, and the grid keeps 1,
        // 5, ..., 33.
        SeedTable t(1, 100, 8, 4);
        // The return value is the last window position stored, or -2 when the text is shorter than
        // one seed.
        EXPECT_EQ(t.addSeeds(0, c.text, 1, 0, c.halfStep, nullptr), c.result);
        std::vector<int> got;
        for (uint64_t k = 0; k < t.getNumSeeds(); k++) {
            got.push_back(t._getSeqPos(k));
            // Positions are 1-based window starts, so the key must equal the packed bases starting
            // at index position minus 1.
            EXPECT_EQ(t._getSeed(k), pack(c.text.substr(t._getSeqPos(k) - 1, 8)));
        }
        EXPECT_EQ(got, c.positions);
    }
    // Start offset and first position: windows numbered from firstPos, grid at 1.
    SeedTable t(1, 100, 8, 4);
    // The return value is still the last grid position, 33.
    EXPECT_EQ(t.addSeeds(0, s, 3, 2, false, nullptr), 33);
    EXPECT_EQ(t._getSeqPos(0), 5);
    EXPECT_EQ(t._getSeed(0), pack(s.substr(4, 8)));
    // Compressed seeds carry uncompressed 0-based positions.
    SeedTable c(1, 100, 4, 1);
    stringbuffer text;
    const std::string in = "CGTCG" + std::string(20, 'A') + "GCATG";
    text.append(in.c_str(), (int)in.size());
    // The 30 bases compress to 14, giving 11 windows; the result is the 0-based position of the
    // last window, 26.
    EXPECT_EQ(c.addSeeds(0, text, true), 26);
    std::vector<int> got;
    for (uint64_t k = 0; k < c.getNumSeeds(); k++) got.push_back(c._getSeqPos(k));
    // Window 8 starts on the fourth kept A, which maps back to input index 24, so positions jump
    // from 7 to 24.
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 24, 25, 26}));
    // Keys are built from compressed bases, so the ninth window reads AGCA even though 17 A lie
    // between the stored positions.
    EXPECT_EQ(c._getSeed(8), pack("AGCA"));
    SeedTable tooShort(1, 100, 10, 1);
    text.clear();
    text.append(std::string(20, 'A').c_str(), 20);
    EXPECT_EQ(tooShort.addSeeds(0, text, true), -2);  // compresses to 9 bases
}

TEST(SeedTableTest, SortAndIndex) {
    for (int seedLen : {6, 12, 20}) {
        SCOPED_TRACE(seedLen);
        std::mt19937 rng(seedLen);
        SeedTable t(50, 300, seedLen, 1);
        t.buildTree();
        // Sorting an empty table does not mark it sorted.
        EXPECT_FALSE(t.isSorted());  // nothing to sort
        std::vector<std::pair<uint64_t, std::pair<int, int>>> expect;
        for (int id = 0; id < 50; id++) {
            // Repeats give equal keys; the N never reaches a key.
            std::string s = randomDna(rng, 200) + std::string(30, 'C') + "N" + randomDna(rng, 60);
            // Every sequence is 291 bases; 10-base windows containing the N are skipped, and the
            // 30-C run gives several equal keys per sequence.
            t.addSeeds(id, s, 1, 0, false, nullptr);
            // The expected list is built by an independent scan of all 1-based windows that
            // contain no N.
            for (int w = 1; w + seedLen - 1 <= (int)s.size(); w++) {
                std::string win = s.substr(w - 1, seedLen);
                if (win.find('N') == std::string::npos) expect.push_back({pack(win), {id, w}});
            }
        }
        ASSERT_EQ(t.getNumSeeds(), expect.size());
        // buildTree sorts by key; the multiset comparison below checks that each id and position
        // stayed with its key.
        t.buildTree();
        ASSERT_TRUE(t.isSorted());
        // A second call on a sorted table is expected to change nothing.
        t.buildTree();  // once only
        std::vector<std::pair<uint64_t, std::pair<int, int>>> got;
        for (uint64_t k = 0; k < t.getNumSeeds(); k++) got.push_back({t._getSeed(k), {t._getSeqId(k), t._getSeqPos(k)}});
        for (size_t k = 1; k < got.size(); k++) ASSERT_LE(got[k - 1].first, got[k].first);
        std::sort(expect.begin(), expect.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expect);

        // Lookups against a plain scan.
        const uint64_t mask = seedLen == 32 ? ~0ull : (1ull << (2 * seedLen)) - 1;
        // Probes cover the smallest and largest possible keys, the smallest and largest stored
        // keys, a heavily repeated key, and 200 random keys.
        std::vector<uint64_t> probes{0, mask, expect.front().first, expect.back().first, pack(std::string(seedLen, 'C'))};
        for (int k = 0; k < 200; k++) probes.push_back(((uint64_t)rng() << 32 | rng()) & mask);
        for (uint64_t key : probes) {
            uint64_t first = 0;
            while (first < t.getNumSeeds() && t._getSeed(first) < key) first++;
            // searchSeedTable returns the index of the first key not below the probe, or the table
            // size when none is, exactly as the linear scan finds it.
            EXPECT_EQ(t.searchSeedTable(key), first) << key;
        }
        std::pair<unsigned long long, unsigned long long> span;
        EXPECT_TRUE(t.getSeedSpan(pack(std::string(seedLen, 'C')), span));
        // A 30-base C run holds 31 - seedLen all-C windows, so there are at least that many per
        // sequence across 50 sequences.
        EXPECT_GE(span.second - span.first, 50u * (31 - seedLen));
    }
    SeedTable t(1, 100, 8, 1);
    // 16 bases give 9 windows; with T packed below C, the all-T window sorts first.
    t.addSeeds(0, std::string("CCCCCCCCTTTTTTTT"), 1, 0, false, nullptr);
    t.buildTree();
    // Sorted: TTTTTTTT, CTTTTTTT, ..., CCCCCCTT, CCCCCCCT, CCCCCCCC.
    EXPECT_EQ(t.searchSeedTable(pack("AAAAAAAA")), 0u);                // below every key
    EXPECT_EQ(t.searchSeedTable(pack("GGGGGGGG")), t.getNumSeeds());   // above every key
    // CCCCCCTC falls between CCCCCCTT at index 6 and CCCCCCCT at index 7.
    EXPECT_EQ(t.searchSeedTable(pack("CCCCCCTC")), 7u);                // absent: the next larger
    // Adding to a sorted table fails an assertion and ends the process.
    EXPECT_EXIT(t.addSeeds(0, std::string("ACGTACGTAC"), 1, 0, false, nullptr), ExitedWithCode(255),
                HasSubstr("!isSorted()"));
    // clear empties the table and drops the sorted state, so seeds may be added again.
    t.clear();
    EXPECT_EQ(t.getNumSeeds(), 0u);
    EXPECT_FALSE(t.isSorted());
}

TEST(SeedTableTest, GrowsPastItsCapacity) {
    std::mt19937 rng(9);
    SeedTable t(1, 30000, 12, 1);
    // 25,000 bases give 24,989 twelve-base windows, more than the default 20,000 slots.
    t.addSeeds(0, randomDna(rng, 25000), 1, 0, false, nullptr);
    EXPECT_EQ(t.getNumSeeds(), 24989u);
    // The expected capacity doubles once, to 40,000.
    EXPECT_EQ(t.getCapacity(), 40000u);
    // resizeTable returns the capacity in force, and a smaller request leaves it unchanged.
    EXPECT_EQ(t.resizeTable(100), 40000u);  // never shrinks
    t.buildTree();
    EXPECT_TRUE(t.isSorted());
}

TEST(SeedTableTest, ValuesBeyondTheirFieldsAreRefused) {
    // 255 sequences of up to 255 bases give one-byte id and position fields, holding 0 to 255.
    SeedTable t(255, 255, 8, 1);
    const std::string s(300, 'A');
    EXPECT_EXIT(t.addSeeds(256, s.substr(0, 20), 1, 0, false, nullptr), ExitedWithCode(255),
                HasSubstr("Error:  Sequence id 256 does not fit the seed table's 1-byte id field.\n"));
    EXPECT_EXIT(t.addSeeds(-1, s.substr(0, 20), 1, 0, false, nullptr), ExitedWithCode(255),
                HasSubstr("Error:  Sequence id -1 does not fit"));
    // A 300-base text reaches window 256, which the one-byte position field cannot hold, so the
    // process exits.
    EXPECT_EXIT(t.addSeeds(3, s, 1, 0, false, nullptr), ExitedWithCode(255),
                HasSubstr("Error:  Position 256 of sequence 3 does not fit the seed table's 1-byte position field.\n"));
    // 262 bases give windows 1 to 255, the largest position that fits, and id 255 also fits.
    EXPECT_EQ(t.addSeeds(255, s.substr(0, 262), 1, 0, false, nullptr), 255);
}

// A mode 3 table: 10-base seeds at step 1, hit limit 70, mapping flag.
struct TrimTable {
    Project p;
    SeedTable t;
    // Tables of up to 300 bases per sequence, with seed length, step and hit limit chosen by the
    // mode.
    TrimTable(int mode, int seqs) : t(seqs, 300, &p.ctx, mode, false, 0) {}
};

TEST(SeedTableTest, HitLimitSkipsRepeatSeeds) {
    const std::string seed = "ACGTTGCAAC";
    for (int copies : {69, 70}) {
        SCOPED_TRACE(copies);
        // Mode 3 gives a limit of 70; the extra all-G sequence shares no seed with the query.
        TrimTable tt(3, copies + 1);
        for (int id = 0; id < copies; id++) tt.t.addSeeds(id, seed, 1, 0, false, nullptr);
        tt.t.addSeeds(copies, std::string("GGGGGGGGGGG"), 1, 0, false, nullptr);
        tt.t.buildTree();
        stringbuffer q;
        // The 11-base query has two windows; only the first matches a stored seed.
        q.append((seed + "G").c_str(), 11);
        std::vector<HitRegion> regions;
        const bool repeat = tt.t.newFindHits(q, 0, 0, regions, 0, 0, false);
        // The return value reports that a seed reached the limit; its region is then left out.
        EXPECT_EQ(repeat, copies == 70);
        EXPECT_EQ(regions.size(), copies == 70 ? 0u : 1u);
    }
    // An assembly table without a hit limit, large genome: 1,000 copies skip
    // silently, 999 are kept.
    for (int copies : {999, 1000}) {
        SCOPED_TRACE(copies);
        Project p;
        // Without a hit limit the large-genome case still skips a seed held 1,000 times, yet
        // returns false.
        p.ctx.largeGenome = true;
        p.ctx.overlapSeedLength = 10;
        p.ctx.overlapSeedStep = 1;
        // Each 10-base read gives one seed, so the seed's count equals the number of copies.
        SeedTable t(copies, 20, &p.ctx, 0, false, 0);
        for (int id = 0; id < copies; id++) t.addSeeds(id, seed, 1, 0, false, nullptr);
        t.buildTree();
        stringbuffer q;
        q.append(seed.c_str(), 10);
        std::vector<HitRegion> regions;
        EXPECT_FALSE(t.newFindHits(q, 0, 0, regions, 0, 0, false));
        EXPECT_EQ(regions.size(), copies == 1000 ? 0u : 1u);
    }
}

TEST(SeedTableTest, FindHitsWindows) {
    std::mt19937 rng(5);
    const std::string subject = randomDna(rng, 120);
    // A single 120-base sequence with 10-base seeds at step 1 stores 111 windows, each expected to
    // be unique.
    TrimTable tt(3, 1);
    tt.t.addSeeds(0, subject, 1, 0, false, nullptr);
    tt.t.buildTree();

    // The region is filled in advance to show that a query too short for one window leaves the
    // vector untouched.
    std::vector<HitRegion> regions{HitRegion{7, 7, 7}};
    stringbuffer q;
    q.append(subject.c_str(), 9);
    EXPECT_FALSE(tt.t.newFindHits(q, 0, 0, regions, 0, 0, false));
    EXPECT_EQ(regions.size(), 1u);  // too short: left as it was

    std::string query = subject.substr(10, 60);
    // The query is subject bases 10 to 69; window w covers indices w - 1 to w + 8, so the N
    // removes windows 12 to 21.
    query[20] = 'N';
    q.clear();
    q.append(query.c_str(), (int)query.size());
    // Here the earlier content of regions is replaced, not kept.
    tt.t.newFindHits(q, 0, 0, regions, 0, 0, false);
    std::vector<int> windows;
    for (const HitRegion& r : regions) {
        windows.push_back(r.queryPos);
        // Random bases give each window one stored match, at subject position queryPos + 10.
        EXPECT_EQ(r.end - r.first, 1u);
        EXPECT_EQ(tt.t._getSeqPos(r.first), r.queryPos + 10);
    }
    std::vector<int> expect;
    for (int w = 1; w <= 51; w++)
        if (w + 9 < 21 || w > 21) expect.push_back(w);  // windows covering index 20 are gone
    EXPECT_EQ(windows, expect);

    // Letters other than A, C, G, T end no window either, and never reach
    // the bucket index as keys.
    query[20] = 'X';
    q.clear();
    q.append(query.c_str(), (int)query.size());
    tt.t.newFindHits(q, 0, 0, regions, 0, 0, false);
    EXPECT_EQ(regions.size(), expect.size());

    // A region limit [5, 30] compares the window number w and the 0-based
    // index of its last base, w + 8.
    tt.t.newFindHits(q, 0, 0, regions, 5, 30, false);
    windows.clear();
    for (const HitRegion& r : regions) windows.push_back(r.queryPos);
    EXPECT_EQ(windows, (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 22}));
}

TEST(SeedTableTest, AddHitsAndDiagonals) {
    // Two database sequences with recorded ends 60 and 80: offsets 100, 260.
    std::mt19937 rng(11);
    const std::string a = randomDna(rng, 60), b = randomDna(rng, 80);
    // Mode 1 uses 14-base seeds at step 8, with the mapping flag set.
    TrimTable tt(1, 2);
    tt.t.addSeeds(0, a, 1, 0, false, nullptr);
    tt.t.addSeeds(1, b, 1, 0, false, nullptr);
    tt.t.buildTree();
    EXPECT_EQ(tt.t.getSeqOffset(0), 100u);
    EXPECT_EQ(tt.t.getSeqOffset(1), 260u);

    // Query window 4 matches b's seed at position 9 (a grid point at step 8):
    // diagonal 9 - 4 + 2000 plus b's offset 260.
    const std::string query = "AAA" + b.substr(8, 20);
    stringbuffer q;
    q.append(query.c_str(), (int)query.size());
    std::vector<HitRegion> regions;
    tt.t.newFindHits(q, 0, 0, regions, 0, 0, false);
    std::vector<Hit*> list;
    std::vector<Hit*>* listp = &list;
    // A null pool of size 0 lets newAddHits allocate one; the caller frees it with delete[].
    Hit* pool = nullptr;
    int poolSize = 0;
    tt.t.newAddHits(0, regions, listp, pool, poolSize);
    bool found = false;
    for (Hit* h : list)
        if (h->seqId == 1 && h->subjPos == 9 && h->queryPos == 4) {
            found = true;
            // Diagonal = subject position - query position + 2000 + sequence offset: 9 - 4 + 2000
            // + 260 = 2265.
            EXPECT_EQ(h->diag, 9u - 4 + 260 + 2000);
        }
    EXPECT_TRUE(found);
    delete[] pool;

    // Two regions of 3 and 5 entries: 8 hits in order; a pool of 7 is
    // replaced by one of 5,008.
    SeedTable s(8, 20, 8, 1);
    // Each 8-base read gives one seed at position 1: three copies of one key and five of the
    // other.
    for (int id = 0; id < 8; id++) s.addSeeds(id, std::string(id < 3 ? "ACGTACGT" : "TTTTGGGG"), 1, 0, false, nullptr);
    s.buildTree();
    // Each region runs from the key's lower bound over exactly that key's copies.
    std::vector<HitRegion> two{HitRegion{2, s.searchSeedTable(pack("ACGTACGT")), s.searchSeedTable(pack("ACGTACGT")) + 3},
                               HitRegion{5, s.searchSeedTable(pack("TTTTGGGG")), s.searchSeedTable(pack("TTTTGGGG")) + 5}};
    pool = new Hit[7];
    poolSize = 7;
    list.clear();
    s.newAddHits(0, two, listp, pool, poolSize);
    // The 7-slot pool cannot hold 8 hits, so the expected replacement has 5,008 slots.
    EXPECT_EQ(poolSize, 5008);
    ASSERT_EQ(list.size(), 8u);
    for (int k = 0; k < 8; k++) {
        // Hits are taken from the pool in order, and the list follows region order.
        EXPECT_EQ(list[k], pool + k);
        EXPECT_EQ(list[k]->queryPos, k < 3 ? 2 : 5);
        EXPECT_EQ(list[k]->diag, (uint64_t)(1 - list[k]->queryPos + 2000));  // no mapping flag: no offset
    }
    // The slot after the last used hit is expected to carry seqId -1.
    EXPECT_EQ(pool[8].seqId, -1);
    delete[] pool;
}

}  // namespace
