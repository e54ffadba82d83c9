// An independent all-pairs reference of seqkin's join rules for the tests:
// reads from a few templates, the sampled k-mers of a read, the query bases
// it covers and the seeds it shares with a partner, and the clusters of a
// run read back from its members table.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SeqkinFixtures.h"

namespace seqkinref {

const int K = 16, STEP = 8;

inline std::string revcomp(const std::string& s) {
    std::string r(s.rbegin(), s.rend());
    for (char& c : r) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'C' ? 'G' : c == 'G' ? 'C' : c;
    return r;
}

// Families of reads from a few templates with substitutions, indels, the
// odd 'N' and reverse complements, so that some pairs sit near the
// thresholds.
inline std::vector<std::string> familyReads(unsigned seed, int count, int templates, int length) {
    std::mt19937 rng(seed);
    std::vector<std::string> bases;
    for (int t = 0; t < templates; ++t) bases.push_back(seqkintest::randomBases(rng, length));
    std::vector<std::string> reads;
    for (int i = 0; i < count; ++i) {
        std::string r;
        const int errorsPer1000 = 5 + (int)(rng() % 40);
        for (char c : bases[rng() % templates]) {
            const int roll = (int)(rng() % 1000);
            if (roll < errorsPer1000 / 3) continue;
            if (roll < 2 * errorsPer1000 / 3) r += "ACGT"[rng() % 4];
            r += roll < errorsPer1000 ? "ACGTN"[rng() % 5] : c;
        }
        // The read store trims an 'N' near either end; keep reads as generated.
        for (size_t p = 0; p < 10; ++p) {
            if (r[p] == 'N') r[p] = 'A';
            if (r[r.size() - 1 - p] == 'N') r[r.size() - 1 - p] = 'A';
        }
        reads.push_back(rng() % 4 == 0 ? revcomp(r) : r);
    }
    return reads;
}

inline std::string fasta(const std::vector<std::string>& reads) {
    std::string out;
    for (size_t i = 0; i < reads.size(); ++i) out += ">r" + std::to_string(i) + "\n" + reads[i] + "\n";
    return out;
}

// Each read's class of identical reads: the first read with the same
// text or, unless norev, its reverse complement.
inline std::vector<int> classFirsts(const std::vector<std::string>& reads, bool norev = false) {
    std::map<std::string, int> firstOf;
    std::vector<int> out;
    for (const std::string& s : reads) {
        const std::string key = norev ? s : std::min(s, revcomp(s));
        out.push_back(firstOf.emplace(key, (int)out.size()).first->second);
    }
    return out;
}

// Edit distance over the full (L+1) x (M+1) table: independent of the
// two-row code under test.
inline int distance(const std::string& a, const std::string& b) {
    std::vector<std::vector<int> > t(a.size() + 1, std::vector<int>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) t[i][0] = (int)i;
    for (size_t j = 0; j <= b.size(); ++j) t[0][j] = (int)j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            t[i][j] = std::min({t[i - 1][j] + 1, t[i][j - 1] + 1, t[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
    return t[a.size()][b.size()];
}

// Better strand of (L - d) / L in single precision, as the program rounds it;
// the forward strand only under -norev.
inline float similarity(const std::string& a, const std::string& b, bool norev = false) {
    const float L = (float)std::max(a.size(), b.size());
    float best = (L - (float)distance(a, b)) / L;
    return norev ? best : std::max(best, (L - (float)distance(a, revcomp(b))) / L);
}

inline std::set<std::string> sampledKmers(const std::string& s) {
    std::set<std::string> out;
    for (size_t p = 0; p + K <= s.size(); p += STEP)
        if (s.find('N', p) >= p + K) out.insert(s.substr(p, K));
    return out;
}

// Query bases covered by k-mers it shares with the partner's sampled k-mers.
inline int coveredBases(const std::string& query, const std::set<std::string>& partner) {
    int count = 0, last = -2 * K;
    for (int j = 0; j + K <= (int)query.size(); ++j) {
        const std::string kmer = query.substr(j, K);
        if (kmer.find('N') != std::string::npos || !partner.count(kmer)) continue;
        count += std::min(j - last, K);
        last = j;
    }
    return count;
}

// Read names per cluster, from a members table.
inline std::set<std::set<std::string> > membership(const std::string& members) {
    std::map<int, std::set<std::string> > byCluster;
    std::istringstream rows(members);
    std::string accno, header;
    std::getline(rows, header);
    int cluster;
    while (rows >> accno >> cluster) byCluster[cluster].insert(accno);
    std::set<std::set<std::string> > out;
    for (auto& entry : byCluster) out.insert(entry.second);
    return out;
}

// The clusters of a run on "reads.fna" in dir with args, by its members
// table; the run must end with status 0.
inline std::set<std::set<std::string> > clustersOf(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> all = {"-quiet", "-o", "out.fna", "-omembers", "m.tsv"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("reads.fna");
    auto r = seqkintest::seqkin(all, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return membership(testsupport::readFile(dir + "/m.tsv"));
}

// Query positions whose k-mer is among the partner's sampled k-mers.
inline int sharedSeeds(const std::string& query, const std::set<std::string>& partner) {
    int count = 0;
    for (size_t j = 0; j + K <= query.size(); ++j) {
        const std::string kmer = query.substr(j, K);
        if (kmer.find('N') == std::string::npos && partner.count(kmer)) ++count;
    }
    return count;
}

// The table seeds of a read of len bases, and the most of its bases they
// cover.
inline int tableSeeds(int len) { return (len - K) / STEP + 1; }
inline int coverableBases(int len) { return (len - K) / STEP * std::min(STEP, K) + K; }

// The count a pair needs on the bases road (covered bases) or the seeds
// road (-fast: shared seeds) when its longer read has len bases, pct being
// the seed-stage percent; -1 when a threshold of 9 bases or 4 seeds or less
// makes the pair never join. With -real the seed stage only preselects: a
// base threshold is at most what the seeds can cover, and one of 0 or less
// asks for a single shared seed or base.
inline int seedStageThreshold(int len, int pct, bool countSeeds, bool real = false) {
    int threshold = countSeeds ? pct * tableSeeds(len) / 100 : pct * len / 100;
    if (!real) return threshold <= (countSeeds ? 4 : 9) ? -1 : threshold;
    if (!countSeeds) threshold = std::min(threshold, coverableBases(len));
    return threshold > 0 ? threshold : 1;
}

// The clusters of two or more reads ("r<i>") that the edges given join.
inline std::set<std::set<std::string> > components(int n, const std::vector<std::pair<int, int> >& edges) {
    std::vector<int> parent((size_t)n);
    for (int i = 0; i < n; ++i) parent[(size_t)i] = i;
    std::function<int(int)> root = [&](int x) { return parent[(size_t)x] == x ? x : parent[(size_t)x] = root(parent[(size_t)x]); };
    for (const auto& e : edges) parent[(size_t)root(e.first)] = root(e.second);
    std::map<int, std::set<std::string> > byRoot;
    for (int i = 0; i < n; ++i) byRoot[root(i)].insert("r" + std::to_string(i));
    std::set<std::set<std::string> > out;
    for (auto& c : byRoot)
        if (c.second.size() > 1) out.insert(c.second);
    return out;
}

}  // namespace seqkinref
