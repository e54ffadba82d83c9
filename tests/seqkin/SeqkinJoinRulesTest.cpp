// The join rules of the seed stage by the real program, on one CPU and on
// four: identical reads of any length join at every percent, the low
// threshold floor, the bases and seeds roads against an all-pairs
// reference, -faster, -norev, and the -debug roads that stop after join
// finding.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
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

// Groups of identical reads, one group per length; read names r0, r1, ...
// in group order. Returns the groups as sets of names.
std::set<std::set<std::string> > identicalGroups(const std::vector<int>& lengths, int copies,
                                                 std::vector<std::string>& reads) {
    std::mt19937 rng(11);
    std::set<std::set<std::string> > groups;
    for (const int len : lengths) {
        const std::string s = randomBases(rng, len);
        std::set<std::string> group;
        for (int c = 0; c < copies; ++c) {
            group.insert("r" + std::to_string(reads.size()));
            reads.push_back(s);
        }
        groups.insert(group);
    }
    return groups;
}

std::set<std::set<std::string> > clustersOf(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> all = {"-quiet", "-o", "out.fna", "-omembers", "m.tsv"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("reads.fna");
    auto r = seqkin(all, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return membership(readFile(dir + "/m.tsv"));
}

// Covered bases and shared seeds of every pair q < r, for the query read
// as it is and reverse-complemented.
struct PairCounts {
    int covered[2];
    int shared[2];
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

    bool passes(int q, int r, int pct, bool countSeeds, bool norev) const {
        if (q > r) std::swap(q, r);
        const int longer = (int)std::max(reads_[q].size(), reads_[r].size());
        const int threshold = seedStageThreshold(longer, pct, countSeeds);
        if (threshold < 0) return false;
        const PairCounts& c = counts_[index(q, r)];
        const int* count = countSeeds ? c.shared : c.covered;
        return count[0] >= threshold || (!norev && count[1] >= threshold);
    }

    std::set<std::set<std::string> > clusters(int pct, bool countSeeds, bool norev) const {
        std::vector<std::pair<int, int> > edges;
        for (int q = 0; q < n_; ++q)
            for (int r = q + 1; r < n_; ++r)
                if (passes(q, r, pct, countSeeds, norev)) edges.push_back({q, r});
        return components(n_, edges);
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

}  // namespace

// The seeds of a read, one every step, cover fewer bases than the read
// when (length - seed length) is no multiple of the step; identical reads
// must still join at -pct 100 and just below it.
TEST(SeqkinJoinRules, IdenticalReadsJoinAtEveryPercent) {
    TempDir dir;
    std::vector<int> lengths;
    for (int len = 200; len <= 216; ++len) lengths.push_back(len);
    std::vector<std::string> reads;
    const auto groups = identicalGroups(lengths, 3, reads);
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));
    for (const auto& road : ROADS)
        for (const char* pct : {"100", "99", "90"})
            for (const char* cpu : {"1", "4"}) {
                SCOPED_TRACE(testing::PrintToString(road) + " -pct " + pct + " -cpu " + cpu);
                std::vector<std::string> args = road;
                args.insert(args.end(), {"-pct", pct, "-cpu", cpu});
                EXPECT_EQ(clustersOf(args, dir.path()), groups);
            }
}

// A covered-base threshold of 9 or less is never met: pairs of identical
// reads join only where percent x length / 100 reaches 10.
TEST(SeqkinJoinRules, LowThresholdFloor) {
    TempDir dir;
    const std::vector<int> lengths = {200, 249, 250, 300};
    std::vector<std::string> reads;
    const auto groups = identicalGroups(lengths, 2, reads);
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));
    for (int pct = 1; pct <= 5; ++pct) {
        std::set<std::set<std::string> > expected;
        for (size_t i = 0; i < lengths.size(); ++i) {
            const std::set<std::string> pair = {"r" + std::to_string(2 * i), "r" + std::to_string(2 * i + 1)};
            if (pct * lengths[i] / 100 >= 10) expected.insert(pair);
        }
        for (const char* cpu : {"1", "4"}) {
            SCOPED_TRACE("-pct " + std::to_string(pct) + " -cpu " + cpu);
            EXPECT_EQ(clustersOf({"-pct", std::to_string(pct), "-cpu", cpu}, dir.path()), expected);
        }
    }
    EXPECT_EQ(clustersOf({"-pct", "5"}, dir.path()), groups);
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
