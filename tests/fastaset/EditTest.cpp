// Description editing: the -af annotation file, the per-read -ac command and
// the -t/-tr trim files, with -dotrim output.
#include <gtest/gtest.h>

#include <string>

#include "FastasetTestUtil.h"

using namespace testsupport;
using namespace fastasettest;

namespace {

// The progress tail for a run of two reads; each "\r" returns to the start of the line, so the
// count overwrites itself.
const std::string DONE2 = "\r   -> 2 of 2...\n";

// Header lines of a FASTA text.
std::string headers(const std::string& fasta) {
    // Each header runs from a '>' through its newline. The search resumes at that newline, so a
    // later '>' in the same header is not taken as another header.
    std::string out;
    size_t at = 0;
    while ((at = fasta.find('>', at)) != std::string::npos) {
        size_t end = fasta.find('\n', at);
        out += fasta.substr(at, end - at + 1);
        at = end;
    }
    return out;
}

}  // namespace

TEST(Edit, AnnotationFileAppendsOrReplaces) {
    TempDir dir;
    writeFile(dir.file("in.fna"), ">ACC1 trim=5-90\nACGT\n>ACC2\nGG\n>ACC3 keep\nTT\n");
    // A line whose text after the accession starts with '>' replaces the whole header, so ACC2
    // becomes "NEW2 template=T". Any other text is appended to the description, and a '>' before
    // the accession is optional. ACC3 has no line and keeps its header.
    writeFile(dir.file("ann"), "ACC1 library=L1\n>ACC2   >NEW2 template=T\n");
    RunResult r = runIn(dir, {"-af", "ann", "in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plainRunOutput({"in.fna"}, 3, "\r   -> 3 of 3...\n"));
    EXPECT_EQ(readFile(dir.file("Reads.fna")),
              ">ACC1 trim=5-90 library=L1\nACGT\n>NEW2 template=T\nGG\n>ACC3 keep\nTT\n");
}

// Both faults give the same message: two empty lines both name the empty accession, and "A" and
// ">A" name the same read.
TEST(Edit, AnnotationFileErrors) {
    const struct {
        const char* fault;
        std::string text;
        std::string err;
    } CASES[] = {
        {"two empty lines", "\n\n", "Error:  Multiple lines for accno '':  ann\n"},
        {"repeated accession", "A x\n>A y\n", "Error:  Multiple lines for accno 'A':  ann\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        writeFile(dir.file("in.fna"), ">A\nAC\n");
        writeFile(dir.file("ann"), c.text);
        RunResult r = runIn(dir, {"-af", "ann", "in.fna"});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
    }
    TempDir dir;
    writeFile(dir.file("in.fna"), ">A\nAC\n");
    // A missing annotation file also stops the run with status 255.
    RunResult r = runIn(dir, {"-af", "nothere", "in.fna"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Unable to open accno/description file:  nothere\n");
}

TEST(Edit, CommandLineIsAppliedLikeAnAnnotation) {
    TempDir dir;
    // The command text receives the accession as $1. Only the first line it prints is used,
    // appended to the description as an annotation-file line would be.
    writeFile(dir.file("in.fna"), ">r1 d1\nAC\n>r2\nGG\n");
    // r1 gets a line, r2 none: its description stays as it was.
    RunResult r = runIn(dir, {"-ac", "f() { [ \"$1\" = r1 ] && printf 'template=%s.T\\nignored\\n' \"$1\"; }; f",
                              "in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plainRunOutput({"in.fna"}, 2, DONE2));
    EXPECT_EQ(readFile(dir.file("Reads.fna")), ">r1 d1 template=r1.T\nAC\n>r2\nGG\n");
}

TEST(Edit, CommandSeesAccessionAndDescriptionVerbatimAndRunsNothingElse) {
    TempDir dir;
    // The accession is the text before the first blank, while $2 receives the whole header after
    // '>', accession included. Quotes, $(...), backticks and semicolons must arrive as plain data,
    // so none of the embedded touch commands may create its file.
    const std::string nasty = "q1 it's \"quoted\"; touch INJECTED1 $(touch INJECTED2) `touch INJECTED3` \\ '; touch INJECTED4; '";
    writeFile(dir.file("in.fna"), ">" + nasty + "\nAC\n");
    // The command writes both values to files byte for byte and prints a
    // line replacing the description.
    RunResult r = runIn(dir, {"-ac", "printf '%s' \"$0\" > /dev/null; w() { printf '%s' \"$1\" > acc.txt; "
                                     "printf '%s' \"$2\" > desc.txt; echo '>NEW seen'; }; w",
                              "in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("acc.txt")), "q1");
    EXPECT_EQ(readFile(dir.file("desc.txt")), nasty);
    for (const char* f : {"INJECTED1", "INJECTED2", "INJECTED3", "INJECTED4"})
        EXPECT_FALSE(pathExists(dir.file(f))) << f;
    // A printed line starting with '>' replaces the header, as it does in the annotation file.
    EXPECT_EQ(readFile(dir.file("Reads.fna")), ">NEW seen\nAC\n");
}

TEST(Edit, CommandProgressEveryHundredReads) {
    TempDir dir;
    std::string fasta;
    // 201 reads give progress at 100 and 200, then a final 201.
    for (int i = 0; i < 201; i++) fasta += ">r" + std::to_string(i) + "\nA\n";
    writeFile(dir.file("in.fna"), fasta);
    RunResult r = runIn(dir, {"-ac", "true", "in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plainRunOutput({"in.fna"}, 201,
                                    "\r   -> 100 of 201...\r   -> 200 of 201...\r   -> 201 of 201...\n"));
}

TEST(Edit, TrimFilesSetTrimAnnotations) {
    // -tr drops the old trim annotation and appends the new one at the end, leaving the blank that
    // stood before the old one; "10 80" shows a blank may separate the ends. With -t, ACC1's 5-90
    // and 10-0 become 10-90, and ACC2's 5-90 and 10 95 become 10-90. ACC3's 3-0 and 1 0 become
    // 1-100, the right end 0 replaced by the read's 100 bases. Reads absent from the trim file
    // keep their header.
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string trims;
        std::string headers;
    } CASES[] = {
        {"-tr replaces", {"-tr", "trims"}, "ACC1 10-80\nACC2 10 80\n",
         ">ACC1 dir=F trim=10-80\n>ACC2  trim=10-80\n>ACC3 trim=3-0\n"},
        {"-t keeps the innermost right trim", {"-t", "trims"}, "ACC1 10-0\n>ACC2 10 95\n",
         ">ACC1 dir=F trim=10-90\n>ACC2  trim=10-90\n>ACC3 trim=3-0\n"},
        {"-t with a 0 annotation counts the length", {"-t", "trims"}, "ACC3 1 0\n",
         ">ACC1 trim=5-90 dir=F\n>ACC2 trim=5-90\n>ACC3  trim=1-100\n"},
    };
    std::string bases(100, 'A');
    std::string fasta = ">ACC1 trim=5-90 dir=F\n" + bases + "\n>ACC2 trim=5-90\n" + bases + "\n>ACC3 trim=3-0\n" + bases + "\n";
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir.file("in.fna"), fasta);
        writeFile(dir.file("trims"), c.trims);
        std::vector<std::string> args = c.options;
        args.push_back("in.fna");
        RunResult r = runIn(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(headers(readFile(dir.file("Reads.fna"))), c.headers);
    }
}

TEST(Edit, DotrimWritesOnlyTheTrimmedBases) {
    TempDir dir;
    std::string bases;
    for (int i = 0; i < 100; i++) bases += "ACGT"[i % 4];
    std::string quals;
    for (int i = 0; i < 100; i++) quals += (i ? " " : "") + std::to_string(i % 50);
    writeFile(dir.file("in.fna"), ">ACC1 trim=5-90\n" + bases + "\n>ACC2\nACGT\n");
    writeFile(dir.file("in.qual"), ">ACC1\n" + quals + "\n>ACC2\n1 2 3 4\n");
    writeFile(dir.file("trims"), "ACC1 10 80\nACC2 1 0\n");
    // -dotrim keeps bases 10 to 80 counted from 1, which is 71 bases written as lines of 60 and
    // 11, and renames the annotation trimmedFrom. ACC2's "1 0" stays 1-0 and leaves no bases, so
    // its header stands alone.
    RunResult r = runIn(dir, {"-dotrim", "-tr", "trims", "in.fna"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string q60, q11;
    // The quality at position p, counted from 1, is (p - 1) % 50, so the two lines hold positions
    // 10 to 69 and 70 to 80.
    for (int p = 10; p < 70; p++) q60 += (p > 10 ? " " : "") + std::to_string((p - 1) % 50);
    for (int p = 70; p <= 80; p++) q11 += (p > 70 ? " " : "") + std::to_string((p - 1) % 50);
    EXPECT_EQ(readFile(dir.file("Reads.fna")), ">ACC1  trimmedFrom=10-80\n" + bases.substr(9, 60) + "\n" +
                                                   bases.substr(69, 11) + "\n>ACC2 trimmedFrom=1-0\n");
    EXPECT_EQ(readFile(dir.file("Reads.qual")),
              ">ACC1  trimmedFrom=10-80\n" + q60 + "\n" + q11 + "\n>ACC2 trimmedFrom=1-0\n");
}

TEST(Edit, MalformedTrimAnnotationWithTStops) {
    TempDir dir;
    // With -t the read's existing annotation must parse. "5-x" stops the run, and the message
    // quotes the whole header.
    writeFile(dir.file("in.fna"), ">ACC1 trim=5-x\nACGT\n");
    writeFile(dir.file("trims"), "ACC1 1 2\n");
    RunResult r = runIn(dir, {"-t", "trims", "in.fna"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Invalid 'trim' annotation format for read ACC1:  ACC1 trim=5-x\n");
}
