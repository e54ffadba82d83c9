// The join finders' k-mer cutter against a plain encoder: every step-th
// k-mer of a read, an 'N' making its k-mers invalid, lower case read as
// upper case, reads shorter than a k-mer, and the full 64 bits at k 32.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClusterContext.h"
#include "JoinFinder.h"
#include "Logger.h"
#include "SeqCache.h"

namespace {

// Two bits per base, first base highest: A 0, T 1, C 2, G 3; an 'N' adds
// nothing and makes the k-mer invalid.
void encode(const std::string& read, int k, int start, unsigned long long& kmer, bool& valid) {
    kmer = 0;
    valid = true;
    for (int i = start; i < start + k; ++i) {
        const char c = (char)toupper((unsigned char)read[(size_t)i]);
        kmer <<= 2;
        if (c == 'N') valid = false;
        kmer += c == 'T' ? 1 : c == 'C' ? 2 : c == 'G' ? 3 : 0;
    }
}

}  // namespace

TEST(JoinFinderSeeds, EveryStepthKmerAsAPlainEncoderCutsIt) {
    const struct {
        const char* name;
        std::string read;
        int k, step;
    } CASES[] = {
        {"every position", "ACGTTGCAAGCTTACG", 4, 1},
        {"every third, a last partial step left", "ACGTTGCAAGCTTACGA", 4, 3},
        {"step beyond the read", "ACGTTGCAAG", 4, 8},
        {"an N inside", "ACGTNGCAAGCTTACG", 4, 1},
        {"an N first and last", "NACGTTGCAAGCTN", 5, 2},
        {"lower case", "acgtTGCAagctTACG", 6, 1},
        {"exactly one k-mer", "GATTACA", 7, 1},
        {"k 32: all 64 bits", "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGTACG", 32, 1},
        {"k 32 stepping", "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGTACGGATC", 32, 4},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        Logger logger;
        ClusterContext context;
        context.logger = &logger;
        context.overlapSeedLength = c.k;
        SeqCache cache(&context, false);
        JoinFinder finder(&cache, &context);
        std::vector<unsigned long long> kmers(100, 7);  // replaced, whatever they held
        std::vector<unsigned char> valid{9};            // appended to
        ASSERT_TRUE(finder.getSeeds(kmers, valid, c.read.data(), (int)c.read.size(), c.step));
        std::vector<unsigned long long> expectKmers;
        std::vector<unsigned char> expectValid{9};
        for (int s = 0; s + c.k <= (int)c.read.size(); s += c.step) {
            unsigned long long kmer = 0;
            bool ok = false;
            encode(c.read, c.k, s, kmer, ok);
            expectKmers.push_back(kmer);
            expectValid.push_back(ok ? 1 : 0);
        }
        EXPECT_EQ(kmers, expectKmers);
        EXPECT_EQ(valid, expectValid);

        // Shorter than a k-mer: nothing, and no k-mer left from before.
        EXPECT_FALSE(finder.getSeeds(kmers, valid, c.read.data(), c.k - 1, c.step));
        EXPECT_TRUE(kmers.empty());
        EXPECT_EQ(valid, expectValid);
    }
}
