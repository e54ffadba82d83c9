/*
 * Tests how SeqRegions collects requested sequence windows and how SeqCache fills them with bases.
 * Windows are added per id, and MergeSubSeqs sorts them by id and lower bound and joins those that
 * overlap or touch. fillSeqRegionsFromSeqBases then clips each chunk to its stored length and
 * attaches its bases. getSeq returns a filled chunk's text together with that chunk's bounds.
 * Merging two or more windows locks the set, and clear unlocks it again. The windows helper
 * flattens chunks into comparable triples, so each test checks a whole expected list in one
 * EXPECT_EQ.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Context.h"
#include "SeqCache.h"
#include "SeqRegions.h"
#include "TestSupport.h"

namespace {

using testing::ExitedWithCode;
using testing::HasSubstr;

// A window is an id plus inclusive lower and upper bounds; two windows are equal only when all
// three fields match.
struct Window {
    int id, lo, hi;
    bool operator==(const Window& o) const { return id == o.id && lo == o.lo && hi == o.hi; }
};
// gtest calls this to print a mismatched window, for example (5, 1..20).
std::ostream& operator<<(std::ostream& os, const Window& w) {
    return os << "(" << w.id << ", " << w.lo << ".." << w.hi << ")";
}

// Copies the chunks in their stored order, so a comparison checks the order MergeSubSeqs leaves as
// well as the bounds.
std::vector<Window> windows(const SeqRegions& r) {
    std::vector<Window> out;
    for (const SeqChunk& c : r.chunks) out.push_back(Window{c.seqId, c.lBound, c.uBound});
    return out;
}

// Windows that touch end to end (10 then 11) fuse into one, but a one-base gap (10, 12) keeps two.
// Overlaps chain, so 1..10, 8..30 and 25..40 collapse to 1..40.
TEST(SeqRegionsTest, Merge) {
    const struct {
        const char* name;
        std::vector<Window> in, out;
    } cases[] = {
        {"adjacent", {{5, 11, 20}, {5, 1, 10}}, {{5, 1, 20}}},
        {"a gap of one", {{5, 1, 10}, {5, 12, 20}}, {{5, 1, 10}, {5, 12, 20}}},
        {"contained", {{5, 1, 20}, {5, 3, 8}}, {{5, 1, 20}}},
        {"chain and other ids", {{7, 1, 5}, {5, 8, 30}, {5, 1, 10}, {5, 25, 40}, {3, 2, 4}, {5, 50, 60}},
         {{3, 2, 4}, {5, 1, 40}, {5, 50, 60}, {7, 1, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeqRegions r;
        for (const Window& w : c.in) r.addWindow(w.id, w.lo, w.hi);
        r.MergeSubSeqs();
        EXPECT_EQ(windows(r), c.out);
        // Every case here adds several windows, so every merged set ends up locked.
        EXPECT_TRUE(r.isLocked());
    }
    SeqRegions one;
    one.addWindow(1, 1, 5);
    one.MergeSubSeqs();
    EXPECT_FALSE(one.isLocked());  // a single window is left open
    // Two windows for id 3 make this second merge lock the set; any later addWindow must then exit
    // with code 255 and a message naming the lock.
    one.addWindow(3, 1, 5);
    one.addWindow(3, 2, 9);
    one.MergeSubSeqs();
    EXPECT_EXIT(one.addWindow(1, 1, 2), ExitedWithCode(255), HasSubstr("!locked"));
}

// Three records are set up: id 0 is reference bases, id 1 is bases held in baseSet, and id 2 has a
// length of 30 but no bases in either place.
TEST(SeqRegionsTest, FillAndLookup) {
    testsupport::TempDir dir;
    Context ctx(dir.path(), "assembly", false, true, false);
    SeqCache store(&ctx, false);
    const std::string ref = "ACGTACGTTTGGCCAAACGT";       // id 0: reference bases
    const std::string read = "GGGGCCCCAAAATTTTGGGGCCCC";  // id 1: stored read bases
    store.scmList.push_back(SeqCacheMetadata((uint32_t)ref.size(), SeqCacheMetadata::REFSEQ, 0, 0));
    store.scmList.push_back(SeqCacheMetadata((uint32_t)read.size(), 0, 0, 0));
    store.scmList.push_back(SeqCacheMetadata(30, 0, 0, 0));  // id 2: no bases anywhere
    store.setRefBases(0, (int)ref.size(), ref.c_str(), false);
    store.baseSet.setSequence(1, (int)read.size(), read.c_str(), nullptr);

    SeqRegions r;
    // A lower bound of 0 comes back as 1, so bounds are 1-based and inclusive.
    r.addWindow(0, 0, 8);
    // This window and the next, 5..12 and 10..40, merge to 5..40. The fill then clips the upper
    // bound to the read's 24 bases.
    r.addWindow(1, 5, 12);
    r.addWindow(1, 10, 40);  // past the stored length
    r.addWindow(2, 1, 10);
    r.addWindow(3, 3, 3);
    r.chunks.pop_back();  // id 3 is beyond the store; keep it out of the fill
    r.MergeSubSeqs();
    store.fillSeqRegionsFromSeqBases(r);
    // Id 2 keeps its asked bounds because there are no bases to clip it against.
    EXPECT_EQ(windows(r), (std::vector<Window>{{0, 1, 8}, {1, 5, 24}, {2, 1, 10}}));

    SeqBounds b;
    // The request 3..4 lies inside chunk 1..8, so the whole chunk text comes back and b receives
    // the chunk's bounds.
    EXPECT_EQ(std::string(r.getSeq(0, 3, 4, b)->c_str()), ref.substr(0, 8));
    EXPECT_EQ(b.lBound, 1);
    EXPECT_EQ(b.uBound, 8);
    // A request from 20 to 90 still returns chunk 5..24. Base 5 is offset 4 in the string, which
    // gives read.substr(4).
    EXPECT_EQ(std::string(r.getSeq(1, 20, 90, b)->c_str()), read.substr(4));
    EXPECT_EQ(b.lBound, 5);
    // Id 2 has a chunk that was never filled, so the lookup exits with the first message.
    EXPECT_EXIT(r.getSeq(2, 1, 10, b), ExitedWithCode(255),
                HasSubstr("A requested sequence region was provided but never filled.\n"
                          "Requested: subjId=2, lBound=1, uBound=10\n"));
    // 30..40 starts past the chunk's upper bound of 24, so it counts as never provided, just like
    // the unknown id 9 below.
    EXPECT_EXIT(r.getSeq(1, 30, 40, b), ExitedWithCode(255),
                HasSubstr("A sequence region was requested but never provided.\n"
                          "Requested: subjId=1, lBound=30, uBound=40\n"));
    EXPECT_EXIT(r.getSeq(9, 1, 2, b), ExitedWithCode(255), HasSubstr("never provided"));

    // Filled windows merge with their texts; cleared sets keep the buffers.
    SeqRegions m;
    m.addWindow(1, 1, 6);
    m.addWindow(1, 20, 24);
    m.MergeSubSeqs();
    store.fillSeqRegionsFromSeqBases(m);
    // Unlocking by hand lets a third window be added to a set that is already merged and filled.
    m.locked = false;
    // The new window 5..21 carries its own 17-base text, starting at offset 4 of the read. The
    // merge must join the three filled texts into the whole read, 1..24.
    m.addWindow(1, 5, 21);
    m.chunks.back().filled = true;
    m.chunks.back().seq = new stringbuffer();
    m.chunks.back().seq->append(read.c_str() + 4, 17);
    m.MergeSubSeqs();
    ASSERT_EQ(windows(m), (std::vector<Window>{{1, 1, 24}}));
    EXPECT_EQ(std::string(m.getSeq(1, 1, 1, b)->c_str()), read);
    // After clear the set is open again, and the three text buffers are expected to be kept for
    // reuse.
    m.clear();
    EXPECT_FALSE(m.isLocked());
    EXPECT_EQ(m.spareBuffers.size(), 3u);

    std::vector<int> ids;
    SeqRegions g;
    // getIds reports each id once, so the repeated 3 appears a single time.
    for (int id : {3, 3, 7}) g.addWindow(id, 1, 2);
    g.getIds(ids);
    EXPECT_EQ(ids, (std::vector<int>{3, 7}));
}


// Bases held without a record (as the linker search's store holds them) are
// clipped to their own length; an id with neither record nor bases is left
// for another source.
TEST(SeqRegionsTest, FillFromBasesWithoutRecords) {
    // No records are pushed here, so the fill can only clip against the lengths of the bases
    // themselves.
    testsupport::TempDir dir;
    Context ctx(dir.path(), "assembly", false, true, false);
    SeqCache store(&ctx, false);
    const std::string ref = "ACGTACGTTTGGCCAAACGT", read = "GGGGCCCCAAAATTTTGGGGCCCC";
    store.setRefBases(0, (int)ref.size(), ref.c_str(), false);
    store.baseSet.setSequence(1, (int)read.size(), read.c_str(), nullptr);
    ASSERT_TRUE(store.scmList.empty());

    const struct {
        Window asked, filled;
        bool isFilled;
        std::string text;
    } cases[] = {
        {{0, 0, 8}, {0, 1, 8}, true, ref.substr(0, 8)},
        {{0, 15, 40}, {0, 15, 20}, true, ref.substr(14)},
        {{1, 3, 30}, {1, 3, 24}, true, read.substr(2)},
        {{2, 1, 5}, {2, 1, 5}, false, ""},
    };
    SeqRegions r;
    for (const auto& c : cases) r.addWindow(c.asked.id, c.asked.lo, c.asked.hi);
    r.MergeSubSeqs();
    store.fillSeqRegionsFromSeqBases(r);
    // The two id 0 windows, 0..8 and 15..40, leave a gap, so all four windows stay separate
    // chunks.
    ASSERT_EQ(r.chunks.size(), 4u);
    for (size_t k = 0; k < 4; k++) {
        SCOPED_TRACE(k);
        const SeqChunk& got = r.chunks[k];
        EXPECT_EQ((Window{got.seqId, got.lBound, got.uBound}), cases[k].filled);
        EXPECT_EQ(got.filled, cases[k].isFilled);
        // A chunk without text is compared as an empty string; id 2 has neither a record nor
        // bases, so it stays unfilled with its bounds untouched.
        EXPECT_EQ(got.seq ? std::string(got.seq->c_str()) : std::string(), cases[k].text);
    }
}

}  // namespace
