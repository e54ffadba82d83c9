/*
 * Checks SeqUtil's tables and helpers: the complement, IUB and 2-bit tables, the 3-bit base codes,
 * complement and reverse complement on stringbuffer and std::string, text checks, line formatting,
 * gap shifting, the 64-bit window hash and small bit formulas. buf and str move text into and out
 * of a stringbuffer by length. Calls that end the program run under EXPECT_EXIT, which expects
 * exit code 255 and a matching message on stderr.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "SeqUtil.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// Copies by length, so bytes such as 0x90 pass through unchanged; str reads back exactly getLen()
// bytes.
stringbuffer buf(const std::string& s) {
    stringbuffer b;
    b.append(s.data(), (int)s.length());
    return b;
}

std::string str(const stringbuffer& b) { return std::string(b.getText(), b.getLen()); }

TEST(SeqUtilTest, ComplementTable) {
    // Each pair is a byte and its complement. Case is kept, U complements to A, and X, N, S, W,
    // '-', '.' and '/' complement to themselves.
    const char* pairs[] = {"AT", "CG", "GC", "TA", "RY", "YR", "MK", "KM", "SS", "WW", "HD", "BV", "VB", "DH",
                           "UA", "XX", "NN", "at", "ry", "hd", "ua", "--", "..", "//"};
    for (const char* p : pairs) {
        SCOPED_TRACE(p);
        EXPECT_EQ(revcomp[(unsigned char)p[0]], p[1]);
    }
    // Every byte outside the table, high bytes included, complements to "*".
    const std::string known = "ACGTRYMKSWHBVDUXNacgtrymkswhbvduxn-./";
    for (int c = 0; c < 256; c++) {
        bool inTable = c != 0 && known.find((char)c) != std::string::npos;
        if (!inTable) {
            EXPECT_EQ(revcomp[c], '*') << "byte " << c;
        }
        // '/' has a complement entry yet is not an IUB character.
        EXPECT_EQ(isIUBChar[c], inTable && c != '/') << "byte " << c;
    }
}

TEST(SeqUtilTest, SeedAndThreeBitCodes) {
    // These 2-bit codes put T at 1 and C at 2, unlike the 3-bit codes below where C is 1 and T is
    // 3. Any byte other than A, C, G or T in either case gives 255.
    EXPECT_EQ(baseEncodedVal['A'], 0);
    EXPECT_EQ(baseEncodedVal['t'], 1);
    EXPECT_EQ(baseEncodedVal['C'], 2);
    EXPECT_EQ(baseEncodedVal['g'], 3);
    EXPECT_EQ(baseEncodedVal['N'], 255);
    EXPECT_EQ(baseEncodedVal[200], 255);

    const struct {
        char c;
        int code;
    } cases[] = {{'A', 0}, {'c', 1}, {'G', 2}, {'t', 3}, {'R', 4}, {'x', 4},
                 {'Z', 4}, {'-', 5}, {'*', 6}, {'1', 6}, {' ', 6}, {(char)0xC1, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.c));
        // Other letters give 4 and '-' gives 5. Any other byte gives 6, including digits, space
        // and high bytes. Decoding maps 4 to N and 6 to '*', and 7 fails an assertion.
        EXPECT_EQ(SeqUtil::charToThreeBits(c.c), c.code);
    }
    EXPECT_EQ(std::string("ACGTN-*"), std::string({SeqUtil::threeBitsToChar(0), SeqUtil::threeBitsToChar(1),
                                                    SeqUtil::threeBitsToChar(2), SeqUtil::threeBitsToChar(3),
                                                    SeqUtil::threeBitsToChar(4), SeqUtil::threeBitsToChar(5),
                                                    SeqUtil::threeBitsToChar(6)}));
    EXPECT_EXIT(SeqUtil::threeBitsToChar(7), ExitedWithCode(255), HasSubstr("Assertion:  false\n"));
}

TEST(SeqUtilTest, ReverseComplement) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"ACGTN", "NACGT"}, {"acgRy-", "-rYcgt"}, {"G", "C"}, {"", ""}, {"AC-GT", "AC-GT"}, {"U/.x\x90", "*x./A"},
    };
    // Worked: "U/.x\x90" reversed is 0x90, x, '.', '/', U, which complement to '*', x, '.', '/',
    // A. All three forms must agree, the empty text included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        stringbuffer b = buf(c.in);
        SeqUtil::revcomplement(b);
        EXPECT_EQ(str(b), c.out);
        std::string s = c.in;
        SeqUtil::revcompString(s);
        EXPECT_EQ(s, c.out);
        EXPECT_EQ(SeqUtil::reverseComplement(c.in), c.out);
    }
    stringbuffer b = buf("ACgtR-");
    SeqUtil::complement(b);
    EXPECT_EQ(str(b), "TGcaY-");
    EXPECT_EQ(SeqUtil::complement(std::string("ACgtR-")), "TGcaY-");
    EXPECT_EQ(SeqUtil::reverse("ACGTT"), "TTGCA");
}

TEST(SeqUtilTest, TextChecks) {
    EXPECT_EQ(SeqUtil::countBases(buf("A-C--G")), 3);
    EXPECT_EQ(SeqUtil::countBases(std::string("A-C--G")), 3);
    EXPECT_EQ(SeqUtil::countBases(std::string("---")), 0);

    EXPECT_TRUE(SeqUtil::isDna(std::string("ACGTNacgtn")));
    EXPECT_FALSE(SeqUtil::isDna(std::string("ACGTR")));
    EXPECT_TRUE(SeqUtil::isDna(std::string("")));
    EXPECT_FALSE(SeqUtil::isDna(buf("AC-G")));
    EXPECT_TRUE(SeqUtil::isDna(buf("")));

    EXPECT_TRUE(SeqUtil::checkDnaSeq(""));
    EXPECT_TRUE(SeqUtil::checkDnaSeq("ACGT-.RYn"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SeqUtil::checkDnaSeq("AC/GT"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error:  SeqUtil::checkDnaSeq : non-IUB char: (/) at position 2 .\n");

    EXPECT_EQ(SeqUtil::cleanDnaSeq(" AC\tG\nT\r "), "ACGT");
}

TEST(SeqUtilTest, FormatSeq) {
    std::string s120(120, 'A'), s61(61, 'C');
    EXPECT_EQ(SeqUtil::formatSeq(s120), std::string(60, 'A') + "\n" + std::string(60, 'A') + "\n");
    EXPECT_EQ(SeqUtil::formatSeq(s61), std::string(60, 'C') + "\nC\n");
    EXPECT_EQ(SeqUtil::formatSeq(""), "");
    EXPECT_EQ(SeqUtil::formatSeq("ACGTA", 2), "AC\nGT\nA\n");
}

TEST(SeqUtilTest, ShiftGaps) {
    const struct {
        const char *r1, *r2, *out1, *out2;
    } cases[] = {
        {"A-AT", "AAAT", "AA-T", "AAAT"},
        {"AAAT", "A-AT", "AAAT", "AA-T"},
        {"ACGT", "ACGT", "ACGT", "ACGT"},
        {"A-CT", "AACT", "A-CT", "AACT"},
        {"-AAAC", "AAAAC", "AAA-C", "AAAAC"},  // one gap travels a whole run
        {"C-GGGA-TT", "CGGGGATTT", "CGGG-ATT-", "CGGGGATTT"},
        {"A--A", "A--A", "A--A", "A--A"},  // gap over gap: nothing to move, no endless pass
    };
    // In these cases a gap only moves right, and only past a base equal to the other read's base
    // in the gap's column. It crosses a whole run of A, but stays before the C in A-CT. The second
    // case shows either read may hold the gap.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.r1) + " / " + c.r2);
        stringbuffer a = buf(c.r1), b = buf(c.r2);
        SeqUtil::shiftGaps(a, b);
        EXPECT_EQ(str(a), c.out1);
        EXPECT_EQ(str(b), c.out2);
    }
}

TEST(SeqUtilTest, Hash64) {
    // This is 5381 times 33, xor 65 for 'A'. Strand 1 hashes the reverse complement, so T on
    // strand 1 equals A on strand 0.
    const uint64_t hashA = (5381ULL * 33) ^ 65;
    EXPECT_EQ(SeqUtil::getHash64(buf("A"), 0, 1, 0), hashA);
    EXPECT_EQ(SeqUtil::getHash64(buf("T"), 0, 1, 1), hashA);
    // Strand 1 is the strand-0 hash of the window's reverse complement.
    stringbuffer s = buf("GGACGTTAC");
    // On strand 1, pos is the window's last base: positions 3 to 6 of s are CGTT, whose reverse
    // complement is AACG.
    EXPECT_EQ(SeqUtil::getHash64(s, 6, 4, 1), SeqUtil::getHash64(buf("AACG"), 0, 4, 0));
    EXPECT_EQ(SeqUtil::getHash64(s, 0, 0, 0), SeqUtil::getHash64(s, 0, 9, 0));  // len 0: whole text
    // A negative length hashes nothing and returns the seed 5381.
    EXPECT_EQ(SeqUtil::getHash64(s, 3, -1, 0), 5381u);
    // A high byte is widened with its sign.
    EXPECT_EQ(SeqUtil::getHash64(buf("\xC1"), 0, 1, 0), (5381ULL * 33) ^ (uint64_t)(int64_t)(signed char)0xC1);

    const struct {
        int pos, len, strand;
    } outside[] = {{6, 4, 0}, {2, 4, 1}, {0, 1, 2}, {-1, 1, 0}};
    // Out of range: 6 plus 4 passes the 9 bases, a strand-1 window ending at 2 would start at -1,
    // strand 2 does not exist, and pos -1 is before the text.
    for (const auto& c : outside) {
        SCOPED_TRACE(testing::Message() << c.pos << "," << c.len << "," << c.strand);
        EXPECT_EXIT(SeqUtil::getHash64(s, c.pos, c.len, c.strand), ExitedWithCode(255),
                    HasSubstr("An internal error has occurred"));
    }
}

TEST(SeqUtilTest, SmallFormulas) {
    // Both encodeHp cases fit twice the first argument plus the second. getBit reads bit 2 of 5
    // (binary 101) as set and bit 1 as clear.
    EXPECT_EQ(SeqUtil::encodeHp(3, 1), 7);
    EXPECT_EQ(SeqUtil::encodeHp(2, 0), 4);
    EXPECT_EQ(SeqUtil::hpLen2Val(1), 0);
    EXPECT_EQ(SeqUtil::hpLen2Val(2), 1);
    EXPECT_EQ(SeqUtil::getBit(5, 2), 1);
    EXPECT_EQ(SeqUtil::getBit(5, 1), 0);
    // A second init call must leave the tables valid.
    SeqUtil::doStaticInit();
    SeqUtil::doStaticInit();
    EXPECT_EQ(revcomp['A'], 'T');
}

}  // namespace
