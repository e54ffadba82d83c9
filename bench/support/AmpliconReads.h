// Generated amplicon-like reads: 300-500 bases from families of very
// different sizes (a few thousand reads down to a few), each read 0.5-1.5 %
// away from its family's template, so two reads of one family differ by
// 1-3 %; half the templates descend from another template with 4-15 %
// differences, which gives candidate pairs near the usual thresholds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace bench {

inline char randomBase(std::mt19937_64& rng) { return "ACGT"[rng() % 4]; }

inline char otherBase(char c, std::mt19937_64& rng) {
    const std::string bases = "ACGT";
    return bases[(bases.find(c) + 1 + rng() % 3) % 4];
}

// A copy of t with about `rate` substitutions, insertions and deletions per
// base, a third each.
inline std::string mutate(const std::string& t, double rate, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::string out;
    out.reserve(t.size() + 16);
    for (const char c : t) {
        const double roll = u(rng);
        if (roll < rate / 3) continue;                    // deletion
        if (roll < 2 * rate / 3) out += randomBase(rng);  // insertion
        out += roll < rate ? otherBase(c, rng) : c;       // substitution
    }
    return out;
}

// n reads of one seed, in a shuffled order so that no family comes in one
// piece; the same seed gives the same reads.
inline std::vector<std::string> amplicons(int n, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Family sizes follow 1/k: the largest family holds about a tenth of
    // the reads, the smallest a few.
    const int families = std::max(2, n / 25);
    std::vector<double> weight((size_t)families);
    double total = 0;
    for (int k = 0; k < families; ++k) total += weight[(size_t)k] = 1.0 / (k + 1);
    std::vector<std::string> templates;
    for (int k = 0; k < families; ++k) {
        if (k > 0 && rng() % 2 == 0) {
            templates.push_back(mutate(templates[rng() % templates.size()], 0.04 + 0.11 * u(rng), rng));
        } else {
            std::string t;
            const int len = 300 + (int)(rng() % 181);
            for (int i = 0; i < len; ++i) t += randomBase(rng);
            templates.push_back(t);
        }
        if (templates.back().size() > 480) templates.back().resize(480);
        while (templates.back().size() < 310) templates.back() += randomBase(rng);
    }
    std::vector<int> family;
    for (int k = 0; k < families; ++k) {
        const int size = std::max(1, (int)std::lround(n * weight[(size_t)k] / total));
        for (int i = 0; i < size; ++i) family.push_back(k);
    }
    family.resize((size_t)n, families - 1);
    std::shuffle(family.begin(), family.end(), rng);
    std::vector<std::string> reads((size_t)n);
    for (int i = 0; i < n; ++i) {
        reads[(size_t)i] = mutate(templates[(size_t)family[(size_t)i]], 0.005 + 0.01 * u(rng), rng);
        if (reads[(size_t)i].size() > 500) reads[(size_t)i].resize(500);
    }
    return reads;
}

// Writes reads as FASTA records named <prefix><index>; exits on failure.
inline void writeFasta(const std::string& path, const std::vector<std::string>& reads, const char* prefix) {
    FILE* f = fopen(path.c_str(), "w");
    if (f == nullptr) {
        perror(path.c_str());
        exit(1);
    }
    for (size_t i = 0; i < reads.size(); ++i) fprintf(f, ">%s%zu\n%s\n", prefix, i, reads[i].c_str());
    if (fclose(f) != 0) {
        perror(path.c_str());
        exit(1);
    }
}

}  // namespace bench
