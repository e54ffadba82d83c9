/*
 * Tests of one DiffAlign record, which keeps an alignment either in new storage (orig rows in
 * stringbuffers, derived rows built from them) or in old storage (plain strings for orig and
 * derived rows), with one flag for each. The helpers load rows into new storage and capture print
 * output. Cases cover counting, conversion both ways, gap shifting, flipping strands, copying,
 * switching the query, and checking rows against the sequences. Calls that need a storage the
 * record lacks end the process with exit code 255 and the assertion text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DiffAlign.h"
#include "TestSupport.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// Takes exactly getLen bytes from getText rather than reading up to a terminator.
std::string str(const stringbuffer& b) { return std::string(b.getText(), b.getLen()); }

// Marks the record as new storage and loads both orig rows; the derived rows are emptied so that
// later calls build them from the new rows.
void setRows(DiffAlign& a, const std::string& q, const std::string& s) {
    a.initNewStorage();
    a.origQalignBuf.clear();
    a.origQalignBuf.append(q.data(), (int)q.length());
    a.origSalignBuf.clear();
    a.origSalignBuf.append(s.data(), (int)s.length());
    a.qalignBuf.clear();
    a.salignBuf.clear();
}

// Prints into an anonymous temporary file and reads it back: ftell after printing gives the byte
// count, and the string is cut to what fread actually returned.
std::string printed(DiffAlign& a) {
    FILE* f = tmpfile();
    a.print(f);
    long n = ftell(f);
    rewind(f);
    std::string out((size_t)n, '\0');
    size_t got = fread(&out[0], 1, (size_t)n, f);
    fclose(f);
    out.resize(got);
    return out;
}

TEST(DiffAlignTest, FreshRecord) {
    DiffAlign a;
    EXPECT_EQ(printed(a),
              "Alignment of 0:0..0 and 0:0..0, alignlen=0, score=0\n"
              "  ident=0  ins=0  del=0  sub=0  diff=0  origdiff=0  errors=0 alignId=-1 isBestPath=false\n"
              "   OrigAlign:\n      \n      \n"
              "   Align:\n      \n      \n"
              "isLeftTrimmed=false, isRightTrimmed=false oldStorageFlag=false newStorageFlag=false\n");
    // A fresh record has neither flag, so getQalign, which needs old storage, and getAlignLength,
    // which needs either, both fail.
    EXPECT_EXIT(a.getQalign(), ExitedWithCode(255), HasSubstr("Assertion:  oldStorageFlag\n"));
    EXPECT_EXIT(a.getAlignLength(), ExitedWithCode(255), HasSubstr("Assertion:  newStorageFlag || oldStorageFlag\n"));
    // A null stream must make print write nothing and return.
    a.print(nullptr);  // no output, no crash
}

TEST(DiffAlignTest, AlignFormAndStats) {
    // In the derived rows a substitution becomes two columns with a gap in each row, so diff
    // counts it twice and origdiff once: ACGT over AGGT gives diff 2 and origdiff 1. The order of
    // the two columns depends on the neighbouring bases, as each case notes.
    const struct {
        const char *q, *s, *alignQ, *alignS;
        int ident, ins, del, sub, diff, origdiff;
    } cases[] = {
        // Subject base G repeats next: query base first.
        {"ACGT", "AGGT", "AC-GT", "A-GGT", 3, 0, 0, 1, 2, 1},
        // Neither neighbour matches: subject base first.
        {"ACTT", "AGTT", "A-CTT", "AG-TT", 3, 0, 0, 1, 2, 1},
        {"A-CG", "AT-A", "A-C-G", "AT-A-", 1, 1, 1, 1, 4, 3},
        // Two substitutions in a row compare with the orig previous column.
        {"ACC", "AGG", "AC-C-", "A-G-G", 1, 0, 0, 2, 4, 2},
        {"", "", "", "", 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.q) + " / " + c.s);
        DiffAlign a;
        // errors starts non-zero to show that computeStats resets it.
        a.errors = 9;
        setRows(a, c.q, c.s);
        a.computeStats();
        EXPECT_EQ(a.ident, c.ident);
        EXPECT_EQ(a.ins, c.ins);
        EXPECT_EQ(a.del, c.del);
        EXPECT_EQ(a.sub, c.sub);
        EXPECT_EQ(a.diff, c.diff);
        EXPECT_EQ(a.origdiff, c.origdiff);
        EXPECT_EQ(a.errors, 0);

        stringbuffer q, s;
        a.getIndelAlign(q, s);
        EXPECT_EQ(str(q), c.alignQ);
        EXPECT_EQ(str(s), c.alignS);

        // Old storage gives the same rows and counts.
        a.doConversionToOldStorage();
        EXPECT_TRUE(a.oldStorageFlag);
        EXPECT_FALSE(a.newStorageFlag);
        EXPECT_EQ(a.getQalign(), c.alignQ);
        EXPECT_EQ(a.getSalign(), c.alignS);
        EXPECT_EQ(a.getOrigQalign(), c.q);
        EXPECT_EQ(a.getOrigSalign(), c.s);
        EXPECT_EQ(a.diff, c.diff);
        EXPECT_EQ(a.ins, c.ins);
        EXPECT_EQ(a.del, c.del);
        // The length is that of the orig rows: 4 for ACGT over AGGT, though its derived rows have
        // 5 columns.
        EXPECT_EQ(a.getAlignLength(), (int)std::string(c.q).size());

        // And back.
        a.doConversionToNewStorage();
        EXPECT_TRUE(a.newStorageFlag);
        EXPECT_FALSE(a.oldStorageFlag);
        a.getAlign(q, s);
        EXPECT_EQ(str(q), c.q);
        EXPECT_EQ(str(s), c.s);
        EXPECT_EQ(a.diff, c.diff);
        EXPECT_EQ(a.origdiff, c.origdiff);
    }
}

// shiftGaps works on the orig rows. A gap inside a run of equal bases moves to the run's right
// end, so A-AT over AAAT becomes AA-T. A gap also crosses a run onto a mismatch column after it
// (T-AAA becomes TAAA-), but stays put when the run ends in an identity.
TEST(DiffAlignTest, ShiftGaps) {
    const struct {
        const char *q, *s, *outQ, *outS;
    } cases[] = {
        {"A-AT", "AAAT", "AA-T", "AAAT"},         // gap moves to the right end of the run
        {"AAAT", "A-AT", "AAAT", "AA-T"},         // same with the gap in the subject row
        {"A-CT", "AACT", "A-CT", "AACT"},         // already at the end of its run
        {"AC-T", "ACGT", "AC-T", "ACGT"},         // nothing to move
        {"A-GT", "ACCT", "AG-T", "ACCT"},         // substitution next to the gap
        {"T-AAA", "TCAAC", "TAAA-", "TCAAC"},     // jump over the run to the mismatch
        {"T-AAG", "TCAAG", "T-AAG", "TCAAG"},     // run ends in an identity: stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.q) + " / " + c.s);
        DiffAlign a;
        setRows(a, c.q, c.s);
        a.shiftGaps();
        EXPECT_EQ(str(a.origQalignBuf), c.outQ);
        EXPECT_EQ(str(a.origSalignBuf), c.outS);
        EXPECT_TRUE(a.newStorageFlag);
    }
    // From old storage the record ends in new storage.
    DiffAlign a;
    // An old-storage record is converted first, so after shifting only newStorageFlag is set.
    a.initOldStorage();
    a.origQalign = "A-AT";
    a.origSalign = "AAAT";
    a.shiftGaps();
    EXPECT_TRUE(a.newStorageFlag);
    EXPECT_FALSE(a.oldStorageFlag);
    EXPECT_EQ(str(a.origQalignBuf), "AA-T");
}

// flip swaps start and end in both ranges, keeps strand, and turns the rows into their reverse
// complements. The counts are then redone: AC-GTT over TCAGTT has 4 identities, 1 substitution
// (A/T) and 1 gap. The storage kind is kept, and a second flip brings the ranges back.
TEST(DiffAlignTest, Flip) {
    for (bool oldStorage : {false, true}) {
        SCOPED_TRACE(oldStorage ? "old storage" : "new storage");
        DiffAlign a;
        setRows(a, "AAC-GT", "AACTGA");
        a.queryStart = 3;
        a.queryEnd = 7;
        a.subjStart = 10;
        a.subjEnd = 15;
        a.strand = 1;
        if (oldStorage) a.doConversionToOldStorage();
        a.flip();
        EXPECT_EQ(a.queryStart, 7);
        EXPECT_EQ(a.queryEnd, 3);
        EXPECT_EQ(a.subjStart, 15);
        EXPECT_EQ(a.subjEnd, 10);
        EXPECT_EQ(a.strand, 1);
        // Reverse complement AC-GTT over TCAGTT; the gap is then re-placed.
        stringbuffer q, s;
        a.getAlign(q, s);
        EXPECT_EQ(str(q), "AC-GTT");
        EXPECT_EQ(str(s), "TCAGTT");
        EXPECT_EQ(a.ident, 4);
        EXPECT_EQ(a.sub, 1);
        EXPECT_EQ(a.ins, 1);
        EXPECT_EQ(a.oldStorageFlag, oldStorage);
        a.flip();
        EXPECT_EQ(a.queryStart, 3);
        EXPECT_EQ(a.queryEnd, 7);
        EXPECT_EQ(a.subjStart, 10);
        EXPECT_EQ(a.subjEnd, 15);
    }
}

// assign copies ids, ranges, score, counts and flags. It always leaves the target in new storage
// with the source's orig rows and empty derived rows, so the target's earlier GGGG rows are gone.
TEST(DiffAlignTest, AssignAndClear) {
    DiffAlign src;
    setRows(src, "AC-T", "ACGT");
    src.computeStats();
    src.queryId = 4;
    src.subjId = 9;
    src.queryStart = 1;
    src.queryEnd = 3;
    src.subjStart = 5;
    src.subjEnd = 8;
    src.alignId = 12;
    src.score = 30;
    src.isBestPath = true;
    src.isRightTrimmed = true;

    for (bool oldStorage : {false, true}) {
        SCOPED_TRACE(oldStorage ? "from old storage" : "from new storage");
        if (oldStorage) src.doConversionToOldStorage();
        DiffAlign a;
        setRows(a, "GGGG", "GGGG");
        a.assign(src);
        EXPECT_TRUE(a.newStorageFlag);
        EXPECT_EQ(a.qalignBuf.getLen(), 0);
        EXPECT_EQ(str(a.origQalignBuf), "AC-T");
        EXPECT_EQ(str(a.origSalignBuf), "ACGT");
        EXPECT_EQ(a.queryId, 4);
        EXPECT_EQ(a.subjEnd, 8);
        EXPECT_EQ(a.alignId, 12);
        EXPECT_EQ(a.score, 30);
        EXPECT_EQ(a.ins, 1);
        EXPECT_TRUE(a.isBestPath);
        EXPECT_TRUE(a.isRightTrimmed);
    }

    // A record without rows gives empty rows and the other's counts.
    DiffAlign none, a;
    none.diff = 5;
    setRows(a, "GG", "GG");
    a.assign(none);
    EXPECT_TRUE(a.newStorageFlag);
    EXPECT_EQ(a.origQalignBuf.getLen(), 0);
    EXPECT_EQ(a.diff, 5);

    // clear drops both storage flags, sets alignId back to -1 and zeroes the counts.
    a.clear();
    EXPECT_FALSE(a.newStorageFlag);
    EXPECT_FALSE(a.oldStorageFlag);
    EXPECT_EQ(a.alignId, -1);
    EXPECT_EQ(a.diff, 0);
}

// alignlen is the orig length 4. The Align section shows the derived rows, with the substitution
// split into two gapped columns.
TEST(DiffAlignTest, PrintNewStorage) {
    DiffAlign a;
    setRows(a, "ACGT", "AGGT");
    a.computeStats();
    a.queryId = 1;
    a.queryStart = 1;
    a.queryEnd = 4;
    a.subjId = 2;
    a.subjStart = 11;
    a.subjEnd = 14;
    EXPECT_EQ(printed(a),
              "Alignment of 1:1..4 and 2:11..14, alignlen=4, score=0\n"
              "  ident=3  ins=0  del=0  sub=1  diff=2  origdiff=1  errors=0 alignId=-1 isBestPath=false\n"
              "   OrigAlign:\n      ACGT\n      AGGT\n"
              "   Align:\n      AC-GT\n      A-GGT\n"
              "isLeftTrimmed=false, isRightTrimmed=false oldStorageFlag=false newStorageFlag=true\n");
}

TEST(DiffAlignTest, QuerySwitch) {
    // Q = ACGTACGT (positions 1..8).
    // this:  Q 1..8 against S1 (positions 1..9): ACGTACGT / ACGTTACGT with a gap.
    // other: Q 3..8 against S2 (positions 21..26): GTACGT / GTCCGT.
    DiffAlign t, o;
    setRows(t, "ACGT-ACGT", "ACGTTACGT");
    t.queryId = 0;
    t.subjId = 1;
    t.queryStart = 1;
    t.queryEnd = 8;
    t.subjStart = 1;
    t.subjEnd = 9;
    setRows(o, "GTACGT", "GTCCGT");
    o.queryId = 0;
    o.subjId = 2;
    o.queryStart = 3;
    o.queryEnd = 8;
    o.subjStart = 21;
    o.subjEnd = 26;

    // Over the shared query span 3..8 the two alignments are merged, so o's subject S2 becomes the
    // query, aligned to S1. The ids swap, the query range becomes o's subject range 21..26, and
    // the subject range starts at 3, where Q position 3 falls in t's subject. GT-CCGT over GTTACGT
    // then counts 5 identities, 1 insertion and 1 substitution.
    t.querySwitch(o);
    EXPECT_EQ(str(t.origQalignBuf), "GT-CCGT");
    EXPECT_EQ(str(t.origSalignBuf), "GTTACGT");
    EXPECT_EQ(t.queryId, 2);
    EXPECT_EQ(t.subjId, 1);
    EXPECT_EQ(t.queryStart, 21);
    EXPECT_EQ(t.queryEnd, 26);
    EXPECT_EQ(t.subjStart, 3);
    EXPECT_EQ(t.subjEnd, 9);
    EXPECT_EQ(t.ident, 5);
    EXPECT_EQ(t.ins, 1);
    EXPECT_EQ(t.sub, 1);
    EXPECT_EQ(t.qalignBuf.getLen(), 0);
}

// Query positions are 1-based into the whole query string; subject positions are offset by the
// last argument, so subjStart 103 is index 2 of GGACGATAC, and ACGATAC spans 103..109. A record
// that passes ends in old storage.
TEST(DiffAlignTest, Verify) {
    const std::string query = "TTACGTAC";
    stringbuffer subj;
    subj.append("GGACGATAC", 9);
    DiffAlign a;
    setRows(a, "ACG-TAC", "ACGATAC");
    a.queryStart = 3;
    a.queryEnd = 8;
    a.subjStart = 103;  // the subject text starts at position 101
    a.subjEnd = 109;
    a.verify(query, 8, &subj, 9, 101);
    EXPECT_TRUE(a.oldStorageFlag);

    // Each broken record fails the first check it breaks, reported by its text.
    const struct {
        const char* name;
        void (*breakIt)(DiffAlign&);
        const char* text;
    } broken[] = {
        {"query range", [](DiffAlign& b) { b.queryEnd = 7; },
         "Assertion:  SeqUtil::countBases(getQalign()) == abs(getQueryStart()-getQueryEnd()) +1\n"},
        {"subject range", [](DiffAlign& b) { b.subjEnd = 108; },
         "Assertion:  SeqUtil::countBases(getSalign()) == getSubjEnd() - getSubjStart()+1\n"},
        {"query base", [](DiffAlign& b) { b.origQalignBuf[0] = 'C'; }, "Assertion:  ach == queryseq[pos-1]\n"},
        {"not a letter", [](DiffAlign& b) { b.origQalignBuf[1] = '*'; }, "Assertion:  isalpha(ach) || ach == '-'\n"},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        DiffAlign bad;
        // Each copy is in new storage, so every break edits its orig rows or ranges.
        bad.assign(a);
        c.breakIt(bad);
        EXPECT_EXIT(bad.verify(query, 8, &subj, 9, 101), ExitedWithCode(255), HasSubstr(c.text));
    }
    DiffAlign wrongBase;
    wrongBase.assign(a);
    wrongBase.origQalignBuf[0] = 'C';
    // Strand 1 checks only the row lengths and base counts.
    wrongBase.strand = 1;
    // Not expected to exit: on strand 1 the wrong first base passes.
    wrongBase.verify(query, 8, &subj, 9, 101);
}

}  // namespace
