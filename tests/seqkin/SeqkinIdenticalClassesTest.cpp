// Reads with identical windows (or reverse-complement ones, unless -norev)
// are one class on every road: never split, whatever the other reads score
// against each strand or each copy, and joined even where they share no
// seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "SeqkinReference.h"

using namespace seqkintest;
using namespace seqkinref;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

typedef std::set<std::set<std::string> > ClusterSet;

std::string fastaNamed(const std::vector<std::pair<std::string, std::string> >& reads) {
    std::string out;
    for (const auto& r : reads) out += ">" + r.first + "\n" + r.second + "\n";
    return out;
}

std::string upper(std::string s) {
    for (char& c : s) c = (char)std::toupper((unsigned char)c);
    return s;
}

std::string substituted(std::string s, size_t at) {
    s[at] = s[at] == 'A' ? 'C' : 'A';
    return s;
}

// Near neighbours: templates, variants of each with up to three
// substitutions within 20 bases of either end, where the seeds of one
// strand see them and those of the other may not, and each variant one to
// four times as it is, in lower case or reverse-complemented; shuffled.
// Read names r0, r1, ...
std::vector<std::string> neighbourFixture() {
    std::mt19937 rng(8);
    std::vector<std::string> reads;
    for (int t = 0; t < 10; ++t) {
        const std::string base = randomBases(rng, 180 + (int)(rng() % 80));
        for (int v = 0; v < 8; ++v) {
            std::string variant = base;
            for (int s = (int)(rng() % 4); s > 0; --s) {
                const size_t offset = rng() % 20;
                variant = substituted(variant, rng() % 2 ? offset : variant.size() - 1 - offset);
            }
            for (int c = 1 + (int)(rng() % 4); c > 0; --c) {
                const int form = (int)(rng() % 4);
                std::string copy = form == 2 ? revcomp(variant) : variant;
                if (form == 1) std::transform(copy.begin(), copy.end(), copy.begin(), ::tolower);
                reads.push_back(copy);
            }
        }
    }
    std::shuffle(reads.begin(), reads.end(), rng);
    return reads;
}

// The reads that share their window with another, by class: the upper-case
// text or, unless norev, the lesser of it and its reverse complement.
std::vector<std::set<std::string> > identicalClasses(const std::vector<std::string>& reads, bool norev) {
    std::map<std::string, std::set<std::string> > byText;
    for (size_t i = 0; i < reads.size(); ++i) {
        const std::string s = upper(reads[i]);
        byText[norev ? s : std::min(s, revcomp(s))].insert("r" + std::to_string(i));
    }
    std::vector<std::set<std::string> > classes;
    for (const auto& entry : byText)
        if (entry.second.size() > 1) classes.push_back(entry.second);
    return classes;
}

// The class's reads all in one cluster.
bool together(const std::set<std::string>& reads, const ClusterSet& clusters) {
    for (const auto& cluster : clusters)
        if (cluster.count(*reads.begin()))
            return std::includes(cluster.begin(), cluster.end(), reads.begin(), reads.end());
    return false;
}

}  // namespace

// Four 100-base reads: S0 is its own reverse complement, V0a and V0b are
// S0 with its second base changed, V1b S0 with its 98th base changed. A
// pair's count depends on which read is the query, so V0a and V0b could
// meet S0 differently; group average keeps them together in every order of
// the reads, on one CPU and on four.
TEST(SeqkinIdenticalClasses, GroupAverageKeepsIdenticalReadsTogether) {
    TempDir dir;
    std::mt19937 rng(7);
    const std::string half = randomBases(rng, 50);
    const std::string s0 = half + revcomp(half);
    const std::string v0 = substituted(s0, 1), v1 = substituted(s0, 97);
    std::vector<std::pair<std::string, std::string> > reads = {{"V0a", v0}, {"S0", s0}, {"V0b", v0}, {"V1b", v1}};
    const std::set<std::string> copies = {"V0a", "V0b"};
    for (int order = 0; order < 24; ++order) {
        testsupport::writeFile(dir.file("reads.fna"), fastaNamed(reads));
        for (const char* cpu : {"1", "4"}) {
            SCOPED_TRACE(fastaNamed(reads) + " -cpu " + cpu);
            auto r = seqkin({"-quiet", "-ave", "-pct", "99", "-real", "-cpu", cpu, "-o", "out.fna", "-omembers",
                             "m.tsv", "reads.fna"},
                            dir.path());
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            const std::string members = readFile(dir.file("m.tsv"));
            EXPECT_TRUE(together(copies, membership(members))) << members;
            // In the first order S0 comes between the copies: the order in
            // which a cluster could take V0a and leave V0b.
            if (order == 0) {
                EXPECT_EQ(members, "Accno\tClusterid\nV0a\t1\nS0\t1\nV0b\t1\nV1b\t2\n");
            }
        }
        std::next_permutation(reads.begin(), reads.end());
    }
}

// Among near neighbours at 90 to 99 %, no road splits a class: neither
// group average nor complete link (where third reads score differently
// against the two strands or the copies), nor single link, nor -faster,
// which absorbs reads. One CPU and four write the same files (-faster on
// several CPUs depends on timing).
TEST(SeqkinIdenticalClasses, NoRoadSplitsAClassAmongNearNeighbours) {
    TempDir dir;
    const std::vector<std::string> reads = neighbourFixture();
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));
    const std::vector<std::vector<std::string> > ROADS = {
        {},          {"-fast"},          {"-faster"},          {"-complete"},          {"-complete", "-fast"},
        {"-ave"},    {"-ave", "-fast"},  {"-real"},            {"-real", "-faster"},   {"-real", "-complete"},
        {"-real", "-ave"}, {"-norev", "-ave"}, {"-norev", "-complete", "-fast"}};
    for (const auto& road : ROADS) {
        const bool norev = std::find(road.begin(), road.end(), "-norev") != road.end();
        const bool timed = std::find(road.begin(), road.end(), "-faster") != road.end();
        const auto classes = identicalClasses(reads, norev);
        ASSERT_GT(classes.size(), 20u);
        for (const char* pct : {"90", "97", "99"}) {
            std::string files[2];
            for (const char* cpu : {"1", "4"}) {
                SCOPED_TRACE(testing::PrintToString(road) + " -pct " + pct + " -cpu " + cpu);
                std::vector<std::string> args = road;
                args.insert(args.end(), {"-pct", pct, "-cpu", cpu});
                const ClusterSet clusters = clustersOf(args, dir.path());
                for (const auto& c : classes) EXPECT_TRUE(together(c, clusters)) << testing::PrintToString(c);
                files[cpu[0] == '4'] = readFile(dir.file("out.fna")) + readFile(dir.file("m.tsv"));
            }
            if (!timed) {
                EXPECT_EQ(files[0], files[1]) << testing::PrintToString(road) << " -pct " << pct;
            }
        }
    }
}

// a is t with one base changed, b the reverse complement of t, c is t:
// once a has absorbed b, c still joins its class.
TEST(SeqkinIdenticalClasses, FasterJoinsACopyOfAnAbsorbedRead) {
    TempDir dir;
    std::mt19937 rng(13);
    const std::string t = randomBases(rng, 189);
    testsupport::writeFile(dir.file("reads.fna"),
                           fastaNamed({{"a", substituted(t, 12)}, {"b", revcomp(t)}, {"c", t}}));
    for (const char* pct : {"97", "99"}) {
        SCOPED_TRACE(std::string("-pct ") + pct);
        EXPECT_EQ(clustersOf({"-faster", "-pct", pct, "-cpu", "1"}, dir.path()), (ClusterSet{{"a", "b", "c"}}));
    }
}

// Identical windows join on every road whatever their seeds: windows
// shorter than the seeds (-from 190 on 200-base reads leaves 11 bases),
// seeds pruned by -minsf (two reads: every seed occurs twice), an N in
// every k-mer. Without -norev a window's reverse complement joins too.
TEST(SeqkinIdenticalClasses, IdenticalWindowsJoinWithoutASharedSeed) {
    TempDir dir;
    std::mt19937 rng(19);
    const std::string window = randomBases(rng, 11);
    std::string gapped = randomBases(rng, 140);
    for (const size_t at : {20, 52, 84, 116}) gapped[at] = 'N';  // in every 32-base k-mer
    const std::string whole = randomBases(rng, 200);
    const struct {
        const char* fault;
        std::vector<std::string> reads;
        std::vector<std::string> args;
        ClusterSet expected, norevExpected;
    } CASES[] = {
        {"window shorter than a seed",
         {randomBases(rng, 189) + window, randomBases(rng, 200), randomBases(rng, 189) + window,
          randomBases(rng, 189) + revcomp(window)},
         {"-pct", "100", "-from", "190"},
         {{"r0", "r2", "r3"}},
         {{"r0", "r2"}}},
        {"seeds pruned by -minsf", {whole, randomBases(rng, 200), whole}, {"-minsf", "2"}, {{"r0", "r2"}},
         {{"r0", "r2"}}},
        {"an N in every k-mer",
         {gapped, randomBases(rng, 140), revcomp(gapped), gapped},
         {"-sl", "32"},
         {{"r0", "r2", "r3"}},
         {{"r0", "r3"}}},
    };
    const std::vector<std::vector<std::string> > ROADS = {{},         {"-fast"}, {"-faster"}, {"-complete"},
                                                          {"-ave"},   {"-real"}, {"-real", "-complete"}};
    for (const auto& c : CASES) {
        testsupport::writeFile(dir.file("reads.fna"), fasta(c.reads));
        for (const auto& road : ROADS)
            for (const bool norev : {false, true})
                for (const char* cpu : {"1", "4"}) {
                    SCOPED_TRACE(std::string(c.fault) + " " + testing::PrintToString(road) +
                                 (norev ? " -norev" : "") + " -cpu " + cpu);
                    std::vector<std::string> args = road;
                    args.insert(args.end(), c.args.begin(), c.args.end());
                    args.insert(args.end(), {"-cpu", cpu});
                    if (norev) args.push_back("-norev");
                    EXPECT_EQ(clustersOf(args, dir.path()), norev ? c.norevExpected : c.expected);
                }
    }
}

// Identity is that of the stored bases: lower case is upper case, and R, Y
// and other letters are N, so they match each other, on every road.
TEST(SeqkinIdenticalClasses, IdentityIsThatOfTheStoredBases) {
    TempDir dir;
    std::mt19937 rng(29);
    const std::string s = randomBases(rng, 150);
    std::string lower = s, r = s, y = s;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    r[70] = 'R';
    y[70] = 'Y';
    testsupport::writeFile(dir.file("reads.fna"), fasta({s, lower, r, y}));
    for (const auto& road : std::vector<std::vector<std::string> >{{}, {"-fast"}, {"-complete"}, {"-real"}}) {
        SCOPED_TRACE(testing::PrintToString(road));
        std::vector<std::string> args = road;
        args.insert(args.end(), {"-pct", "100"});
        EXPECT_EQ(clustersOf(args, dir.path()), (ClusterSet{{"r0", "r1"}, {"r2", "r3"}}));
    }
}

namespace {

// Repeat-rich reads: variants with up to four substitutions of three
// templates sharing a start and a (GC)n run, where a query repeating a
// seed scores above 1 on the seeds road (some variants end in another
// template's tail), and one to four extra copies of variants. Read names
// r0, r1, ...
std::vector<std::string> repeatRichReads(unsigned seed) {
    std::mt19937 rng(seed);
    std::string run;
    for (int k = 14 + (int)(rng() % 12); k > 0; --k) run += "GC";
    const std::string left = randomBases(rng, 15 + (int)(rng() % 10));
    std::vector<std::string> templates;
    for (int t = 0; t < 3; ++t) templates.push_back(left + run + randomBases(rng, 60 + (int)(rng() % 30)));
    std::vector<std::string> reads;
    for (int v = 12 + (int)(rng() % 12); v > 0; --v) {
        std::string variant = templates[rng() % 3];
        if (rng() % 3 == 0) {
            const std::string& other = templates[rng() % 3];
            const size_t cut = variant.size() - 20 - rng() % 30;
            variant = variant.substr(0, cut) + other.substr(std::min(cut, other.size()));
        }
        for (int s = (int)(rng() % 5); s > 0; --s) variant = substituted(variant, rng() % variant.size());
        reads.push_back(variant);
    }
    for (int c = 1 + (int)(rng() % 4); c > 0; --c) reads.push_back(reads[rng() % reads.size()]);
    std::shuffle(reads.begin(), reads.end(), rng);
    return reads;
}

}  // namespace

// Other pairs score as high as a class's own pairs (1.0: ties) or higher (a
// query repeating a seed scores above 1 on the seeds road). Under complete
// link and group average a class is one unit from the start, so neither
// order nor value of other records parts it; one CPU and four agree.
TEST(SeqkinIdenticalClasses, TiesAndScoresAboveOneNeverPartAClass) {
    TempDir dir;
    const std::string gcRun = "AGACTTCTTCCTGCGTATCGGCGCGCGCGCGCGCGCGCGCGCGCATTACGAGC";
    const std::string tail = "TTTCGGTTCTTCTAAGCTACAGTTGACTCAGA";
    const std::string r42 = gcRun + "TTATCTGAAGAAGTTTAGGGCAAAGGGACCATGGCCATTGGTGCCAA" + tail;
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string> > reads;
        std::vector<std::vector<std::string> > runs;
        ClusterSet expected;
    } CASES[] = {
        {"X and Y tie with the class at 1.0",
         {{"X", std::string(80, 'A') + std::string(80, 'C')},
          {"Y", std::string(80, 'A') + std::string(80, 'G')},
          {"c1", std::string(40, 'A') + std::string(40, 'C') + std::string(40, 'G') + std::string(40, 'T')},
          {"c2", std::string(40, 'A') + std::string(40, 'C') + std::string(40, 'G') + std::string(40, 'T')}},
         {{"-complete"}},
         {{"X", "c1", "c2"}}},
        {"r28 scores 1.133 with the class",
         {{"r25", gcRun + "TTATCTGAAGAAGTATAGGGCAAAGGGACCATGGCCATTGGTGCCAATTTCGGTTCTTGTATGCTACAGTTAAATAGA"},
          {"r28", gcRun + "ATATCTGAAGAAGTTTAGGGCAAAGGGACCATGGCCATTGGTGCCAA" + tail},
          {"r34", gcRun + "TTATCTGAAGAAGTTTAGGGCAAAGGGACCATGGCCATTGGTGCCAATTTCGGTATCTTGAAGGTTACAGTTAATTAGA"},
          {"r42", r42},
          {"r43", r42}},
         {{"-complete", "-fast", "-pct", "90"}, {"-complete", "-fast", "-pct", "95"}, {"-complete", "-fast", "-pct", "99"}},
         {{"r28", "r42", "r43"}, {"r25", "r34"}}},
    };
    for (const auto& c : CASES) {
        testsupport::writeFile(dir.file("reads.fna"), fastaNamed(c.reads));
        for (const auto& run : c.runs) {
            std::string files[2];
            for (const char* cpu : {"1", "4"}) {
                SCOPED_TRACE(std::string(c.name) + " " + testing::PrintToString(run) + " -cpu " + cpu);
                std::vector<std::string> args = run;
                args.insert(args.end(), {"-cpu", cpu});
                EXPECT_EQ(clustersOf(args, dir.path()), c.expected);
                files[cpu[0] == '4'] = readFile(dir.file("out.fna")) + readFile(dir.file("m.tsv"));
            }
            EXPECT_EQ(files[0], files[1]) << c.name;
        }
    }

    // Generated repeat-rich sets in which a read of a class ties with, or
    // scores above, its class-mates against another read: a class split
    // there under -ave (and, but for the first seed, under -complete) unless
    // it is one unit.
    for (const unsigned seed : {648u, 881u, 1045u, 1130u, 1219u}) {
        const std::vector<std::string> reads = repeatRichReads(seed);
        testsupport::writeFile(dir.file("reads.fna"), fasta(reads));
        const auto classes = identicalClasses(reads, false);
        ASSERT_FALSE(classes.empty());
        for (const char* mode : {"-complete", "-ave"}) {
            std::string files[2];
            for (const char* cpu : {"1", "4"}) {
                SCOPED_TRACE("seed " + std::to_string(seed) + " " + mode + " -cpu " + cpu);
                const ClusterSet clusters = clustersOf({mode, "-fast", "-pct", "90", "-cpu", cpu}, dir.path());
                for (const auto& k : classes) EXPECT_TRUE(together(k, clusters)) << testing::PrintToString(k);
                files[cpu[0] == '4'] = readFile(dir.file("out.fna")) + readFile(dir.file("m.tsv"));
            }
            EXPECT_EQ(files[0], files[1]) << "seed " << seed << " " << mode;
        }
    }
}

// Copies are seeded through their class, yet count in the k-mer count and
// in -minsf frequencies as reads of their own: a copy's k-mers, those of a
// reverse-complemented copy too, count once per copy. Counted here
// independently: the distinct k-mers of each read at the positions 0, 8,
// 16, ... (16-base k-mers, step 8) without an N.
TEST(SeqkinIdenticalClasses, CopiesCountInKmerCountAndSeedFrequencies) {
    TempDir dir;
    std::mt19937 rng(53);
    const std::string x = randomBases(rng, 200);
    std::string y = randomBases(rng, 180);
    y[37] = 'N';
    const std::string near = substituted(substituted(x, 60), 140);
    std::string lowerX = x;
    std::transform(lowerX.begin(), lowerX.end(), lowerX.begin(), ::tolower);
    const std::vector<std::string> reads = {x, y, lowerX, revcomp(x), near, x, revcomp(x), y};
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));

    std::map<std::string, unsigned long long> readsWith;
    unsigned long long total = 0;
    for (const std::string& read : reads) {
        const std::string s = upper(read);
        std::set<std::string> kmers;
        for (size_t p = 0; p + 16 <= s.size(); p += 8)
            if (s.substr(p, 16).find('N') == std::string::npos) kmers.insert(s.substr(p, 16));
        for (const std::string& k : kmers) ++readsWith[k];
        total += kmers.size();
    }
    for (const int minsf : {0, 1, 2, 3, 4})
        for (const std::vector<std::string>& road : std::vector<std::vector<std::string> >{{}, {"-complete"}}) {
            SCOPED_TRACE("-minsf " + std::to_string(minsf) + " " + testing::PrintToString(road));
            std::vector<std::string> args = road;
            args.insert(args.end(), {"-cpu", "1", "-o", "out.fna", "reads.fna"});
            if (minsf != 0) args.insert(args.begin(), {"-minsf", std::to_string(minsf)});
            const testsupport::RunResult r = seqkin(args, dir.path());
            EXPECT_EQ(r.status, 0);
            EXPECT_NE(r.err.find("Building a tree for " + std::to_string(total) + " k-mers...\n"), std::string::npos);
            if (minsf == 0) {
                EXPECT_EQ(r.err.find("Pruning"), std::string::npos);
                continue;
            }
            unsigned long long kept = 0;
            for (const auto& k : readsWith)
                if (k.second > (unsigned long long)minsf) kept += k.second;
            EXPECT_NE(r.err.find("Number of seeds: " + std::to_string(total) + " (before), " + std::to_string(kept) +
                                 " (after) pruning\n"),
                      std::string::npos);
        }
}
