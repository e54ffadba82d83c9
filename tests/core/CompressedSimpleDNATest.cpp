/*
 * Checks that CompressedSimpleDNA stores a base string and reads it back the same way through both
 * getSequence and at, in both the packed layout and the two-bit layout. It also checks that the
 * word array is kept when a later store fits, that append continues a sequence, and how per-base
 * scores are reported. Misuse and out-of-range positions are death tests that expect exit code 255
 * and an "Assertion:" message. The two helpers give two separate readback paths, so every case
 * compares them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompressedSimpleDNA.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// Reads len bases from start through getSequence into a stringbuffer. It builds the result from
// getLen, so the string holds exactly the bytes written.
std::string decode(const CompressedSimpleDNA& c, int start, int len) {
    stringbuffer out;
    c.getSequence(out, start, len);
    return std::string(out.getText(), out.getLen());
}

// Reads every base one by one with at, giving a second readback that must match getSequence.
std::string decodeByAt(const CompressedSimpleDNA& c) {
    std::string s;
    for (int i = 0; i < c.seqlen; i++) s += c.at(i);
    return s;
}

// packedLen is the input length rounded down to whole units: five bases per unit normally (11
// gives 10, 14 gives 10) and four in two-bit mode (9 gives 8). Sequences shorter than a unit, such
// as NNNN, pack nothing and keep their letters as given.
TEST(CompressedSimpleDNATest, StoreAndReadBack) {
    const struct {
        const char* in;
        bool allowTwoBits;
        bool twoBits;
        int packedLen;
        const char* out;  // full units upper case, unknown letters "*"; tail as given
    } cases[] = {
        {"ACGTACGTAC", false, false, 10, "ACGTACGTAC"},
        {"ACGTACGTACG", false, false, 10, "ACGTACGTACG"},
        {"acgtn", false, false, 5, "ACGTN"},
        {"ACGTRY", false, false, 5, "ACGT*Y"},
        {"ACGTRYacgtRY-*", false, false, 10, "ACGT**ACGTRY-*"},
        {"NNNN", false, false, 0, "NNNN"},
        {"ACGTA", true, true, 4, "ACGTA"},
        {"acgtacgta", true, true, 8, "ACGTACGTa"},
        {"ACGTN", true, false, 5, "ACGTN"},
        {"", true, true, 0, ""},
        {"", false, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in) + (c.allowTwoBits ? " (2 bits allowed)" : ""));
        CompressedSimpleDNA dna;
        // The length comes from std::string, so the empty inputs store zero bases.
        int len = (int)std::string(c.in).size();
        dna.setSequence(len, c.in, c.allowTwoBits);
        // A store with two bits allowed only uses them when every letter is one of ACGT; "ACGTN"
        // falls back to the normal layout.
        EXPECT_EQ(dna.twoBitsFlag, c.twoBits);
        EXPECT_EQ(dna.seqlen, len);
        EXPECT_EQ(dna.packedLen, c.packedLen);
        EXPECT_EQ(decode(dna, 0, len), c.out);
        EXPECT_EQ(decodeByAt(dna), c.out);
        // Every sub-range decodes like per-base access.
        for (int start = 0; start < len; start++)
            for (int n = 0; start + n <= len; n++)
                ASSERT_EQ(decode(dna, start, n), std::string(c.out).substr(start, n)) << start << "+" << n;
    }
}

TEST(CompressedSimpleDNATest, ReuseAcrossLayouts) {
    CompressedSimpleDNA dna;
    std::string big(300, 'G');
    dna.setSequence(300, big.c_str(), false);
    // 300 bases make 300 / 5 = 60 units, plus 40 spare, for a capacity of 100 words.
    EXPECT_EQ(dna.capacity, 300 / 5 + 40);
    uint16_t* words = dna.words;
    // Twelve bases need far fewer than 100 words, so the same array must come back.
    dna.setSequence(12, "TTTTTCCCCCAA", false);
    EXPECT_EQ(dna.words, words);  // a store that fits keeps the array
    EXPECT_EQ(decode(dna, 0, 12), "TTTTTCCCCCAA");
    dna.setSequence(6, "ACGTAC", true);
    EXPECT_TRUE(dna.twoBitsFlag);
    EXPECT_EQ(decode(dna, 0, 6), "ACGTAC");
    // One N forces the normal layout even though two bits are allowed, and the flag is cleared
    // again.
    dna.setSequence(6, "ACGTAN", true);
    EXPECT_FALSE(dna.twoBitsFlag);
    EXPECT_EQ(decode(dna, 0, 6), "ACGTAN");
}

TEST(CompressedSimpleDNATest, Append) {
    CompressedSimpleDNA dna;
    const std::string text = "ACGTNacgtRAAC-";
    for (size_t i = 0; i < text.size(); i++) {
        dna.append(text[i]);
        EXPECT_EQ(dna.seqlen, (int)i + 1);
    }
    // The 14 appended letters fill two five-base units (10 packed) and leave "AAC-" as an unpacked
    // tail.
    EXPECT_EQ(dna.packedLen, 10);
    // Inside the packed units lower case becomes upper case and R becomes "*"; the tail is kept as
    // given.
    EXPECT_EQ(decode(dna, 0, dna.seqlen), "ACGTNACGT*AAC-");

    CompressedSimpleDNA five;
    for (char c : std::string("GGCCA")) five.append(c);
    EXPECT_EQ(five.packedLen, 5);
    // Five appends fill exactly one unit, so only one word is allocated.
    EXPECT_EQ(five.capacity, 1);
    EXPECT_EQ(decode(five, 0, 5), "GGCCA");

    // Appending after a store continues it and clears the quality bits.
    CompressedSimpleDNA stored;
    stored.setSequence(4, "ACGT", false);
    uint8_t q[4] = {30, 30, 30, 30};
    stored.setScores(4, q);
    stored.append('T');
    EXPECT_FALSE(stored.scoresSet);
    EXPECT_EQ(decode(stored, 0, 5), "ACGTT");

    CompressedSimpleDNA two;
    two.setSequence(4, "ACGT", true);
    // Appending to a two-bit store fails the !twoBitsFlag assertion.
    EXPECT_EXIT(two.append('A'), ExitedWithCode(255), HasSubstr("Assertion:  !twoBitsFlag\n"));
}

TEST(CompressedSimpleDNATest, Scores) {
    CompressedSimpleDNA dna;
    dna.setSequence(7, "ACGTACG", false);
    // out starts with one value, and getScores appends after it instead of replacing it.
    std::vector<uint8_t> out = {1};
    dna.getScores(out, 0, 7);
    // Before setScores every base reports 20.
    EXPECT_EQ(out, std::vector<uint8_t>({1, 20, 20, 20, 20, 20, 20, 20}));
    EXPECT_EQ(dna.getScore(6), 20);

    const uint8_t scores[] = {30, 30, 30, 30, 19, 30, 30};
    dna.setScores(7, scores);
    out.clear();
    dna.getScores(out, 0, 7);
    // A single 19 at position 4 drops the whole first five-base unit to 13, while the two tail
    // bases at 30 read 33.
    EXPECT_EQ(out, std::vector<uint8_t>({13, 13, 13, 13, 13, 33, 33}));
    const uint8_t good[] = {20, 20, 20, 20, 20, 20, 5};
    dna.setScores(7, good);
    out.clear();
    // Positions 3 to 6: the all-20 unit reads 33, so 20 counts as good, and the 5 at the end drops
    // both tail bases to 13.
    dna.getScores(out, 3, 4);
    EXPECT_EQ(out, std::vector<uint8_t>({33, 33, 13, 13}));
    // The quality bit never leaks into the bases.
    EXPECT_EQ(decode(dna, 0, 7), "ACGTACG");

    CompressedSimpleDNA two;
    two.setSequence(4, "ACGT", true);
    const uint8_t q4[] = {40, 40, 40, 40};
    two.setScores(4, q4);
    // setScores does nothing on a two-bit store: scoresSet stays false and getScore keeps the
    // default 20.
    EXPECT_FALSE(two.scoresSet);
    EXPECT_EQ(two.getScore(2), 20);

    // The score count must equal seqlen; six scores for seven bases is rejected.
    EXPECT_EXIT(dna.setScores(6, scores), ExitedWithCode(255), HasSubstr("Assertion:  numScores == seqlen\n"));
}

TEST(CompressedSimpleDNATest, RangeChecks) {
    CompressedSimpleDNA dna;
    dna.setSequence(5, "ACGTA", false);
    // A zero-length read at a valid start returns nothing and fails no assertion.
    EXPECT_EQ(decode(dna, 3, 0), "");
    // Start 5 with length 1 reaches past the last position of a five-base sequence.
    EXPECT_EXIT(decode(dna, 5, 1), ExitedWithCode(255), HasSubstr("Assertion:  start >= 0 && start + len - 1 < seqlen"));
    EXPECT_EXIT(decode(dna, -1, 2), ExitedWithCode(255), HasSubstr("start >= 0"));
    EXPECT_EXIT(dna.at(5), ExitedWithCode(255), HasSubstr("Assertion:  pos >= 0 && pos < seqlen\n"));
    EXPECT_EXIT(dna.getScore(-1), ExitedWithCode(255), HasSubstr("Assertion:  pos >= 0 && pos < seqlen\n"));
    const uint8_t q[] = {30, 30, 30, 30, 30};
    dna.setScores(5, q);
    std::vector<uint8_t> out;
    // 2 + 4 - 1 = 5, which is not below seqlen 5, so the range check fails.
    EXPECT_EXIT(dna.getScores(out, 2, 4), ExitedWithCode(255), HasSubstr("start + len - 1 < seqlen"));
}

}  // namespace
