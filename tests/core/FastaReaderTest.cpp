/*
 * Checks FastaReader against FASTA files, with an optional sibling quality file, written into a
 * temporary directory. Each test builds a fixture, opens a reader on its InputFile, and checks
 * accessions, stored bases, scores, description annotations and stderr text. The sequential pass
 * keeps the offsets that readNextAndTell and readNextQualAndTell return; readSequence, readScores
 * and readSeqAndTell are then given those offsets and sizes and must give the same records. Death
 * tests run the reader in a child process and expect exit status 255 and a message matched as a
 * regular expression.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FastaReader.h"
#include "InputFile.h"
#include "Sequence.h"
#include "ReadTestSupport.h"
#include "TestSupport.h"

namespace {

using ::testing::ExitedWithCode;
using testsupport::TempDir;
using testsupport::writeFile;

// Owns a temporary directory holding reads.fna and, when qual is non-empty, reads.qual beside it;
// the sequential-pass test asserts hasQual after writing both. The destructor body deletes the
// InputFile before the members are destroyed, so the input goes before the directory is removed.
struct Files {
    TempDir dir;
    std::string fasta;
    InputFile* input = nullptr;
    Files(const std::string& fa, const std::string& qual = "") {
        fasta = dir.file("reads.fna");
        writeFile(fasta, fa);
        if (!qual.empty()) writeFile(dir.file("reads.qual"), qual);
        input = new InputFile(false, fasta, InputFile::FASTA_FILE, InputFile::STANDARD_SCORES,
                              InputFile::GENERAL_ACCNO, false);
    }
    ~Files() { delete input; }
};

// The junk line ahead of the first '>' is skipped. r1 spans two lines mixing lowercase and
// non-base characters, r2 has a description but no bases, r3 has padded annotations, and the text
// ends without a newline.
const char* FASTA =
    "junk before the first record\n"
    ">r1 trim=2-5 dir=rev\n"
    "acGTt\n"
    "N-*.9x\n"
    "\n"
    ">r2\n"
    ">r3   library=L1  template=T7 \n"
    "GGCC";
// r1's seven scores span two lines and match its seven stored bases; r2 has none, and r3 has four
// for GGCC.
const char* QUAL =
    ">r1\n"
    "10 20 30\n40 5 6 7\n"
    ">r2\n"
    ">r3\n"
    "1 2 3 4";

TEST(FastaReader, SequentialPassAndReReadByOffsetAgree) {
    Files f(FASTA, QUAL);
    ASSERT_TRUE(f.input->hasQual());
    FastaReader reader(f.input, 0, 0);
    std::string text = FASTA;
    std::string qualText = QUAL;
    struct Expect {
        const char* accno;
        const char* bases;
        std::vector<int> quals;
    } EXPECT[] = {{"r1", "ACGTTNN", {10, 20, 30, 40, 5, 6, 7}}, {"r2", "", {}}, {"r3", "GGCC", {1, 2, 3, 4}}};
    std::vector<uint64_t> offsets, qualOffsets;
    testing::internal::CaptureStderr();
    for (const auto& e : EXPECT) {
        SCOPED_TRACE(e.accno);
        ASSERT_FALSE(reader.isEof());
        Sequence seq;
        // Each returned offset is where that record's '>' starts, so r1's lies past the junk line;
        // the checks after the loop compare them with text.find.
        offsets.push_back(reader.readNextAndTell(&seq, nullptr, nullptr, true, false));
        // The second argument is false only for r2, the record with neither bases nor scores.
        qualOffsets.push_back(reader.readNextQualAndTell(&seq, e.accno != std::string("r2")));
        EXPECT_STREQ(seq.accno.getText(), e.accno);
        EXPECT_EQ(storedBases(seq), e.bases);
        EXPECT_EQ(quals(seq), e.quals);
    }
    std::string err = testing::internal::GetCapturedStderr();
    // The warning for r2 is the only stderr output of the pass; the missing sequence does not stop
    // it, and r3 is still read.
    EXPECT_EQ(err, "Warning:  Invalid fasta file format (no sequence for description):  >r2\n");
    EXPECT_TRUE(reader.isEof());
    EXPECT_TRUE(reader.isQualEof());
    EXPECT_EQ(offsets, (std::vector<uint64_t>{text.find(">r1"), text.find(">r2"), text.find(">r3")}));
    // The first quality offset is 0 because QUAL begins with its first record.
    EXPECT_EQ(qualOffsets, (std::vector<uint64_t>{0, qualText.find(">r2"), qualText.find(">r3")}));

    // Each record again by offset and size, in any order, as single-read access does.
    offsets.push_back(text.size());
    // With the file sizes appended as end markers, offsets[i + 1] - offsets[i] gives each record's
    // byte size, the last one included.
    qualOffsets.push_back(qualText.size());
    // Reading r3 before r1 shows that positioned reads do not depend on where the sequential pass
    // left the reader.
    for (int i : {2, 0}) {
        SCOPED_TRACE(i);
        Sequence seq;
        reader.readSequence(&seq, offsets[i], offsets[i + 1] - offsets[i], true);
        reader.readScores(&seq, qualOffsets[i], qualOffsets[i + 1] - qualOffsets[i]);
        EXPECT_STREQ(seq.accno.getText(), EXPECT[i].accno);
        EXPECT_EQ(storedBases(seq), EXPECT[i].bases);
        EXPECT_EQ(quals(seq), EXPECT[i].quals);
        // Although r1 carries trim=2-5, a read by offset leaves trimStart 0 and the length equal
        // to all stored bases, so the trim annotation is not applied here.
        EXPECT_EQ(seq.trimStart, 0);
        EXPECT_EQ(seq.length, (int)std::string(EXPECT[i].bases).size());
    }
    // Seek-and-parse fallback (size unknown) gives the same.
    Sequence seq;
    // Size 0 for both the sequence and the quality entry, so the reader must find each record's
    // end itself; r1's dir=rev still comes back as 'R'.
    reader.readSeqAndTell(offsets[0], 0, qualOffsets[0], 0, &seq, nullptr, true, false);
    EXPECT_EQ(storedBases(seq), "ACGTTNN");
    EXPECT_EQ(quals(seq), EXPECT[0].quals);
    ASSERT_NE(seq.seqAnnot, nullptr);
    EXPECT_EQ(seq.seqAnnot->dir, 'R');

    // A record from a caller's text, then from the file again.
    Sequence fromText;
    // Parsing stops at the next '>', so only record x is taken from the supplied text, and the
    // value returned is the offset passed in.
    EXPECT_EQ(reader.readSeqAndTell(0, 0, &fromText, nullptr, true, false, (const unsigned char*)">x y\nAC\n>z\n"), 0u);
    EXPECT_STREQ(fromText.accno.getText(), "x");
    EXPECT_EQ(storedBases(fromText), "AC");
    Sequence fromFile;
    // The same reader still reads from its file afterwards and returns the offset it was given.
    EXPECT_EQ(reader.readSeqAndTell(offsets[2], 0, &fromFile, nullptr, true, false), offsets[2]);
    EXPECT_EQ(storedBases(fromFile), "GGCC");
}

TEST(FastaReader, UpperCaseRuns) {
    Files f(">a\nacGTTa\nGGa\nTT\n");
    FastaReader reader(f.input, 0, 0);
    std::vector<std::pair<int, int> > runs;
    stringbuffer bases;
    Sequence seq;
    // With a buffer and a runs vector passed, the bases go to the buffer uppercased, and each
    // stretch that was uppercase in the file is recorded as 1-based inclusive positions. In
    // acGTTaGGaTT, GTT at 0-based 2..4 becomes {3, 5}, GG at 6..7 becomes {7, 8}, and TT at 9..10
    // becomes {10, 11}.
    reader.readNextAndTell(&seq, &bases, &runs, true, false);
    EXPECT_STREQ(bases.getText(), "ACGTTAGGATT");
    EXPECT_EQ(seq.bases.getLength(), 0);  // bases went to the buffer
    EXPECT_EQ(runs, (std::vector<std::pair<int, int> >{{3, 5}, {7, 8}, {10, 11}}));
}

TEST(FastaReader, DescriptionAnnotations) {
    // Fields left unset read -2, or 0xFF for dir, and warning is a printf format whose %s is the
    // FASTA path. The body is 120 A's, so trim=5-500 clamps trimRight to 120 and, in strict mode
    // only, gives trimStart 4 and length 116 (positions 5 to 120); trim=3 gives 2 and 118.
    // Non-strict cases parse the same values but print nothing and keep length 120.
    const struct {
        const char* line;
        bool strict;
        int trimLeft, trimRight;
        char dir;
        int scfpoints;
        const char* extra;
        int trimStart, length;  // clip points applied in strict mode
        const char* warning;
    } CASES[] = {
        {">a trim=0-0", true, 1, 120, (char)0xFF, -2, "trim=0-0", 0, 120, ""},
        {">a trim=5-500 dir=forward", true, 5, 120, 'F', -2, "trim=5-500 dir=forward", 4, 116,
         "Warning:  End trim point 500 for sequence a is longer than its length 120, in file:  %s\n"},
        {">a trim=5-500", false, 5, 120, (char)0xFF, -2, "trim=5-500", 0, 120, ""},
        {">a\tdir=Reverse scfpoints=42x  ", true, -2, -2, 'R', 42, "dir=Reverse scfpoints=42x", 0, 120, ""},
        {">a dir=x", true, -2, -2, (char)0xFF, -2, "dir=x", 0, 120,
         "Warning: Unknown value 'x' appears in 'dir' annotation for accno 'a' in file: %s\n"},
        {">a dir=x", false, -2, -2, (char)0xFF, -2, "dir=x", 0, 120, ""},
        {">a scfpoints=q", true, -2, -2, (char)0xFF, 0, "scfpoints=q", 0, 120,
         "Warning: Non-digit character 'q' appears in 'scfpoints' annotation for accno 'a' in file: %s\n"},
        {">a phd= noeq", true, -2, -2, (char)0xFF, -2, "phd= noeq", 0, 120,
         "Warning: Invalid phd annotation for accno 'a' in file: %s\n"},
        {">a trim=3", true, 3, 120, (char)0xFF, -2, "trim=3", 2, 118,
         "Warning: Non-digit character '3' appears in 'trim' annotation for accno 'a' in file: %s\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.line);
        Files f(std::string(c.line) + "\n" + std::string(120, 'A') + "\n");
        FastaReader reader(f.input, 0, 0);
        Sequence seq;
        testing::internal::CaptureStderr();
        reader.readNextAndTell(&seq, nullptr, nullptr, true, c.strict);
        std::string err = testing::internal::GetCapturedStderr();
        char expect[512];
        // An empty format gives an empty expected string, so cases without a warning require
        // stderr to stay silent.
        snprintf(expect, sizeof expect, c.warning, f.fasta.c_str());
        EXPECT_EQ(err, expect);
        ASSERT_NE(seq.seqAnnot, nullptr);
        EXPECT_EQ(seq.seqAnnot->trimLeft, c.trimLeft);
        EXPECT_EQ(seq.seqAnnot->trimRight, c.trimRight);
        EXPECT_EQ(seq.seqAnnot->dir, c.dir);
        EXPECT_EQ(seq.seqAnnot->scfpoints, c.scfpoints);
        // The kept text drops the tab after the accession and the trailing blanks; in the same
        // case scfpoints=42x still yields 42.
        EXPECT_EQ(seq.seqAnnot->extraText, c.extra);
        EXPECT_EQ(seq.trimStart, c.trimStart);
        EXPECT_EQ(seq.length, c.length);
    }

    Files f(">a phd=p.phd.1 scf=s.scf template=T library=L\nACGT\n>b\nA\n");
    FastaReader reader(f.input, 0, 0);
    Sequence seq;
    // With both flags true, the phd, scf, template and library values are kept exactly as written
    // in the description.
    reader.readNext(&seq, true, true);
    EXPECT_EQ(seq.seqAnnot->phd, "p.phd.1");
    EXPECT_EQ(seq.seqAnnot->scf, "s.scf");
    EXPECT_EQ(seq.seqAnnot->templateName, "T");
    EXPECT_EQ(seq.seqAnnot->library, "L");
    // No annotation text: nothing parsed, the annotation record is left alone.
    Sequence other;
    reader.readNext(&other, true, true);
    EXPECT_EQ(other.seqAnnot, nullptr);
}

TEST(FastaReader, OutOfRangeTrimWarningsStopAtTen) {
    std::string text;
    // Twelve records, each with trim=1-50 on four bases, so every trim is out of range.
    for (int i = 0; i < 12; i++) text += ">r" + std::to_string(i) + " trim=1-50\nACGT\n";
    Files f(text);
    FastaReader reader(f.input, 0, 0);
    Sequence seq;
    testing::internal::CaptureStderr();
    while (!reader.isEof()) reader.readNext(&seq, true, true);
    std::string err = testing::internal::GetCapturedStderr();
    int lines = 0;
    for (char c : err) lines += c == '\n';
    // Twelve faulty records give only ten stderr lines, and one of them is the notice that many
    // sequences in the file have out-of-range trimpoints.
    EXPECT_EQ(lines, 10);
    EXPECT_NE(err.find("Warning:  Many sequences in file contain out-of-range trimpoints:  " + f.fasta + "\n"),
              std::string::npos);
}

// The messages are regular expressions, hence the escaped parentheses and the .* before file
// names. exit(0) in the body makes a run that ends without error fail the status check. The
// three-digit case reports 078 as '78', and the count case sets 2 scores against 3 bases.
TEST(FastaReaderDeathTest, ErrorsEndWithStatus255) {
    const struct {
        const char* fault;
        const char* fasta;
        const char* qual;  // null: no quality file
        const char* message;
    } CASES[] = {
        {"no description line", "ACGT\nACGT\n", nullptr,
         "Error:  Invalid fasta file format \\(no beginning '>' found in file\\):  .*reads.fna\n"},
        {"invalid trim points", ">a trim=30-20\n" "ACGT\n", nullptr,
         "Error:  Invalid trim points 30 and 20 for sequence a of length 4 in file:  .*reads.fna\n"},
        {"quality accession differs", ">a\nAC\n", ">b\n1 2\n",
         "Error:  accno a appears next in fasta file, but b appears next in qual file.\n"},
        {"quality value 100", ">a\nAC\n", ">a\n1 100\n",
         "Error:  Invalid quality score '100' in quality score file:  .*reads.qual\n"},
        {"three digits", ">a\nAC\n", ">a\n1 078\n",
         "Error:  Invalid quality score '78' in quality score file:  .*reads.qual\n"},
        {"non-digit", ">a\nAC\n", ">a\n1 x\n",
         "Error:  Non-digit character 'x' appears in quality score file:  .*reads.qual\n"},
        {"score count", ">a\nACG\n", ">a\n7 8\n",
         "Error:  Number of quality scores \\(2\\) for a differs from raw seq length \\(3\\):  .*reads.qual\n"},
        {"quality file without records", ">a\nAC\n", "1 2\n",
         "Error:  Invalid quality score file format \\(no beginning '>' found in file\\):  .*reads.qual\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.fault);
        Files f(c.fasta, c.qual ? c.qual : "");
        EXPECT_EXIT(
            {
                FastaReader reader(f.input, 0, 0);
                Sequence seq;
                reader.readNextAndTell(&seq, nullptr, nullptr, true, true);
                reader.readNextQualAndTell(&seq, true);
                exit(0);
            },
            ExitedWithCode(255), c.message);
    }
}

TEST(FastaReaderDeathTest, RandomQualityErrorsNeverAsk) {
    // A broken quality entry read by offset is reported without any prompt:
    // standard input is never read.
    Files f(">a\nACG\n", ">a\n1 2 y\n");
    // The sizes match the entries exactly: ">a\nACG\n" is 7 bytes and ">a\n1 2 y\n" is 9. The
    // anchored pattern requires the error to be the only output.
    EXPECT_EXIT(
        {
            FastaReader reader(f.input, 0, 0);
            Sequence seq;
            reader.readSequence(&seq, 0, 7, true);
            reader.readScores(&seq, 0, 9);
            exit(0);
        },
        ExitedWithCode(255), "^Error:  Non-digit character 'y' appears in quality score file:  .*reads.qual\n$");

    Files g(">a\nACG\n", ">a\n1 2\n");
    FastaReader reader(g.input, 0, 0);
    Sequence seq;
    reader.readSequence(&seq, 0, 7, true);
    testing::internal::CaptureStderr();
    // Read by offset, a count mismatch of 2 scores for 3 bases is only reported on stderr, and
    // both scores are kept.
    reader.readScores(&seq, 0, 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "New read num scores differs from seq length (seq=3 scores=2)\n");
    EXPECT_EQ(seq.numQualityScores, 2);
}

TEST(FastaReaderDeathTest, UnreadableFilesAndOffsets) {
    TempDir dir;
    InputFile missing(dir.file("none.fna"), InputFile::FASTA_FILE, false);
    // Constructing the reader is enough to die when the file is missing, and the system's reason
    // is appended to the message.
    EXPECT_EXIT(FastaReader(&missing, 0, 0), ExitedWithCode(255),
                "^Error:  Unable to open fasta file: .*none.fna:  No such file or directory\n$");
    Files f(">a\nACGT\n");
    // Offset 4 with 500 bytes runs past the 8-byte file; in the next case, offset 3 lands inside
    // ACGT, where no '>' begins a record.
    EXPECT_EXIT(
        {
            FastaReader reader(f.input, 0, 0);
            Sequence seq;
            reader.readSequence(&seq, 4, 500, true);  // runs past the end of the file
        },
        ExitedWithCode(255), "Error:  Unable to read FASTA entry.\n");
    EXPECT_EXIT(
        {
            FastaReader reader(f.input, 0, 0);
            Sequence seq;
            reader.readSequence(&seq, 3, 5, true);  // not the start of a record
        },
        ExitedWithCode(255), "Error:  No '>' found at beginning of FASTA description line:  ");
}

TEST(FastaReader, LongQualityEntryIsParsedFromTheFile) {
    std::string bases(40000, 'A');
    std::string scores;
    for (int i = 0; i < 40000; i++) scores += "30 ";
    Files f(">long\n" + bases + "\n", ">long\n" + scores + "\n");
    FastaReader reader(f.input, 0, 0);
    Sequence seq;
    // Each size adds 7 for the ">long\n" header and the final newline; the score entry is 120,007
    // bytes, three bytes per score.
    reader.readSequence(&seq, 0, bases.size() + 7, true);
    reader.readScores(&seq, 0, scores.size() + 7);  // beyond the positioned-read range
    EXPECT_EQ(seq.bases.getLength(), 40000);
    EXPECT_EQ(seq.numQualityScores, 40000);
}

}  // namespace

namespace {

// A pass over an empty file reads no record: the read store indexes an empty
// database file as a file without reads.
TEST(FastaReader, EmptyFileIsAtItsEndBeforeAnyRead) {
    Files f("");
    FastaReader reader(f.input, 0, 0);
    // isEof already holds before any read is tried.
    EXPECT_TRUE(reader.isEof());
}

}  // namespace
