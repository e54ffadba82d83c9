// The input checks' paired-end decision: a file is paired when more than a
// fifth of its sampled reads are marked as pair halves, or by its SRA name.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ClusterContext.h"
#include "InputCheck.h"
#include "InputFile.h"
#include "SeqUtil.h"
#include "SeqkinFixtures.h"

using namespace seqkintest;
using testsupport::TempDir;

namespace {

// Runs the static setup once, through a function-local static set by a lambda on the first call,
// so every case shares one context. The caller owns the returned InputFile and deletes it.
InputFile* check(const std::string& path) {
    static const bool ready = [] {
        SeqUtil::doStaticInit();
        setInputCheckContext(new ClusterContext());  // lives for the whole test run
        return true;
    }();
    EXPECT_TRUE(ready);
    return checkInputFile(path.c_str());
}

// Marks with "/1" the reads numbered firstMarked up to firstMarked + marked - 1. For example,
// fastq(700, 199, 501) marks r501 to r699 and leaves the first 501 reads unmarked.
std::string fastq(int reads, int marked, int firstMarked = 0) {
    std::string out;
    for (int i = 0; i < reads; ++i) {
        const bool mark = i >= firstMarked && i < firstMarked + marked;
        out += "@r" + std::to_string(i) + (mark ? "/1" : "") + "\nACGTACGTAC\n+\nIIIIIIIIII\n";
    }
    return out;
}

// Only the first `annotated` reads get the annotation, after a space.
std::string fasta(int reads, int annotated, const std::string& annotation) {
    std::string out;
    for (int i = 0; i < reads; ++i)
        out += ">r" + std::to_string(i) + (i < annotated ? " " + annotation : "") + "\nACGTACGTAC\n";
    return out;
}

}  // namespace

TEST(InputCheckPairing, SampledReadsAndNames) {
    TempDir dir;
    const std::string pair = "template=t1 dir=F library=L1";
    // The 501-read cases sit on the fifth boundary: 100/501 is about 0.1996, so not paired, and
    // 101/501 is about 0.2016, so paired.
    const struct {
        const char* name;
        std::string text;
        InputFile::FileType type;
        bool paired;
    } CASES[] = {
        {"three of ten.fna", fasta(10, 3, pair), InputFile::FASTA_FILE, true},
        {"two of ten.fna", fasta(10, 2, pair), InputFile::FASTA_FILE, false},
        {"no direction.fna", fasta(10, 10, "template=t1 library=L1"), InputFile::FASTA_FILE, false},
        {"101 of 501.fastq", fastq(501, 101), InputFile::FASTQ_FILE, true},
        {"100 of 501.fastq", fastq(501, 100), InputFile::FASTQ_FILE, false},
        {"marks past the sample.fastq", fastq(700, 199, 501), InputFile::FASTQ_FILE, false},
        {"SRR123456_2.fastq", "@SRR123456.1 a\nACGTACGTAC\n+\nIIIIIIIIII\n", InputFile::FASTQ_FILE, true},
        {"SRR123456.fastq", "@SRR123456.1 a\nACGTACGTAC\n+\nIIIIIIIIII\n", InputFile::FASTQ_FILE, false},
    };
    // Each case writes its own file, named by the case, so a failing expectation carries that
    // name.
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(dir.file(c.name), c.text);
        InputFile* file = check(dir.file(c.name));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->fileType, c.type);
        EXPECT_EQ(file->pairedEnd, c.paired);
        EXPECT_EQ(file->path, resolved(dir.file(c.name)));
        delete file;
    }

    // SFF: the reads that carry the paired-end linker among ten sampled.
    const std::string linker = "GTTGGAACCGAAAGGGTTTGAATTCAAACCCTTTCGGTTCCAAC";
    // The fixed seed gives the same flanking bases on every run.
    std::mt19937 rng(9);
    auto randomBases = [&rng](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "ACGT"[rng() % 4];
        return s;
    };
    // With two of ten reads, exactly a fifth, the file is not paired; it takes three of ten to
    // make it paired.
    for (int withLinker : {2, 3}) {
        SCOPED_TRACE(withLinker);
        std::vector<SffRead> reads;
        for (int i = 0; i < 10; ++i)
            reads.push_back({"s" + std::to_string(i), randomBases(40) + (i < withLinker ? linker : "") + randomBases(40)});
        // The file is rewritten on each pass. A read is at most 40 + 44 + 40 = 124 bases, within
        // the 200 flows because each base takes one flow.
        testsupport::writeFile(dir.file("pairs.sff"), sffBytes(reads, 200).data());
        InputFile* file = check(dir.file("pairs.sff"));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->pairedEnd, withLinker == 3);
        delete file;
    }

    // An SFF file with no reads is still a flowset, and is neither paired nor rescored.
    testsupport::writeFile(dir.file("empty.sff"), sffBytes({}).data());
    InputFile* sff = check(dir.file("empty.sff"));
    ASSERT_NE(sff, nullptr);
    EXPECT_TRUE(sff->isFlowset());
    EXPECT_FALSE(sff->pairedEnd);
    EXPECT_FALSE(sff->rescore);
    delete sff;
}
