// The paired-end registry: libraries, templates, mates from names, removal.
#include "PairedEndInfo.h"

#include <gtest/gtest.h>

#include "SeqCache.h"
#include "StoreTestSupport.h"
#include "stringbuffer.h"

TEST(PairedEndInfo, AddLibraryMakesTheMatePairCompanionOnce) {
    PairedEndInfo info;
    // Adding an IllPairedEnd library also appends "<name>_matepair" of type IllMatePair and links
    // the first to it by index.
    EXPECT_EQ(info.addLibrary("lib7", PairedEndInfo::ILL_PAIRED_END_LIB), 0);
    ASSERT_EQ(info.libraries.size(), 2u);
    EXPECT_EQ(info.libraries[0].matePairLibId, 1);
    EXPECT_EQ(info.libraries[1].name, "lib7_matepair");
    EXPECT_EQ(info.libraries[1].type, PairedEndInfo::ILL_MATE_PAIR_LIB);
    EXPECT_EQ(info.libraries[1].matePairLibId, INTNULL);
    EXPECT_EQ(info.logLibraries.size(), 2u);

    // Adding an existing name returns its id and changes nothing, even when the type differs. No
    // second companion is made.
    EXPECT_EQ(info.addLibrary("lib7", PairedEndInfo::ILL_PAIRED_END_LIB), 0);
    EXPECT_EQ(info.addLibrary("lib7", PairedEndInfo::SFF_LIB), 0);
    EXPECT_EQ(info.libraries.size(), 2u);
    EXPECT_EQ(info.libraries[0].type, PairedEndInfo::ILL_PAIRED_END_LIB);
    EXPECT_EQ(info.getLibraryId(std::string("lib7_matepair")), 1);
    EXPECT_EQ(info.getLibraryId(std::string("absent")), INTNULL);
}

TEST(PairedEndInfo, DirectionsAndRepeatedRegistration) {
    const struct {
        char direction;
        int code;
    } CASES[] = {{'F', 1}, {'f', 1}, {'R', 2}, {'r', 2}, {'?', 2}, {' ', 2}};
    PairedEndInfo info;
    int id = 0;
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.direction);
        // Each read uses its own template name, so six templates go into "lib", which is made on
        // first use as DEFAULT.
        EXPECT_EQ(info.setSeqInfo(id, "t" + std::to_string(id), c.direction, "lib"), c.code);
        EXPECT_EQ(info.readIndex.at(id).second, c.code - 1);
        id++;
    }
    // A second registration changes nothing and answers from its own direction.
    EXPECT_EQ(info.setSeqInfo(0, "other", 'R', "otherLib"), 2);
    // Read 0 stays in template 0, and no "otherLib" library is made.
    EXPECT_EQ(info.readIndex.at(0).first, 0);
    EXPECT_EQ(info.templates.size(), 6u);
    EXPECT_EQ(info.libraries.size(), 1u);
    EXPECT_EQ(info.libraries[0].type, PairedEndInfo::DEFAULT_LIB);
}

TEST(PairedEndInfo, TemplateCompletesWithItsFirstReverseRead) {
    PairedEndInfo info;
    info.addLibrary("first", PairedEndInfo::DEFAULT_LIB);
    info.setSeqInfo(3, "tmpl", 'F', "first");
    info.setSeqInfo(8, "tmpl", 'F', "first");
    EXPECT_FALSE(info.templates[0].complete);
    // Until a reverse read arrives, forward reads have no mate. getPairTemplate returns false and
    // leaves the buffer as it was.
    EXPECT_EQ(info.getPairOtherId(3), INTNULL);
    EXPECT_EQ(info.getPairOtherId(8), INTNULL);
    stringbuffer name;
    name.append('x');
    EXPECT_FALSE(info.getPairTemplate(3, name));
    EXPECT_STREQ(name.getText(), "x");

    // The pair counts in the library named by the completing call.
    info.setSeqInfo(5, "tmpl", 'R', "second");
    EXPECT_TRUE(info.templates[0].complete);
    // The template stays in library "first", and getLibraryId(5) follows the template. The pair is
    // counted in "second", which the completing call creates.
    EXPECT_EQ(info.libraries[0].numPairs, 0);
    EXPECT_EQ(info.libraries[1].numPairs, 1);
    EXPECT_EQ(info.templates[0].libraryId, 0);
    EXPECT_EQ(info.getLibraryId(5), 0);
    // Each forward read maps to the first reverse read, and the reverse read maps to the first
    // forward read, 3.
    EXPECT_EQ(info.getPairOtherId(3), 5);
    EXPECT_EQ(info.getPairOtherId(8), 5);
    EXPECT_EQ(info.getPairOtherId(5), 3);
    EXPECT_TRUE(info.getPairTemplate(8, name));
    EXPECT_STREQ(name.getText(), "tmpl");
    // A second reverse read does not count another pair.
    info.setSeqInfo(6, "tmpl", 'R', "second");
    EXPECT_EQ(info.libraries[1].numPairs, 1);

    EXPECT_EQ(info.getLibraryId(99), INTNULL);
    EXPECT_EQ(info.getPairOtherId(99), INTNULL);
    // Unknown ids, including negative ones, answer INTNULL.
    EXPECT_EQ(info.getPairOtherId(-2), INTNULL);
}

TEST(PairedEndInfo, SetOtherIdsPairsNamesEndingInOneAndTwo) {
    storetest::FastaStore s;
    SeqCache& store = s.store;
    // addFile gives the six reads ids 0 to 5 in order.
    SeqFile* file = s.addFile({{"r10/1", "ACGT"}, {"r9/2", "ACGT"}, {"x", "ACGT"}, {"r9.1", "ACGT"}, {"1", "ACGT"},
                               {"2", "ACGT"}});
    file->libraryId = store.pairInfo->addLibrary("lib", PairedEndInfo::DEFAULT_LIB);
    // Only reads flagged REGISTRY_MATE with a half flag are candidates: 0, 3 and 4 as left halves,
    // 1 and 5 as right halves. Read 2 is not flagged.
    for (int id : {0, 3, 4}) store.scmList[id].setFlags(SeqCacheMetadata::REGISTRY_MATE | SeqCacheMetadata::LEFT_HALF);
    for (int id : {1, 5}) store.scmList[id].setFlags(SeqCacheMetadata::REGISTRY_MATE | SeqCacheMetadata::RIGHT_HALF);

    store.pairInfo->setOtherIds(&store);
    // r9.1 and r9/2 pair (the character before the digit is not compared);
    // r10/1 has no mate, and one-character names never pair.
    EXPECT_EQ(store.pairInfo->mates, (std::deque<int32_t>{INTNULL, 3, INTNULL, 1, INTNULL, INTNULL}));
    // The single pair is counted in the file's library.
    EXPECT_EQ(store.pairInfo->libraries[0].numPairs, 1);
    EXPECT_EQ(store.getPairOtherId(1), 3);
    EXPECT_EQ(store.getPairOtherId(0), INTNULL);
    // mates has six entries, so id 6 is past its end.
    EXPECT_EQ(store.pairInfo->getPairOtherId(6), INTNULL);  // beyond the table

    // Nothing qualifies in an SFF file: the table stays as it was.
    file->fileType = InputFile::SFF_INPUT;
    store.pairInfo->mates.clear();
    store.pairInfo->setOtherIds(&store);
    EXPECT_TRUE(store.pairInfo->mates.empty());
}

TEST(PairedEndInfo, PrintListsTemplatesByLibrary) {
    PairedEndInfo info;
    info.addLibrary("ill", PairedEndInfo::ILL_PAIRED_END_LIB);
    info.setSeqInfo(1, "a", 'F', "ill");
    info.setSeqInfo(2, "a", 'F', "ill");
    info.setSeqInfo(4, "a", 'R', "ill");
    info.setSeqInfo(7, "b", 'R', "plain");
    testing::internal::CaptureStdout();
    info.print();
    // Each library prints with its type word, then its templates as name, comma-joined forward ids
    // and reverse id, with "-" when there is no forward read. The companion has no templates, so
    // only its header prints.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Library ill:  (IllPairedEnd)\n"
              "   a:  1,2    4\n"
              "Library ill_matepair:  (IllMatePair)\n"
              "Library plain:  (Default)\n"
              "   b:  -    7\n");
}

TEST(PairedEndInfo, RemoveSequencesRebuildsFromKeptReads) {
    PairedEndInfo info;
    info.addLibrary("sff", PairedEndInfo::SFF_LIB);
    info.libraries[0].numPairs = 40;  // linker-split pairs counted by ingest
    info.setSeqInfo(10, "a", 'F', "sff");
    info.setSeqInfo(11, "a", 'R', "sff");
    info.setSeqInfo(12, "b", 'F', "gone");
    info.setSeqInfo(13, "b", 'R', "gone");
    // mates is indexed by read id: reads 1 and 2 name each other.
    info.mates = {INTNULL, 2, 1, INTNULL};
    info.logLibraries[0].addPairDistance(500);

    // Each entry maps an old id to its new id and whether the read is kept. Read 13 is dropped.
    std::map<int, std::pair<int, bool>> renumber = {
        {1, {0, true}}, {2, {1, true}}, {10, {5, true}}, {11, {6, true}}, {12, {7, true}}, {13, {0, false}}};
    // Libraries are rebuilt from the kept reads. "sff" comes back as DEFAULT, with numPairs
    // counting only its one complete template instead of the 40 set earlier, and its log distances
    // are cleared.
    info.removeSequences(renumber, {"sff"});
    ASSERT_EQ(info.libraries.size(), 2u);  // "gone" comes back through its kept read
    EXPECT_EQ(info.libraries[0].type, PairedEndInfo::DEFAULT_LIB);
    EXPECT_EQ(info.libraries[0].numPairs, 1);
    EXPECT_EQ(info.libraries[1].name, "gone");
    EXPECT_EQ(info.logLibraries.size(), 2u);
    EXPECT_TRUE(info.logLibraries[0].logDists.empty());
    EXPECT_EQ(info.getPairOtherId(5), 6);
    // Template b lost its reverse read 13, so new read 7 has no mate but still belongs to "gone".
    EXPECT_EQ(info.getPairOtherId(7), INTNULL);
    EXPECT_EQ(info.getLibraryId(7), 1);
    EXPECT_EQ(info.readIndex.count(13), 0u);
    // mates keeps only entries whose old index was in the table: old 1 and 2 become 0 and 1, each
    // naming the other's new id.
    EXPECT_EQ(info.mates, (std::deque<int32_t>{1, 0}));
}
