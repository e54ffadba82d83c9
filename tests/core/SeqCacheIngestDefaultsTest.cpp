// Ingest with a project's default options: automatic trimming, quality
// rescoring and the primer warning on; screening with user databases;
// accession lists; SRA-style FASTQ files.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Context.h"
#include "InputFile.h"
#include "QualValProxy.h"
#include "SeqCache.h"
#include "SeqCacheTestSupport.h"
#include "SeqFile.h"
#include "SeqTrim.h"
#include "Sequence.h"
#include "TestSupport.h"

namespace {

using namespace storetest;
using testsupport::readFile;
using testsupport::writeFile;

// The two 3' primers that automatic trimming removes.
const std::string PRIMER_44 = "CTGAGACACGCAACAGGGGATAGGCAAGGCACACAGGGGATAGG";
const std::string PRIMER_30 = "CTGAGACTGCCAAGGCACACAGGGGATAGG";
const std::string LINKER = "GTTGGAACCGAAAGGGTTTGAATTCAAACCCTTTCGGTTCCAAC";
const std::string TRIM_HEADER =
    "Accno\tTrimpoints Used\tUsed Trimmed Length\tOrig Trimpoints\tOrig Trimmed Length\tRaw Length\n";

// A project whose options are the defaults of a new project.
struct DefaultsProject : Project {
    explicit DefaultsProject(bool assembly = true) : Project(assembly) {
        const ContextOptions defaults;
        context->autoTrimming = defaults.autoTrimming;
        context->rescoreQualities = defaults.rescoreQualities;
        context->primerWarning = defaults.primerWarning;
        context->minimumReadLength = defaults.minimumReadLength;
        context->nScreenLimit = defaults.nScreenLimit;
    }
};

storetest::SffRead sffWithQuals(const std::string& name, const std::string& b, std::vector<uint8_t> quals) {
    storetest::SffRead r = sffRead(name, b);
    r.quals = std::move(quals);
    return r;
}

std::vector<uint8_t> qualRuns(std::vector<std::pair<int, uint8_t>> runs) {
    std::vector<uint8_t> q;
    for (const auto& r : runs) q.insert(q.end(), (size_t)r.first, r.second);
    return q;
}

InputFile* fastaInput(const std::string& path) {
    return new InputFile(false, path, InputFile::FASTA_FILE, InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO,
                         false);
}

InputFile* fastqInput(const std::string& path, InputFile::FastqAccnoType type) {
    return new InputFile(false, path, InputFile::FASTQ_FILE, InputFile::STANDARD_SCORES, type, false);
}

std::string fastqText(const std::vector<std::pair<std::string, std::string>>& reads) {
    std::string out;
    for (const auto& r : reads)
        out += "@" + r.first + "\n" + r.second + "\n+\n" + std::string(r.second.size(), 'I') + "\n";
    return out;
}

// Quality trimming at 13 cuts a 20-base tail of quality 5 back to the last
// good base and a 10-base head of quality 5 up to the first good one;
// primer trimming removes either 3' primer anchored at the read's end.
TEST(SeqCacheIngestDefaults, SffReadsLoseLowQualityEndsAndPrimers) {
    DefaultsProject p;
    const std::string a = bases(120, 1), tail = bases(20, 2), b = bases(100, 3), c = bases(90, 4), head = bases(10, 5),
                      d = bases(100, 6);
    SffImage image;
    writeFile(p.file("reads.sff"), image.build({sffWithQuals("t1", a + tail, qualRuns({{120, 30}, {20, 5}})),
                                                sffRead("t2", b + PRIMER_44), sffRead("t3", c + PRIMER_30),
                                                sffWithQuals("t4", head + d, qualRuns({{10, 5}, {100, 30}}))}));
    std::unique_ptr<InputFile> in(sffInput(p.file("reads.sff")));
    SeqCache store(p.context.get(), false);
    store.openTrimFile(true);
    store.addFlowset(in.get());
    store.closeTrimFile();
    expectStoredReads(store, {{"t1", 120, 0, UNCHECKED, 1, a},
                              {"t2", 100, 0, UNCHECKED, 1, b},
                              {"t3", 90, 0, UNCHECKED, 1, c},
                              {"t4", 100, 0, UNCHECKED, 11, d}});
    EXPECT_EQ(readFile(p.file("QelTrimStatus.txt")), TRIM_HEADER +
                                                         "t1\t1-120\t120\t1-140\t140\t140\n"
                                                         "t2\t1-100\t100\t1-144\t144\t144\n"
                                                         "t3\t1-90\t90\t1-120\t120\t120\n"
                                                         "t4\t11-110\t100\t1-110\t110\t110\n");
}

// FASTQ reads: quality trimming at 20 cuts a 20-base tail of quality 10;
// an Illumina adaptor at the read's end is removed.
TEST(SeqCacheIngestDefaults, FastqReadsLoseLowQualityTailsAndAdaptors) {
    DefaultsProject p;
    const std::string good = bases(60, 8), low = bases(20, 9), insert = bases(80, 10);
    const std::string adaptor = "AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGTAGATCTC";
    writeFile(p.file("reads.fastq"), "@q1\n" + good + low + "\n+\n" + std::string(60, 'I') + std::string(20, '+') +
                                         "\n" + fastqText({{"q2", insert + adaptor}}));
    std::unique_ptr<InputFile> in(fastqInput(p.file("reads.fastq"), InputFile::GENERAL_ACCNO));
    SeqCache store(p.context.get(), false);
    store.openTrimFile(true);
    store.addFastaFile(in.get());
    store.closeTrimFile();
    expectStoredReads(store, {{"q1", 60, 0, UNCHECKED, 1, good}, {"q2", 80, 0, UNCHECKED, 1, insert}});
    EXPECT_EQ(readFile(p.file("QelTrimStatus.txt")), TRIM_HEADER +
                                                         "q1\t1-60\t60\t1-80\t80\t80\n"
                                                         "q2\t1-80\t80\t1-120\t120\t120\n");
}

// A table file whose every lookup gives quality q.
std::string constantTable(const std::string& path, int q) {
    std::string text = "1 rows 6 predictors\n1 1 1 1 1 1 0 " + std::to_string(q) + "\n";
    text += (char)(q + 48);
    text += "\n";
    writeFile(path, text);
    return path;
}

// A read whose file qualities are all 5 is trimmed away by quality unless
// rescoring lifts them first.
TEST(SeqCacheIngestDefaults, RescoredQualitiesDecideQualityTrimming) {
    const std::string b = bases(100, 7);
    for (bool rescore : {true, false}) {
        SCOPED_TRACE(rescore ? "rescoring on" : "rescoring off");
        DefaultsProject p;
        p.context->rescoreQualities = rescore;
        ASSERT_EQ(qualCreateProxy(constantTable(p.file("q35.dat"), 35).c_str()), 0);
        SffImage image;
        writeFile(p.file("reads.sff"), image.build({sffWithQuals("r1", b, std::vector<uint8_t>(100, 5))}));
        std::unique_ptr<InputFile> in(sffInput(p.file("reads.sff")));
        in->rescore = true;
        SeqCache store(p.context.get(), false);
        store.openTrimFile(true);
        store.addFlowset(in.get());
        store.closeTrimFile();
        qualDeleteProxy();
        if (rescore) {
            expectStoredReads(store, {{"r1", 100, 0, UNCHECKED, 1, b}});
            std::vector<unsigned char> classes;
            store.getSeqBasesScores(0, classes, 1, 100);
            EXPECT_EQ(classes, std::vector<unsigned char>(100, 33));
        } else {
            EXPECT_EQ(store.getNumSequences(), 0);
        }
        EXPECT_EQ(readFile(p.file("QelTrimStatus.txt")),
                  TRIM_HEADER + (rescore ? "r1\t1-100\t100\t1-100\t100\t100\n" : "r1\t100-100\t1\t1-100\t100\t100\n"));
    }
}

// 120 reads of a file that all start with the same 12 letters and end with
// the same 10 get one warning for each end. A second file of 10 other reads
// gets none: over both files the 120 would still be warned about.
TEST(SeqCacheIngestDefaults, PrimerWarningCoversTheFileJustLoaded) {
    DefaultsProject p;
    const std::string head = "GACTTAGCCAGT", tail = "ACGTTGCAGG";
    std::vector<std::pair<std::string, std::string>> primed, plain;
    for (int i = 0; i < 120; i++) primed.emplace_back("p" + std::to_string(i), head + bases(40, 100 + i) + tail);
    for (int i = 0; i < 10; i++) plain.emplace_back("u" + std::to_string(i), bases(62, 300 + i));
    writeFile(p.file("primed.fna"), fastaText(primed));
    writeFile(p.file("plain.fna"), fastaText(plain));
    std::unique_ptr<InputFile> first(fastaInput(p.file("primed.fna"))), second(fastaInput(p.file("plain.fna")));
    SeqCache store(p.context.get(), false);
    store.addFastaFile(first.get());
    store.addFastaFile(second.get());
    ASSERT_EQ(store.getNumSequences(), 130);
    EXPECT_EQ(p.log.str(),
              "Indexing primed.fna...\n    Warning:  No quality scores file found.\n"
              "\r  -> 120 reads, 7440 bases.\n"
              "        Warning: Suspected 5' primer GACTTAGCCAGT, 120 exact matches found.\n"
              "        Warning: Suspected 3' primer CCTGCAACGT, 120 exact matches found.\n"
              "Indexing plain.fna...\n    Warning:  No quality scores file found.\n"
              "\r  -> 10 reads, 620 bases.\n");
}

// With screening on, a read starting with a trimming-database sequence
// keeps only what follows it, and a read that is a screening-database
// sequence but for 10 bases is screened out.
TEST(SeqCacheIngestDefaults, ScreeningTrimsVectorAndDropsScreenedReads) {
    DefaultsProject p;
    const std::string vec = bases(70, 11), screen = bases(80, 12), insert = bases(100, 13), plain = bases(100, 14);
    writeFile(p.file("vec.fna"), fastaText({{"vec", vec}}));
    writeFile(p.file("screen.fna"), fastaText({{"screen", screen}}));
    p.context->VectorDatabase = p.file("vec.fna");
    p.context->screeningDatabase = p.file("screen.fna");
    SffImage image;
    writeFile(p.file("reads.sff"),
              image.build({sffRead("v1", vec + insert), sffRead("s1", screen + bases(10, 15)), sffRead("p1", plain)}));
    std::unique_ptr<InputFile> in(sffInput(p.file("reads.sff")));
    SeqCache store(p.context.get(), false);
    store.seqTrim->initVectorDatabase();
    store.screening = true;
    p.log.str("");
    store.openTrimFile(true);
    store.addFlowset(in.get());
    store.closeTrimFile();
    expectStoredReads(store, {{"v1", 100, 0, UNCHECKED, 71, insert}, {"p1", 100, 0, UNCHECKED, 1, plain}});
    EXPECT_EQ(p.log.str().rfind("Indexing/Screening reads.sff...\n", 0), 0u) << p.log.str();
    EXPECT_EQ(readFile(p.file("QelTrimStatus.txt")), TRIM_HEADER +
                                                         "v1\t71-170\t100\t1-170\t170\t170\n"
                                                         "s1\t90-90\t1\t1-90\t90\t90\n"
                                                         "p1\t1-100\t100\t1-100\t100\t100\n");
}

// A paired read p1 (left half, linker, right half) and a single read p2:
// split halves are tested under their own names, and a half kept alone
// becomes an ordinary read under the plain name.
TEST(SeqCacheIngestDefaults, AccessionListsSelectSplitHalvesByName) {
    const std::string left = bases(80, 21), right = bases(76, 22), solo = bases(150, 23);
    const StoredRead leftHalf{"p1_left", 80, 1, UNCHECKED, 121, reverseComplementOf(left)};
    const StoredRead rightHalf{"p1_right", 76, 2, UNCHECKED, 125, right};
    const StoredRead leftAlone{"p1", 80, 0, UNCHECKED, 1, left};
    const StoredRead rightAlone{"p1", 76, 0, UNCHECKED, 125, right};
    const StoredRead single{"p2", 150, 0, UNCHECKED, 1, solo};
    const struct {
        const char* name;
        std::set<std::string> include, exclude;
        std::vector<StoredRead> kept;
    } cases[] = {
        {"no lists", {}, {}, {leftHalf, rightHalf, single}},
        {"include a left half", {"p1_left", "p2"}, {}, {leftAlone, single}},
        {"include a right half", {"p1_right"}, {}, {rightAlone}},
        {"exclude a left half", {}, {"p1_left"}, {rightAlone, single}},
        {"exclude the plain name of a split read", {}, {"p1"}, {leftHalf, rightHalf, single}},
        {"exclude a single read", {}, {"p2"}, {leftHalf, rightHalf}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DefaultsProject p;
        p.context->accnoIncludeSet = c.include;
        p.context->accnoExcludeSet = c.exclude;
        SffImage image;
        writeFile(p.file("reads.sff"), image.build({sffRead("p1", left + LINKER + right), sffRead("p2", solo)}));
        std::unique_ptr<InputFile> in(sffInput(p.file("reads.sff")));
        in->pairedEnd = true;
        SeqCache store(p.context.get(), false);
        store.addFlowset(in.get());
        expectStoredReads(store, c.kept);
    }
}

// FASTA reads that the lists reject leave no trace: not counted, no trim
// status line.
TEST(SeqCacheIngestDefaults, AccessionListsDropFastaReadsWithoutTrace) {
    const std::string a = bases(60, 24), b = bases(70, 25);
    const struct {
        const char* name;
        std::set<std::string> include, exclude;
        StoredRead kept;
    } cases[] = {
        {"include", {"a"}, {}, {"a", 60, 0, UNCHECKED, 1, a}},
        {"exclude", {}, {"a"}, {"b", 70, 0, UNCHECKED, 1, b}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DefaultsProject p;
        p.context->accnoIncludeSet = c.include;
        p.context->accnoExcludeSet = c.exclude;
        writeFile(p.file("reads.fna"), fastaText({{"a", a}, {"b", b}}));
        std::unique_ptr<InputFile> in(fastaInput(p.file("reads.fna")));
        SeqCache store(p.context.get(), false);
        store.openTrimFile(true);
        store.addFastaFile(in.get());
        store.closeTrimFile();
        expectStoredReads(store, {c.kept});
        EXPECT_EQ(store.sfmList[0]->numSeqs, 1);
        const std::string n = std::to_string(c.kept.length);
        EXPECT_EQ(readFile(p.file("QelTrimStatus.txt")),
                  TRIM_HEADER + *c.kept.accno + "\t1-" + n + "\t" + n + "\t1-" + n + "\t" + n + "\t" + n + "\n");
    }
}

// The two files of an SRA run: mates get "/1" and "/2"; with the in-house
// accession type the first mate is also reverse-complemented.
TEST(SeqCacheIngestDefaults, SraFastqMatesAreNamedAndTheFirstFlipped) {
    const std::string m1 = bases(80, 31), m2 = bases(90, 32);
    for (auto type : {InputFile::SRA_QEL_ACCNO, InputFile::SRA_ACCNO}) {
        const bool flips = type == InputFile::SRA_QEL_ACCNO;
        SCOPED_TRACE(flips ? "SRA-Qel" : "SRA");
        DefaultsProject p;
        writeFile(p.file("SRR000001_1.fastq"), fastqText({{"s1", m1}}));
        writeFile(p.file("SRR000001_2.fastq"), fastqText({{"s1", m2}}));
        std::unique_ptr<InputFile> first(fastqInput(p.file("SRR000001_1.fastq"), type));
        std::unique_ptr<InputFile> second(fastqInput(p.file("SRR000001_2.fastq"), type));
        first->pairedEnd = second->pairedEnd = true;
        SeqCache store(p.context.get(), false);
        store.addFastaFile(first.get());
        store.addFastaFile(second.get());
        expectStoredReads(store, {{"s1/1", 80, 0x41, UNCHECKED, 1, flips ? reverseComplementOf(m1) : m1},
                                  {"s1/2", 90, 0x42, UNCHECKED, 1, m2}});
        // A read taken again from its file reads as it was stored.
        for (int id : {0, 1}) {
            Sequence* seq = store.getSequence(id, true, false, false, true);
            ASSERT_NE(seq, nullptr);
            stringbuffer text;
            seq->getSubstring(text, 1, seq->getLength());
            EXPECT_EQ(std::string(text.getText()), storedBases(store, id)) << "read id " << id;
            store.releaseSequence(id);
        }
    }
}

// One SRA-Qel file holding whole paired reads: a read in which the linker
// is found is cut to one base and dropped; the others are kept.
TEST(SeqCacheIngestDefaults, SingleFileOfPairedReadsDropsReadsWithALinker) {
    DefaultsProject p;
    const std::string linked = bases(60, 33) + LINKER + bases(60, 34), plain = bases(100, 35);
    writeFile(p.file("SRR000002.fastq"), fastqText({{"r1", linked}, {"r2", plain}}));
    std::unique_ptr<InputFile> in(fastqInput(p.file("SRR000002.fastq"), InputFile::SRA_QEL_ACCNO));
    SeqCache store(p.context.get(), false);
    store.openTrimFile(true);
    store.addFastaFile(in.get());
    store.closeTrimFile();
    expectStoredReads(store, {{"r2", 100, 0, UNCHECKED, 1, plain}});
    EXPECT_EQ(readFile(p.file("QelTrimStatus.txt")), TRIM_HEADER +
                                                         "r1\t1-1\t1\t1-164\t164\t164\n"
                                                         "r2\t1-100\t100\t1-100\t100\t100\n");
}

}  // namespace
