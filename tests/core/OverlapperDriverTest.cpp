// The overlapper's extension driver and acceptance on real seeds: mapping
// mode (repeat cutoff, ambiguous queries, the full-cover stop, the length
// share) and assembly mode (scores, one alignment per subject, repeat
// ranges).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlignTestSupport.h"
#include "ChordCache.h"
#include "ChordMatrix.h"
#include "Overlapper.h"
#include "OverlapperTestSupport.h"
#include "RandomBases.h"
#include "SeqCache.h"
#include "SeqUtil.h"

namespace {

using aligntest::buf;
using testbases::twisterBases;
typedef std::vector<std::vector<DiffAlign*>> Overlaps;

const int QUERY_ID = 100;  // not a sequence of the table

// Sequences seeded into a mode-0 table of a project of the given kind; the
// query goes through the main entry, with a chord matrix as a project
// driver passes one. Reads of an assembly also get stored bases.
struct Project : overlaptest::SeededStore {
    ChordMatrix matrix;
    Project(const char* kind, const std::vector<std::string>& sequences)
        : SeededStore(0, sequences, kind), matrix(new ChordCache(), new SeqCache(&ctx, false)) {
        if (ctx.projectKind == Context::ASSEMBLY_PROJECT)
            for (size_t i = 0; i < seqs.size(); i++)
                store.baseSet.setSequence((int)i, (int)seqs[i].size(), seqs[i].c_str(), nullptr);
    }
    bool query(const std::string& q, Overlaps& out) {
        out.clear();
        return ovlp->findOverlaps(&matrix, &store, QUERY_ID, buf(q), out, nullptr);
    }
};

// Bases that differ from `s` at every position.
std::string unlike(const std::string& s, unsigned seed) {
    std::string out = twisterBases((int)s.size(), seed);
    for (size_t k = 0; k < s.size(); k++)
        if (out[k] == s[k]) out[k] = s[k] == 'A' ? 'C' : 'A';
    return out;
}

// The complement of each base, in place.
std::string complemented(const std::string& s) {
    const std::string r = SeqUtil::reverseComplement(s);
    return std::string(r.rbegin(), r.rend());
}

std::string substituted(std::string s, const std::vector<int>& at) {
    for (int k : at) s[k] = s[k] == 'A' ? 'C' : 'A';
    return s;
}

std::vector<int> subjectsOf(const Overlaps& out) {
    std::vector<int> ids;
    for (const std::vector<DiffAlign*>& inner : out)
        for (const DiffAlign* a : inner) ids.push_back(a->subjId);
    return ids;
}

// Seeds are 16 bases every 12 on the subjects, looked up at every query
// position; a piece of L bases planted at a seed position thus gets
// (L - 16) / 12 + 1 hits: 9 for 120 bases, 10 for 130, 13 for 160.
TEST(OverlapperDriverTest, MappingRepeatsAndAmbiguousQueries) {
    const std::string repeat = twisterBases(120, 1);
    const std::string flank1 = twisterBases(300, 2), flank2 = twisterBases(300, 4), flank3 = twisterBases(300, 7);
    const struct {
        const char* name;
        int uniqueLen;      // bases of the unique piece before the repeat; 0 none
        int positionLimit;  // windows of one strength that make a repeat
        int seedLimit;      // occurrences that make a seed a repeat
        int cutoff;         // the repeat cutoff expected
        bool answer;
        std::vector<int> subjects;
    } cases[] = {
        {"a repeat in two places", 0, 2, 70, 9, false, {}},
        {"a unique piece one hit above the repeat", 130, 2, 70, 9, false, {2}},
        {"a unique piece two hits above or more", 160, 2, 70, 9, true, {2}},
        {"repeat seeds over the hit limit", 0, 1000000, 2, -2, false, {}},
        {"repeat seeds over the hit limit, unique piece", 160, 1000000, 2, -2, true, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string unique = twisterBases(c.uniqueLen, 6);
        Project p("mapping", {flank1 + repeat + twisterBases(300, 3), flank2 + repeat + twisterBases(300, 5),
                              flank3 + unique + twisterBases(300, 8)});
        p.ctx.overlapHitPositionLimit = c.positionLimit;
        p.ctx.overlapSeedHitLimit = c.seedLimit;  // read by the table
        p.seed(0);
        Overlaps out;
        EXPECT_EQ(c.answer, p.query(unique + repeat, out));
        EXPECT_EQ(c.cutoff, p.ovlp->windowCountCutoff);
        EXPECT_EQ(c.subjects, subjectsOf(out));
        if (!out.empty()) {
            const DiffAlign* a = out[0][0];
            EXPECT_EQ(1, a->queryStart);
            EXPECT_GE(a->queryEnd, c.uniqueLen);
            EXPECT_EQ(301, a->subjStart);
        }
    }
}

// Once the best alignment covers the query to within 5 bases at each end,
// weaker windows below the cutoff are not extended, even one whose last
// hit reaches past what the best explains. A best that leaves 8 bases
// unexplained keeps the cutoff at 0 and that window is extended.
TEST(OverlapperDriverTest, MappingFullCoverStop) {
    const std::string flank = twisterBases(300, 12), ref = twisterBases(200, 13);
    const struct {
        const char* name;
        int lead;  // unmatched bases before the reference piece
        int extended;
    } cases[] = {
        {"full cover", 0, 1},
        {"8 bases unexplained", 8, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string query = complemented(flank.substr(300 - c.lead)) + ref.substr(0, 200 - c.lead);
        // The query's last 60 bases, placed so that subject seeds meet
        // query positions 149, 161, 173 and 185 (the query's last seed).
        const std::string other = twisterBases(292, 14) + query.substr(140) + twisterBases(300, 15);
        Project p("mapping", {flank + ref + twisterBases(300, 16), other});
        Overlaps out;
        EXPECT_TRUE(p.query(query, out));
        ASSERT_EQ(2u, p.ovlp->fwdWindows.size());
        EXPECT_EQ(4, p.ovlp->fwdWindows[1].numHits);
        EXPECT_EQ(c.extended, p.ovlp->foundCount);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(0, out[0][0]->subjId);
        EXPECT_EQ(1 + c.lead, out[0][0]->queryStart);
        EXPECT_EQ(200, out[0][0]->queryEnd);
    }
}

// With the minimum length written as a share of the query, a query whose
// alignments cover less than that share (rounded) reports none.
TEST(OverlapperDriverTest, MappingLengthShare) {
    const std::string flank = twisterBases(300, 22), ref = twisterBases(200, 23);
    const struct {
        int matched;  // of 200 query bases
        bool kept;
    } cases[] = {{118, false}, {119, true}};  // 59.0 % and 59.5 % against 60 %
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matched);
        const std::string query = ref.substr(0, c.matched) + unlike(ref.substr(c.matched), 33);
        Project p("mapping", {flank + ref + twisterBases(300, 24)});
        p.ctx.overlapMinMatchLength = 60;
        p.ctx.overlapMinMatchLengthIsPercent = true;
        Overlaps out;
        EXPECT_TRUE(p.query(query, out));
        ASSERT_EQ(1u, p.ovlp->tmpOvlps.size());
        EXPECT_EQ(c.matched, p.ovlp->tmpOvlps[0]->queryEnd);
        EXPECT_EQ(c.kept ? 1u : 0u, out.size());
    }
}

// Assembly scores count a substitution 8 and an indel 4 against 2 per
// identical column; of two alignments on one subject the better stays,
// whichever was extended first (forward windows before reverse ones).
TEST(OverlapperDriverTest, AssemblyAcceptance) {
    const std::string subject = twisterBases(300, 41), piece = subject.substr(0, 100);
    const std::string worse = substituted(piece, {20, 50, 80});  // 97 identical, 3 substituted
    const std::string spacer = twisterBases(50, 42);
    std::string edited = substituted(subject.substr(50, 200), {50});
    edited.erase(100, 1);
    const struct {
        const char* name;
        std::string query;
        int strand, queryStart, queryEnd, subjStart, subjEnd, score, extended;
    } cases[] = {
        {"one substitution, one indel", edited, 0, 1, 199, 51, 250, 2 * 198 - 4 - 8, 1},
        {"the better first", piece + spacer + SeqUtil::reverseComplement(worse), 0, 1, 100, 1, 100, 200, 2},
        {"the better second", worse + spacer + SeqUtil::reverseComplement(piece), 1, 250, 151, 1, 100, 200, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project p("assembly", {twisterBases(300, 40), subject});
        Overlaps out;
        EXPECT_TRUE(p.query(c.query, out));
        EXPECT_EQ(c.extended, p.ovlp->foundCount);
        ASSERT_EQ(1u, out.size());
        ASSERT_EQ(1u, out[0].size());
        const DiffAlign* a = out[0][0];
        EXPECT_EQ(1, a->subjId);
        EXPECT_EQ(QUERY_ID, a->queryId);
        EXPECT_EQ(c.strand, a->strand);
        EXPECT_EQ(c.queryStart, a->queryStart);
        EXPECT_EQ(c.queryEnd, a->queryEnd);
        EXPECT_EQ(c.subjStart, a->subjStart);
        EXPECT_EQ(c.subjEnd, a->subjEnd);
        EXPECT_EQ(c.score, a->score);
    }
}

// A tandem-repeat query marks its whole length as a repeat range that an
// alignment must beat with fewer than 2 differences: a read holding the
// same repeat with 2 substitutions in every unit is no overlap, one holding
// it exactly is.
TEST(OverlapperDriverTest, AssemblyRepeatRangeRejects) {
    const std::string unit = twisterBases(31, 43), unlikeUnit = substituted(unit, {0, 10});
    std::string repeat, damaged;
    for (int k = 0; k < 10; k++) {
        repeat += unit;
        damaged += unlikeUnit;
    }
    Project p("assembly", {twisterBases(100, 44) + damaged + twisterBases(100, 45),
                           twisterBases(100, 46) + repeat + twisterBases(100, 47)});
    Overlaps out;
    EXPECT_TRUE(p.query(repeat, out));
    ASSERT_EQ(1u, p.ovlp->newFalseList.size());
    EXPECT_EQ(1, p.ovlp->newFalseList[0].start);
    EXPECT_EQ(310, p.ovlp->newFalseList[0].end);
    EXPECT_EQ(2, p.ovlp->newFalseList[0].limit);
    // The overlap first, then the nine repeat cycles of the query itself.
    ASSERT_EQ(10u, out.size());
    const DiffAlign* a = out[0][0];
    EXPECT_EQ(1, a->subjId);
    EXPECT_EQ(1, a->queryStart);
    EXPECT_EQ(310, a->queryEnd);
    EXPECT_EQ(101, a->subjStart);
    EXPECT_EQ(620, a->score);
    for (size_t k = 1; k < out.size(); k++) EXPECT_EQ(QUERY_ID, out[k][0]->subjId);
}

}  // namespace
