/*
 * Checks how SeqCache indexes SFF, FASTA and FASTQ inputs. Each test builds input files in a fresh
 * Project, loads them with addFlowset or addFastaFile, and compares four things: the stored
 * records, the counts and offsets of the SeqFile in sfmList, the log text and the trim status
 * file. Where the trim status file is checked, openTrimFile comes before loading and closeTrimFile
 * after, so the file is complete before readFile. The last group drives the store's trimmed-read
 * and trim-status writers directly and checks their exact output.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Context.h"
#include "InputFile.h"
#include "PairedEndInfo.h"
#include "SeqCache.h"
#include "SeqCacheTestSupport.h"
#include "SeqFile.h"
#include "SeqUtil.h"
#include "Sequence.h"
#include "SffIndexLayouts.h"
#include "TestSupport.h"

namespace {

using ::testing::ExitedWithCode;
using namespace storetest;
using testsupport::readFile;
using testsupport::writeFile;

// The records, and one read status for each.
void expectRecords(SeqCache& store, const std::vector<StoredRead>& want) {
    // Besides the records, readStatus must hold exactly one entry per expected record, so a
    // dropped read leaves no status entry behind.
    expectStoredReads(store, want);
    EXPECT_EQ(store.readStatus.size(), want.size());
}

// Four reads: whole, clipped by its quality and adapter points, too short
// to keep, and cut to one base by a left clip beyond its right clip.
std::vector<SffRead> clipReads() {
    SffRead r1 = sffRead("r1", bases(80, 1));
    SffRead r2 = sffRead("r2", bases(120, 2));
    // A quality clip of 5 to 100 and an adapter right clip of 90 leave bases 5 to 90, 1-based,
    // that is 90 - 5 + 1 = 86 bases, which is the length and start the tests expect for r2.
    r2.clipQualLeft = 5;
    r2.clipQualRight = 100;
    r2.clipAdapterRight = 90;
    // At 15 bases r3 is not stored under the default minimum, yet it is still counted in numSeqs
    // and numBases.
    SffRead r3 = sffRead("r3", bases(15, 3));
    SffRead r4 = sffRead("r4", bases(60, 4));
    // A left clip of 50 past a right clip of 40 cuts the read to the single base 40, which the
    // trim status reports as 40-40.
    r4.clipQualLeft = 50;
    r4.clipQualRight = 40;
    return {r1, r2, r3, r4};
}

TEST(SeqCacheIngest, SffReadsKeepTheirClipsOffsetsAndStatistics) {
    // Both project kinds index the same reads; only the assembly project keeps the bases in the
    // store, as hasSeqBases shows for mapping.
    for (bool assembly : {true, false}) {
        SCOPED_TRACE(assembly ? "assembly" : "mapping");
        Project p(assembly);
        SffImage image;
        image.indexAfter = 2;  // between reads: skipped by its offset
        auto reads = clipReads();
        writeFile(p.file("reads.sff"), image.build(reads));
        std::unique_ptr<InputFile> in(sffInput(p.file("reads.sff")));
        SeqCache store(p.context.get(), false);
        store.addFlowset(in.get());

        // Only r1 and r2 are kept, and r2 starts at its clip point 5.
        expectRecords(store, {{UNCHECKED, 80, 0, 0, 1}, {UNCHECKED, 86, 0, 0, 5}});
        EXPECT_EQ(accno(store, 0), "r1");
        EXPECT_EQ(accno(store, 1), "r2");
        if (assembly) {
            EXPECT_EQ(storedBases(store, 0), reads[0].bases);
            // The 1-based start 5 is string index 4.
            EXPECT_EQ(storedBases(store, 1), reads[1].bases.substr(4, 86));
        } else {
            EXPECT_FALSE(store.hasSeqBases(0));
            EXPECT_FALSE(store.hasSeqBases(1));
        }
        ASSERT_EQ(store.sfmList.size(), 1u);
        SeqFile* f = store.sfmList[0];
        // Offsets and sizes must match what SffImage recorded for each record while building, even
        // with the index placed between records.
        EXPECT_EQ(f->getFileByteOffset(0), image.offsets[0]);
        EXPECT_EQ(f->getFileByteOffset(1), image.offsets[1]);
        EXPECT_EQ(f->getFileByteSize(0), image.sizes[0]);
        EXPECT_EQ(f->getFileByteSize(1), image.sizes[1]);
        EXPECT_EQ(f->numFlows, 400);
        EXPECT_EQ(f->flowgramBytes, 2);
        EXPECT_EQ(f->numSeqs, 4);
        // numBases counts what remains after clipping for every read, kept or not: 80 + 86 + 15 +
        // 1 = 182, the figure in the log, while the two kept reads give 166.
        EXPECT_EQ(f->numBases, 80u + 86u + 15u + 1u);
        EXPECT_EQ(f->numKeptSeqs, 2);
        EXPECT_EQ(f->numKeptBases, 166u);
        EXPECT_EQ(f->numShortSeqs, 0);
        EXPECT_EQ(f->maxSeqLength, 86);
        // The index lies among the reads: they end with the last record.
        EXPECT_EQ(f->endOffset, image.offsets[3] + image.sizes[3]);
        EXPECT_EQ(p.log.str(), "Indexing reads.sff...\n\r  -> 4 reads, 182 bases.\n");
    }
}

// The read `id` as read back from its file: name, clip start and bases.
std::string recordText(SeqFile* f, int id) {
    Sequence seq;
    uint16_t pairStart = 0;
    f->readSequence(&seq, id, 0, pairStart, false, false, true, false, false, false, false, nullptr, false);
    stringbuffer bases;
    seq.getSubstring(bases, 1, seq.getLength());
    return std::string(seq.accno.getText()) + " " + std::to_string(seq.trimStart) + " " + bases.getText();
}

// An index among the reads, padded to a multiple of 8 or not, is stepped
// over: every read is stored as from the same reads with the index at the
// end, and each offset leads back to its record.
TEST(SeqCacheIngest, AnIndexAmongTheReadsIsSteppedOverInEveryLayout) {
    // Each layout is written twice: ref with the index after the reads, x as the layout places it;
    // the two stores must then agree read by read.
    for (const sffindex::Layout& l : sffindex::LAYOUTS) {
        SCOPED_TRACE(l.name);
        Project p;
        SeqCache ref(p.context.get(), false), got(p.context.get(), false);
        std::unique_ptr<InputFile> refIn(sffInput(sffindex::write(p.tmp, "ref.sff", l, true)));
        const std::string path = sffindex::write(p.tmp, "x.sff", l);
        std::unique_ptr<InputFile> in(sffInput(path));
        ref.addFlowset(refIn.get());
        got.addFlowset(in.get());
        SeqFile* f = got.sfmList[0];
        SeqFile* r = ref.sfmList[0];
        EXPECT_EQ(f->numSeqs, sffindex::READS);
        EXPECT_EQ(f->numBases, r->numBases);
        ASSERT_EQ(got.getNumSequences(), ref.getNumSequences());
        for (int id = 0; id < ref.getNumSequences(); id++) {
            SCOPED_TRACE("read id " + std::to_string(id));
            EXPECT_EQ(accno(got, id), accno(ref, id));
            EXPECT_EQ(storedBases(got, id), storedBases(ref, id));
            EXPECT_EQ(f->getFileByteSize(id), r->getFileByteSize(id));
            EXPECT_EQ(recordText(f, id), recordText(r, id));
            // The text read back at each stored offset must begin with that read's name, so no
            // offset lands inside the index.
            EXPECT_EQ(recordText(f, id).rfind(accno(ref, id) + " ", 0), 0u);
        }
        // The reads end with the last record, or at an index that follows it.
        EXPECT_EQ(f->endOffset, l.after < 0 ? r->endOffset : readFile(path).size());
    }
}

// The lowest descriptor number free now: one left open moves it.
int lowestFreeDescriptor() {
    // POSIX open returns the lowest unused number, so opening and closing at once yields that
    // number; -1 means open failed.
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) close(fd);
    return fd;
}

// A loaded input, SFF or FASTA with its quality file, keeps no descriptor:
// a store of many inputs needs one (or a pair) at a time. Its reads are
// still read back afterwards, from the file found.
TEST(SeqCacheIngest, ALoadedInputKeepsNoDescriptor) {
    Project p;
    SffImage image;
    const std::vector<SffRead> reads = {sffRead("r1", bases(80, 1))};
    writeFile(p.file("reads.sff"), image.build(reads));
    writeFile(p.file("reads.fna"), fastaText({{"a", bases(60, 21)}}));
    writeFile(p.file("reads.qual"), qualText({{"a", std::vector<int>(60, 30)}}));
    std::unique_ptr<InputFile> sff(sffInput(p.file("reads.sff")));
    std::unique_ptr<InputFile> fasta(new InputFile(false, p.file("reads.fna"), InputFile::FASTA_FILE,
                                                   InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO, false));
    ASSERT_TRUE(fasta->hasQual());
    SeqCache store(p.context.get(), false);
    // Taken before any load: if a load left a descriptor open, the next probe would return a
    // higher number.
    const int free = lowestFreeDescriptor();
    ASSERT_GE(free, 0);
    store.addFlowset(sff.get());
    EXPECT_EQ(lowestFreeDescriptor(), free);
    store.addFastaFile(fasta.get());
    EXPECT_EQ(lowestFreeDescriptor(), free);
    ASSERT_EQ(store.getNumSequences(), 2);
    // The record is still readable after its descriptor was released: name, trim start 0 and all
    // 80 bases.
    EXPECT_EQ(recordText(store.sfmList[0], 0), "r1 0 " + reads[0].bases);
}

TEST(SeqCacheIngest, MinimumLengthOfOneKeepsShortAndOneBaseReads) {
    Project p;
    SffImage image;
    auto reads = clipReads();
    writeFile(p.file("reads.sff"), image.build(reads));
    std::unique_ptr<InputFile> in(sffInput(p.file("reads.sff")));
    SeqCache store(p.context.get(), false);
    // With the minimum at 1, r3 and r4 are stored too, yet both still count as short: numShortSeqs
    // 2 and numShortBases 15 + 1 = 16.
    store.minReadLength = 1;
    store.addFlowset(in.get());
    expectRecords(store, {{UNCHECKED, 80, 0, 0, 1},
                          {UNCHECKED, 86, 0, 0, 5},
                          {UNCHECKED, 15, 0, 0, 1},
                          {UNCHECKED, 1, 0, 0, 40}});
    // r4 keeps only base 40, which is string index 39.
    EXPECT_EQ(storedBases(store, 3), reads[3].bases.substr(39, 1));
    SeqFile* f = store.sfmList[0];
    EXPECT_EQ(f->numShortSeqs, 2);
    EXPECT_EQ(f->numShortBases, 16u);
    EXPECT_EQ(f->getFileByteOffset(3), image.offsets[3]);
}

TEST(SeqCacheIngest, TrimStatusFileIsExact) {
    Project p;
    SffImage image;
    writeFile(p.file("reads.sff"), image.build(clipReads()));
    std::unique_ptr<InputFile> in(sffInput(p.file("reads.sff")));
    SeqCache store(p.context.get(), false);
    store.openTrimFile(true);
    store.addFlowset(in.get());
    store.closeTrimFile();
    // Columns are the used trim points and their length, the original trim points and length, then
    // the raw length; here used and original agree for each read.
    EXPECT_EQ(readFile(p.file("QelTrimStatus.txt")),
              "Accno\tTrimpoints Used\tUsed Trimmed Length\tOrig Trimpoints\tOrig Trimmed Length\tRaw Length\n"
              "r1\t1-80\t80\t1-80\t80\t80\n"
              "r2\t5-90\t86\t5-90\t86\t120\n"
              "r3\t1-15\t15\t1-15\t15\t15\n"
              "r4\t40-40\t1\t40-40\t1\t60\n");
}

// A left clip past the bases (of quality or adapter, up to the largest a
// record holds) leaves nothing of the read, whatever -minrl; the reads
// around it are kept as they are.
TEST(SeqCacheIngest, ALeftClipPastTheBasesKeepsNothing) {
    Project p;
    SffImage image;
    std::vector<SffRead> reads = {sffRead("a", bases(60, 5))};
    // 61 is one past the 60 bases and 0xfff0, printed as 65520, lies near the top of the 16-bit
    // clip field; each value is tried once as a quality left clip and once as an adapter left
    // clip.
    for (uint16_t clip : {61, 0xfff0}) {
        reads.push_back(sffRead("q" + std::to_string(clip), bases(60, clip)));
        reads.back().clipQualLeft = clip;
        reads.push_back(sffRead("d" + std::to_string(clip), bases(60, clip + 1)));
        reads.back().clipAdapterLeft = clip;
    }
    reads.push_back(sffRead("z", bases(70, 6)));
    writeFile(p.file("reads.sff"), image.build(reads));
    std::unique_ptr<InputFile> in(sffInput(p.file("reads.sff")));
    SeqCache store(p.context.get(), false);
    store.minReadLength = 1;
    store.openTrimFile(true);
    store.addFlowset(in.get());
    store.closeTrimFile();
    // Only a and z survive; the four clipped reads keep nothing even with the minimum at 1.
    expectRecords(store, {{UNCHECKED, 60, 0, 0, 1}, {UNCHECKED, 70, 0, 0, 1}});
    EXPECT_EQ(accno(store, 1), "z");
    EXPECT_EQ(storedBases(store, 1), reads.back().bases);
    SeqFile* f = store.sfmList[0];
    // All six reads are counted, but the four emptied ones add no bases, so 60 + 70 = 130; those
    // four make up leftOut.tooShort.
    EXPECT_EQ(f->numSeqs, 6);
    EXPECT_EQ(f->numBases, 130u);
    EXPECT_EQ(store.leftOut.tooShort, 4);
    EXPECT_EQ(p.log.str(), "Indexing reads.sff...\n\r  -> 6 reads, 130 bases.\n");
    const std::string trim = readFile(p.file("QelTrimStatus.txt"));
    // Each emptied read is reported as 1-0 with length 0 out of its raw 60.
    for (const char* name : {"q61", "d61", "q65520", "d65520"})
        EXPECT_NE(trim.find(std::string(name) + "\t1-0\t0\t1-0\t0\t60\n"), std::string::npos) << name;
}

TEST(SeqCacheIngest, LongReadsWarnNineTimesThenOnce) {
    Project p;
    SffImage image;
    // The image gets enough flows to hold the 2000-base reads.
    image.numFlows = 2100;
    std::vector<SffRead> reads;
    for (int i = 0; i < 11; i++) reads.push_back(sffRead("long" + std::to_string(i), bases(2000, 10 + i)));
    writeFile(p.file("reads.sff"), image.build(reads));
    std::unique_ptr<InputFile> in(sffInput(p.file("reads.sff")));
    SeqCache store(p.context.get(), false);
    store.minReadLength = 1;
    store.addFlowset(in.get());
    std::string want = "Indexing reads.sff...\n";
    // The first nine long reads each get their own warning, then one summary line stands for the
    // rest; all eleven are counted, 11 × 2000 = 22000 bases.
    for (int i = 0; i < 9; i++)
        want += "        Warning:  Long read long" + std::to_string(i) + " (2000 bp) too long to be assembled.  Skipping...\n";
    want += "        Warning:  Input contains many reads too long to be assembled.\n";
    want += "\r  -> 11 reads, 22000 bases.\n";
    EXPECT_EQ(p.log.str(), want);
    ASSERT_EQ(store.getNumSequences(), 11);
    // The long reads stay as records, but each with a stored length of 1.
    for (int i = 0; i < 11; i++) EXPECT_EQ(store.scmList[(size_t)i].length, 1u);
}

TEST(SeqCacheIngest, BrokenSffFilesAreRefused) {
    Project p;
    SffImage image;
    std::vector<uint8_t> good = image.build(clipReads());
    const struct {
        const char* fault;
        size_t at;
        uint8_t value;
        size_t cut;
        const char* message;
    } cases[] = {
        {"bad magic", 0, 0x2F, 0, "Error:  Invalid SFF file format:  "},
        {"bad version", 7, 2, 0, "Error:  Invalid SFF file format:  "},
        {"read data cut short", 0, 0x2E, 20, "unable to read SFF file"},
    };
    // Each case changes one byte of a copy of the good image and may also drop its last cut bytes.
    // addFlowset must then exit with status 255 and print text matching the message, which
    // EXPECT_EXIT checks in a child process.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        std::vector<uint8_t> bytes = good;
        bytes[c.at] = c.value;
        if (c.cut) bytes.resize(bytes.size() - c.cut);
        writeFile(p.file("bad.sff"), bytes);
        std::unique_ptr<InputFile> in(sffInput(p.file("bad.sff")));
        SeqCache store(p.context.get(), false);
        EXPECT_EXIT(store.addFlowset(in.get()), ExitedWithCode(255), c.message);
    }
}

const std::string LINKER = "GTTGGAACCGAAAGGGTTTGAATTCAAACCCTTTCGGTTCCAAC";

TEST(SeqCacheIngest, PairedSffReadsSplitAtTheirLinker) {
    Project p;
    SffImage image;
    const std::string left = bases(80, 91), right = bases(76, 92), solo = bases(150, 93), tail = bases(100, 94);
    std::vector<SffRead> reads = {sffRead("p1", left + LINKER + right), sffRead("p2", solo),
                                  sffRead("p3", "ACGT" + LINKER + tail)};
    writeFile(p.file("reads.sff"), image.build(reads));
    std::unique_ptr<InputFile> in(sffInput(p.file("reads.sff")));
    in->pairedEnd = true;
    SeqCache store(p.context.get(), false);
    store.openTrimFile(true);
    store.addFlowset(in.get());
    store.closeTrimFile();

    // p1 is 80 + 44 + 76 = 200 bases. Its left half is stored reverse-complemented, so it starts
    // at 200 - 80 + 1 = 121, and the right half starts at 80 + 44 + 1 = 125. p3 keeps only what
    // follows its linker, from 4 + 44 + 1 = 49, and is stored unpaired under its own name.
    expectRecords(store, {{UNCHECKED, 80, 1, 0, 121},
                          {UNCHECKED, 76, 2, 0, 125},
                          {UNCHECKED, 150, 0, 0, 1},
                          {UNCHECKED, 100, 0, 0, 49}});
    EXPECT_EQ(accno(store, 0), "p1_left");
    EXPECT_EQ(accno(store, 1), "p1_right");
    EXPECT_EQ(accno(store, 3), "p3");
    EXPECT_EQ(storedBases(store, 0), reverseComplementOf(left));
    EXPECT_EQ(storedBases(store, 1), right);
    EXPECT_EQ(storedBases(store, 3), tail);
    EXPECT_EQ(store.getPairOtherId(0), 1);
    EXPECT_EQ(store.getPairOtherId(1), 0);
    SeqFile* f = store.sfmList[0];
    // Both halves point at the one file record of p1.
    EXPECT_EQ(f->getFileByteOffset(0), image.offsets[0]);
    EXPECT_EQ(f->getFileByteOffset(1), image.offsets[0]);
    EXPECT_EQ(f->numPairedSeqs, 1);
    EXPECT_EQ(f->maxSeqLength, 150);
    ASSERT_EQ(store.pairInfo->libraries.size(), 1u);
    EXPECT_EQ(store.pairInfo->libraries[0].name, "reads.sff");
    EXPECT_EQ(store.pairInfo->libraries[0].numPairs, 1);
    EXPECT_EQ(f->libraryId, 0);
    // The log counts input reads, 200 + 150 + 148 = 498 bases, and one paired read.
    EXPECT_EQ(p.log.str(), "Indexing reads.sff...\n\r  -> 3 reads, 498 bases, 1 paired reads.\n");
    // The two halves report 1-80 and 125-200 against the whole read's 200 bases.
    EXPECT_EQ(readFile(p.file("QelTrimStatus.txt")),
              "Accno\tTrimpoints Used\tUsed Trimmed Length\tOrig Trimpoints\tOrig Trimmed Length\tRaw Length\n"
              "p1_left\t1-80\t80\t1-200\t200\t200\n"
              "p1_right\t125-200\t76\t1-200\t200\t200\n"
              "p2\t1-150\t150\t1-150\t150\t150\n"
              "p3\t49-148\t100\t1-148\t148\t148\n");
}

TEST(SeqCacheIngest, MostlyShortPairsCutTheUnsplitReadsToOneBase) {
    Project p;
    SffImage image;
    std::vector<SffRead> reads = {sffRead("s1", bases(30, 95) + LINKER + bases(30, 96)), sffRead("u1", bases(90, 97))};
    writeFile(p.file("reads.sff"), image.build(reads));
    std::unique_ptr<InputFile> in(sffInput(p.file("reads.sff")));
    in->pairedEnd = true;
    in->library = "lib9";
    SeqCache store(p.context.get(), false);
    store.addFlowset(in.get());
    // s1 is 30 + 44 + 30 = 104 bases, so by the same arithmetic both halves start at 75: 104 - 30
    // + 1 and 30 + 44 + 1. The unsplit u1 is cut to one base.
    expectRecords(store, {{UNCHECKED, 30, 1, 0, 75}, {UNCHECKED, 30, 2, 0, 75}, {UNCHECKED, 1, 0, 0, 1}});
    SeqFile* f = store.sfmList[0];
    // Both halves count as short and nothing counts as kept.
    EXPECT_EQ(f->numShortSeqs, 2);
    EXPECT_EQ(f->numKeptSeqs, 0);
    EXPECT_EQ(f->numKeptBases, 0u);
    // The library takes the name set on the input rather than the file name.
    EXPECT_EQ(store.pairInfo->libraries.at(0).name, "lib9");
}

// Reads that start with the file's MID lose it; reads without it leave no
// trace at all.
TEST(SeqCacheIngest, MidFilterCutsTheMidAndDropsOtherReads) {
    SeqUtil::doStaticInit();
    MIDInfo mid;
    mid.name = mid.origName = "M1";
    mid.seq = "ACGTTGCAAC";
    // Two mismatches are allowed, but x1's ten G's differ from this MID at eight places.
    mid.numErrors = 2;
    const std::string insert = bases(70, 99);
    for (bool sff : {true, false}) {
        SCOPED_TRACE(sff ? "SFF" : "FASTA");
        Project p;
        std::unique_ptr<InputFile> in;
        if (sff) {
            SffImage image;
            writeFile(p.file("reads.sff"),
                      image.build({sffRead("m1", mid.seq + insert), sffRead("x1", "GGGGGGGGGG" + insert)}));
            in.reset(sffInput(p.file("reads.sff")));
        } else {
            writeFile(p.file("reads.fna"), fastaText({{"m1", mid.seq + insert}, {"x1", "GGGGGGGGGG" + insert}}));
            in.reset(new InputFile(false, p.file("reads.fna"), InputFile::FASTA_FILE, InputFile::STANDARD_SCORES,
                                   InputFile::GENERAL_ACCNO, false));
        }
        // With the MID list set and hasMIDs on, the log reads Indexing/Filtering for both formats.
        in->setMIDList("", {mid});
        in->hasMIDs = true;
        SeqCache store(p.context.get(), false);
        store.openTrimFile(true);
        if (sff)
            store.addFlowset(in.get());
        else
            store.addFastaFile(in.get());
        store.closeTrimFile();
        // m1 keeps the 70 bases after the 10-base MID, starting at 11. x1 is neither stored,
        // counted nor written to the trim status.
        expectRecords(store, {{UNCHECKED, 70, 0, 0, 11}});
        EXPECT_EQ(storedBases(store, 0), insert);
        EXPECT_EQ(store.sfmList[0]->numSeqs, 1);
        // SFF counts the bases left after the MID, FASTA the bases it examined.
        EXPECT_EQ(store.sfmList[0]->numBases, sff ? 70u : 80u);
        const std::string status = readFile(p.file("QelTrimStatus.txt"));
        EXPECT_NE(status.find("m1\t11-80\t70\t1-80\t80\t80\n"), std::string::npos) << status;
        EXPECT_EQ(status.find("x1"), std::string::npos);
        EXPECT_EQ(p.log.str().rfind(sff ? "Indexing/Filtering reads.sff...\n" : "Indexing/Filtering reads.fna...\n", 0),
                  0u);
    }
}

TEST(SeqCacheIngest, FastaWithQualitiesStoresReadsOfFiftyBasesOrMore) {
    Project p;
    std::string a = bases(60, 21), b = bases(49, 22), c = bases(50, 23);
    std::string fasta = fastaText({{"a", a}, {"b", b}, {"c", c}});
    writeFile(p.file("reads.fna"), fasta);
    // b has good scores but only 49 bases; c has 50 bases, all of quality 8, and is kept.
    std::vector<int> qa(60, 30), qb(49, 30), qc(50, 8);
    std::string qual = qualText({{"a", qa}, {"b", qb}, {"c", qc}});
    writeFile(p.file("reads.qual"), qual);
    std::unique_ptr<InputFile> in(new InputFile(false, p.file("reads.fna"), InputFile::FASTA_FILE,
                                                InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO, false));
    ASSERT_TRUE(in->hasQual());
    SeqCache store(p.context.get(), false);
    store.addFastaFile(in.get());

    expectRecords(store, {{UNCHECKED, 60, 0, 0, 1}, {UNCHECKED, 50, 0, 0, 1}});
    EXPECT_EQ(accno(store, 0), "a");
    EXPECT_EQ(accno(store, 1), "c");
    EXPECT_EQ(storedBases(store, 0), a);
    EXPECT_EQ(storedBases(store, 1), c);
    std::vector<unsigned char> classes;
    store.getSeqBasesScores(1, classes, 1, 50);
    // Quality 8 is stored as class 9 for each of c's bases.
    EXPECT_EQ(classes, std::vector<unsigned char>(50, 9));
    SeqFile* f = store.sfmList[0];
    // Each record spans from its header to the next header or the file's end, in the FASTA and
    // quality files alike; a starts at 0, so its size is the offset of >b.
    const uint64_t offC = fasta.find(">c");
    EXPECT_EQ(f->getFileByteOffset(0), 0u);
    EXPECT_EQ(f->getFileByteSize(0), fasta.find(">b"));
    EXPECT_EQ(f->getFileByteOffset(1), offC);
    EXPECT_EQ(f->getFileByteSize(1), fasta.size() - offC);
    EXPECT_EQ(f->getQualFileByteOffset(1), qual.find(">c"));
    EXPECT_EQ(f->getQualByteSize(1), qual.size() - qual.find(">c"));
    EXPECT_EQ(f->numSeqs, 3);
    // numBases includes the dropped b: 60 + 49 + 50 = 159.
    EXPECT_EQ(f->numBases, 159u);
    EXPECT_EQ(f->endOffset, fasta.size());
    EXPECT_EQ(f->qualEndOffset, qual.size());
    EXPECT_EQ(p.log.str(), "Indexing reads.fna (with quality scores)...\n\r  -> 3 reads, 159 bases.\n");
}

TEST(SeqCacheIngest, FastaWithoutQualitiesWarnsAndStoresBasesOnly) {
    Project p;
    std::string a = bases(70, 31);
    writeFile(p.file("plain.fa"), fastaText({{"a", a}}));
    std::unique_ptr<InputFile> in(new InputFile(false, p.file("plain.fa"), InputFile::FASTA_FILE,
                                                InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO, false));
    SeqCache store(p.context.get(), false);
    store.addFastaFile(in.get());
    expectRecords(store, {{UNCHECKED, 70, 0, 0, 1}});
    EXPECT_EQ(storedBases(store, 0), a);
    EXPECT_EQ(p.log.str(),
              "Indexing plain.fa...\n    Warning:  No quality scores file found.\n\r  -> 1 reads, 70 bases.\n");
}

TEST(SeqCacheIngest, FastqInBothEncodingsDropsItsQualityTwoTail) {
    const std::string s = bases(60, 41);
    for (auto encoding : {InputFile::STANDARD_SCORES, InputFile::ILLUMINA_SCORES}) {
        SCOPED_TRACE(encoding == InputFile::STANDARD_SCORES ? "standard" : "illumina");
        // Phred scores are offset by 33 in the standard encoding and by 64 in the Illumina one.
        const char zero = encoding == InputFile::STANDARD_SCORES ? 33 : 64;
        // Fifty-seven scores of 35 are followed by a tail of three scores of 2.
        std::string q(57, (char)(zero + 35));
        q += std::string(3, (char)(zero + 2));
        Project p;
        std::string text = "@q1 extra\n" + s + "\n+\n" + q + "\n@q2\n" + bases(40, 42) + "\n+\n" +
                           std::string(40, (char)(zero + 30)) + "\n";
        writeFile(p.file("reads.fastq"), text);
        std::unique_ptr<InputFile> in(new InputFile(false, p.file("reads.fastq"), InputFile::FASTQ_FILE, encoding,
                                                    InputFile::GENERAL_ACCNO, false));
        SeqCache store(p.context.get(), false);
        store.openTrimFile(true);
        store.addFastaFile(in.get());
        store.closeTrimFile();
        // q1 loses its three-base tail. q2's 40 bases are listed in the trim status but not
        // stored, like the 49-base read of the FASTA test.
        expectRecords(store, {{UNCHECKED, 57, 0, 0, 1}});
        // Text after the space in the header is not part of the name.
        EXPECT_EQ(accno(store, 0), "q1");
        EXPECT_EQ(storedBases(store, 0), s.substr(0, 57));
        SeqFile* f = store.sfmList[0];
        EXPECT_EQ(f->getFileByteOffset(0), 0u);
        EXPECT_EQ(f->getFileByteSize(0), text.find("@q2"));
        EXPECT_EQ(f->numSeqs, 2);
        // 57 + 40 = 97: q1 is counted after losing its tail.
        EXPECT_EQ(f->numBases, 97u);
        EXPECT_EQ(f->endOffset, text.size());
        EXPECT_EQ(readFile(p.file("QelTrimStatus.txt")),
                  "Accno\tTrimpoints Used\tUsed Trimmed Length\tOrig Trimpoints\tOrig Trimmed Length\tRaw Length\n"
                  "q1\t1-57\t57\t1-57\t57\t60\n"
                  "q2\t1-40\t40\t1-40\t40\t40\n");
    }
}

// The reader only warns about a record with fewer scores than bases; its
// read is kept whole, without scores, and nothing reads past the scores.
TEST(SeqCacheIngest, FastqRecordWithTooFewScoresIsTakenWithoutScores) {
    const std::string s = bases(60, 43);
    Project p;
    // Even with automatic trimming on, the read without usable scores keeps all 60 bases.
    p.context->autoTrimming = true;
    writeFile(p.file("reads.fastq"), "@q1\n" + s + "\n+\n" + std::string(30, '#') + "\n");
    std::unique_ptr<InputFile> in(new InputFile(false, p.file("reads.fastq"), InputFile::FASTQ_FILE,
                                                InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO, false));
    SeqCache store(p.context.get(), false);
    store.addFastaFile(in.get());
    expectRecords(store, {{UNCHECKED, 60, 0, 0, 1}});
    EXPECT_EQ(storedBases(store, 0), s);
}

TEST(SeqCacheIngest, AnnotatedFastaReadsJoinTheirTemplates) {
    Project p;
    std::string text = ">f1 template=t1 library=L1 dir=F\n" + bases(60, 51) + "\n" +
                       ">r1 template=t1 library=L1 dir=R\n" + bases(60, 52) + "\n" + ">solo\n" + bases(60, 53) + "\n";
    writeFile(p.file("pairs.fna"), text);
    std::unique_ptr<InputFile> in(new InputFile(false, p.file("pairs.fna"), InputFile::FASTA_FILE,
                                                InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO, false));
    SeqCache store(p.context.get(), false);
    store.addFastaFile(in.get());
    // The F read is stored with 0x41, its R mate with 0x42 and the unannotated read with 0; the
    // two mates point at each other.
    expectRecords(store, {{UNCHECKED, 60, 0x41, 0, 1}, {UNCHECKED, 60, 0x42, 0, 1}, {UNCHECKED, 60, 0, 0, 1}});
    EXPECT_EQ(store.getPairOtherId(0), 1);
    EXPECT_EQ(store.getPairOtherId(1), 0);
    EXPECT_EQ(store.sfmList[0]->numPairedSeqs, 2);
    EXPECT_NE(p.log.str().find("\r  -> 3 reads, 180 bases, 2 marked as matepairs.\n"), std::string::npos);
}

TEST(SeqCacheIngest, SraFastqPairsShareTheRunLibrary) {
    Project p;
    SeqCache store(p.context.get(), false);
    std::vector<std::unique_ptr<InputFile>> inputs;
    for (char mate : {'1', '2'}) {
        std::string name = std::string("SRR000001_") + mate + ".fastq";
        // Mate 1's header has no suffix and mate 2's ends in /2; they come out named s1/1 and
        // s1/2.
        std::string tail = mate == '1' ? "" : "/2";
        writeFile(p.file(name), "@s1" + tail + "\n" + bases(60, 60 + mate) + "\n+\n" + std::string(60, 'I') + "\n");
        inputs.emplace_back(new InputFile(false, p.file(name), InputFile::FASTQ_FILE, InputFile::STANDARD_SCORES,
                                          InputFile::SRA_ACCNO, false));
        inputs.back()->pairedEnd = true;
        store.addFastaFile(inputs.back().get());
    }
    // The mate from the second input has 1 where the first has 0 in the fourth field.
    expectRecords(store, {{UNCHECKED, 60, 0x41, 0, 1}, {UNCHECKED, 60, 0x42, 1, 1}});
    EXPECT_EQ(accno(store, 0), "s1/1");
    EXPECT_EQ(accno(store, 1), "s1/2");
    ASSERT_GE(store.pairInfo->libraries.size(), 1u);
    // The library is named after the run, the file name before _1 or _2, and both files share it
    // as library 0.
    EXPECT_EQ(store.pairInfo->libraries[0].name, "SRR000001");
    EXPECT_EQ(store.sfmList[0]->libraryId, 0);
    EXPECT_EQ(store.sfmList[1]->libraryId, 0);
}

}  // namespace

namespace {

using namespace storetest;
using testsupport::readFile;
using testsupport::writeFile;

// Joins n copies of value with single spaces; n of 0 gives an empty string.
std::string joined(int n, const char* value) {
    std::string out;
    for (int i = 0; i < n; i++) out += std::string(i ? " " : "") + value;
    return out;
}

TEST(SeqCacheTrimFiles, TrimmedReadFilesHoldSixtyValuesPerLine) {
    Project p;
    p.context->writeTrimmedReads = true;
    SeqCache store(p.context.get(), false);
    store.openTrimFile(true);
    const std::string b61 = bases(61, 70);
    std::vector<unsigned char> q61(61, 31);
    // r1's 61 bases and scores are written 60 per line and then the last one, with library,
    // template and direction in the header.
    store.writeTrimmedRead("r1", b61.c_str(), q61.data(), "L1", "T1", "F", 61);
    // A length of 60 writes only the first 60 of the 61 bases. With no scores each quality is
    // written as 20, and with an empty direction the header carries no annotations.
    store.writeTrimmedRead("r2", b61.c_str(), nullptr, "L1", "T1", "", 60);
    // The used length comes out as end - start + 1: 130 - 12 + 1 = 119 for r3 and 0 - 7 + 1 = -6
    // for r4, with no clamping; the original 5-150 gives 146.
    store.writeReadToTrimFile("r3", 160, std::make_pair(5, 150), std::make_pair(130, 12));
    store.writeReadToTrimFile("r4", 40, std::make_pair(1, 40), std::make_pair(7, 0));
    store.closeTrimFile();
    // After closeTrimFile, this write leaves no line in the file.
    store.writeReadToTrimFile("dropped", 1, std::make_pair(1, 1), std::make_pair(1, 1));

    EXPECT_EQ(readFile(p.file("QelTrimmedReads.fna")), ">r1 length=61 library=L1 template=T1 dir=F\n" +
                                                          b61.substr(0, 60) + "\n" + b61.substr(60) + "\n" +
                                                          ">r2 length=60\n" + b61.substr(0, 60) + "\n");
    EXPECT_EQ(readFile(p.file("QelTrimmedReads.qual")), ">r1 length=61 library=L1 template=T1 dir=F\n" +
                                                           joined(60, "31") + "\n31\n>r2 length=60\n" +
                                                           joined(60, "20") + "\n");
    const std::string status = readFile(p.file("QelTrimStatus.txt"));
    EXPECT_NE(status.find("r3\t12-130\t119\t5-150\t146\t160\n"), std::string::npos);
    EXPECT_NE(status.find("r4\t7-0\t-6\t1-40\t40\t40\n"), std::string::npos);
    EXPECT_EQ(status.find("dropped"), std::string::npos);

    // Reopened for appending: no second header.
    store.openTrimFile(false);
    store.closeTrimFile();
    EXPECT_EQ(readFile(p.file("QelTrimStatus.txt")), status);
}

TEST(SeqCacheTrimFiles, IngestWritesTrimmedPairsWithTheirAnnotations) {
    Project p;
    p.context->writeTrimmedReads = true;
    const std::string f = bases(60, 81);
    writeFile(p.file("pairs.fna"), ">f1 template=t1 library=L1 dir=F\n" + f + "\n>u\n" + f + "\n");
    std::unique_ptr<InputFile> in(new InputFile(false, p.file("pairs.fna"), InputFile::FASTA_FILE,
                                                InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO, false));
    SeqCache store(p.context.get(), false);
    store.openTrimFile(true);
    store.addFastaFile(in.get());
    store.closeTrimFile();
    const std::string fasta = readFile(p.file("QelTrimmedReads.fna"));
    // The annotations come out in the order library, template, dir, whatever their order in the
    // input header.
    EXPECT_EQ(fasta.find(">f1 length=60 library=L1 template=t1 dir=F\n"), 0u);
    // An unpaired read has no direction, so no annotations.
    EXPECT_NE(fasta.find(">u length=60\n"), std::string::npos);
}

}  // namespace
