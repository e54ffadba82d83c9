/*
 * Tests how SequenceAnnotator reads targeted regions. The option is either an "accno:start-end"
 * string or a file whose lines hold such strings, tab-separated accno/start/end/name lines, or
 * nine-column lines with an NGS source and the primary_target_region type. Each test builds an
 * annotator over named reference sequences with annottest::Project, then compares the regions
 * stored per sequence, the log line with region and base counts, and any warnings on stderr.
 * Failures that end the process exit with code 255.
 */
#include <gtest/gtest.h>

#include "AnnotTestSupport.h"

namespace {

using annottest::Project;
using testing::ExitedWithCode;
typedef std::vector<std::string> Lines;
const int INTNULL = SequenceAnnotator::INTNULL;

// The targeted regions of one sequence, in the text form annottest::describe gives them.
Lines targets(SequenceAnnotator& a, int seqId) {
    return annottest::describe(*a.getAnnotatedSequence(seqId)->targetedRegions);
}

TEST(TargetedRegionsTest, ParsesRegionStrings) {
    Project p;
    auto a = p.annotator({{"chr1", 1000}, {"a:b", 1000}});
    const struct {
        const char* text;
        bool ok;
        const char* accno;
        unsigned start, end;
        int seqId;
    } CASES[] = {
        {"chr1:100-200", true, "chr1", 100, 200, 0},
        {"CHR1:200-100", true, "CHR1", 200, 100, 0},
        {"a:b:5-10", true, "a:b", 5, 10, 1},
        {"x-y:1-2", true, "x-y", 1, 2, INTNULL},
        {"chr1:-200", false, "", 0, 0, 0},
        {":100-200", false, "", 0, 0, 0},
        {"chr1:100-", false, "", 0, 0, 0},
        {"chr1:100-200x", false, "", 0, 0, 0},
        {"chr1:100-200\r", false, "", 0, 0, 0},
        {"100-200", false, "", 0, 0, 0},
        {"", false, "", 0, 0, 0},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.text);
        // Preset to 77, so a result of 0 or INTNULL shows that the parser wrote it.
        int seqId = 77;
        unsigned start = 0, end = 0;
        std::string accno;
        ASSERT_EQ(a->parseRegionString(c.text, seqId, start, end, accno), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(accno, c.accno);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(seqId, c.seqId);
    }
    int seqId;
    unsigned start, end;
    std::string accno;
    // 994 + 6 = 1000 characters are refused and 999 are accepted.
    EXPECT_FALSE(a->parseRegionString((std::string(994, 'c') + ":1-100").c_str(), seqId, start, end, accno));
    EXPECT_TRUE(a->parseRegionString((std::string(993, 'c') + ":1-100").c_str(), seqId, start, end, accno));
}

TEST(TargetedRegionsTest, OptionStringGivesOneRegion) {
    for (const char* option : {"chr1:100-200", "chr1:200-100"}) {
        SCOPED_TRACE(option);
        Project p;
        auto a = p.annotator({{"chr1", 1000}});
        EXPECT_TRUE(a->readTargetedRegionsOption(option));
        // The reversed string is stored with start below end. The log counts 200 − 100 + 1 = 101
        // bases, so the end is inclusive.
        EXPECT_EQ(targets(*a, 0), Lines{"0 100 200 0 0 10 ;;;;;"});
        EXPECT_EQ(p.log.str(), "  -> 1 targeted region, 101 total bases.\n");
    }
}

TEST(TargetedRegionsTest, FileOfMixedForms) {
    Project p;
    auto a = p.annotator({{"chr1", 1000}, {"chr2", 1000}});
    const std::string path = p.file("targets.txt",
                                     "# targets\n"
                                     "\n"
                                     "   chr1:100-200\n"
                                     "chr2\t50\t60\tname\n"
                                     "chr1\tNGS\tprimary_target_region\t300\t400\t.\t+\t.\tID=x\n"
                                     "chr1\tNGS\texon\t500\t600\t.\t+\t.\n"
                                     "chr2\tNGS\tprimary_target_region\t1\t2\t.\t+\t.\tName=chr9:5-10\n"
                                     "chr2\t7\t9\n"
                                     "chr1\tOTHER\tprimary_target_region\t1\t2\t.\t+\t.\n"
                                     "chr1:700-800\r\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(a->readTargetedRegionsOption(path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning:  Unknown line format in targeted regions file:  " + path + ", line #8.  Skipping...\n" +
                  "Warning:  Unknown line format in targeted regions file:  " + path + ", line #9.  Skipping...\n" +
                  "Warning:  Unknown line format in targeted regions file:  " + path + ", line #10.  Skipping...\n");
    EXPECT_EQ(targets(*a, 0), (Lines{"0 100 200 0 0 10 ;;;;;", "0 300 400 0 0 10 ;;;;;"}));
    // chr2's regions come back ordered by start, not in file order.
    EXPECT_EQ(targets(*a, 1), (Lines{"1 1 2 0 0 10 ;;;;;", "1 50 60 0 0 10 ;;;;;"}));
    // 101 + 11 + 101 + 2 = 215 bases over 4 regions.
    EXPECT_EQ(p.log.str(), "  -> 4 targeted regions, 215 total bases.\n");
    EXPECT_FALSE(a->isFileOpen());
}

TEST(TargetedRegionsTest, ManyFaultyLinesWarnElevenTimes) {
    Project p;
    auto a = p.annotator({{"chr1", 1000}});
    std::string text;
    for (int i = 0; i < 12; ++i) text += "bad line\n";
    text += "chr1:1-10\n";
    const std::string path = p.file("t.txt", text);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(a->readTargetedRegionsOption(path));
    const std::string err = testing::internal::GetCapturedStderr();
    std::string expected;
    for (int i = 1; i <= 10; ++i)
        expected += "Warning:  Unknown line format in targeted regions file:  " + path + ", line #" +
                    std::to_string(i) + ".  Skipping...\n";
    expected += "Warning:  Targeted regions file contains many lines with unknown formatting.\n";
    EXPECT_EQ(err, expected);
    EXPECT_EQ(targets(*a, 0), Lines{"0 1 10 0 0 10 ;;;;;"});
}

TEST(TargetedRegionsDeathTest, EndsTheProcess) {
    Project p;
    const std::string unknown = p.file("unknown.txt", "chrZ:1-5\nchr1:1-5\nchrA\t1\t5\tx\nchrZ:6-9\n");
    const std::string comments = p.file("comments.txt", "# one\n  # two\n\n");
    const struct {
        std::string option;
        std::string message;
    } CASES[] = {
        {"chr1:-200", "Error:  Option does not match existing file or 'accno:#-#' string:  chr1:-200\n"},
        {"chr1:100-200x", "Error:  Option does not match existing file or 'accno:#-#' string:  chr1:100-200x\n"},
        {"chr7:1-2", "Error:  Unknown reference accno in region file/string:  chr7\n"},
        {unknown,
         "Error:  Unknown reference accno in region file/string:  chrA\n"
         "Error:  Unknown reference accno in region file/string:  chrZ\n"},
        {comments, "Error:  No targeted regions found in file/string:  " + comments + "\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.option);
        // Each case gets a fresh annotator that knows only chr1.
        auto a = p.annotator({{"chr1", 1000}});
        EXPECT_EXIT(a->readTargetedRegionsOption(c.option), ExitedWithCode(255), annottest::literal(c.message));
    }
}

}  // namespace
