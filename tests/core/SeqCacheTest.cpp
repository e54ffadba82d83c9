// The read store's per-read record, its sequence cache (LRU with pins) and
// the clip operations on cached reads.
#include "SeqCache.h"

#include <gtest/gtest.h>

#include "PairedEndInfo.h"
#include "ReadTestSupport.h"
#include "SeqFile.h"
#include "Sequence.h"
#include "StoreTestSupport.h"

using storetest::FastaStore;

// The info word packs the flags in bits 0-7, the file index in bits 8-17 and the start in bits
// 18-31. For example, start 7, file 3 and flags 0x01 give (7 << 18) | (3 << 8) | 0x01. Values too
// wide for their field are masked, so file 1024 and start 16384 both store 0.
TEST(SeqCacheMetadata, BitPacking) {
    const struct {
        const char* what;
        uint32_t length, flags, fileIdx, start;
        uint32_t info;
    } CASES[] = {
        {"all zero", 0, 0, 0, 0, 0x00000000u},
        {"left half of file 3 from base 7", 120, 0x01, 3, 7, (7u << 18) | (3u << 8) | 0x01},
        {"registry mate, reverse", 99, 0x42, 0, 1, (1u << 18) | 0x42},
        {"every field at its limit", 0xFFFFFFFFu, 0xFF, 1023, 16383, 0xFFFFFFFFu},
        {"file index keeps to 10 bits", 5, 0, 1024, 0, 0x00000000u},
        {"start keeps to 14 bits", 5, 0x10, 0, 16384, 0x00000010u},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        SeqCacheMetadata r(c.length, c.flags, c.fileIdx, c.start);
        EXPECT_EQ(r.length, c.length);
        EXPECT_EQ(r.info, c.info);
        EXPECT_EQ(r.getFlags(), c.info & 0xFF);
        EXPECT_EQ((uint32_t)r.getFileIdx(), (c.info >> 8) & 0x3FF);
        EXPECT_EQ((uint32_t)r.getStart(), c.info >> 18);
    }

    // Each setter changes its own field only.
    SeqCacheMetadata r(10, 0x21, 517, 9000);
    r.setStart(42);
    EXPECT_EQ(r.info, (42u << 18) | (517u << 8) | 0x21);
    r.setFileIdx(2);
    EXPECT_EQ(r.info, (42u << 18) | (2u << 8) | 0x21);
    r.setFlags(0x40);
    EXPECT_EQ(r.info, (42u << 18) | (2u << 8) | 0x40);
    // The record is two 32-bit words: the length and the packed info.
    EXPECT_EQ(sizeof(SeqCacheMetadata), 8u);
}

// A store with a null context starts empty. It allows 30000 cache nodes, or -1 (no limit) when the
// second argument is true, and it still allocates pairInfo.
TEST(SeqCache, FreshStoreIsEmptyAndCountsZero) {
    SeqCache store(nullptr, false);
    EXPECT_EQ(store.getNumSequences(), 0);
    EXPECT_EQ(store.numCacheNodes, 0);
    EXPECT_EQ(store.maxCacheNodes, 30000);
    EXPECT_NE(store.pairInfo, nullptr);
    EXPECT_EQ(store.getNumBases(), 0u);
    EXPECT_EQ(store.getNumFullReads(), 0);
    EXPECT_EQ(store.getNumPairs(), 0);
    EXPECT_EQ(store.getMaxSeqLength(), 0);
    EXPECT_EQ(store.getNumRefSeqBases(), 0u);
    EXPECT_EQ(store.getMaxPairThreshold(), 0);
    SeqCache unlimited(nullptr, true);
    EXPECT_EQ(unlimited.maxCacheNodes, -1);
}

// The cache is filled to its limit, then one more read is asked for, so the least recently used
// unpinned read must be recycled.
TEST(SeqCache, LeastRecentUnpinnedReadIsRecycled) {
    const int N = SeqCache::MAX_CACHE_NODES;
    FastaStore s;
    s.addFile(storetest::numberedReads(N + 2));
    SeqCache& store = s.store;

    for (int id = 0; id < N; id++) ASSERT_NE(store.getSequence(id, true, false, false, false), nullptr);
    EXPECT_EQ(store.numCacheNodes, N);
    EXPECT_EQ(store.numFileReads, N);

    // A cached read comes back without touching its file, and becomes the
    // most recent: read 1 is now the least recently used.
    Sequence* first = store.getSequence(0, true, false, false, false);
    EXPECT_EQ(store.numFileReads, N);
    EXPECT_STREQ(first->accno.getText(), "r0");

    // The cache is full, so the tail node (read 1) is recycled for this read and the node count
    // stays at N.
    Sequence* extra = store.getSequence(N, true, false, false, false);
    EXPECT_EQ(store.numCacheNodes, N);
    EXPECT_FALSE(store.isSeqInCache(1));
    EXPECT_TRUE(store.isSeqInCache(0));
    EXPECT_EQ(extra->getId(), N);
    EXPECT_STREQ(extra->accno.getText(), ("r" + std::to_string(N)).c_str());

    // The evicted read is read again from its file.
    int reads = store.numFileReads;
    Sequence* again = store.getSequence(1, true, false, false, false);
    EXPECT_EQ(store.numFileReads, reads + 1);
    EXPECT_STREQ(again->accno.getText(), "r1");
    EXPECT_EQ(storedBases(*again), "CCCCCCCC");
}

// A pinned read at the tail of the ring cannot be recycled, so a full cache adds a node instead.
TEST(SeqCache, PinnedTailMakesTheCacheGrow) {
    const int N = SeqCache::MAX_CACHE_NODES;
    FastaStore s;
    s.addFile(storetest::numberedReads(N + 2));
    SeqCache& store = s.store;

    // The last argument true pins read 0, which becomes the tail once reads 1 to N-1 are loaded
    // after it.
    Sequence* pinned = store.getSequence(0, true, false, false, true);
    for (int id = 1; id < N; id++) store.getSequence(id, true, false, false, false);
    ASSERT_EQ(store.numCacheNodes, N);

    store.getSequence(N, true, false, false, false);
    EXPECT_EQ(store.numCacheNodes, N + 1);
    EXPECT_TRUE(store.isSeqInCache(0));
    EXPECT_TRUE(store.isSeqInCache(1));
    EXPECT_STREQ(pinned->accno.getText(), "r0");

    // Released, the pinned read is recyclable again once it is the tail.
    store.releaseSequence(0);
    // Read 0 is now the unpinned tail, so it is recycled and the count stays at N + 1.
    store.getSequence(N + 1, true, false, false, false);
    EXPECT_EQ(store.numCacheNodes, N + 1);
    EXPECT_FALSE(store.isSeqInCache(0));
}

// deleteCacheNode unlinks a read from the ring and puts its node on the spare list, and the next
// load takes that node before allocating a new one.
TEST(SeqCache, DeletedNodesAreReusedFromTheSpareList) {
    FastaStore s;
    s.addFile(storetest::numberedReads(4));
    SeqCache& store = s.store;
    Sequence* a = store.getSequence(0, true, false, false, false);
    store.getSequence(1, true, false, false, false);
    store.deleteCacheNode(0);
    EXPECT_EQ(store.numCacheNodes, 1);
    EXPECT_FALSE(store.isSeqInCache(0));
    EXPECT_EQ(store.freeNodes->seq, a);
    // The ring still holds read 1 alone and stays consistent.
    EXPECT_EQ(store.lruHead, store.theCache[1]);
    EXPECT_EQ(store.lruHead->next, store.lruHead);

    Sequence* c = store.getSequence(2, true, false, false, false);
    // The same Sequence object is reused, now holding read 2.
    EXPECT_EQ(c, a);
    EXPECT_EQ(store.freeNodes, nullptr);
    EXPECT_EQ(store.numCacheNodes, 2);
    EXPECT_EQ(c->getId(), 2);
}

// With the second argument false, a limited store returns null without reading the file, while an
// unlimited store still loads the read.
TEST(SeqCache, WantsAndUnlimitedStores) {
    FastaStore limited;
    limited.addFile(storetest::numberedReads(2));
    EXPECT_EQ(limited.store.getSequence(0, false, false, false, false), nullptr);
    EXPECT_EQ(limited.store.numFileReads, 0);

    FastaStore unlimited(true);
    unlimited.addFile(storetest::numberedReads(2));
    Sequence* seq = unlimited.store.getSequence(1, false, false, false, false);
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(storedBases(*seq), "CCCCCCCC");
    EXPECT_EQ(seq->length, 8);
    EXPECT_EQ(unlimited.store.lruHead, nullptr);  // an unlimited store keeps no ring
}

// Ids outside 0 to size-1 trip the assertion in getSequence.
TEST(SeqCacheDeathTest, BadIdsAndReleases) {
    FastaStore s;
    s.addFile(storetest::numberedReads(2));
    EXPECT_DEATH(s.store.getSequence(2, true, false, false, false), "seqId >= 0 && seqId < \\(int\\)scmList.size\\(\\)");
    EXPECT_DEATH(s.store.getSequence(-1, true, false, false, false), "seqId >= 0");
    s.store.getSequence(0, true, false, false, false);
    // Read 0 was loaded without a pin, so releasing it breaks the refCount assertion.
    EXPECT_DEATH(s.store.releaseSequence(0), "refCount >= 1");
}

// With useOutputSeqList set, every cache miss is counted. The first nine print the first warning,
// the tenth prints the second warning once, and later misses print nothing.
TEST(SeqCache, OutputListMissesWarnNineTimesThenOnce) {
    FastaStore s;
    s.addFile(storetest::numberedReads(12));
    s.store.useOutputSeqList = true;
    testing::internal::CaptureStderr();
    for (int id = 0; id < 12; id++) s.store.getSequence(id, true, false, false, false);
    // A read already in the cache is served without a miss.
    s.store.getSequence(3, true, false, false, false);
    std::string err = testing::internal::GetCapturedStderr();
    const std::string first =
        "        Warning:  Requested sequence is not in the cache. Fetching it from the file system...\n";
    const std::string second = "        Warning:  Input contains many reads which are not in the cache. The file I/O "
                               "might slow down the computation\n";
    std::string expected;
    for (int i = 0; i < 9; i++) expected += first;
    EXPECT_EQ(err, expected + second);
    EXPECT_EQ(s.store.numCacheMisses, 12);
}

// The record's start is 1-based, while trimStart and trimEnd are 0-based. For example, start 3
// with length 10 gives trimStart 2 and trimEnd 11. A window running past the 20 bases (12 + 10 - 1
// = 21) or starting beyond them leaves only base 1 and keeps the record as it was. Start 0 takes
// the reader's clip and stores start 1 and length 20.
TEST(SeqCache, ClipPointsAppliedOrLearned) {
    // One read of 20 bases, stored windows of various kinds.
    const struct {
        const char* what;
        uint32_t start, length;
        int trimStart, trimEnd;         // the Sequence after loading
        uint32_t recStart, recLength;   // the record after loading
    } CASES[] = {
        {"learned from the reader", 0, 20, 0, 19, 1, 20},
        {"window inside the read", 3, 10, 2, 11, 3, 10},
        {"window to the last base", 11, 10, 10, 19, 11, 10},
        {"window past the end: base 1 only", 12, 10, 0, 0, 12, 10},
        {"start beyond the read", 25, 1, 0, 0, 25, 1},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        FastaStore s;
        s.addFile({{"a", "ACGTACGTACGTACGTACGT"}}, "reads.fna", true, c.start);
        // Overrides the stored length so each case sets its own window.
        s.store.scmList[0].length = c.length;
        Sequence* seq = s.store.getSequence(0, true, false, false, false);
        EXPECT_EQ(seq->trimStart, c.trimStart);
        EXPECT_EQ(seq->trimEnd, c.trimEnd);
        EXPECT_EQ(seq->length, c.trimEnd - c.trimStart + 1);
        EXPECT_EQ((uint32_t)s.store.scmList[0].getStart(), c.recStart);
        EXPECT_EQ(s.store.scmList[0].length, c.recLength);
    }

    // Reads stored longer than 2,000 bases keep their reader's clip.
    FastaStore s;
    s.addFile({{"long", std::string(2100, 'A')}}, "long.fna", true, 50);
    Sequence* seq = s.store.getSequence(0, true, false, false, false);
    EXPECT_EQ(seq->trimStart, 0);
    EXPECT_EQ(seq->trimEnd, 2099);
}

// resetSeqClipToRaw widens a 10-base window to the full read only when at least 40 bases follow
// it: 40 gives 50 kept bases, while 39 keeps 10.
TEST(SeqCache, ResetSeqClipToRawWidensOnlyWithFortyTailBases) {
    for (int tail : {39, 40}) {
        SCOPED_TRACE(tail);
        FastaStore s;
        s.addFile({{"a", std::string(10 + tail, 'G')}}, "reads.fna", true, 1);
        s.store.scmList[0].length = 10;
        s.store.resetSeqClipToRaw(0);
        Sequence* seq = s.store.getSequence(0, true, false, false, false);
        int kept = tail >= 40 ? 50 : 10;
        EXPECT_EQ(s.store.scmList[0].length, (uint32_t)kept);
        EXPECT_EQ(seq->trimStart, 0);
        EXPECT_EQ(seq->trimEnd, kept - 1);
        EXPECT_EQ(s.store.scmList[0].getStart(), 1);
    }
}

TEST(SeqCache, ResetTrimmedSeqMovesRecordSequenceAndStoredBases) {
    FastaStore s;
    const std::string raw = "AACCGGTTAC";
    s.addFile({{"a", raw}});
    s.store.baseSet.setSequence(0, 10, raw.c_str(), nullptr);
    Sequence* seq = s.store.getSequence(0, true, false, false, false);
    stringbuffer bases;
    bases.append(raw.c_str(), (int)raw.size());
    const uint8_t quals[10] = {40, 40, 5, 5, 40, 40, 40, 40, 40, 40};
    // Positions 3 to 6 (1-based) become record start 3 with length 4, Sequence trim 2 to 5
    // (0-based), and stored bases "CCGG".
    s.store.resetTrimmedSeq(0, bases, quals, 3, 6);
    EXPECT_EQ(s.store.scmList[0].getStart(), 3);
    EXPECT_EQ(s.store.scmList[0].length, 4u);
    EXPECT_EQ(seq->trimStart, 2);
    EXPECT_EQ(seq->trimEnd, 5);
    stringbuffer out;
    s.store.getSeqBases(0, out);
    EXPECT_STREQ(out.getText(), "CCGG");
    std::vector<unsigned char> scores;
    // These scores come from the quality values 5, 5, 40, 40 at positions 3 to 6.
    s.store.getSeqBasesScores(0, scores, 1, 4);
    EXPECT_EQ(scores, (std::vector<unsigned char>{9, 9, 33, 33}));
}

// Stored bases and reference bases are kept separately per read id, and their positions are
// 1-based and inclusive: position 5 of "ACGTTG" is 'T'.
TEST(SeqCache, StoredAndReferenceBaseWindows) {
    SeqCache store(nullptr, false);
    store.baseSet.setSequence(0, 6, "ACGTTG", nullptr);
    store.setRefBases(2, 7, "GATTACA", false);
    EXPECT_TRUE(store.hasSeqBases(0));
    EXPECT_FALSE(store.hasSeqBases(1));
    EXPECT_FALSE(store.hasRefBases(0));
    EXPECT_TRUE(store.hasRefBases(2));
    // Setting reference bases for id 2 grows the table to three entries.
    EXPECT_EQ(store.refBases.size(), 3u);

    stringbuffer out;
    out.append('x');
    store.getSeqBasesSubstring(0, out, 2, 4);  // appends
    EXPECT_STREQ(out.getText(), "xCGT");
    store.getSeqBases(0, out);  // replaces
    EXPECT_STREQ(out.getText(), "ACGTTG");
    EXPECT_EQ(store.getSeqBasesChar(0, 5), 'T');
    out.clear();
    store.getRefBasesSubstring(2, out, 5, 100);  // end cut to the length
    EXPECT_STREQ(out.getText(), "ACA");
    store.getRefBases(2, out);
    EXPECT_STREQ(out.getText(), "GATTACA");
    // With the last argument true, the existing reference bases of id 2 are replaced.
    store.setRefBases(2, 4, "ACGT", true);
    store.getRefBases(2, out);
    EXPECT_STREQ(out.getText(), "ACGT");
    EXPECT_DEATH(store.getRefBases(1, out), "hasRefBases\\(seqId\\)");
    EXPECT_DEATH(store.getSeqBases(1, out), "hasSeqBases\\(seqId\\)");
}

// A renameTable entry replaces the name of a matching reference and adds its extra text as an
// annotation; chr2 has no entry and keeps its name.
TEST(SeqCache, ReferenceRenameReachesTheSequence) {
    FastaStore s;
    s.addFile({{"chr1", "ACGTACGT"}, {"chr2", "ACGTACGT"}}, "ref.fna", true, 1, InputFile::FASTA_FILE, true);
    s.store.renameTable["chr1"] = {"one", "first chromosome"};
    Sequence* seq = s.store.getSequence(0, true, false, false, false);
    EXPECT_STREQ(seq->accno.getText(), "one");
    ASSERT_NE(seq->seqAnnot, nullptr);
    EXPECT_EQ(seq->seqAnnot->extraText, "first chromosome");
    EXPECT_STREQ(s.store.getSequence(1, true, false, false, false)->accno.getText(), "chr2");
}
