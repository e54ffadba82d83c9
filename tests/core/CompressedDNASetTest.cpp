/*
 * Tests CompressedDNASet, which stores reads in paged byte buffers, one nibble per base holding
 * both a base code and a quality class. As the layout test shows, each entry begins with a
 * two-byte big-endian length followed by bases two per byte, low nibble first. Reads go in through
 * setSequence and come back through at, getScore, getSequence and the two getScores overloads. The
 * tests cover single bases, ranges of every parity and length, overwrites, page changes and the
 * exits on oversized reads or out-of-range requests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CompressedDNASet.h"

namespace {

// The stringbuffer starts empty, so the result holds only the decoded bases.
std::string bases(const CompressedDNASet& set, int id, int start, int len) {
    stringbuffer out;
    set.getSequence(id, out, start, len);
    return out.getText();
}

std::vector<unsigned char> scores(const CompressedDNASet& set, int id, int start, int len) {
    std::vector<unsigned char> out;
    set.getScores(id, out, start, len);
    return out;
}

// In these cases qualities 0..13 give class 9, 14..26 give 20, 27..99 give 33 and 100 or more give
// 9 again. N, '-' and any letter other than upper-case A, C, G or T report class 0, and those
// letters other than '-' read back as N.
TEST(CompressedDNASet, QualityClassesAndBaseCodes) {
    CompressedDNASet set;
    const struct {
        char base;
        int quality;
        char back;
        int klass;
    } CASES[] = {
        {'A', 0, 'A', 9},   {'C', 13, 'C', 9},  {'G', 14, 'G', 20}, {'T', 26, 'T', 20},
        {'A', 27, 'A', 33}, {'C', 99, 'C', 33}, {'G', 100, 'G', 9}, {'T', 255, 'T', 9},
        {'N', 40, 'N', 0},  {'x', 40, 'N', 0},  {'a', 40, 'N', 0},  {'-', 40, '-', 0},
    };
    std::string text;
    std::vector<unsigned char> quals;
    for (const auto& c : CASES) {
        text += c.base;
        quals.push_back((unsigned char)c.quality);
    }
    // Id 3 is written while ids 0..2 are empty, so ids need not be filled in order.
    set.setSequence(3, (int)text.size(), text.data(), quals.data());
    ASSERT_EQ(set.length(3), (int)text.size());
    for (size_t i = 0; i < text.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(set.at(3, (int)i), CASES[i].back);
        EXPECT_EQ(set.getScore(3, (int)i), CASES[i].klass);
    }
    // Without qualities every base is class 20.
    set.setSequence(4, 3, "ACG", nullptr);
    EXPECT_EQ(scores(set, 4, 0, 3), (std::vector<unsigned char>{20, 20, 20}));
}

TEST(CompressedDNASet, NibbleLayoutAndRanges) {
    CompressedDNASet set;
    const unsigned char q[5] = {30, 30, 10, 20, 30};
    set.setSequence(0, 5, "ACGTA", q);
    const unsigned char* buf = set.getBuffer(0);
    ASSERT_NE(buf, nullptr);
    // Length big-endian, then base i in the low nibble when i is even.
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 5);
    EXPECT_EQ(buf[2], (5 << 4) | 2);  // C/33 high, A/33 low
    EXPECT_EQ(buf[3], (10 << 4) | 6); // T/20 high, G/9 low
    EXPECT_EQ(buf[4], 2);             // A/33, high nibble empty

    const struct {
        int start, len;
        const char* text;
    } RANGES[] = {{0, 5, "ACGTA"}, {1, 3, "CGT"}, {1, 4, "CGTA"}, {2, 1, "G"}, {3, 1, "T"}, {4, 1, "A"}, {0, 0, ""}};
    for (const auto& r : RANGES) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(bases(set, 0, r.start, r.len), r.text);
        EXPECT_EQ((int)scores(set, 0, r.start, r.len).size(), r.len);
    }
    unsigned char out[3];
    // The pointer overload writes exactly three classes here, 33, 9 and 20, from qualities 30, 10
    // and 20.
    set.getScores(0, out, 1, 3);
    EXPECT_EQ(out[0], 33);
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(out[2], 20);

    // getSequence appends.
    stringbuffer sb;
    sb.append("xy", 2);
    set.getSequence(0, sb, 0, 2);
    EXPECT_STREQ(sb.getText(), "xyAC");
}

// Ids never written, whether below or above one that was set, report length 0 and a null buffer.
TEST(CompressedDNASet, AbsentIdsOverwritesAndPages) {
    CompressedDNASet set;
    EXPECT_EQ(set.length(0), 0);
    EXPECT_EQ(set.getBuffer(7), nullptr);
    set.setSequence(2, 4, "ACGT", nullptr);
    EXPECT_EQ(set.length(1), 0);
    EXPECT_EQ(set.getBuffer(1), nullptr);
    EXPECT_EQ(set.length(9), 0);

    // Shorter or equal overwrites in place; longer takes new space.
    const unsigned char* first = set.getBuffer(2);
    set.setSequence(2, 2, "TT", nullptr);
    EXPECT_EQ(set.getBuffer(2), first);
    EXPECT_EQ(bases(set, 2, 0, 2), "TT");
    set.setSequence(2, 6, "GGGGGG", nullptr);
    EXPECT_NE(set.getBuffer(2), first);
    EXPECT_EQ(bases(set, 2, 0, 6), "GGGGGG");

    // An entry that does not fit the rest of the page starts a new one.
    std::string big(65535, 'C');
    // 65535 bases take 2 length bytes plus 32768 packed bytes. The first such entry still fits
    // page 0 after the small ones. The second does not, so it starts page 1 at offset 0.
    set.setSequence(3, (int)big.size(), big.data(), nullptr);  // 32,770 bytes
    EXPECT_EQ(set.curPage, 0);
    set.setSequence(5, (int)big.size(), big.data(), nullptr);
    EXPECT_EQ(set.curPage, 1);
    EXPECT_EQ(set.seqOffset[5], 0);
    EXPECT_EQ(set.length(5), 65535);
    EXPECT_EQ(bases(set, 5, 65530, 5), "CCCCC");
    EXPECT_EQ(bases(set, 3, 0, 2), "CC");
}

TEST(CompressedDNASet, RangesAgreeWithSingleBasesAcrossChunks) {
    // Ranges of every parity and ranges longer than the decoder's chunk
    // give what the single-base readers give, appended after any text.
    CompressedDNASet set;
    const char LETTERS[] = "ACGTN-";
    std::string text;
    std::vector<unsigned char> quals;
    for (int i = 0; i < 1301; i++) {
        // The stride spreads all six letters, N and '-' included, so neighbouring bases differ,
        // and the qualities cover several classes.
        text += LETTERS[(i * 7 + i / 5) % 6];
        quals.push_back((unsigned char)((i * 13) % 40));
    }
    set.setSequence(1, (int)text.size(), text.data(), quals.data());
    std::string back;
    std::vector<unsigned char> klass;
    for (int i = 0; i < (int)text.size(); i++) {
        back += set.at(1, i);
        klass.push_back((unsigned char)set.getScore(1, i));
    }
    const struct {
        int start, len;
    } RANGES[] = {{0, 1301}, {1, 1300}, {0, 1300}, {1, 1299}, {0, 511}, {1, 511}, {0, 512},  {1, 512},
                  {0, 513},  {1, 513},  {2, 1024}, {3, 1025}, {511, 2}, {1300, 1}, {1299, 2}, {700, 0}};
    for (const auto& r : RANGES) {
        SCOPED_TRACE(std::to_string(r.start) + "+" + std::to_string(r.len));
        stringbuffer sb;
        sb.append("xyz", 3);
        set.getSequence(1, sb, r.start, r.len);
        EXPECT_EQ(std::string(sb.getText(), (size_t)sb.getLen()), "xyz" + back.substr((size_t)r.start, (size_t)r.len));
        // The vector overload appends, so the leading 7 must survive in front of the classes.
        std::vector<unsigned char> v{7};
        set.getScores(1, v, r.start, r.len);
        std::vector<unsigned char> expect{7};
        for (int i = r.start; i < r.start + r.len; i++) expect.push_back(klass[(size_t)i]);
        EXPECT_EQ(v, expect);
        // One extra sentinel byte shows that the pointer overload writes no more than len bytes.
        std::vector<unsigned char> raw((size_t)r.len + 1, 0xEE);
        set.getScores(1, raw.data(), r.start, r.len);
        EXPECT_TRUE(std::equal(raw.begin(), raw.end() - 1, klass.begin() + r.start));
        EXPECT_EQ(raw.back(), 0xEE);  // nothing written past the range
    }
}

// 65536 bases, one more than the two-byte length holds, exit with code 255 and the message shown.
// Reading an unwritten id fails the null-buffer assert, as does a range past the end (start 1,
// length 3 ends at 3, which is not below 3) and reading position 3 of a 3-base read.
TEST(CompressedDNASetDeathTest, RefusesWhatItCannotHold) {
    CompressedDNASet set;
    std::string tooLong(65536, 'A');
    EXPECT_EXIT(set.setSequence(0, (int)tooLong.size(), tooLong.data(), nullptr), ::testing::ExitedWithCode(255),
                "Error:  Read 0 has 65536 bases; reads of more than 65535 bases cannot be stored.\n");
    set.setSequence(0, 3, "ACG", nullptr);
    EXPECT_DEATH(bases(set, 1, 0, 1), "buf != __null");
    EXPECT_DEATH(bases(set, 0, 1, 3), "start >= 0 && start \\+ len - 1 < length\\(seqId\\)");
    EXPECT_DEATH(set.at(0, 3), "pos >= 0 && pos < length\\(seqId\\)");
}

}  // namespace
