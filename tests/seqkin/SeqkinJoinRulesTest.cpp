// The join rules of the seed stage by the real program, on one CPU and on
// four: identical reads of any length join on every road at every percent
// and only they at -pct 100 (a dereplication), the low threshold floor,
// the bases and seeds roads against an all-pairs reference, -faster,
// -norev, and the -debug roads that stop after join finding.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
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

// Covered bases and shared seeds of every pair q < r, for the query read
// as it is and reverse-complemented.
struct PairCounts {
    int covered[2];
    int shared[2];
};

// How a run judges a pair: counting shared seeds (-fast) or covered bases,
// confirming by edit distance (-real), on one strand (-norev).
struct Road {
    bool countSeeds;
    bool real;
    bool norev;
};

class AllPairs {
public:
    explicit AllPairs(const std::vector<std::string>& reads) : reads_(reads), n_((int)reads.size()) {
        std::vector<std::set<std::string> > sampled;
        for (const auto& r : reads) sampled.push_back(sampledKmers(r));
        for (int q = 0; q < n_; ++q) {
            const std::string strands[2] = {reads[q], revcomp(reads[q])};
            for (int r = q + 1; r < n_; ++r) {
                PairCounts c;
                for (int s = 0; s < 2; ++s) {
                    c.covered[s] = coveredBases(strands[s], sampled[r]);
                    c.shared[s] = sharedSeeds(strands[s], sampled[r]);
                }
                counts_.push_back(c);
            }
        }
    }

    bool identical(int q, int r, bool norev) const {
        return reads_[q] == reads_[r] || (!norev && revcomp(reads_[q]) == reads_[r]);
    }

    // Identical reads always pass, and at -pct 100 nothing else does;
    // other pairs need the count, then (-real) the edit similarity.
    bool passes(int q, int r, int pct, const Road& road) const {
        if (q > r) std::swap(q, r);
        if (identical(q, r, road.norev)) return true;
        if (pct >= 100 && !road.real) return false;
        const int longer = (int)std::max(reads_[q].size(), reads_[r].size());
        const int threshold = seedStageThreshold(longer, road.real ? 2 * pct - 100 : pct, road.countSeeds, road.real);
        if (threshold < 0) return false;
        const PairCounts& c = counts_[index(q, r)];
        const int* count = road.countSeeds ? c.shared : c.covered;
        if (count[0] < threshold && (road.norev || count[1] < threshold)) return false;
        return !road.real || !(similarity(reads_[q], reads_[r], road.norev) * 100.0f < (float)pct);
    }

    bool passes(int q, int r, int pct, bool countSeeds, bool norev) const {
        return passes(q, r, pct, Road{countSeeds, false, norev});
    }

    // The similarity a passing pair is recorded with: 1 for identical
    // reads, else the edit similarity (-real) or the best count ratio over
    // the strands that pass, against the longer read.
    float recordedSimilarity(int q, int r, int pct, const Road& road) const {
        if (q > r) std::swap(q, r);
        if (identical(q, r, road.norev)) return 1.0f;
        if (road.real) return similarity(reads_[q], reads_[r], road.norev);
        const int longer = (int)std::max(reads_[q].size(), reads_[r].size());
        const int threshold = seedStageThreshold(longer, pct, road.countSeeds);
        const float denominator = (float)(road.countSeeds ? tableSeeds(longer) : longer);
        const PairCounts& c = counts_[index(q, r)];
        const int* count = road.countSeeds ? c.shared : c.covered;
        float best = 0.0f;
        for (int s = 0; s < (road.norev ? 1 : 2); ++s)
            if (count[s] >= threshold) best = std::max(best, (float)count[s] / denominator);
        return best;
    }

    std::set<std::set<std::string> > clusters(int pct, const Road& road) const {
        std::vector<std::pair<int, int> > edges;
        for (int q = 0; q < n_; ++q)
            for (int r = q + 1; r < n_; ++r)
                if (passes(q, r, pct, road)) edges.push_back({q, r});
        return components(n_, edges);
    }

    std::set<std::set<std::string> > clusters(int pct, bool countSeeds, bool norev) const {
        return clusters(pct, Road{countSeeds, false, norev});
    }

private:
    size_t index(int q, int r) const { return (size_t)(q * (2 * n_ - q - 1) / 2 + (r - q - 1)); }

    const std::vector<std::string>& reads_;
    int n_;
    std::vector<PairCounts> counts_;
};

// Family reads as the store keeps them: a read with five or more Ns is left
// out at loading, so the fixture has none.
std::vector<std::string> storedFamilyReads() {
    std::vector<std::string> kept;
    for (const std::string& r : familyReads(3, 120, 8, 250))
        if (std::count(r.begin(), r.end(), 'N') < 5) kept.push_back(r);
    return kept;
}

// The family fixture and its reference, worked out once for every test.
const std::vector<std::string>& familyFixture() {
    static const std::vector<std::string> reads = storedFamilyReads();
    return reads;
}

const AllPairs& familyReference() {
    static const AllPairs reference(familyFixture());
    return reference;
}

const std::vector<std::vector<std::string> > ROADS = {{}, {"-real"}, {"-complete"}, {"-fast"}};

// Identical triples of lengths around the seed sampling's blind spots (the
// last (length - 16) mod 8 bases), every third with its last copy
// reverse-complemented, then pairs that differ only in their last 1, 3 or
// 7 bases; read names r0, r1, ... in that order.
std::vector<std::string> identityFixture(std::set<std::set<std::string> >& triples) {
    std::vector<int> lengths;
    for (int len = 50; len <= 70; ++len) lengths.push_back(len);
    for (int len = 195; len <= 220; ++len) lengths.push_back(len);
    for (const int len : {255, 256, 299, 300, 301, 499, 500}) lengths.push_back(len);
    std::mt19937 rng(11);
    std::vector<std::string> reads;
    for (size_t g = 0; g < lengths.size(); ++g) {
        const std::string s = randomBases(rng, lengths[g]);
        triples.insert({"r" + std::to_string(reads.size()), "r" + std::to_string(reads.size() + 1),
                        "r" + std::to_string(reads.size() + 2)});
        reads.insert(reads.end(), {s, s, g % 3 == 2 ? revcomp(s) : s});
    }
    for (const int len : {60, 205, 211, 300, 499})
        for (const int tail : {1, 3, 7}) {
            const std::string s = randomBases(rng, len);
            std::string t = s;
            for (int p = len - tail; p < len; ++p) t[p] = "CGTA"[std::string("ACGT").find(s[p])];
            reads.insert(reads.end(), {s, t});
        }
    return reads;
}

struct RoadCase {
    std::vector<std::string> args;
    bool countSeeds, real, groupAverage, timed;  // timed: -faster with a pool
};

// The clusters a run gives by the reference: components of the passing
// pairs. Under -ave only pairs whose similarity reaches the threshold, and
// a read of a passing pair left alone is a cluster of its own (the
// fixture's clusters are cliques, where CAST gives just that).
std::set<std::set<std::string> > expectedClusters(const AllPairs& reference, int n, int pct, const RoadCase& c,
                                                  bool norev) {
    const Road road{c.countSeeds, c.real, norev};
    std::vector<std::pair<int, int> > edges;
    std::set<int> named;
    for (int q = 0; q < n; ++q)
        for (int r = q + 1; r < n; ++r) {
            if (!reference.passes(q, r, pct, road)) continue;
            named.insert({q, r});
            if (!c.groupAverage || !(reference.recordedSimilarity(q, r, pct, road) < (float)pct / 100.0f))
                edges.push_back({q, r});
        }
    std::set<std::set<std::string> > clusters = components(n, edges);
    if (!c.groupAverage) return clusters;
    std::set<std::string> placed;
    for (const auto& cluster : clusters) placed.insert(cluster.begin(), cluster.end());
    for (const int read : named)
        if (!placed.count("r" + std::to_string(read))) clusters.insert({"r" + std::to_string(read)});
    return clusters;
}

}  // namespace

// Identical reads join on every road at every percent, whatever their
// seeds cover, also where the count threshold is out of reach (-fast on
// reads of 50 to 55 bases); at -pct 100 nothing else joins; -norev keeps a
// read and its reverse complement apart; one CPU and four write the same
// files.
TEST(SeqkinJoinRules, IdenticalReadsJoinOnEveryRoadAndOnlyThemAtPct100) {
    TempDir dir;
    std::set<std::set<std::string> > triples;
    const std::vector<std::string> reads = identityFixture(triples);
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));
    const AllPairs reference(reads);
    const int n = (int)reads.size();
    const std::vector<RoadCase> CASES = {
        {{}, false, false, false, false},
        {{"-fast"}, true, false, false, false},
        {{"-faster"}, true, false, false, true},
        {{"-complete"}, false, false, false, false},
        {{"-ave"}, false, false, true, false},
        {{"-real"}, false, true, false, false},
        {{"-real", "-fast"}, true, true, false, false},
        {{"-real", "-faster"}, true, true, false, true},
        {{"-real", "-complete"}, false, true, false, false},
        {{"-real", "-ave"}, false, true, true, false},
    };
    for (const RoadCase& c : CASES)
        for (const int pct : {100, 99, 95, 90})
            for (const bool norev : {false, true}) {
                if (norev && pct != 100 && pct != 90) continue;
                // Every triple is a cluster of its own; at -pct 100 nothing else is.
                const auto expected = expectedClusters(reference, n, pct, c, norev);
                if (!norev) {
                    for (const auto& triple : triples) EXPECT_EQ(expected.count(triple), 1u);
                    if (pct == 100) {
                        EXPECT_EQ(expected, triples);
                    }
                }
                std::string files[2];
                for (const char* cpu : {"1", "4"}) {
                    SCOPED_TRACE(testing::PrintToString(c.args) + " -pct " + std::to_string(pct) +
                                 (norev ? " -norev" : "") + " -cpu " + cpu);
                    std::vector<std::string> args = c.args;
                    args.insert(args.end(), {"-pct", std::to_string(pct), "-cpu", cpu});
                    if (norev) args.push_back("-norev");
                    EXPECT_EQ(clustersOf(args, dir.path()), expected);
                    files[cpu[0] == '4'] = readFile(dir.file("out.fna")) + readFile(dir.file("m.tsv"));
                }
                if (!c.timed) {
                    EXPECT_EQ(files[0], files[1]);
                }
            }
}

// A covered-base threshold of 9 or less is never met: a pair that differs
// in one base joins only where percent x length / 100 reaches 10, while
// an identical pair joins at every percent.
TEST(SeqkinJoinRules, LowThresholdFloor) {
    TempDir dir;
    const std::vector<int> lengths = {200, 249, 250, 300};
    std::mt19937 rng(11);
    std::vector<std::string> reads;
    for (const int len : lengths) {
        const std::string s = randomBases(rng, len), u = randomBases(rng, len);
        std::string t = u;
        t[len / 2] = t[len / 2] == 'A' ? 'C' : 'A';
        reads.insert(reads.end(), {s, s, u, t});
    }
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));
    for (int pct = 1; pct <= 5; ++pct) {
        std::set<std::set<std::string> > expected;
        for (size_t i = 0; i < lengths.size(); ++i) {
            const std::string name[4] = {"r" + std::to_string(4 * i), "r" + std::to_string(4 * i + 1),
                                         "r" + std::to_string(4 * i + 2), "r" + std::to_string(4 * i + 3)};
            expected.insert({name[0], name[1]});
            if (pct * lengths[i] / 100 >= 10) expected.insert({name[2], name[3]});
        }
        for (const char* cpu : {"1", "4"}) {
            SCOPED_TRACE("-pct " + std::to_string(pct) + " -cpu " + cpu);
            EXPECT_EQ(clustersOf({"-pct", std::to_string(pct), "-cpu", cpu}, dir.path()), expected);
        }
    }
}

TEST(SeqkinJoinRules, BasesAndSeedsRoadsMatchAnAllPairsReference) {
    TempDir dir;
    const std::vector<std::string>& reads = familyFixture();
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));
    const AllPairs& reference = familyReference();
    for (const bool countSeeds : {false, true})
        for (const int pct : countSeeds ? std::vector<int>{50, 75} : std::vector<int>{85, 95})
            for (const bool norev : {false, true}) {
                const auto expected = reference.clusters(pct, countSeeds, norev);
                EXPECT_GE(expected.size(), 2u);
                for (const char* cpu : {"1", "4"}) {
                    SCOPED_TRACE(std::string(countSeeds ? "-fast" : "bases") + " -pct " + std::to_string(pct) +
                                 (norev ? " -norev" : "") + " -cpu " + cpu);
                    std::vector<std::string> args = {"-pct", std::to_string(pct), "-cpu", cpu};
                    if (countSeeds) args.push_back("-fast");
                    if (norev) args.push_back("-norev");
                    EXPECT_EQ(clustersOf(args, dir.path()), expected);
                }
            }
}

// -faster never uses an absorbed read as a query, so clusters may come out
// smaller than the components; each is still joined by passing pairs, and
// no read is in two clusters.
TEST(SeqkinJoinRules, FasterClustersAreUnionsOfPassingPairs) {
    TempDir dir;
    const std::vector<std::string>& reads = familyFixture();
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));
    const AllPairs& reference = familyReference();
    for (const char* cpu : {"1", "4"}) {
        SCOPED_TRACE(std::string("-cpu ") + cpu);
        auto r = seqkin({"-quiet", "-faster", "-pct", "85", "-cpu", cpu, "-omembers", "m.tsv", "reads.fna"},
                        dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const auto clusters = membership(readFile(dir.file("m.tsv")));
        EXPECT_GT(clusters.size(), 3u);
        std::set<std::string> seen;
        for (const auto& cluster : clusters) {
            std::vector<int> ids;
            for (const auto& name : cluster) {
                EXPECT_TRUE(seen.insert(name).second) << name << " is in two clusters";
                ids.push_back(std::stoi(name.substr(1)));
            }
            std::vector<std::pair<int, int> > edges;
            for (size_t a = 0; a < ids.size(); ++a)
                for (size_t b = a + 1; b < ids.size(); ++b)
                    if (reference.passes(ids[a], ids[b], 85, true, false)) edges.push_back({(int)a, (int)b});
            EXPECT_EQ(components((int)ids.size(), edges).size(), 1u) << testing::PrintToString(cluster);
        }
    }
}

TEST(SeqkinJoinRules, NorevKeepsReverseComplementsApart) {
    TempDir dir;
    std::mt19937 rng(5);
    const std::string a = randomBases(rng, 230);
    testsupport::writeFile(dir.file("reads.fna"), fasta({a, randomBases(rng, 230), revcomp(a)}));
    const std::set<std::set<std::string> > joined = {{"r0", "r2"}}, apart = {};
    for (const auto& road : ROADS)
        for (const char* cpu : {"1", "4"}) {
            SCOPED_TRACE(testing::PrintToString(road) + " -cpu " + cpu);
            std::vector<std::string> args = road;
            args.insert(args.end(), {"-cpu", cpu});
            EXPECT_EQ(clustersOf(args, dir.path()), joined);
            args.push_back("-norev");
            EXPECT_EQ(clustersOf(args, dir.path()), apart);
        }
}

// -debug 3 runs the bases road and -debug 8 the seeds road (even without
// -fast), then the run ends through the failure exit (status 255) and
// writes no file; the last progress line counts the clusters found.
TEST(SeqkinJoinRules, DebugRoadsStopAfterJoinFinding) {
    TempDir dir;
    const std::vector<std::string>& reads = familyFixture();
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));
    const AllPairs& reference = familyReference();
    for (const bool countSeeds : {false, true}) {
        SCOPED_TRACE(countSeeds ? "-debug 8" : "-debug 3");
        auto r = seqkin({"-debug", countSeeds ? "8" : "3", "-pct", "85", "-o", "out.fna", "-omembers", "m.tsv",
                         "reads.fna"},
                        dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_FALSE(testsupport::pathExists(dir.file("out.fna")));
        EXPECT_FALSE(testsupport::pathExists(dir.file("m.tsv")));
        const size_t clusters = reference.clusters(85, countSeeds, false).size();
        const std::string tail = " joins, " + std::to_string(clusters) + " clusters\n";
        ASSERT_GT(r.err.size(), tail.size());
        EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
        const std::string n = std::to_string(reads.size());
        EXPECT_NE(r.err.rfind("\r  -> " + n + " of " + n + " reads, "), std::string::npos);
    }
}

namespace {

// Reads of 50 to 320 bases (the store keeps no shorter read), one in five
// with an N in the middle, each text one to five times (some copies
// reverse-complemented), with near copies that differ in one base, lack
// the last base or have one more; in shuffled order.
std::vector<std::string> duplicatedReads() {
    std::mt19937 rng(23);
    std::vector<std::string> reads;
    for (int t = 0; t < 60; ++t) {
        std::string s = randomBases(rng, 50 + (int)(rng() % 271));
        if (t % 5 == 0) s[s.size() / 2] = 'N';  // fewer shared seeds, the same text
        const int copies = 1 + (int)(rng() % 5);
        for (int c = 0; c < copies; ++c) reads.push_back(rng() % 3 == 0 ? revcomp(s) : s);
        std::string near = s;
        switch (rng() % 4) {
            case 0: near[rng() % near.size()] = near[0] == 'A' ? 'C' : 'A'; break;
            case 1: near.pop_back(); break;
            case 2: near += "ACGT"[rng() % 4]; break;
            default: continue;
        }
        if (near != s) reads.push_back(near);
    }
    std::shuffle(reads.begin(), reads.end(), rng);
    return reads;
}

// The members and statistics tables of a dereplication: one cluster per
// text (a text and its reverse complement are one, unless norev) that two
// or more reads share, largest first, equal sizes by their first read;
// members in read order, the first one representing the cluster.
std::pair<std::string, std::string> dereplicationTables(const std::vector<std::string>& reads, bool norev) {
    std::map<std::string, std::vector<int> > byText;
    for (int i = 0; i < (int)reads.size(); ++i) {
        const std::string& s = reads[(size_t)i];
        byText[norev ? s : std::min(s, revcomp(s))].push_back(i);
    }
    std::vector<std::vector<int> > groups;
    for (const auto& entry : byText)
        if (entry.second.size() > 1) groups.push_back(entry.second);
    std::sort(groups.begin(), groups.end(), [](const std::vector<int>& a, const std::vector<int>& b) {
        return a.size() != b.size() ? a.size() > b.size() : a.front() < b.front();
    });
    std::string members = "Accno\tClusterid\n", stats = "Accno\tLength\tCluster #\tRepresentative\t% match\n";
    for (size_t c = 0; c < groups.size(); ++c)
        for (const int m : groups[c]) {
            const std::string name = "r" + std::to_string(m), number = std::to_string(c + 1);
            members += name + "\t" + number + "\n";
            stats += name + "\t" + std::to_string(reads[(size_t)m].size()) + "\t" + number + "\tr" +
                     std::to_string(groups[c].front()) + "\t100.000000\n";
        }
    return {members, stats};
}

}  // namespace

// At -pct 100 every road clusters exactly the reads that share a text: the
// members and statistics tables are those of a dereplication.
TEST(SeqkinJoinRules, Pct100RunsAreADereplication) {
    TempDir dir;
    const std::vector<std::string> reads = duplicatedReads();
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));
    const std::vector<std::vector<std::string> > CASES = {
        {},         {"-fast"},         {"-faster"},         {"-complete"},         {"-ave"},
        {"-real"},  {"-real", "-fast"}, {"-real", "-complete"}, {"-real", "-ave"}, {"-norev"},
        {"-norev", "-fast"}, {"-norev", "-complete"}};
    for (const auto& road : CASES) {
        const bool norev = std::find(road.begin(), road.end(), "-norev") != road.end();
        const auto expected = dereplicationTables(reads, norev);
        ASSERT_GT(std::count(expected.first.begin(), expected.first.end(), '\n'), 60);
        for (const char* cpu : {"1", "4"}) {
            SCOPED_TRACE(testing::PrintToString(road) + " -cpu " + cpu);
            std::vector<std::string> args = {"-quiet", "-pct", "100", "-cpu", cpu, "-o", "out.fna", "-omembers",
                                             "m.tsv", "-ostats", "s.tsv"};
            args.insert(args.end(), road.begin(), road.end());
            args.push_back("reads.fna");
            auto r = seqkin(args, dir.path());
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(readFile(dir.file("m.tsv")), expected.first);
            EXPECT_EQ(readFile(dir.file("s.tsv")), expected.second);
        }
    }
}

// Identity is that of the compared windows: reads that differ only outside
// -from/-for join at -pct 100, reads that differ inside do not.
TEST(SeqkinJoinRules, Pct100ComparesWindows) {
    TempDir dir;
    std::mt19937 rng(31);
    const std::string core = randomBases(rng, 120);
    const std::string a = randomBases(rng, 20) + core + randomBases(rng, 30);
    const std::string b = randomBases(rng, 20) + core + randomBases(rng, 60);
    std::string c = a;
    c[20 + 60] = c[20 + 60] == 'A' ? 'C' : 'A';
    testsupport::writeFile(dir.file("reads.fna"), fasta({a, b, c, revcomp(b)}));
    for (const auto& road : ROADS)
        for (const char* cpu : {"1", "4"}) {
            SCOPED_TRACE(testing::PrintToString(road) + " -cpu " + cpu);
            std::vector<std::string> args = road;
            args.insert(args.end(), {"-pct", "100", "-from", "21", "-for", "120", "-cpu", cpu});
            EXPECT_EQ(clustersOf(args, dir.path()), (std::set<std::set<std::string> >{{"r0", "r1"}}));
        }
}

// With -ss above -sl the seeds leave gaps: without -real a pair that
// differs only in a gap is judged on the bases its seeds cover and does
// not join at 90 %, while an identical pair does. Counting seeds (-fast)
// it shares them all and joins below 100 %; -real confirms it by edit
// distance below 100 %.
TEST(SeqkinJoinRules, SeedGapsCountAsUncovered) {
    TempDir dir;
    std::mt19937 rng(37);
    const std::string s = randomBases(rng, 200), t = randomBases(rng, 200);
    std::string u = t;
    u[15] = u[15] == 'A' ? 'C' : 'A';  // between the seeds at 0 and 20 (12 bases each)
    testsupport::writeFile(dir.file("reads.fna"), fasta({s, s, t, u}));
    const std::set<std::string> same = {"r0", "r1"}, gap = {"r2", "r3"};
    const struct {
        std::vector<std::string> road;
        const char* pct;
        std::set<std::set<std::string> > expected;
    } CASES[] = {
        {{}, "100", {same}},          {{}, "90", {same}},
        {{"-complete"}, "90", {same}}, {{"-fast"}, "100", {same}},
        {{"-fast"}, "90", {same, gap}}, {{"-real"}, "100", {same}},
        {{"-real"}, "90", {same, gap}},
    };
    for (const auto& c : CASES)
        for (const char* cpu : {"1", "4"}) {
            SCOPED_TRACE(testing::PrintToString(c.road) + " -pct " + c.pct + " -cpu " + cpu);
            std::vector<std::string> args = c.road;
            args.insert(args.end(), {"-sl", "12", "-ss", "20", "-pct", c.pct, "-cpu", cpu});
            EXPECT_EQ(clustersOf(args, dir.path()), c.expected);
        }
}
