/*
 * Tests SeqCache's read lists, rename table, cDNA descriptions and input-file lookup. ListProject
 * writes ten SFF reads to disk and indexes them, and each test builds its own fixture, so no state
 * carries over between tests. An output list is used in a fixed order: resetOutputSeqList(true)
 * starts it, addToOutputSeqList adds ids, one of the read calls loads the listed reads into
 * theCache, and resetOutputSeqList(false) empties the cache again. The sequential variant reads
 * the listed reads from the serial file named in the context. Other checks look at the renamed
 * accessions, the descriptions taken from annotated regions, and which path findInputFile matches.
 */
#include <gtest/gtest.h>

#include <ios>
#include <memory>
#include <string>
#include <vector>

#include "Context.h"
#include "InputFile.h"
#include "SeqCache.h"
#include "SeqCacheTestSupport.h"
#include "SeqFile.h"
#include "Sequence.h"
#include "SequenceAnnotator.h"
#include "TestSupport.h"

namespace {

using namespace storetest;
using testsupport::readFile;
using testsupport::writeFile;

// Reads the whole sequence, from position 1 to its length, into one string so it can be compared
// directly with the bases the SFF read was built from.
std::string seqBases(const Sequence& s) {
    stringbuffer out;
    s.getSubstring(out, 1, s.length);
    return out.getText();
}

// Ten SFF reads r0..r9 of an assembly project, indexed.
struct ListProject : Project {
    SffImage image;
    std::vector<SffRead> reads;
    std::vector<uint8_t> bytes;
    std::unique_ptr<InputFile> input;
    SeqCache store;
    ListProject() : store(context.get(), false) {
        // Read i is named "r" + i, and the first argument of bases() is its length: 60 + i. For
        // read 2 that is 62, which the stored-bases test checks.
        for (int i = 0; i < 10; i++) reads.push_back(sffRead("r" + std::to_string(i), bases(60 + i, 100 + i)));
        // The image keeps each read's offset and size in the built bytes; the serial-file test
        // uses them to copy out raw records.
        bytes = image.build(reads);
        writeFile(file("reads.sff"), bytes);
        input.reset(sffInput(file("reads.sff")));
        // Indexing the file gives read i the id i, which is the id the tests pass to the cache.
        store.addFlowset(input.get());
    }
};

TEST(SeqCacheLists, OutputListLoadsListedReadsInOnePass) {
    // The same expectations must hold with paged output reading switched off and on.
    for (bool paged : {false, true}) {
        SCOPED_TRACE(paged ? "paged" : "one read at a time");
        ListProject p;
        p.context->pagedOutputRead = paged;
        SeqCache& store = p.store;
        store.resetOutputSeqList(true);
        store.addToOutputSeqList(4);
        store.addToOutputSeqList(9);
        // After the read, the reset flag that resetOutputSeqList(true) raised is expected to be
        // down again.
        store.readOutputSeqList(true, false, false, true);
        EXPECT_FALSE(store.resettingOutputSeqList);
        ASSERT_TRUE(store.isSeqInCache(4));
        EXPECT_FALSE(store.isSeqInCache(5));
        Sequence* s = store.getSequence(4, true, false, false, false);
        EXPECT_EQ(s, store.theCache[4]->seq);
        EXPECT_STREQ(s->accno.getText(), "r4");
        EXPECT_EQ(seqBases(*s), p.reads[4].bases);
        EXPECT_EQ(seqBases(*store.getSequence(9, true, false, false, false)), p.reads[9].bases);
        // Both listed ids were already loaded by the read, so fetching them counts no cache miss.
        EXPECT_EQ(store.numCacheMisses, 0);
        testing::internal::CaptureStderr();
        // Read 5 was never listed: the fetch warns on stderr, still returns the correct bases and
        // counts exactly one miss.
        Sequence* unlisted = store.getSequence(5, true, false, false, false);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Requested sequence is not in the cache"),
                  std::string::npos);
        EXPECT_EQ(seqBases(*unlisted), p.reads[5].bases);
        EXPECT_EQ(store.numCacheMisses, 1);
        // Resetting with false releases every cache node.
        store.resetOutputSeqList(false);
        EXPECT_EQ(store.numCacheNodes, 0);
    }
}

TEST(SeqCacheLists, OutputListFromStoredBases) {
    ListProject p;
    SeqCache& store = p.store;
    store.resetOutputSeqList(true);
    store.addToOutputSeqList(2);
    store.readOutputSeqList(false, false, false, false);
    Sequence* s = store.theCache[2]->seq;
    EXPECT_STREQ(s->accno.getText(), "r2");
    EXPECT_EQ(s->id, 2);
    EXPECT_EQ(s->trimStart, 0);
    // 62 is read 2's length, 60 + 2; trimming starts at 0 and there is one quality score per base.
    EXPECT_EQ(s->length, 62);
    EXPECT_EQ(seqBases(*s), p.reads[2].bases);
    EXPECT_EQ(s->numQualityScores, 62);
}

TEST(SeqCacheLists, SequentialListsReadTheSerialFile) {
    ListProject p;
    SeqCache& store = p.store;
    // The serial file holds the raw records of reads 2 and 5, in list order.
    std::string sio;
    // Copies the SFF records of reads 2 and 5 byte for byte out of the image, in the order they
    // are listed.
    for (int id : {2, 5})
        sio.append((const char*)p.bytes.data() + p.image.offsets[(size_t)id], (size_t)p.image.sizes[(size_t)id]);
    writeFile(p.file("reads.sio"), sio);
    p.context->serialIOFilePath = p.file("reads.sio");
    store.resetOutputSeqList(true);
    for (int id : {2, 5}) {
        store.addToOutputSeqList(id);
        // Both reads go into sequential list 0, which printSequentialIdList later writes as
        // "Iteration 0".
        store.addToSequentialOutputList(0, id);
    }
    // A second round would find nothing if the serial file were not read again from its start.
    for (int round = 0; round < 2; round++) {  // the second starts again at the file's beginning
        SCOPED_TRACE("round " + std::to_string(round));
        store.readOutputSeqListSequential(0);
        for (int id : {2, 5}) {
            EXPECT_STREQ(store.theCache[(size_t)id]->seq->accno.getText(), ("r" + std::to_string(id)).c_str());
            EXPECT_EQ(seqBases(*store.theCache[(size_t)id]->seq), p.reads[(size_t)id].bases);
        }
    }
    // After read 5 is cleared, the overload that takes an explicit path and id list must refill
    // it.
    store.theCache[5]->seq->clear();
    store.readOutputSeqListSequential(0, p.file("reads.sio"), {2, 5});
    EXPECT_EQ(seqBases(*store.theCache[5]->seq), p.reads[5].bases);

    store.printSequentialIdList();
    // Each iteration is written as a header line followed by one tab-indented id per line.
    EXPECT_EQ(readFile(p.file("seqIdList")), "Iteration 0\n\t2\n\t5\n");
}

TEST(SeqCacheLists, RenameTableRenamesReferencesOnly) {
    Project p;
    writeFile(p.file("ref.fna"), fastaText({{"A1", bases(40, 1)}}));
    writeFile(p.file("reads.fna"), ">A1 first read\n" + bases(60, 2) + "\n");
    // The blank line and the one-column "lonely" line add no entry. The later A1 line replaces B1
    // with C1 and adds a description in its third column, and the fourth column is ignored. That
    // leaves one entry in the table.
    writeFile(p.file("rename.txt"), "A1\tB1\n\nlonely\nA1\tC1\tnew description\textra\n");
    std::unique_ptr<InputFile> ref(new InputFile(p.file("ref.fna"), InputFile::FASTA_FILE, true));
    std::unique_ptr<InputFile> reads(new InputFile(false, p.file("reads.fna"), InputFile::FASTA_FILE,
                                                   InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO, false));
    SeqCache store(p.context.get(), false);
    Sequence seq;
    stringbuffer text;
    store.addFastaFile(ref.get(), nullptr, &seq, &text);
    store.addFastaFile(reads.get());
    store.buildSeqRenameTable(p.file("rename.txt"));
    ASSERT_EQ(store.renameTable.size(), 1u);
    EXPECT_EQ(accno(store, 0), "C1");
    EXPECT_EQ(store.getSequenceDescription(0), "new description");
    // Only the reference (id 0) is renamed; the read that shares the name A1 keeps its accession
    // and its own description.
    EXPECT_EQ(accno(store, 1), "A1");
    EXPECT_EQ(store.getSequenceDescription(1), "first read");
    try {
        store.buildSeqRenameTable(p.file("absent.txt"));
        ADD_FAILURE() << "no exception";
    } catch (const std::ios_base::failure& e) {
        EXPECT_NE(std::string(e.what()).find("Could not open " + p.file("absent.txt") + ": No such file"),
                  std::string::npos);
    }
}

TEST(SeqCacheLists, CdnaMappingDescriptionsComeFromTheOneOverlappingRegion) {
    Project p(false);
    p.context->cDNAMode = true;
    writeFile(p.file("ref.fna"), fastaText({{"t1", bases(80, 1)}, {"t2", bases(80, 2)}}));
    std::unique_ptr<InputFile> ref(new InputFile(p.file("ref.fna"), InputFile::FASTA_FILE, true));
    SeqCache store(p.context.get(), false);
    Sequence seq;
    stringbuffer text;
    store.addFastaFile(ref.get(), nullptr, &seq, &text);
    // Set by hand, so both FASTA entries count as references when descriptions are looked up.
    store.numRefSeq = 2;
    // Without an annotator there is nothing to take a description from, so it is empty.
    EXPECT_EQ(store.getSequenceDescription(0), "");  // no annotator
    p.context->annotator = new SequenceAnnotator(&store);
    const unsigned char type = AnnotatedRegion::TX_REGION;
    AnnotRegionList& one = *p.context->annotator->getAnnotatedSequence(0)->transcriptRegions;
    one.push_back(new AnnotatedRegion(0, 10, 30, 0, 0, type, "G1", "id1", "first gene", "", "", ""));
    one.setupList();
    AnnotRegionList& two = *p.context->annotator->getAnnotatedSequence(1)->transcriptRegions;
    two.push_back(new AnnotatedRegion(1, 1, 20, 0, 0, type, "G2", "id2", "second", "", "", ""));
    two.push_back(new AnnotatedRegion(1, 40, 60, 0, 0, type, "G3", "id3", "third", "", "", ""));
    two.setupList();
    EXPECT_EQ(store.getSequenceDescription(0), "first gene");
    // Sequence 1 has two transcript regions, G2 and G3, so no single region supplies a
    // description.
    EXPECT_EQ(store.getSequenceDescription(1), "");
}

TEST(SeqCacheLists, InputFilesAreFoundByTheirPath) {
    Project p;
    InputFile* sff = new InputFile(p.dir + "/sff/a.sff", "/runs/a.sff", "", "", false);
    InputFile* removed = new InputFile(p.file("gone.fna"), InputFile::FASTA_FILE, false);
    p.context->readFiles.push_back(sff);
    p.context->removedReadFiles.push_back(removed);
    SeqCache store(p.context.get(), false);
    EXPECT_EQ(store.findInputFile(p.dir + "/sff/a.sff"), sff);
    // Lookup matches the first path given to the constructor; the second path is not searched.
    EXPECT_EQ(store.findInputFile("/runs/a.sff"), nullptr);
    // Files in removedReadFiles are found as well.
    EXPECT_EQ(store.findInputFile(p.file("gone.fna")), removed);
}

}  // namespace
