/*
 * Tests how Overlapper searches a seeded table through findOverlaps: thresholds per table mode,
 * the length and identity acceptance rules, planted overlaps checked against an independent edit
 * distance, odd queries, reuse of result records, its assertions, and windows built from hand-made
 * hits. Database wraps a SeededStore whose reference sequences are the search subjects, and query
 * runs one search with a given query id. Several cases run a query first only to get the mode's
 * thresholds set before inspecting or feeding the overlapper.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AlignTestSupport.h"
#include "ChimeraGraph.h"
#include "Context.h"
#include "Logger.h"
#include "Overlapper.h"
#include "OverlapperTestSupport.h"
#include "RandomBases.h"
#include "SeedTable.h"
#include "SeqCache.h"
#include "SeqUtil.h"
#include "TestSupport.h"

namespace {

using testsupport::TempDir;
// One inner vector per reported group; here each group holds one alignment.
typedef std::vector<std::vector<DiffAlign*>> Overlaps;

using testbases::twisterBases;

using aligntest::buf;

using aligntest::editDistance;

// A trimming database: its sequences are reference sequences of a private
// read store, seeded into a table of the given mode.
struct Database : overlaptest::SeededStore {
    Database(int mode, const std::vector<std::string>& sequences, const char* kind = "assembly")
        : SeededStore(mode, sequences, kind) {}
    // out is cleared first, because findOverlaps exits on a non-empty output vector (see
    // EmptyTable).
    bool query(const std::string& q, Overlaps& out, int id = 0) {
        out.clear();
        return ovlp->findOverlaps(nullptr, &store, id, buf(q), out, nullptr);
    }
};

// A query is run before the thresholds are read, because an empty table leaves thresholdsSet false
// (see EmptyTable).
TEST(OverlapperTest, ThresholdsByMode) {
    const struct {
        int mode;
        int seedLen, step, minLen;
        double identity;
    } cases[] = {{1, 14, 8, 30, 95.0}, {2, 10, 1, 14, 90.0}, {3, 10, 1, 12, 80.0}};
    std::mt19937 rng(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Database db(c.mode, {twisterBases(rng, 100)});
        Overlaps out;
        db.query(twisterBases(rng, 50), out);
        const Overlapper& o = *db.ovlp;
        EXPECT_TRUE(o.thresholdsSet && o.isMapping && o.isVectorTrim);
        EXPECT_EQ(o.seedLength, c.seedLen);
        EXPECT_EQ(o.seedStep, c.step);
        EXPECT_EQ(o.minMatchLength, c.minLen);
        EXPECT_EQ(o.minMatchIdentity, c.identity);
        EXPECT_EQ(o.seedHitLimit, 70);
        EXPECT_NE(o.chimeraGraph, nullptr);
    }
    // Mode 0 takes the project's values.
    Database asmDb(0, {twisterBases(rng, 100)});
    asmDb.ctx.overlapMinMatchLength = 55;
    // Called again after the project's minimum match length is changed, so the new value is taken.
    asmDb.ovlp->setThresholds(asmDb.table.get());
    EXPECT_FALSE(asmDb.ovlp->isMapping || asmDb.ovlp->isVectorTrim);
    EXPECT_EQ(asmDb.ovlp->minMatchLength, 55);
    EXPECT_EQ(asmDb.ovlp->seedLength, 16);
    EXPECT_EQ(asmDb.ovlp->chimeraGraph, nullptr);
}

TEST(OverlapperTest, ModeOneAcceptance) {
    std::mt19937 rng(2);
    Database db(1, {twisterBases(rng, 100)});
    Overlaps out;
    // Run only so the mode-1 thresholds (minimum 30 bases, 95.0 %) are set.
    db.query(twisterBases(rng, 50), out);
    const struct {
        const char* name;
        int querySpan, columns, ident, diff;
        bool accepted;
    } cases[] = {
        {"29 bases", 29, 29, 29, 0, false},
        {"30 bases at 95.0 %", 30, 40, 38, 4, true},
        {"30 bases at 94.9 %", 30, 1000, 949, 102, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiffAlign* a = db.ovlp->diffAlignBuffer.newDiffAlign();
        a->queryStart = 11;
        // The query span is querySpan bases (11..10 + span); the row length, not the span, gives
        // the column count.
        a->queryEnd = 10 + c.querySpan;
        a->initNewStorage();
        for (int k = 0; k < c.columns; k++) {
            a->origQalignBuf.append('A');
            a->origSalignBuf.append('A');
        }
        a->ident = c.ident;
        a->diff = c.diff;
        const size_t before = db.ovlp->tmpOvlps.size();
        EXPECT_EQ(db.ovlp->addToOverlaps(a, 60), c.accepted);
        EXPECT_EQ(db.ovlp->tmpOvlps.size(), before + (c.accepted ? 1 : 0));
        if (c.accepted) {
            // For the 30-base case: 2 * 38 - 3 * 4 = 64.
            EXPECT_EQ(a->score, 2 * c.ident - 3 * c.diff);
        }
    }
}

// Reads with planted copies of database pieces (a few edits, either strand)
// in random flanks: every planted overlap is reported, and each alignment's
// counts agree with its rows and with an independent edit distance.
TEST(OverlapperTest, PlantedOverlapsCrossCheck) {
    // Twelve subjects of 150, 170, ..., 370 bases.
    std::mt19937 rng(7);
    std::vector<std::string> seqs;
    for (int i = 0; i < 12; i++) seqs.push_back(twisterBases(rng, 150 + 20 * i));
    Database db(1, seqs);
    Overlaps out;
    int checked = 0;
    for (int trial = 0; trial < 120; trial++) {
        SCOPED_TRACE(trial);
        const int subj = (int)(rng() % seqs.size());
        const int len = 50 + (int)(rng() % 80);
        // from is chosen so the piece of len bases (50..129) fits inside the subject.
        const int from = (int)(rng() % (seqs[subj].size() - len + 1));
        std::string piece = seqs[subj].substr(from, len);
        // Edits at most one per 30 bases, away from the piece's ends.
        for (int e = 0; e < len / 30; e++) {
            // Edit positions stay in 8..len - 9, so each piece's first and last eight bases are
            // unchanged.
            const int at = 8 + (int)(rng() % (len - 16));
            switch (rng() % 3) {
                // Substitution: A becomes C, and any other base becomes A.
                case 0: piece[at] = piece[at] == 'A' ? 'C' : 'A'; break;
                case 1: piece.erase(at, 1); break;
                default: piece.insert(at, 1, "ACGT"[rng() % 4]); break;
            }
        }
        const bool reverse = rng() % 2;
        std::string planted = reverse ? SeqUtil::reverseComplement(piece) : piece;
        const std::string left = twisterBases(rng, (int)(rng() % 60)), right = twisterBases(rng, (int)(rng() % 60));
        const std::string query = left + planted + right;
        ASSERT_TRUE(db.query(query, out));

        const DiffAlign* hit = nullptr;
        for (const auto& inner : out) {
            ASSERT_EQ(inner.size(), 1u);
            const DiffAlign* a = inner[0];
            EXPECT_EQ(a->getQueryId(), 0);
            // Reverse-strand alignments report their query range from high to low.
            EXPECT_EQ(a->strand == 1, a->queryStart > a->queryEnd);
            if (a->subjId == subj && a->strand == (reverse ? 1 : 0)) hit = a;
        }
        ASSERT_NE(hit, nullptr);
        DiffAlign a;
        // Copied out, because the next query overwrites the overlapper's records (see
        // QueriesReuseTheirRecords).
        a.assign(*const_cast<DiffAlign*>(hit));
        // The aligned texts, read off the sequences by the reported ranges.
        const int qLo = std::min(a.queryStart, a.queryEnd), qHi = std::max(a.queryStart, a.queryEnd);
        std::string q = query.substr(qLo - 1, qHi - qLo + 1);
        // On strand 1 the query text is reverse-complemented so it reads in the subject's
        // direction.
        if (a.strand == 1) q = SeqUtil::reverseComplement(q);
        const std::string s = seqs[subj].substr(a.subjStart - 1, a.subjEnd - a.subjStart + 1);
        // The planted region lies inside the alignment.
        EXPECT_LE(qLo, (int)left.size() + 8);
        EXPECT_GE(qHi, (int)(left.size() + planted.size()) - 8);
        stringbuffer qrow, srow;
        a.getAlign(qrow, srow);
        std::string qs(qrow.c_str()), ss(srow.c_str());
        qs.erase(std::remove(qs.begin(), qs.end(), '-'), qs.end());
        ss.erase(std::remove(ss.begin(), ss.end(), '-'), ss.end());
        EXPECT_EQ(qs, q);
        EXPECT_EQ(ss, s);
        const int columns = a.getAlignLength();
        // Non-identity columns equal the edit distance, so no alignment uses more edits than
        // needed.
        EXPECT_EQ(columns - a.ident, editDistance(q, s));
        // At least 95 % identity, the mode-1 threshold.
        EXPECT_GE(a.ident * 100.0f / columns, 95.0f);
        checked++;
    }
    EXPECT_EQ(checked, 120);
}

// Odd queries: nothing to find in a read shorter than a seed or without a
// plain base, and a planted copy is still found in a very long read.
TEST(OverlapperTest, OddQueries) {
    std::mt19937 rng(12);
    const std::string subject = twisterBases(rng, 200);
    Database db(1, {subject});
    const std::string piece = subject.substr(50, 100);
    const struct {
        const char* name;
        std::string query;
        size_t found;
    } cases[] = {
        {"shorter than a seed", subject.substr(60, 13), 0},
        {"all N", std::string(500, 'N'), 0},
        {"no plain base", twisterBases(rng, 300, "RYKMSWBDHVN-*"), 0},
        {"very long", twisterBases(rng, 30000) + piece + twisterBases(rng, 30000), 1},
        {"very long, reverse", twisterBases(rng, 40000) + SeqUtil::reverseComplement(piece), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Overlaps out;
        EXPECT_TRUE(db.query(c.query, out));
        ASSERT_EQ(out.size(), c.found);
        if (c.found) {
            const DiffAlign* a = out[0][0];
            // The piece is subject[50..149], that is 1-based 51..150.
            EXPECT_EQ(a->subjStart, 51);
            EXPECT_EQ(a->subjEnd, 150);
            EXPECT_EQ(std::abs(a->queryEnd - a->queryStart) + 1, 100);
        }
    }
}

TEST(OverlapperTest, QueriesReuseTheirRecords) {
    std::mt19937 rng(4);
    const std::string adaptor = twisterBases(rng, 60);
    Database db(1, {adaptor});
    FILE* log = tmpfile();
    db.table->getLogger()->add(log);
    Overlaps first, second;
    // The adaptor lies at query 31..90.
    db.query(twisterBases(rng, 30) + adaptor + twisterBases(rng, 30), first, 5);
    ASSERT_EQ(first.size(), 1u);
    const DiffAlign* kept = first[0][0];
    db.query(twisterBases(rng, 10) + adaptor.substr(0, 50) + twisterBases(rng, 40), second, 6);
    ASSERT_EQ(second.size(), 1u);
    // The second search reuses the first search's record for its result, so pointers kept from one
    // findOverlaps call are not valid past the next.
    EXPECT_EQ(second[0][0], kept);  // the first query's record, overwritten
    // The second query has the adaptor's first 50 bases at 11..60.
    EXPECT_EQ(kept->queryStart, 11);

    // Forward only: nothing on the reverse strand.
    db.ovlp->forwardOnly = true;
    db.query(SeqUtil::reverseComplement(twisterBases(rng, 20) + adaptor), second, 7);
    EXPECT_TRUE(second.empty());
    // With forwardOnly the reverse hit, window and region lists are not filled.
    EXPECT_TRUE(db.ovlp->revHits.empty() && db.ovlp->revWindows.empty() && db.ovlp->revHitRegions.empty());

    // The query line shows 0 hits and 0 windows and an empty name.
    rewind(log);
    char line[200];
    std::vector<std::string> lines;
    while (fgets(line, sizeof line, log)) lines.push_back(line);
    fclose(log);
    // The table's logger is reset after the file is closed.
    db.table->getLogger()->reset();
    // One line per query: 5, 6 and 7.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], ">Query seq 5 [] (0 hits, 0 windows, 1 found, 1 reported):\n");
    EXPECT_EQ(lines[2], ">Query seq 7 [] (0 hits, 0 windows, 0 found, 0 reported):\n");
}

TEST(OverlapperTest, EmptyTable) {
    TempDir dir;
    Context ctx(dir.path(), "assembly", false, true, false);
    SeqCache store(&ctx, false);
    // No seeds are added and no tree is built.
    SeedTable table(1, 100, &ctx, 3, false, 0);
    Overlapper ovlp(&table);
    ovlp.useSeqBasesFlag = true;
    ovlp.subjectCache = &store;
    Overlaps out;
    EXPECT_TRUE(ovlp.findOverlaps(nullptr, &store, 0, buf("ACGTACGTACGTACGT"), out, nullptr));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(ovlp.thresholdsSet);
    out.push_back({});
    // Exit code 255 with the failed condition's text in the output.
    EXPECT_EXIT(ovlp.findOverlaps(nullptr, &store, 0, buf("ACGT"), out, nullptr), testing::ExitedWithCode(255),
                testing::HasSubstr("!overlapsOut.size()"));
    out.clear();
    EXPECT_EXIT(ovlp.findOverlaps(nullptr, &store, 0, buf(""), out, nullptr), testing::ExitedWithCode(255),
                testing::HasSubstr("sQuery.size() > 0"));
}

// Windows from hand-made hits on the forward strand.
TEST(OverlapperTest, Windows) {
    // A 100-base mapping table; the hits below are placed by hand on fwdHits.
    std::mt19937 rng(6);
    Database db(0, {twisterBases(rng, 100)}, "mapping");
    db.ovlp->setThresholds(db.table.get());
    std::string q5000(5000, 'A');
    // A 5000-base query for the bounds to work against.
    db.ovlp->forwardQuery = buf(q5000);
    std::vector<Hit> hits = {
        {0, 10, 20, 2010}, {0, 30, 40, 2020}, {0, 50, 70, 2030},  // diagonals 10 apart: one window
        {0, 70, 101, 2041},                                       // 11 past: a window of its own
        {1, 60, 5, 1945},                                         // reaches past the subject's start
    };
    db.ovlp->fwdHits.clear();
    // fwdHits points into hits, which is not resized afterwards, so the pointers stay valid for
    // the rest of the test.
    for (Hit& h : hits) db.ovlp->fwdHits.push_back(&h);
    db.ovlp->MakeWindows(0);
    const std::vector<HitWindow>& w = db.ovlp->fwdWindows;
    ASSERT_EQ(w.size(), 3u);
    // The first three hits form window 0, and the fourth starts window 1 at hit 3.
    EXPECT_EQ(w[0].numHits, 3);
    EXPECT_EQ(w[0].firstHit, 0);
    EXPECT_EQ(w[1].numHits, 1);
    EXPECT_EQ(w[1].firstHit, 3);
    EXPECT_EQ(w[2].subjId, 1);
    // The subject-1 window's lower bound stops at the subject's first base.
    EXPECT_EQ(db.ovlp->GetLowerBound(w[2]), 1);
    EXPECT_EQ(db.ovlp->GetLowerBound(w[0]), 1);
    // Expected 2070 without vector trimming and 5070 with it.
    EXPECT_EQ(db.ovlp->GetUpperBound(w[0]), 70 - 50 + 2050);  // capped outside vector trimming
    db.ovlp->isVectorTrim = true;
    EXPECT_EQ(db.ovlp->GetUpperBound(w[0]), 70 - 50 + 5050);
    db.ovlp->isVectorTrim = false;

    // Mapping: as many equally strong windows as the position limit form a
    // repeat; that strength and all weaker ones go.
    db.ovlp->hitPositionLimit = 2;
    // The three windows of the same table are rebuilt from fwdHits.
    db.ovlp->newMakeWindows();
    // Position limit 2: cutoff 1, and only one window is left.
    EXPECT_EQ(db.ovlp->windowCountCutoff, 1);
    EXPECT_EQ(db.ovlp->fwdWindows.size(), 1u);
    db.ovlp->hitPositionLimit = 3;
    db.ovlp->newMakeWindows();
    // Position limit 3: cutoff -2, and all three windows stay.
    EXPECT_EQ(db.ovlp->windowCountCutoff, -2);
    EXPECT_EQ(db.ovlp->fwdWindows.size(), 3u);
}

TEST(OverlapperTest, FalseList) {
    std::mt19937 rng(8);
    Database db(1, {twisterBases(rng, 60)});
    std::vector<Overlapper::FalseOverlap> list;
    // The reversed range 50..10 is stored as 10..50.
    db.ovlp->addToFalseList(list, 50, 10, 5);
    db.ovlp->addToFalseList(list, 20, 40, 3);  // inside with a lower limit: covered
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].start, 10);
    EXPECT_EQ(list[0].end, 50);
    db.ovlp->addToFalseList(list, 5, 60, 9);  // covers the first: replaces it
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].start, 5);
    // Unlike addToNewFalseList, the requested limit 9 is stored as given.
    EXPECT_EQ(list[0].limit, 9);
}

}  // namespace
