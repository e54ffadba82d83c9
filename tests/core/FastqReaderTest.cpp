/*
 * Checks FastqReader on files written to a temporary directory. It covers quality-character
 * decoding under two score types, sequential reads that return each record's offset and size, and
 * re-reads by those pairs from the file or from a caller's buffer. It also covers the format
 * errors that end the process with status 255. A sequential read needs one sequence line and one
 * quality line per record, while a positioned read accepts bases split over several lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FastqReader.h"
#include "InputFile.h"
#include "Sequence.h"
#include "ReadTestSupport.h"
#include "TestSupport.h"

namespace {

using ::testing::ExitedWithCode;
using testsupport::TempDir;
using testsupport::writeFile;

// Writes reads.fastq into its own temporary directory and opens it with the given score type. The
// InputFile is deleted in the destructor body, before the directory member is destroyed.
struct File {
    TempDir dir;
    std::string path;
    InputFile* input;
    File(const std::string& text, InputFile::FastqScoreType type = InputFile::STANDARD_SCORES) {
        path = dir.file("reads.fastq");
        writeFile(path, text);
        input = new InputFile(false, path, InputFile::FASTQ_FILE, type, InputFile::GENERAL_ACCNO, false);
    }
    ~File() { delete input; }
};

TEST(FastqReader, QualityEncodings) {
    // Under standard scores '!' (33) is 0 and 'I' (73) is 40, yet '~' (126) gives 64 rather than
    // 93. Under Illumina scores '@' (64) is 0, '5' below it gives 0, and '~' gives 62. The third
    // case yields two scores because blanks and the carriage return are passed over.
    const struct {
        InputFile::FastqScoreType type;
        const char* chars;
        std::vector<int> scores;
    } CASES[] = {
        {InputFile::STANDARD_SCORES, "!I5~", {0, 40, 20, 64}},
        {InputFile::ILLUMINA_SCORES, "@h5~", {0, 40, 0, 62}},
        {InputFile::STANDARD_SCORES, " ! I\r", {0, 40}},  // blanks and carriage return skipped
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.chars);
        // One base per expected score keeps the record's lengths in step.
        std::string bases(c.scores.size(), 'A');
        File f("@r\n" + bases + "\n+\n" + c.chars + "\n", c.type);
        FastqReader reader(f.input, 0, 0);
        Sequence seq;
        reader.readNextAndTell(&seq, nullptr, nullptr, true, false);
        EXPECT_EQ(quals(seq), c.scores);
    }
}

TEST(FastqReader, SequentialPassAndReReadByOffsetAgree) {
    const std::string text =
        "@r1 some description\nacgtNx.9\n+r1\nIIII!!!\n"  // qualities one short
        "@r2\nGGGG\n+\n@@@@\n"                            // quality line starting with "@"
        "@r3\nTTA\n+\n#$%";                               // no final newline
    File f(text);
    FastqReader reader(f.input, 0, 0);
    // r1's eight-character line acgtNx.9 leaves six stored bases, ACGTNN, while all seven quality
    // characters are kept. '@' decodes to 31, and '#', '$' and '%' decode to 2, 3 and 4.
    struct Expect {
        const char* accno;
        const char* bases;
        std::vector<int> quals;
    } EXPECT[] = {{"r1", "ACGTNN", {40, 40, 40, 40, 0, 0, 0}}, {"r2", "GGGG", {31, 31, 31, 31}}, {"r3", "TTA", {2, 3, 4}}};
    std::vector<std::pair<uint64_t, uint64_t> > tells;
    testing::internal::CaptureStderr();
    for (const auto& e : EXPECT) {
        SCOPED_TRACE(e.accno);
        ASSERT_FALSE(reader.isEof());
        Sequence seq;
        tells.push_back(reader.readNextAndTell(&seq, nullptr, nullptr, true, false));
        EXPECT_STREQ(seq.accno.getText(), e.accno);
        EXPECT_EQ(storedBases(seq), e.bases);
        EXPECT_EQ(quals(seq), e.quals);
    }
    // The reader keeps the scores as given, silently: a count that differs
    // from the bases is for the read store to judge and report, once.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(reader.isEof());
    size_t r2 = text.find("@r2"), r3 = text.find("@r3");
    // Each tell is {offset, size}. The size runs to the next '@' header, and for r3 to the end of
    // the text, since no newline closes it.
    EXPECT_EQ(tells, (std::vector<std::pair<uint64_t, uint64_t> >{{0, r2}, {r2, r3 - r2}, {r3, text.size() - r3}}));

    for (int i : {2, 0, 1}) {
        SCOPED_TRACE(i);
        Sequence seq;
        reader.readSequence(&seq, tells[i].first, tells[i].second, true, true);
        EXPECT_STREQ(seq.accno.getText(), EXPECT[i].accno);
        EXPECT_EQ(storedBases(seq), EXPECT[i].bases);
        EXPECT_EQ(quals(seq), EXPECT[i].quals);
        // From a caller's buffer as well.
        Sequence again;
        std::string bytes = text.substr(tells[i].first, tells[i].second);
        // Offset 0 here counts from the start of the copied bytes of that one record.
        reader.readSequence(&again, 0, tells[i].second, false, true, (const unsigned char*)bytes.c_str());
        EXPECT_STREQ(again.accno.getText(), EXPECT[i].accno);
        EXPECT_EQ(quals(again), EXPECT[i].quals);
    }
}

TEST(FastqReader, RandomAccessReadsBasesOverSeveralLinesAndLargeRecords) {
    File f("@a\nAC\nGT\n+\nIIII\n");
    FastqReader reader(f.input, 0, 0);
    Sequence seq;
    // 16 bytes is the whole file. Read by position, AC and GT on two lines join into ACGT, whereas
    // a sequential read rejects this layout.
    reader.readSequence(&seq, 0, 16, true, true);
    EXPECT_EQ(storedBases(seq), "ACGT");
    EXPECT_EQ(quals(seq), (std::vector<int>{40, 40, 40, 40}));

    // Beyond the 100,100-byte buffer, which grows instead of overflowing.
    std::string big(120000, 'G');
    std::string q(120000, 'I');
    File g("@big\n" + big + "\n+\n" + q + "\n");
    FastqReader bigReader(g.input, 0, 0);
    Sequence one;
    auto tell = bigReader.readNextAndTell(&one, nullptr, nullptr, true, false);
    Sequence two;
    // The size from the sequential tell drives the positioned read of a record over 240,000 bytes.
    bigReader.readSequence(&two, tell.first, tell.second, true, true);
    EXPECT_EQ(two.bases.getLength(), 120000);
    EXPECT_EQ(two.numQualityScores, 120000);
}

// Each sequential case dies on its first record, and '(' and '+' are escaped for the regular
// expression. A blank first line, a FASTA header and an empty file all fail the same '@' check.
TEST(FastqReaderDeathTest, FormatErrors) {
    const struct {
        const char* fault;
        const char* text;
        const char* message;
    } CASES[] = {
        {"blank first line", "\n@a\nA\n+\nI\n", "Error:  Invalid fastq file format \\(no beginning '@' found in file\\):  .*reads.fastq\n"},
        {"fasta file", ">a\nA\n", "Error:  Invalid fastq file format \\(no beginning '@' found in file\\):  .*reads.fastq\n"},
        {"empty file", "", "Error:  Invalid fastq file format \\(no beginning '@' found in file\\):  .*reads.fastq\n"},
        {"sequence line is a header", "@a\n+\nI\n", "Error:  Invalid fastq file format \\(sequence line began with '\\+' for entry\\):  @a\n"},
        {"sequence on two lines", "@a\nAC\nGT\n+\nIIII\n", "Error:  Invalid fastq file format \\('\\+' line not found as third line of entry\\):  @a\n"},
        {"quality on two lines", "@a\nAC\n+\nI\nI\n", "Error:  Invalid fastq file format \\(multiple lines used in entry\\):  @a\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.fault);
        File f(c.text);
        EXPECT_EXIT(
            {
                FastqReader reader(f.input, 0, 0);
                Sequence seq;
                reader.readNextAndTell(&seq, nullptr, nullptr, true, false);
                exit(0);
            },
            ExitedWithCode(255), c.message);
    }
    File f("@a\nAC\n+\nII\n");
    // Six bytes cover only "@a\nAC\n", stopping before the '+' line, and the error names offset 0.
    EXPECT_EXIT(
        {
            FastqReader reader(f.input, 0, 0);
            Sequence seq;
            reader.readSequence(&seq, 0, 6, true, true);  // cut before the "+" line
        },
        ExitedWithCode(255), "Error:  Invalid fastq file format \\('\\+' line not found in entry at offset 0\\):  @a\n");
    // The file is 11 bytes, so offset 5 with size 8 runs past its end.
    EXPECT_EXIT(
        {
            FastqReader reader(f.input, 0, 0);
            Sequence seq;
            reader.readSequence(&seq, 5, 8, true, true);
        },
        ExitedWithCode(255), "Error:  Unable to read Fastq entry.\n");
}

TEST(FastqReader, EmptySequenceWarnsWithItsOwnText) {
    File f("@a\n\n+\n\n@b\nA\n+\nI\n");
    FastqReader reader(f.input, 0, 0);
    Sequence seq;
    testing::internal::CaptureStderr();
    reader.readNextAndTell(&seq, nullptr, nullptr, true, false);
    // Despite the Error prefix the reader carries on, and the next call returns record b.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error:  Invalid fastq file format (no sequence for description):  @a\n");
    reader.readNextAndTell(&seq, nullptr, nullptr, true, false);
    EXPECT_STREQ(seq.accno.getText(), "b");
}

}  // namespace

namespace {

TEST(FastqReader, EmptyFileIsAtItsEndBeforeAnyRead) {
    File f("");
    FastqReader reader(f.input, 0, 0);
    // isEof is true before any read.
    EXPECT_TRUE(reader.isEof());
}

}  // namespace
