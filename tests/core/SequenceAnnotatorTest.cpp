/*
 * Checks SequenceAnnotator over references given through annottest::Project or a SeqCache. It
 * covers accession lookup with case folding, partial matches and a per-annotator cache. It covers
 * the assertions that stop duplicate accessions, bad sequence ids and a second open. It also
 * covers targeted-region queries and base counts, gene records, printed blocks and tab-separated
 * tables, and the type-to-container mapping. The tests push regions straight into a sequence's
 * lists.
 */
#include "SequenceAnnotator.h"

#include <gtest/gtest.h>

#include <cstring>

#include "AnnotTestSupport.h"
#include "SeqCache.h"

namespace {

using annottest::Project;
typedef SequenceAnnotator::Reference Ref;
// findSeqId returns INTNULL on a miss; the target queries also take it as the empty state of the
// caller's cache.
const int INTNULL = SequenceAnnotator::INTNULL;

void addTarget(SequenceAnnotator& a, int seqId, unsigned s, unsigned e) {
    a.getAnnotatedSequence(seqId)->targetedRegions->push_back(
        new AnnotatedRegion(seqId, s, e, 0, 0, AnnotatedRegion::TARGET_REGION, "", "", "", "", "", ""));
}

TEST(SequenceAnnotatorTest, FindSeqIdIgnoresCaseAndMatchesParts) {
    Project p;
    auto a = p.annotator({{"chr1", 100}, {"chr10", 200}});
    const struct {
        const char* accno;
        bool partial;
        int id;
    } CASES[] = {
        {"CHR1", false, 0}, {"chr10", false, 1}, {"hr1", true, 0}, {"hr1", false, INTNULL},
        {"R10", true, 1},   {"chr2", true, INTNULL}, {"hr1", true, 0},
    };
    // Exact lookups ignore case. A partial lookup matches part of a name, so "hr1" finds chr1 even
    // though chr10 also contains it, and "R10" finds chr10. Without partial, "hr1" misses. The
    // last row repeats "hr1" after the other lookups.
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::string(c.accno) + (c.partial ? " partial" : ""));
        EXPECT_EQ(a->findSeqId(c.accno, c.partial), c.id);
    }
}

TEST(SequenceAnnotatorTest, LookupCacheBelongsToOneAnnotator) {
    Project p;
    auto a = p.annotator({{"chrA", 10}, {"chrB", 10}});
    auto b = p.annotator({{"chrB", 10}, {"chrA", 10}});
    EXPECT_EQ(a->findSeqId("chrA", false), 0);
    // b lists the names in the other order, and a's answer stays 0 after b's lookup, so the cache
    // is not shared.
    EXPECT_EQ(b->findSeqId("chrA", false), 1);
    EXPECT_EQ(a->findSeqId("chrA", false), 0);
    // A miss leaves the cache alone.
    EXPECT_EQ(a->findSeqId("chrC", false), INTNULL);
    EXPECT_EQ(a->findSeqId("chrA", false), 0);
}

TEST(SequenceAnnotatorTest, CdnaMappingKeysAreUpperCase) {
    Project p;
    p.ctx.cDNAMode = true;
    auto a = p.annotator({{"nm_0001", 10}, {"NM_0001", 20}, {"NM_0002", 30}});
    // Two names that differ only in case both load, and the exact lookup returns id 1, the later
    // of them.
    EXPECT_EQ(a->findSeqId("Nm_0001", false), 1);
    EXPECT_EQ(a->findSeqId("nm_0002", true), 2);
    // In this mode, a partial lookup of NM_000 finds neither key that begins with it.
    EXPECT_EQ(a->findSeqId("NM_000", true), INTNULL);

    // An assembly project is not in cDNA mapping mode: partial matches
    // count, the first key in byte order wins.
    Project asm_(false);
    asm_.ctx.cDNAMode = true;
    auto b = asm_.annotator({{"nm_0001", 10}, {"NM_0002", 20}});
    // 'N' sorts before 'n' in byte order, so NM_0002 (id 1) comes before nm_0001.
    EXPECT_EQ(b->findSeqId("NM_000", true), 1);
}

TEST(SequenceAnnotatorDeathTest, DuplicateAccessionAndDoubleOpen) {
    Project p;
    // The patterns escape parentheses because each message holds the failed assertion's text;
    // seqId 1 lies past the only sequence.
    EXPECT_DEATH(p.annotator({{"chr1", 1}, {"chr1", 2}}), "accnoIdMap.find\\(accno\\) == accnoIdMap.end\\(\\)");
    auto a = p.annotator({{"chr1", 1}});
    EXPECT_DEATH(a->getAnnotatedSequence(1), "seqId < \\(int\\)seqList.size\\(\\)");
    const std::string path = p.file("t.txt", "x\n");
    EXPECT_TRUE(a->openFile(path));
    EXPECT_DEATH(a->openFile(path), "!isFileOpen\\(\\)");
}

TEST(SequenceAnnotatorTest, TargetQueriesUseTheCallersCache) {
    Project p;
    auto a = p.annotator({{"chr1", 1000}, {"chr2", 1000}});
    addTarget(*a, 0, 30, 40);
    addTarget(*a, 0, 10, 20);
    addTarget(*a, 1, 1, 1);
    addTarget(*a, 1, 5, 10);
    // Targets were added out of order; after setupList, out[0] below starts at 10, so each list
    // ends up sorted by start.
    for (int i = 0; i < 2; ++i) a->getAnnotatedSequence(i)->targetedRegions->setupList();

    // The caller owns these three values and passes them to each query; INTNULL means nothing is
    // cached.
    int lastSeqId = INTNULL;
    unsigned lastStart = (unsigned)INTNULL, lastEnd = (unsigned)INTNULL;
    // 21 to 29 lies between 10-20 and 30-40. The ranges 20 to 25 and 25 to 30 each touch a region
    // only at an end and still count as inside, so ends are inclusive.
    EXPECT_FALSE(a->isInTargetedRegion(0, 21, 29, lastSeqId, lastStart, lastEnd));
    EXPECT_TRUE(a->isInTargetedRegion(0, 20, 25, lastSeqId, lastStart, lastEnd));
    EXPECT_EQ(lastStart, 10u);
    EXPECT_TRUE(a->isInTargetedRegion(0, 25, 30, lastSeqId, lastStart, lastEnd));
    EXPECT_EQ(lastStart, 30u);
    EXPECT_EQ(lastEnd, 40u);
    EXPECT_TRUE(a->isInTargetedRegion(0, 35, 36, lastSeqId, lastStart, lastEnd));
    // On sequence 1 the regions are 1-1 and 5-10. A miss there stores the new sequence id and
    // resets the cached start.
    EXPECT_FALSE(a->isInTargetedRegion(1, 35, 36, lastSeqId, lastStart, lastEnd));
    EXPECT_EQ(lastSeqId, 1);
    EXPECT_EQ(lastStart, (unsigned)INTNULL);

    std::vector<AnnotatedRegion*> out;
    a->getTargetedRegions(0, out);
    a->getTargetedRegions(1, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0]->start, 10u);
    EXPECT_EQ(out[3]->start, 5u);
    // Inclusive lengths: 10-20 and 30-40 give 11 each, 1-1 gives 1 and 5-10 gives 6, 29 in all.
    EXPECT_EQ(a->getNumTargetedRegionBases(), 11u + 11u + 1u + 6u);
    out.clear();
    a->getExtendedTargetRegions(0, out);
    EXPECT_TRUE(out.empty());
}

TEST(SequenceAnnotatorTest, TargetBasesOfTheWorkedExample) {
    Project p;
    auto a = p.annotator({{"chr1", 100}});
    addTarget(*a, 0, 1, 1);
    addTarget(*a, 0, 5, 10);
    EXPECT_EQ(a->getNumTargetedRegionBases(), 7u);
}

TEST(SequenceAnnotatorTest, GeneOfAReference) {
    Project p;
    auto a = p.annotator({{"chr1", 500}, {"chr2", 500}, {"chr3", 500}});
    a->setGeneName(1, 500, AnnotatedRegion::MRNA_REGION, "GENE2");
    a->getAnnotatedSequence(1)->transcriptRegions->setupList();
    a->setGeneName(2, 500, AnnotatedRegion::GENE_REGION, "A");
    a->setGeneName(2, 300, AnnotatedRegion::GENE_REGION, "B");
    a->getAnnotatedSequence(2)->transcriptRegions->setupList();

    // Without a gene name, name and id fall back to the reference name, with an empty description
    // and a space for strand.
    const GeneRecord none = a->getGene(0);
    EXPECT_EQ(none.name, "chr1");
    EXPECT_EQ(none.id, "chr1");
    EXPECT_EQ(none.txDescription, "");
    EXPECT_EQ(none.locationStrand, ' ');
    const GeneRecord named = a->getGene(1);
    EXPECT_EQ(named.name, "GENE2");
    EXPECT_EQ(named.id, "GENE2");
    EXPECT_EQ(a->getGene(2).name, "chr3");
    EXPECT_EQ(annottest::describe(a->getAnnotatedSequence(1)->transcriptRegions->at(0)),
              "1 1 500 0 0 36 GENE2;GENE2;;;;");
}

TEST(SequenceAnnotatorTest, PrintsBlocksAndTables) {
    Project p;
    auto a = p.annotator({{"chr1", 1000}, {"chr2", 1000}});

    testing::internal::CaptureStdout();
    // With -2 every sequence is covered. The table form prints nothing while no region exists, and
    // the block form prints one block per sequence.
    a->printAnnotations(-2, true, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    a->printAnnotations(-2, false, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SequenceAnnotator {\n\tAnnotatedSeq {\n\t\tseqId = 0, chr1;\n\t}\n\n"
              "\tAnnotatedSeq {\n\t\tseqId = 1, chr2;\n\t}\n\n}\n");

    addTarget(*a, 0, 100, 200);
    a->getAnnotatedSequence(1)->variationRegions->push_back(
        new AnnotatedRegion(1, 7, 7, 1, 0, AnnotatedRegion::VARIATION_REGION, "rs9", "A", "A/G", "", "", ""));
    testing::internal::CaptureStdout();
    a->printAnnotations(0, false, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SequenceAnnotator {\n\tAnnotatedSeq {\n\t\tseqId = 0, chr1;\n"
              "\t\tTargetedRegion {\n\t\t\tname = ;\n\t\t\tsequence = 0, 0, TARGET_REGION 10;\n"
              "\t\t\tregion   = 100..200 F WS:0;\n\t\t}\n\t}\n\n}\n");
    testing::internal::CaptureStdout();
    a->printAnnotations(-2, true, 0);
    // Each table line carries the type code, 10 for a target and 20 for a variation, then start
    // and end.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "0\tchr1\tTargetedRegion\t\t\t0\tTARGET_REGION\t10\t100\t200\tF\t0\t0\n"
              "1\tchr2\tVariationRegion\t\trs9\t1\tVARIATION_REGION\t20\t7\t7\tR\t0\t0\n");
    testing::internal::CaptureStdout();
    // Across these three calls, with last arguments 2, 1 and 10, the output holds just the
    // variation line, once.
    a->printAnnotations(-2, true, 2);
    a->printAnnotations(-2, true, 1);
    a->printAnnotations(-2, true, 10);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "1\tchr2\tVariationRegion\t\trs9\t1\tVARIATION_REGION\t20\t7\t7\tR\t0\t0\n");
}

TEST(SequenceAnnotatorTest, TypeNamesAndContainers) {
    Project p;
    auto a = p.annotator({{"chr1", 10}});
    SequenceAnnotator::AnnotatedSeq* seq = a->getAnnotatedSequence(0);
    EXPECT_EQ(SequenceAnnotator::type2container(seq, AnnotatedRegion::TARGET_REGION), seq->targetedRegions);
    EXPECT_EQ(SequenceAnnotator::type2container(seq, AnnotatedRegion::EXON_REGION), seq->transcriptRegions);
    EXPECT_EQ(SequenceAnnotator::type2container(seq, AnnotatedRegion::VARIATION_REGION), seq->variationRegions);
    EXPECT_STREQ(SequenceAnnotator::type2Name(AnnotatedRegion::OTHER_REGION), "OTHER_REGION");
    EXPECT_STREQ(SequenceAnnotator::type2Name(99), "UNKNOWN_REGION_TYPE");

    // A missing file gives false and any readable file gives true; afterwards no file is left
    // open.
    EXPECT_FALSE(a->readGoldenPathAccnoFile(p.tmp.file("missing")));
    EXPECT_TRUE(a->readGoldenPathAccnoFile(p.file("accno.txt", "anything\n")));
    EXPECT_FALSE(a->isFileOpen());
    EXPECT_FALSE(a->postReadCheck("x", 0, 0));
}

TEST(SequenceAnnotatorTest, TakesTheReferencesOfAReadStore) {
    Project p;
    SeqCache store(&p.ctx, false);
    const char* names[] = {"chr1", "chrM"};
    for (int i = 0; i < 2; ++i) {
        store.scmList.push_back(SeqCacheMetadata(100u * (i + 1), SeqCacheMetadata::REFSEQ, 0, 1));
        store.accnoSet.put(i, names[i], (int)strlen(names[i]));
    }
    // numRefSeq marks how many leading entries are references; the read at index 2 lies past them.
    store.numRefSeq = 2;
    // A read after the references gets no annotation.
    store.scmList.push_back(SeqCacheMetadata(50, 0, 0, 1));
    store.accnoSet.put(2, "read1", 5);

    SequenceAnnotator a(&store);
    EXPECT_EQ(a.findSeqId("CHRM", false), 1);
    EXPECT_EQ(a.findSeqId("read1", false), SequenceAnnotator::INTNULL);
    EXPECT_EQ(a.getGene(1).name, "chrM");
    // chrM is 200 bases long, so 1-200 covers all of it and counts 200 bases, which the logger
    // reports.
    a.readTargetedRegionsOption("chrM:1-200");
    EXPECT_EQ(a.getNumTargetedRegionBases(), 200u);
    EXPECT_EQ(p.log.str(), "  -> 1 targeted region, 200 total bases.\n");
}

}  // namespace
