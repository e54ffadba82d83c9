// Seeds from the chord graph, and overlaps whose subject bases come from the
// chord graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AlignTestSupport.h"
#include "ChordWorldSupport.h"
#include "DiffAlign.h"
#include "Logger.h"
#include "Overlapper.h"
#include "SeedTable.h"
#include "SeqCacheMetadata.h"
#include "SeqUtil.h"

namespace {

using chordworld::World;

// Every seed covers 12 letters, and the expected windows below are cut to the same length.
const int SEED_LEN = 12;
// Windows start at positions 1, 5, 9 and so on, so consecutive seeds overlap by 8 letters.
const int SEED_STEP = 4;

// Each letter is picked by rng() % 4 from "ACGT". Because every test seeds its own generator, the
// sequences are the same on every run.
std::string randomDna(std::mt19937& rng, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += "ACGT"[rng() % 4];
    return s;
}

// Seeded windows by sequence id: position -> seed letters.
std::map<int, std::map<int, std::string>> seededWindows(const SeedTable& table) {
    // Keyed by sequence id, then by 1-based start position, so two results compare equal only when
    // they have the same windows at the same places.
    std::map<int, std::map<int, std::string>> out;
    // The buffer has one byte beyond the longest seed, because the assignment below reads letters
    // as a C string.
    char letters[SeedTable::MAX_SEED_LENGTH + 1];
    for (uint64_t i = 0; i < table.getNumSeeds(); i++) {
        table._getSeedChars(table._getSeed(i), letters);
        // A second seed at the same id and position overwrites the first, so duplicates collapse
        // into one entry.
        out[table._getSeqId(i)][table._getSeqPos(i)] = letters;
    }
    return out;
}

// Every window of text on the grid 1, 1 + step, ...
std::map<int, std::string> expectedWindows(const std::string& text, int step) {
    // A window is kept only if it ends inside the text. For 20 letters at step 4 the windows start
    // at 1 (1..12), 5 and 9 (9..20); 13 would end at 24, so the loop stops there.
    std::map<int, std::string> out;
    for (int pos = 1; pos + SEED_LEN - 1 <= (int)text.size(); pos += step)
        out[pos] = text.substr(pos - 1, SEED_LEN);
    return out;
}

// Three references reach seeding by different routes: packed bases already in the store, bases
// rebuilt from chords, and bases under a mask list. A marked read sits beside them and must stay
// unseeded.
TEST(ChordMatrixSeedsTest, References) {
    std::mt19937 rng(3);
    World w(chordworld::MAPPING);
    const std::string stored = randomDna(rng, 300);
    // The rebuilt reference is given no store bases, so its text can only come from its chords.
    const std::string rebuilt = randomDna(rng, 1900);  // three chords of at most 800 bases
    const std::string masked = randomDna(rng, 200);
    const int storedId = w.addRef("stored", stored);
    w.store->setRefBases(storedId, (int)stored.size(), stored.c_str(), false);
    const int rebuiltId = w.addRef("rebuilt", rebuilt);
    const int maskedId = w.addRef("masked", masked);
    w.store->setRefBases(maskedId, (int)masked.size(), masked.c_str(), false);
    // One mask slot per reference. Only the masked reference gets a list.
    w.store->refMaskLists.assign(3, nullptr);
    w.store->refMaskLists[maskedId] = new std::vector<std::pair<int, int>>{{10, 20}};  // the store's
    const int readId = w.addRead("read", randomDna(rng, 100));
    // The read is marked, which would make it seedable in read mode (see StoredSequences). Seeding
    // references must skip it anyway.
    w.store->scmList[readId].addFlags(SeqCacheMetadata::MARKED);
    w.finish();
    // These preconditions check that the rebuilt reference has no stored bases and that its chain
    // ends after its third node.
    ASSERT_FALSE(w.store->hasRefBases(rebuiltId));
    ASSERT_EQ(w.matrix->getSeqList(rebuiltId)->getSeqNext()->getSeqNext()->getSeqNext(), nullptr);

    SeedTable table(w.store->getNumSequences(), 2000, SEED_LEN, SEED_STEP);
    // Passing true seeds references. Reads are left out, as the readId check below shows.
    w.matrix->generateSeeds(&table, true);
    std::map<int, std::map<int, std::string>> seeded = seededWindows(table);

    const struct {
        const char* name;
        int id;
        const std::string& text;
        int step;  // a masked reference is seeded at twice the step
    } cases[] = {
        {"packed bases in the store", storedId, stored, SEED_STEP},
        {"rebuilt from its chords in chain order", rebuiltId, rebuilt, SEED_STEP},
        {"with a mask list", maskedId, masked, 2 * SEED_STEP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For the masked reference the expected grid is 1, 9, 17, ... and still includes the
        // windows touching 10..20. The mask shows up only as the doubled step.
        EXPECT_EQ(seeded[c.id], expectedWindows(c.text, c.step));
    }
    // count is checked here so that the lookup above cannot insert an entry for the read.
    EXPECT_EQ(seeded.count(readId), 0u);

    // The rebuilt reference is now held by the store.
    ASSERT_TRUE(w.store->hasRefBases(rebuiltId));
    stringbuffer held;
    w.store->getRefBases(rebuiltId, held);
    EXPECT_EQ(std::string(held.getText(), held.getLen()), rebuilt);
}

// With only a read present, reference seeding has nothing to seed, even though the read is long
// enough.
TEST(ChordMatrixSeedsTest, NoReferencesSeedNothing) {
    World w(chordworld::MAPPING);
    w.addRead("read", std::string(80, 'A'));
    w.finish();
    SeedTable table(1, 100, SEED_LEN, SEED_STEP);
    w.matrix->generateSeeds(&table, true);
    EXPECT_EQ(table.getNumSeeds(), 0u);
}

// Read mode (false) seeds only marked reads of at least 50 bases. The 49- and 50-base cases pin
// that boundary, and the unmarked reference is skipped.
TEST(ChordMatrixSeedsTest, StoredSequences) {
    std::mt19937 rng(5);
    World w(chordworld::MAPPING);
    const int refId = w.addRef("ref", randomDna(rng, 400));  // not marked
    const struct {
        const char* name;
        int length;
        bool marked;
        bool seeded;
    } cases[] = {
        {"marked, 49 bases", 49, true, false},
        {"marked, 50 bases", 50, true, true},
        {"marked, 120 bases", 120, true, true},
        {"unmarked, 120 bases", 120, false, false},
    };
    std::vector<std::pair<int, std::string>> reads;
    for (const auto& c : cases) {
        const std::string text = randomDna(rng, c.length);
        // Reads are named read0, read1, ... by how many reads have been added so far.
        const int id = w.addRead("read" + std::to_string(reads.size()), text);
        if (c.marked) w.store->scmList[id].addFlags(SeqCacheMetadata::MARKED);
        reads.emplace_back(id, text);
    }
    w.finish();

    SeedTable table(w.store->getNumSequences(), 400, SEED_LEN, SEED_STEP);
    // false selects reads, so the reference must get no seeds.
    w.matrix->generateSeeds(&table, false);
    std::map<int, std::map<int, std::string>> seeded = seededWindows(table);
    for (size_t i = 0; i < reads.size(); i++) {
        SCOPED_TRACE(cases[i].name);
        const int id = reads[i].first;
        if (cases[i].seeded)
            EXPECT_EQ(seeded[id], expectedWindows(reads[i].second, SEED_STEP));
        else
            EXPECT_EQ(seeded.count(id), 0u);
    }
    EXPECT_EQ(seeded.count(refId), 0u);
}

using aligntest::editDistance;

// A mapping project whose reference lives only in chords: seeds come from
// the chords, and each query's subject windows are filled from them.
TEST(ChordMatrixSeedsTest, OverlapsAgainstTheChordGraph) {
    // Each query is a reference piece with one substitution and one deletion. It is mapped through
    // a SeedTable filled from chords, and the alignment must land exactly where the piece was
    // taken.
    std::mt19937 rng(9);
    World w(chordworld::MAPPING);
    const std::string ref = randomDna(rng, 3000);
    // The reference is added without setRefBases, so seeding and subject windows both have to read
    // chord text.
    w.addRef("chr", ref);
    const struct {
        const char* name;
        int from, len;
        bool reverse;
    } cases[] = {
        {"inside_one_chord", 100, 300, false},
        {"across_two_chords", 650, 400, false},
        {"reverse_across_chords", 1500, 350, true},
    };
    std::vector<std::string> queries;
    std::vector<int> queryIds;
    for (const auto& c : cases) {
        // from is 1-based. For "across_two_chords" the piece covers reference positions 650..1049.
        std::string piece = ref.substr(c.from - 1, c.len);
        // For a 300-base piece this changes index 100, and for a 400-base piece index 133.
        piece[c.len / 3] = piece[c.len / 3] == 'A' ? 'C' : 'A';  // one substitution
        piece.erase(2 * c.len / 3, 1);                              // one deletion
        // The reverse case stores the reverse complement, so it should align on strand 1.
        queries.push_back(c.reverse ? SeqUtil::reverseComplement(piece) : piece);
        queryIds.push_back(w.addRead(c.name, queries.back()));
    }
    w.finish();

    SeedTable table(w.store->getNumSequences(), (int)ref.size(), w.ctx.get(), 0, false, 0);
    w.matrix->generateSeeds(&table, true);
    // The tree is built after all seeds are in, before an Overlapper is made from the table.
    table.buildTree();
    std::ostringstream log;
    // The table's logger is captured so the query line can be checked after the loop.
    table.getLogger()->add(&log);
    Overlapper ovlp(&table);
    ASSERT_TRUE(ovlp.isMapping);

    for (size_t i = 0; i < queries.size(); i++) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        stringbuffer q = chordworld::sb(queries[i]);
        std::vector<std::vector<DiffAlign*>> out;
        // findOverlaps gets the chord matrix, which it uses to fill subject windows for this query
        // id.
        ASSERT_TRUE(ovlp.findOverlaps(w.matrix, nullptr, queryIds[i], q, out, nullptr));
        ASSERT_EQ(out.size(), 1u);
        ASSERT_FALSE(out[0].empty());
        const DiffAlign& a = *out[0][0];
        // The reference was the first sequence added, so its id is 0.
        EXPECT_EQ(a.subjId, 0);
        EXPECT_EQ(a.strand, c.reverse ? 1 : 0);
        EXPECT_EQ(a.getQueryId(), queryIds[i]);
        // The whole query, placed where it was taken from.
        const int qLo = std::min(a.queryStart, a.queryEnd), qHi = std::max(a.queryStart, a.queryEnd);
        EXPECT_EQ(qLo, 1);
        EXPECT_EQ(qHi, (int)queries[i].size());
        EXPECT_EQ(a.subjStart, c.from);
        // The deleted base is still on the subject side, so the span is the full len. For 650,400
        // that is 650..1049.
        EXPECT_EQ(a.subjEnd, c.from + c.len - 1);
        std::string qText = queries[i];
        if (c.reverse) qText = SeqUtil::reverseComplement(qText);
        // Alignment length minus identities gives the differences. This must match the edit
        // distance of the forward-strand query against its source, which is 2: one substitution
        // and one deletion.
        EXPECT_EQ(a.getAlignLength() - a.ident, editDistance(qText, ref.substr(c.from - 1, c.len)));
        EXPECT_EQ(a.getAlignLength() - a.ident, 2);
    }
    // The query line names the read from the chord matrix's store.
    EXPECT_NE(log.str().find(">Query seq " + std::to_string(queryIds[1]) + " [across_two_chords] (0 hits, 0 windows"),
              std::string::npos)
        << log.str();
}

}  // namespace

// A project may set overlapMatchIdentScore to 0 (with the difference score
// at most 0): the mapping driver's repeat cutoff must not divide by it.
TEST(ChordMatrixSeedsTest, ZeroIdentityScore) {
    // Both cases use an identity score of 0. Overlaps must still be found, and the one for a query
    // copied from positions 500..799 must be placed there.
    std::mt19937 rng(10);
    World w(chordworld::MAPPING);
    const std::string ref = randomDna(rng, 2000);
    w.addRef("chr", ref);
    // substr(499, 300) takes 1-based positions 500 through 799.
    const std::string query = ref.substr(499, 300);
    const int queryId = w.addRead("q", query);
    w.finish();
    const struct {
        int identScore, diffScore;
    } cases[] = {{0, -3}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.identScore) + " " + std::to_string(c.diffScore));
        // The scores are set on the shared context before each table is built, so each case's
        // table reads its own values.
        w.ctx->overlapMatchIdentScore = c.identScore;
        w.ctx->overlapMatchDiffScore = c.diffScore;
        SeedTable table(w.store->getNumSequences(), (int)ref.size(), w.ctx.get(), 0, false, 0);
        w.matrix->generateSeeds(&table, true);
        table.buildTree();
        Overlapper ovlp(&table);
        stringbuffer q = chordworld::sb(query);
        std::vector<std::vector<DiffAlign*>> out;
        EXPECT_TRUE(ovlp.findOverlaps(w.matrix, nullptr, queryId, q, out, nullptr));
        ASSERT_FALSE(out.empty());
        ASSERT_FALSE(out[0].empty());
        EXPECT_EQ(out[0][0]->subjStart, 500);
        EXPECT_EQ(out[0][0]->subjEnd, 799);
    }
}

// A read missing a stretch of the reference maps in two pieces that are
// stitched into one alignment; on the chord road the bases of the missing
// stretch come from the query's own subject windows.
TEST(ChordMatrixSeedsTest, SplitReadIsStitched) {
    // Each read joins two reference stretches and leaves out the stretch between them. The result
    // must be one stitched alignment whose subject run spans the gap.
    std::mt19937 rng(11);
    World w(chordworld::MAPPING);
    const std::string ref = randomDna(rng, 2000);
    w.addRef("chr", ref);
    const struct {
        const char* name;
        int from, firstLen, skipped, secondLen;
        bool reverse;
    } cases[] = {
        {"forward", 300, 150, 30, 150, false},
        {"reverse", 900, 120, 45, 160, true},
    };
    std::vector<std::string> queries;
    std::vector<int> ids;
    for (const auto& c : cases) {
        // Forward case: positions 300..449 followed by 480..629, leaving out 450..479.
        const std::string piece = ref.substr(c.from - 1, c.firstLen) +
                                  ref.substr(c.from - 1 + c.firstLen + c.skipped, c.secondLen);
        queries.push_back(c.reverse ? SeqUtil::reverseComplement(piece) : piece);
        ids.push_back(w.addRead(c.name, queries.back()));
    }
    w.finish();
    SeedTable table(w.store->getNumSequences(), (int)ref.size(), w.ctx.get(), 0, false, 0);
    w.matrix->generateSeeds(&table, true);
    table.buildTree();
    Overlapper ovlp(&table);
    for (size_t i = 0; i < queries.size(); i++) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        stringbuffer q = chordworld::sb(queries[i]);
        std::vector<std::vector<DiffAlign*>> out;
        ASSERT_TRUE(ovlp.findOverlaps(w.matrix, nullptr, ids[i], q, out, nullptr));
        ASSERT_EQ(out.size(), 1u);
        const DiffAlign& a = *out[0][0];
        EXPECT_TRUE(a.isStitched);
        EXPECT_EQ(a.strand, c.reverse ? 1 : 0);
        EXPECT_EQ(std::min(a.queryStart, a.queryEnd), 1);
        // The query is only the two kept stretches, for example 150 + 150 = 300 bases.
        EXPECT_EQ(std::max(a.queryStart, a.queryEnd), c.firstLen + c.secondLen);
        EXPECT_EQ(a.subjStart, c.from);
        // The subject span includes the skipped bases. In the forward case that is 300 + 150 + 30
        // + 150 - 1 = 629.
        EXPECT_EQ(a.subjEnd, c.from + c.firstLen + c.skipped + c.secondLen - 1);
        // The rows spell the read and the reference stretch it spans.
        DiffAlign copy;
        // assign takes a non-const reference, hence the cast. The rows are then built from the
        // copy.
        copy.assign(const_cast<DiffAlign&>(a));
        stringbuffer qrow, srow;
        copy.getAlign(qrow, srow);
        std::string qs(qrow.c_str()), ss(srow.c_str());
        // Gap dashes are removed so that each row can be compared with the bare sequence it
        // spells.
        qs.erase(std::remove(qs.begin(), qs.end(), '-'), qs.end());
        ss.erase(std::remove(ss.begin(), ss.end(), '-'), ss.end());
        // On strand 1 the query row reads as the forward piece, which is the reverse complement of
        // the stored query.
        EXPECT_EQ(qs, c.reverse ? SeqUtil::reverseComplement(queries[i]) : queries[i]);
        // The subject row must include the skipped stretch. For the forward case that is 330 bases
        // starting at position 300.
        EXPECT_EQ(ss, ref.substr(c.from - 1, c.firstLen + c.skipped + c.secondLen));
    }
}
