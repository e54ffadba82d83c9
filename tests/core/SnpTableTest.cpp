/*
 * Tests readGoldenPathSnpFile, which reads tab-separated SNP lines into the variation regions of
 * the annotator's sequences. The snp helper builds lines, and the tests compare the rendered
 * regions, the warnings on stderr and the summary in the project log. The cases cover field
 * counts, coordinate edge cases, the strand, unknown chromosomes, the cap on warnings, targeted
 * regions and files cut at every byte.
 */
#include <gtest/gtest.h>

#include "AnnotTestSupport.h"

namespace {

using annottest::Project;
typedef std::vector<std::string> Lines;

// A SNP line of `fields` fields; fields 1 to 9 as given, the rest filler.
std::string snp(const std::string& chrom, const std::string& start, const std::string& end, const std::string& name,
                const std::string& strand, const std::string& refAllele, const std::string& observed,
                int fields = 18) {
    // Fields are a constant, chrom, start, end, name, "0", strand, "A", refAllele and observed;
    // filler pads the line, and resize cuts it when fields is below 10.
    std::vector<std::string> cols = {"585", chrom, start, end, name, "0", strand, "A", refAllele, observed};
    while ((int)cols.size() < fields) cols.push_back("f" + std::to_string(cols.size()));
    cols.resize((size_t)fields);
    std::string text;
    for (size_t i = 0; i < cols.size(); ++i) text += (i ? "\t" : "") + cols[i];
    return text + "\n";
}

std::string lineWarning(const std::string& path, int lineNo) {
    return "Warning:  Unknown line format in snp annotation file:  " + path + ", line #" + std::to_string(lineNo) +
           ".  Skipping...\n";
}

// Each line is the sequence index, the 1-based position twice, a strand flag, two further fields,
// and then name;ref;observed.
Lines variations(SequenceAnnotator& a, int seqId) {
    return annottest::describe(*a.getAnnotatedSequence(seqId)->variationRegions);
}

// The 0-based start 1000 becomes position 1001, as does the insertion with equal start and end. On
// the '-' strand, A/G is complemented to T/C while the reference stays A. Text after ';' in
// observed is cut. chrUnknown is skipped, giving 4 of 5. The capacity shows the storage fitted to
// the 2 regions.
TEST(SnpTableTest, BothWidthsAndTheCoordinateCases) {
    Project p;
    auto a = p.annotator({{"chr1", 5000}, {"chr2", 5000}});
    const std::string path = p.file(
        "snp.txt", "# comment\n" + snp("chr1", "1000", "1001", "rs1", "+", "A", "A/G") +
                       snp("chr1", "1000", "1000", "rs2", "+", "-", "-/AT", 26) +
                       snp("chr2", "10", "11", "rs3", "-", "A", "A/G") +
                       snp("chr2", "20", "21", "rs4", "+", "C", "C/T;x,y") +
                       snp("chrUnknown", "1", "2", "rs5", "+", "C", "C/T"));
    EXPECT_TRUE(a->readGoldenPathSnpFile(path));
    EXPECT_EQ(variations(*a, 0), (Lines{"0 1001 1001 0 0 20 rs1;A;A/G", "0 1001 1001 0 0 20 rs2;-;-/AT"}));
    EXPECT_EQ(variations(*a, 1), (Lines{"1 11 11 1 0 20 rs3;A;T/C", "1 21 21 0 0 20 rs4;C;C/T"}));
    EXPECT_NE(p.log.str().find("\r  -> 4 of 5 SNPs.\n"), std::string::npos);
    EXPECT_EQ(a->getAnnotatedSequence(0)->variationRegions->capacity(), 2u);
    EXPECT_FALSE(a->isFileOpen());
}

// Lines of 17, 19 and 25 fields are warned, while 18 fields with an empty last field pass. A
// non-numeric start and an end before the start are also warned, and the final tab-only line draws
// no warning. With faulty lines present, the call returns false and no SNP summary is logged.
TEST(SnpTableTest, FieldCountsAndFaultyLines) {
    Project p;
    auto a = p.annotator({{"chr1", 5000}});
    std::string trailingTab = snp("chr1", "5", "6", "rs9", "+", "A", "A/G", 17);
    // The tab goes before the newline.
    trailingTab.insert(trailingTab.size() - 1, "\t");  // 18 fields, the last one empty
    const std::string path =
        p.file("snp.txt", snp("chr1", "1", "2", "r17", "+", "A", "A/G", 17) +
                              snp("chr1", "1", "2", "r19", "+", "A", "A/G", 19) +
                              snp("chr1", "1", "2", "r25", "+", "A", "A/G", 25) + trailingTab +
                              snp("chr1", "x", "2", "rx", "+", "A", "A/G") +
                              snp("chr1", "1001", "1000", "rback", "+", "A", "A/G") + "\t\t\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(a->readGoldenPathSnpFile(path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), lineWarning(path, 1) + lineWarning(path, 2) +
                                                          lineWarning(path, 3) + lineWarning(path, 5) +
                                                          lineWarning(path, 6));
    EXPECT_EQ(variations(*a, 0), Lines{"0 6 6 0 0 20 rs9;A;A/G"});
    EXPECT_EQ(p.log.str().find("SNPs"), std::string::npos);
}

// "%u" reads "-1" as the largest number, whose 1-based position wraps to 0.
TEST(SnpTableTest, StartWithoutA1BasedPositionIsFaulty) {
    Project p;
    auto a = p.annotator({{"chr1", 5000}});
    // rs1 and rs2 fail, while the largest start that still has a 1-based position, rs3, is kept at
    // 4294967295.
    const std::string path = p.file("snp.txt", snp("chr1", "-1", "4294967295", "rs1", "+", "A", "A/G") +
                                                   snp("chr1", "4294967295", "0", "rs2", "+", "A", "A/G") +
                                                   snp("chr1", "4294967294", "4294967295", "rs3", "+", "A", "A/G"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(a->readGoldenPathSnpFile(path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), lineWarning(path, 1) + lineWarning(path, 2));
    EXPECT_EQ(variations(*a, 0), Lines{"0 4294967295 4294967295 0 0 20 rs3;A;A/G"});
}

// The first 10 faulty lines are warned one by one, then one summary warning replaces the rest, and
// the valid line after them is still read.
TEST(SnpTableTest, ElevenFaultyLinesAndReadingGoesOn) {
    Project p;
    auto a = p.annotator({{"chr1", 5000}});
    std::string text;
    for (int i = 0; i < 12; ++i) text += "bad\tline\n";
    text += snp("chr1", "1", "2", "rs1", "+", "A", "A/G");
    const std::string path = p.file("snp.txt", text);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(a->readGoldenPathSnpFile(path));
    std::string expected;
    for (int i = 1; i <= 10; ++i) expected += lineWarning(path, i);
    expected += "Warning:  Snp annotation file contains many lines with unknown formatting.\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    EXPECT_EQ(variations(*a, 0).size(), 1u);
}

// The targets cover chr1:100-200. The 99..100 SNP lands at position 100 and is kept, while
// 200..201 lands at 201 and is dropped. The insertion at 150 becomes 151 and is kept. A missing
// file returns false.
TEST(SnpTableTest, TargetsKeepOnlyTouchingSnps) {
    Project p;
    p.ctx.targetedRegionFile = "targets";
    auto a = p.annotator({{"chr1", 5000}});
    a->readTargetedRegionsOption("chr1:100-200");
    EXPECT_TRUE(a->readGoldenPathSnpFile(p.file("snp.txt", snp("chr1", "99", "100", "in", "+", "A", "A/G") +
                                                               snp("chr1", "200", "201", "out", "+", "A", "A/G") +
                                                               snp("chr1", "150", "150", "ins", "+", "-", "-/A"))));
    EXPECT_EQ(variations(*a, 0), (Lines{"0 100 100 0 0 20 in;A;A/G", "0 151 151 0 0 20 ins;-;-/A"}));
    EXPECT_NE(p.log.str().find("\r  -> 2 of 3 SNPs.\n"), std::string::npos);
    EXPECT_FALSE(a->readGoldenPathSnpFile(p.tmp.file("missing")));
}

TEST(SnpTableTest, EveryCutOfATableReadsSafely) {
    Project p;
    const std::string text = snp("chr1", "1000", "1001", "rs1", "-", "A", "A/G") +
                             snp("chr1", "7", "7", "rs2", "+", "-", "-/AT", 26);
    // Every prefix, from empty to the whole text, must leave the file closed and give at most the
    // 2 full SNPs; warnings are captured only to discard them.
    for (size_t n = 0; n <= text.size(); ++n) {
        auto a = p.annotator({{"chr1", 5000}});
        testing::internal::CaptureStderr();
        a->readGoldenPathSnpFile(p.file("cut.txt", text.substr(0, n)));
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(a->isFileOpen());
        EXPECT_LE(variations(*a, 0).size(), 2u);
    }
}

}  // namespace
