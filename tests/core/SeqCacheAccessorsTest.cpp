// Accessions (stored, synthesised, renamed), mates, pair libraries and the
// whole-store counts of the read store.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "AnnotTestSupport.h"
#include "PairedEndInfo.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "StoreTestSupport.h"

using storetest::FastaStore;

namespace {
// at() throws for an id outside scmList rather than writing past it, and the call replaces all of
// the read's flags.
void setFlags(SeqCache& store, int id, uint32_t flags) { store.scmList.at(id).setFlags(flags); }
}  // namespace

TEST(SeqCacheNames, SynthesisedNamesOfSplitAndMatedReads) {
    FastaStore s;
    // Sixty reads with ids 0 to 59.
    s.addFile(storetest::numberedReads(60), "reads.fna", false);
    SeqCache& store = s.store;
    // Halves of one split read sit on adjacent ids; both names below derive from the left half's
    // id.
    setFlags(store, 10, SeqCacheMetadata::LEFT_HALF);
    setFlags(store, 11, SeqCacheMetadata::RIGHT_HALF);
    // A FASTQ mate pair found through the registry, ids not adjacent.
    setFlags(store, 20, SeqCacheMetadata::REGISTRY_MATE | SeqCacheMetadata::LEFT_HALF);
    setFlags(store, 57, SeqCacheMetadata::REGISTRY_MATE | SeqCacheMetadata::RIGHT_HALF);
    // Both mates carry the same template name, with directions F and R, in library "lib".
    store.pairInfo->setSeqInfo(20, "tmpl", 'F', "lib");
    store.pairInfo->setSeqInfo(57, "tmpl", 'R', "lib");

    const struct {
        int id;
        const char* name;
        int mate;
    } CASES[] = {
        {10, "SID10_left", 11},
        {11, "SID10_right", 10},
        {20, "SID20_left_SID57", 57},
        {57, "SID57_right_SID20", 20},
        {5, "SID5", INTNULL},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(store.getAccno(c.id), c.name);
        EXPECT_EQ(store.getPairOtherId(c.id), c.mate);
        // A read counts as paired exactly when it has a mate id.
        EXPECT_EQ(store.isPairedRead(c.id), c.mate != INTNULL);
    }
    // Together with the row for read 5 this pins INTNULL at -2.
    EXPECT_EQ(store.getPairOtherId(5), -2);
}

TEST(SeqCacheNames, RenameAppliesToReferencesOnly) {
    FastaStore s;
    // Only the first file is a reference file.
    s.addFile({{"chr1", "ACGT"}}, "ref.fna", true, 1, InputFile::FASTA_FILE, true);
    s.addFile({{"readA", "ACGT"}});
    // The entries are keyed by the stored accession; a rename is applied to the reference sequence
    // and ignored for the read.
    s.store.renameTable["chr1"] = {"one", ""};
    s.store.renameTable["readA"] = {"other", ""};
    EXPECT_STREQ(s.store.getAccno(0), "one");
    EXPECT_STREQ(s.store.getAccno(1), "readA");
    EXPECT_EQ(s.store.getNumRefSeq(), 1);
    // The reference count and base total include only the reference sequence's 4 bases.
    EXPECT_EQ(s.store.getNumRefSeqBases(), 4u);
}

TEST(SeqCacheLibraries, LibraryOfEachKindOfPairedRead) {
    FastaStore s;
    SeqCache& store = s.store;
    PairedEndInfo& pairs = *store.pairInfo;
    // File 0: split halves of an SFF-like file with its own library.
    SeqFile* split = s.addFile(storetest::numberedReads(2), "split.fna");
    split->fileType = InputFile::SFF_INPUT;
    // Library 0.
    split->libraryId = pairs.addLibrary("sffLib", PairedEndInfo::SFF_LIB);
    setFlags(store, 0, SeqCacheMetadata::LEFT_HALF);
    setFlags(store, 1, SeqCacheMetadata::RIGHT_HALF);
    // Files 1 and 2: first and second mates, each file with a library.
    SeqFile* firsts = s.addFile({{"m/1", "ACGT"}}, "m1.fq");
    SeqFile* seconds = s.addFile({{"m/2", "ACGT"}}, "m2.fq");
    // Library 1 for the first mates and library 2 for the second mates.
    firsts->libraryId = pairs.addLibrary("ill", PairedEndInfo::ILL_PAIRED_END_LIB);
    seconds->libraryId = pairs.addLibrary("illSecond", PairedEndInfo::DEFAULT_LIB);
    setFlags(store, 2, SeqCacheMetadata::REGISTRY_MATE | SeqCacheMetadata::LEFT_HALF);
    setFlags(store, 3, SeqCacheMetadata::REGISTRY_MATE | SeqCacheMetadata::RIGHT_HALF);
    // Indexed by read id: reads 2 and 3 are each other's mates, and reads 0 and 1 have none
    // recorded.
    pairs.mates = {INTNULL, INTNULL, 3, 2};
    // File 3: annotated template reads, no file library.
    s.addFile({{"t1", "ACGT"}, {"t2", "ACGT"}}, "annotated.fna");
    setFlags(store, 4, 0x41);
    setFlags(store, 5, 0x42);
    pairs.setSeqInfo(4, "tmpl", 'F', "annotated");
    pairs.setSeqInfo(5, "tmpl", 'R', "annotated");

    EXPECT_EQ(store.getLibraryId(0), 0);
    EXPECT_EQ(store.getLibraryId(1), 0);
    EXPECT_EQ(store.getLibraryId(2), 1);
    // Library 2 of the second file goes unused for this pair.
    EXPECT_EQ(store.getLibraryId(3), 1);  // the second mate takes its first mate's library
    // Reads that are neither split nor in a file with a library are resolved by the library name
    // given through setSeqInfo.
    EXPECT_EQ(store.getLibraryId(4), pairs.getLibraryId(std::string("annotated")));
    EXPECT_EQ(store.getLibraryId(5), store.getLibraryId(4));

    // Thresholds come from the library's log record, computed on demand.
    pairs.logLibraries[1].addPairDistance(3000);
    // One recorded distance makes the minimum and maximum thresholds equal; rounding the logarithm
    // through float reproduces the stored value exactly.
    const int oneDistance = (int)std::exp((double)(float)std::log(3000.0));  // the log is kept as a float
    EXPECT_EQ(store.getMinTruePairLogThresh(3), oneDistance);
    EXPECT_EQ(store.getMaxTruePairLogThresh(3), oneDistance);
    // Asking for a threshold brings the log record up to date.
    EXPECT_TRUE(pairs.logLibraries[1].upToDate);

    // Read 6 does not exist, so the lookup throws.
    EXPECT_THROW(store.getLibraryId(6), std::out_of_range);
}

TEST(SeqCacheLibrariesDeathTest, UnpairedReadsAndMissingMates) {
    FastaStore s;
    s.addFile({{"a", "ACGT"}, {"b", "ACGT"}}, "m.fq");
    s.store.sfmList[0]->libraryId = s.store.pairInfo->addLibrary("lib", PairedEndInfo::DEFAULT_LIB);
    // Asking for the library or threshold of an unpaired read fails an assertion.
    EXPECT_DEATH(s.store.getLibraryId(0), "isPairedRead\\(seqId\\)");
    EXPECT_DEATH(s.store.getMinTruePairLogThresh(0), "isPairedRead\\(seqId\\)");
    setFlags(s.store, 1, SeqCacheMetadata::REGISTRY_MATE | SeqCacheMetadata::RIGHT_HALF);
    // A registry mate whose mate was never recorded fails a different assertion.
    EXPECT_DEATH(s.store.getLibraryId(1), "otherId != INTNULL");
}

TEST(SeqCacheLibraries, MaxPairThresholdCountsLibrariesWithEnoughDistances) {
    // A store without a context is enough for library thresholds.
    SeqCache store(nullptr, false);
    PairedEndInfo& pairs = *store.pairInfo;
    const struct {
        int numPairs, numPairsUsed, rangeMax;
    } LIBS[] = {
        {1000, 100, 9000},  // bound 100: not above it
        {1000, 101, 5000},  // counts
        {0, 16, 7000},      // bound 15: counts
        {0, 15, 8000},      // not above 15
        {100000, 1001, 6000},  // bound capped at 1000: counts
    };
    for (const auto& l : LIBS) {
        int id = pairs.addLibrary("lib" + std::to_string(pairs.libraries.size()), PairedEndInfo::DEFAULT_LIB);
        pairs.libraries[id].numPairs = l.numPairs;
        pairs.libraries[id].numPairsUsed = l.numPairsUsed;
        pairs.libraries[id].rangeMax = l.rangeMax;
    }
    // Only libraries whose used pairs exceed their bound count, and the maximum rangeMax among
    // them wins: 5000, 7000 and 6000 give 7000.
    EXPECT_EQ(store.getMaxPairThreshold(), 7000);
    // 40 is still not above library 0's bound of 100, so the 9000 stays excluded.
    pairs.libraries[0].numPairsUsed = 40;
    EXPECT_EQ(store.getMaxPairThreshold(), 7000);
}

TEST(SeqCacheCounts, FileTotalsAndShortReadMode) {
    FastaStore s;
    SeqCache& store = s.store;
    SeqFile* plain = s.addFile({{"a", std::string(30, 'A')}, {"b", std::string(60, 'C')}}, "plain.fna");
    SeqFile* paired = s.addFile({{"c", std::string(40, 'G')}, {"d", std::string(45, 'T')}}, "paired.fna");
    plain->maxSeqLength = 60;
    paired->maxSeqLength = 45;
    paired->numPairedSeqs = 1;
    // The expected 90 is the first file's 30 + 60 bases; the second file's 85 are not in the
    // total.
    EXPECT_EQ(store.getNumBases(), 90u);
    EXPECT_EQ(store.getNumFullReads(), 2);
    EXPECT_EQ(store.getNumPairs(), 1);
    // The largest per-file maximum length.
    EXPECT_EQ(store.getMaxSeqLength(), 60);

    store.minReadLength = 20;
    // Short reads but no short pair half: off unless forced.
    store.setUseShortReads();
    EXPECT_FALSE(store.useShortReads);
    // A short half of a pair of an SFF file turns it on.
    paired->fileType = InputFile::SFF_INPUT;
    // Reads 2 and 3, of 40 and 45 bases, become halves of a pair in an SFF file.
    setFlags(store, 2, SeqCacheMetadata::LEFT_HALF);
    setFlags(store, 3, SeqCacheMetadata::RIGHT_HALF);
    store.setUseShortReads();
    EXPECT_TRUE(store.useShortReads);
    // Below the minimum kept length a read is not short.
    store.minReadLength = 46;
    store.setUseShortReads();
    EXPECT_FALSE(store.useShortReads);
}

TEST(SeqCacheGenes, GeneNamesBecomeWholeReferenceRegions) {
    const struct {
        int referenceMode;
        int code;
    } CASES[] = {{Context::REFERENCE_CDNA, 36}, {Context::REFERENCE_GENOME, 30}, {Context::REFERENCE_AUTO, 255}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.referenceMode);
        annottest::Project p;
        p.ctx.referenceMode = c.referenceMode;
        SeqCache store(&p.ctx, false);
        // Two reference sequences of 120 and 75 bases.
        store.scmList.emplace_back(120u, SeqCacheMetadata::REFSEQ, 0u, 1u);
        store.scmList.emplace_back(75u, SeqCacheMetadata::REFSEQ, 0u, 1u);
        store.numRefSeq = 2;
        // Names are given out of id order, yet each lands on its own sequence.
        store.refGeneNames = {{1, "geneB"}, {0, "geneA"}};
        auto annotator = p.annotator({{"chr1", 120}, {"chr2", 75}});
        store.createGeneAnnotations(annotator.get());
        std::string code = std::to_string(c.code);
        EXPECT_EQ(annottest::describe(*annotator->getAnnotatedSequence(0)->transcriptRegions),
                  (std::vector<std::string>{"0 1 120 0 0 " + code + " geneA;geneA;;;;"}));
        EXPECT_EQ(annottest::describe(*annotator->getAnnotatedSequence(1)->transcriptRegions),
                  (std::vector<std::string>{"1 1 75 0 0 " + code + " geneB;geneB;;;;"}));
    }
}

TEST(SeqCacheUntrimmed, RawBasesUpToThePrimer) {
    annottest::Project p(false);
    const std::string insert = "ACGTTGCAAGTCCATGAGTACGATCGTAGC";
    const std::string primer = "CTGAGACTGCCAAGGCACACAGGGGATAGG";
    FastaStore s(false, &p.ctx);
    // Read 0 is the insert followed by the primer; read 1 is the insert alone.
    s.addFile({{"withPrimer", insert + primer}, {"plain", insert}});
    stringbuffer out;
    s.store.getUntrimmedSequence(0, out);
    // The raw bases stop where the primer begins.
    EXPECT_EQ(std::string(out.getText()), insert);
    s.store.getUntrimmedSequence(1, out);
    // The buffer is reused; the second call replaces its text rather than appending to it.
    EXPECT_EQ(std::string(out.getText()), insert);
}
