/*
 * Checks the codon table and reading-frame helpers: single-codon lookups (aaCode, aaAbriv,
 * aaName), translation with both dna2aa overloads, codon anchoring with base2codonBasePos, the
 * aaTest listing, ORF search and ordering with findOrfs and OrfInfoSortFn, and the ORF alignment
 * printer. SeqUtil::doStaticInit runs before every test. Expected values come from literal tables
 * written in the tests, so every lookup is compared against an independent copy of the genetic
 * code rather than against the table under test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "CodonTable.h"
#include "OpenReadingFrames.h"
#include "SeqUtil.h"
#include "TestSupport.h"

namespace {
class CodonTableTest : public testing::Test {
protected:
    void SetUp() override { SeqUtil::doStaticInit(); }
};

// Copies the string with its length passed explicitly, since this file's sb is local to its own
// anonymous namespace.
stringbuffer sb(const std::string& s) {
    stringbuffer b;
    b.append(s.c_str(), static_cast<int>(s.size()));
    return b;
}
}  // namespace

TEST_F(CodonTableTest, EveryCodonOfTheStandardCode) {
    // The standard code in its usual compact layout, independent of the table.
    const std::string aas = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
    // At index i the three strings give the first, second and third base of codon i in T, C, A, G
    // order, so index 0 is TTT and index 63 is GGG.
    const std::string b1 = "TTTTTTTTTTTTTTTTCCCCCCCCCCCCCCCCAAAAAAAAAAAAAAAAGGGGGGGGGGGGGGGG";
    const std::string b2 = "TTTTCCCCAAAAGGGGTTTTCCCCAAAAGGGGTTTTCCCCAAAAGGGGTTTTCCCCAAAAGGGG";
    const std::string b3 = "TCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAGTCAG";
    for (size_t i = 0; i < 64; i++) {
        std::string codon = {b1[i], b2[i], b3[i]};
        SCOPED_TRACE(codon);
        EXPECT_EQ(aaCode(codon.c_str()), aas[i]);
        // The same codon in lower case must map to the same amino acid.
        std::transform(codon.begin(), codon.end(), codon.begin(), ::tolower);
        EXPECT_EQ(aaCode(codon.c_str()), aas[i]);
    }
}

// Only the first three characters count, so "GAAxyz" is Glu. A codon with N, a two-letter codon
// and an empty string all give X, Xaa and "Unknown Amino Acid". Both stops give '*' and "Term".
TEST_F(CodonTableTest, LookupsAndUnknownCodons) {
    const struct {
        const char* codon;
        char code;
        const char* abbrev;
        const char* name;
    } CASES[] = {
        {"ATG", 'M', "Met", "Methionine"},   {"atg", 'M', "Met", "Methionine"},
        {"TGA", '*', "Term", "Stop Codon"},  {"TAA", '*', "Term", "Stop Codon"},
        {"TGG", 'W', "Trp", "Tryptophan"},   {"GAT", 'D', "Asp", "Aspartic acid"},
        {"GAAxyz", 'E', "Glu", "Glutamic acid"}, {"ATN", 'X', "Xaa", "Unknown Amino Acid"},
        {"AT", 'X', "Xaa", "Unknown Amino Acid"}, {"", 'X', "Xaa", "Unknown Amino Acid"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.codon);
        EXPECT_EQ(aaCode(c.codon), c.code);
        EXPECT_STREQ(aaAbriv(c.codon), c.abbrev);
        EXPECT_STREQ(aaName(c.codon), c.name);
    }
}

TEST_F(CodonTableTest, Translation) {
    // The string overload translates whole codons and drops a trailing partial one, so "ATGGC"
    // gives "M" and "AT" gives an empty result.
    EXPECT_EQ(dna2aa(std::string("ATGGCCTAA")), "MA*");
    EXPECT_EQ(dna2aa(std::string("ATGGC")), "M");
    EXPECT_EQ(dna2aa(std::string("AT")), "");

    // Aligned mode writes two dots after each amino acid, one character per base. Strand 1
    // translates the reverse complement, and in aligned mode it writes right to left under the
    // bases. Frame 1 skips one base, so TGA AAT gives "*N". Strand 2, frame 3, a range under one
    // codon, a negative start or an end past the text make the call return false.
    const struct {
        const char* dna;
        int first, last, strand, frame;
        bool aligned;
        bool ok;
        const char* out;
    } CASES[] = {
        {"ATGAAATAG", 0, 8, 0, 0, true, true, "M..K..*.."},
        {"ATGAAATAG", 0, 8, 0, 0, false, true, "MK*"},
        {"ATGAAATAG", 0, 8, 0, 1, false, true, "*N"},
        // Reverse strand of CTATTTCAT is ATGAAATAG.
        {"CTATTTCAT", 0, 8, 1, 0, false, true, "MK*"},
        {"CTATTTCAT", 0, 8, 1, 0, true, true, "..*..K..M"},
        {"ATGAAATAG", 4, 4, 0, 0, false, false, "unchanged"},
        {"ATGAAATAG", 0, 8, 2, 0, false, false, "unchanged"},
        {"ATGAAATAG", 0, 8, 0, 3, false, false, "unchanged"},
        {"ATGAAATAG", 7, 8, 0, 0, false, false, "unchanged"},
        {"ATGAAATAG", -3, 8, 0, 0, false, false, "unchanged"},
        {"CTATTTCAT", 0, 11, 1, 0, false, false, "unchanged"},  // mirrored start before the text
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::string(c.dna) + " frame " + std::to_string(c.frame) + " strand " + std::to_string(c.strand));
        // The buffer is preset to "unchanged" so that a failing call can be seen to leave it
        // untouched.
        stringbuffer out = sb("unchanged");
        EXPECT_EQ(dna2aa(sb(c.dna), out, c.first, c.last, static_cast<char>(c.strand), static_cast<char>(c.frame),
                         c.aligned),
                  c.ok);
        EXPECT_STREQ(out.c_str(), c.out);
    }
}

// On the forward strand a position maps to the first base of its codon counted from the anchor:
// with anchor 1, positions 7 and 8 both give 7. On strand 1 codons count down from the anchor, so
// 5 with anchor 10 gives 7. A position on the wrong side of the anchor, position 0, strand 2 or
// offset 3 gives -2.
TEST_F(CodonTableTest, CodonAnchors) {
    const struct {
        int pos, anchor, strand, offset, want;
    } CASES[] = {
        {7, 1, 0, 0, 7}, {8, 1, 0, 0, 7}, {1, 2, 0, 0, -2}, {6, 4, 0, 1, 6},  {5, 10, 1, 0, 7},
        {11, 10, 1, 0, -2}, {5, 10, 2, 0, -2}, {5, 10, 0, 3, -2}, {0, 1, 0, 0, -2}, {5, 1, 1, 2, -2},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.pos << " " << c.anchor << " " << c.strand << " " << c.offset);
        EXPECT_EQ(base2codonBasePos(c.pos, c.anchor, c.strand, c.offset), c.want);
    }
}

TEST_F(CodonTableTest, SelfTestListsEveryCodon) {
    testing::internal::CaptureStdout();
    aaTest();
    const std::string text = testing::internal::GetCapturedStdout();
    // rfind with position 0 only matches at the start, so this checks that the listing opens with
    // AAA and AAC in this format.
    EXPECT_EQ(text.rfind("AAA -> K Lys Lysine\nAAC -> N Asn Asparagine\n", 0), 0u);
    EXPECT_NE(text.find("\nTTT -> F Phe Phenylalanine\n -> X Xaa Unknown Amino Acid\n"), std::string::npos);
    EXPECT_NE(text.find("\naaaa -> K Lys Lysine\n"), std::string::npos);
}

namespace {
// Matches frame, start, end and start-codon count exactly; other OrfInfo fields are ignored.
bool hasOrf(const std::vector<OrfInfo>& orfs, int frame, int start, int end, int numStarts) {
    for (const auto& o : orfs)
        if (o.frame == frame && o.start == start && o.end == end && o.numStarts == numStarts) return true;
    return false;
}
}  // namespace

// Raising findOrfs' third argument from 0 to 9 drops the 9-base ORF. Reverse-strand ORFs get
// negative frames but forward coordinates: in "CTATTTCATGG" the ORF is frame -3, 0..8. In frame +1
// of the mixed text the stretches split at each stop: 0..2 runs to TAA with no start, 3..11 ends
// at TGA, and 12..20 reaches the frame end with two ATGs.
TEST_F(CodonTableTest, OrfsOnBothStrands) {
    std::vector<OrfInfo> orfs;
    stringbuffer seq = sb("ATGAAATAG");
    EXPECT_FALSE(findOrfs(seq, orfs, 0, 0));
    EXPECT_TRUE(hasOrf(orfs, +1, 0, 8, 1));
    orfs.clear();
    findOrfs(seq, orfs, 9, 0);
    EXPECT_FALSE(hasOrf(orfs, +1, 0, 8, 1));

    // The same ORF on the reverse strand, behind two stray bases.
    orfs.clear();
    stringbuffer rev = sb("CTATTTCATGG");
    findOrfs(rev, orfs, 0, 0);
    EXPECT_TRUE(hasOrf(orfs, -3, 0, 8, 1)) << orfs.size();

    // stop before the first start; two ORFs sharing a frame; an open end.
    orfs.clear();
    stringbuffer mixed = sb("TAAATGCCCTGAATGATGCCC");
    findOrfs(mixed, orfs, 0, 1);
    EXPECT_TRUE(hasOrf(orfs, +1, 0, 2, 0));    // frame beginning to the first stop
    EXPECT_TRUE(hasOrf(orfs, +1, 3, 11, 1));   // ATG CCC TGA
    EXPECT_TRUE(hasOrf(orfs, +1, 12, 20, 2));  // ATG ATG CCC to the frame end
    // With sort type 1 no record may sort before the one ahead of it, so the list is in start
    // order.
    for (size_t i = 1; i < orfs.size(); i++) EXPECT_FALSE(OrfInfoSortFn(1)(orfs[i], orfs[i - 1]));

    orfs.clear();
    stringbuffer two = sb("AT");
    EXPECT_FALSE(findOrfs(two, orfs, 0, 0));
    EXPECT_TRUE(orfs.empty());
    stringbuffer withN = sb("ATGNNNTAG");
    EXPECT_TRUE(findOrfs(withN, orfs, 0, 2));
}

// findOrfs keeps records already in the vector and sorts them together with its own. "CCCCCC" with
// argument 100 adds none, so the result is the four held records in sort order. Under type 2,
// 3..20 and 10..27 are both 17 long, and the one with 0 starts comes first. Sort type 3 exits with
// code 255 and an assertion message.
TEST_F(CodonTableTest, OrfSortTypesTakeInEarlierRecords) {
    auto orf = [](int start, int end, int numStarts) {
        OrfInfo o;
        o.start = start;
        o.end = end;
        o.numStarts = numStarts;
        o.frame = 1;
        return o;
    };
    const std::vector<OrfInfo> held = {orf(3, 20, 1), orf(0, 8, 2), orf(10, 27, 0), orf(0, 5, 1)};
    const struct {
        int sortType;
        std::vector<int> starts, ends;
    } CASES[] = {
        {1, {0, 0, 3, 10}, {5, 8, 20, 27}},  // start, then end
        {2, {10, 3, 0, 0}, {27, 20, 8, 5}},  // longest first, then fewer starts
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.sortType);
        std::vector<OrfInfo> orfs = held;
        stringbuffer seq = sb("CCCCCC");  // its own records are all too short
        findOrfs(seq, orfs, 100, c.sortType);
        ASSERT_EQ(orfs.size(), held.size());
        for (size_t i = 0; i < orfs.size(); i++) {
            EXPECT_EQ(orfs[i].start, c.starts[i]);
            EXPECT_EQ(orfs[i].end, c.ends[i]);
        }
    }
    EXPECT_EXIT(OrfInfoSortFn(3)(held[0], held[1]), testing::ExitedWithCode(255),
                testing::HasSubstr("Assertion:  false\n"));
}

TEST_F(CodonTableTest, OrfAlignmentPrint) {
    testsupport::TempDir dir;
    const std::string path = dir.file("orfs.txt");
    FILE* out = fopen(path.c_str(), "w");
    std::string name = "read1";
    stringbuffer seq = sb("ATGAAATAG");
    std::vector<OrfInfo> orfs(1);
    orfs[0].start = 0;
    orfs[0].end = 8;
    orfs[0].frame = 1;
    std::vector<std::string> proteins = {"MK*"};
    // Width 6 splits the 9 bases into two blocks. Each block prints the sequence line with 1-based
    // first and last positions, then one line per ORF labelled frame:start..end, 0..8 showing as
    // 1..9, with amino-acid numbers 1..2 and then 3..3. Dashes separate the blocks and a line of
    // equals signs closes the output.
    printOrfAlign(out, name, seq, orfs, proteins, 6);
    fclose(out);
    EXPECT_EQ(testsupport::readFile(path),
              "read1           1 ATGAAA 6\n"
              "+1:1..9         1 M..K.. 2\n"
              "---------------\n"
              "read1           7 TAG 9\n"
              "+1:1..9         3 *.. 3\n"
              "===============\n");
}

TEST_F(CodonTableTest, OrfAlignmentPrintMarksTheLongestAndReadsReverseFromTheEnd) {
    testsupport::TempDir dir;
    const std::string path = dir.file("orfs.txt");
    FILE* out = fopen(path.c_str(), "w");
    std::string name = "read1";
    stringbuffer seq = sb("ATGAAATAGCTATTTCAT");  // MK* forward, then MK* on the reverse strand
    std::vector<OrfInfo> orfs(2);
    orfs[0].start = 0;
    orfs[0].end = 8;
    orfs[0].frame = 1;
    orfs[1].start = 9;
    orfs[1].end = 17;
    orfs[1].frame = -1;
    std::vector<std::string> proteins = {"MK*", "MK*"};
    // The -1 ORF's M comes from its last bases, so its numbers fall from 3 in the first block to
    // 1. Columns outside an ORF are printed blank.
    printOrfAlign(out, name, seq, orfs, proteins, 12);
    fclose(out);
    // Equal lengths: the first is marked. Numbers are two digits wide (length 18).
    EXPECT_EQ(testsupport::readFile(path),
              "read1            1 ATGAAATAGCTA 12\n"
              "+1:1..9*         1 M..K..*..     3\n"
              "-1:10..18        3          ..*  3\n"
              "---------------\n"
              "read1           13 TTTCAT 18\n"
              "-1:10..18        2 ..K..M  1\n"
              "===============\n");
}
