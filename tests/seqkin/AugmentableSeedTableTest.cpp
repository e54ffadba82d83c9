// The augmentable seed table: one listing per distinct sampled key and read,
// window sampling, 'N' handling and the all-A list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AugmentableSeedTable.h"
#include "SeqUtil.h"

namespace {

// Packs two bits per base, with A=0, T=1, C=2 and G=3 and the first base in the highest bits, so
// "AAAA" is key 0.
uint64_t key(const std::string& kmer) {
    uint64_t k = 0;
    for (char c : kmer) k = (k << 2) | (uint64_t)std::string("ATCG").find(c);
    return k;
}

stringbuffer sb(const std::string& s) {
    stringbuffer b;
    b.append(s.data(), (int)s.size());
    return b;
}

typedef std::vector<unsigned int> Reads;

}  // namespace

TEST(AugmentableSeedTable, Sampling) {
    SeqUtil::doStaticInit();
    AugmentableSeedTable step1(4, 1);
    step1.addSeeds(9, sb("ACGTACGT"));
    for (const char* k : {"ACGT", "CGTA", "GTAC", "TACG"}) EXPECT_EQ(*step1.getSeqHits(key(k)), Reads{9}) << k;

    AugmentableSeedTable step2(4, 2);
    // With step 2 only the odd window starts 1, 3 and 5 are sampled, giving CGTA, TACG and CGTA
    // again.
    step2.addSeeds(5, sb("ACGTACGTAC"));  // windows 1, 3, 5
    EXPECT_EQ(*step2.getSeqHits(key("CGTA")), Reads{5});
    EXPECT_EQ(*step2.getSeqHits(key("TACG")), Reads{5});
    EXPECT_TRUE(step2.getSeqHits(key("ACGT"))->empty());  // window 0 is never sampled
    step2.addSeeds(5, sb("ACGTACGTAC"));
    // Adding the same read again lists it a second time.
    EXPECT_EQ(*step2.getSeqHits(key("CGTA")), (Reads{5, 5}));

    AugmentableSeedTable withN(3, 1);
    // Every window that covers the 'N' is skipped.
    withN.addSeeds(1, sb("ACNGTA"));
    EXPECT_TRUE(withN.getSeqHits(key("ACG"))->empty());
    EXPECT_TRUE(withN.getSeqHits(key("CGT"))->empty());
    EXPECT_EQ(*withN.getSeqHits(key("GTA")), Reads{1});

    AugmentableSeedTable zero(4, 1);
    zero.addSeeds(3, sb("AAAA"));
    // A read shorter than k adds no seed.
    zero.addSeeds(4, sb("AAA"));  // shorter than k
    EXPECT_EQ(*zero.getSeqHits(0), Reads{3});
    AugmentableSeedTable zero2(4, 2);
    zero2.addSeeds(3, sb("AAAA"));
    // This read's only window is window 0, which step 2 never samples.
    EXPECT_TRUE(zero2.getSeqHits(0)->empty());
    EXPECT_TRUE(zero2.getSeqHits(key("GGGG"))->empty());

    char buf[33];
    zero._getSeedChars(key("GATC"), buf);
    EXPECT_STREQ(buf, "GATC");
}

TEST(AugmentableSeedTable, SeedTooLongEndsTheRun) {
    // A key of two bits per base holds at most 32 bases in 64 bits.
    EXPECT_EXIT(AugmentableSeedTable(33, 1), testing::ExitedWithCode(255),
                "Error:  Overlap seed length too long, maximum is 32 bases:  33\n");
}
