/*
 * Tests how the assembly overlapper handles a read aligned against itself: the tandem-repeat
 * cycles addToSelfOverlaps records, the false-overlap list entries it adds, the asmDoExtensions
 * driver, ValidateBases and the self log file. The Assembly fixture seeds two unrelated 300-base
 * sequences, fixes queryId at 5 and routes the overlapper's logger into a string stream, so cases
 * compare logged text exactly. self builds the shifted self-alignment of a tandem read and scores
 * it the way the test expects the driver to.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Context.h"
#include "Logger.h"
#include "Overlapper.h"
#include "SeedTable.h"
#include "SeqCache.h"
#include "SeqUtil.h"
#include "StitchTestSupport.h"
#include "TestSupport.h"

namespace {

using stitchtest::setMatch;
// The entries of the false-overlap lists, with start, end and limit.
typedef Overlapper::FalseOverlap FO;

std::string bases(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    for (int i = 0; i < n; i++) s += "ACGT"[rng() % 4];
    return s;
}

// copies repeats of one random unit: tandem(31, 10) is 310 bases with period 31.
std::string tandem(int unit, int copies, unsigned seed = 3) {
    const std::string u = bases(unit, seed);
    std::string s;
    for (int i = 0; i < copies; i++) s += u;
    return s;
}

// An assembly overlapper over two unrelated reads, logging to a string.
struct Assembly {
    testsupport::TempDir dir;
    Context ctx;
    SeqCache store;
    std::unique_ptr<SeedTable> table;
    std::unique_ptr<Overlapper> ovlp;
    std::ostringstream text;
    Logger log;

    // text is declared before log, so it is already constructed when log is given its address.
    Assembly() : ctx(dir.path(), "assembly", false, true, false), store(&ctx, false), log(&text) {
        const std::vector<std::string> seqs = {bases(300, 21), bases(300, 22)};
        table.reset(new SeedTable(2, 300, &ctx, 0, false, 0));
        for (int i = 0; i < 2; i++) {
            store.setRefBases(i, 300, seqs[(size_t)i].c_str(), false);
            stringbuffer b;
            b.append(seqs[(size_t)i].c_str(), 300);
            table->addSeeds(i, b, 1, 0, false, nullptr);
        }
        table->buildTree();
        ovlp.reset(new Overlapper(table.get()));
        ovlp->subjectCache = &store;
        ovlp->useSeqBasesFlag = true;
        ovlp->logger = &log;
        ovlp->queryId = 5;
    }
    // The alignment of the read against itself shifted by `shift`, from
    // query position `from`, scored as the assembly driver scores it.
    DiffAlign* self(const std::string& read, int shift, int from = 1) {
        // For a 310-base read, shift 31 and from 1: n = 279, query 1..279 against subject 32..310,
        // with both ids 5.
        DiffAlign* a = ovlp->diffAlignBuffer.newDiffAlign();
        const int n = (int)read.size() - shift - from + 1;
        setMatch(*a, 0, from, from + n - 1, from + shift, from + shift + n - 1, read.substr((size_t)from - 1, n), 5,
                 5);
        // An exact match has ident n and no edits, so n = 279 scores 558 and n = 274 (from 6)
        // scores 548, as the logged lines show.
        a->score = 2 * a->ident - 4 * (a->ins + a->del) - 8 * a->sub;
        return a;
    }
};

TEST(OverlapperSelfTest, RepeatCycles) {
    {
        SCOPED_TRACE("a shift of 30 is not taken");
        Assembly a;
        const std::string read = tandem(30, 10);
        // Period 30: the shifted alignment adds no cycles and leaves the best self score at 0.
        EXPECT_FALSE(a.ovlp->addToSelfOverlaps(a.self(read, 30), 300));
        EXPECT_TRUE(a.ovlp->selfOverlaps.empty());
        EXPECT_EQ(0, a.ovlp->bestSelfScore);
    }
    Assembly a;
    const std::string read = tandem(31, 10);
    // The call returns false even though the period-31 alignment is recorded.
    EXPECT_FALSE(a.ovlp->addToSelfOverlaps(a.self(read, 31), 310));
    EXPECT_EQ("Found self overlap:  1..279 and 32..310, 0 diffs, score 558\n"
              "Skip overlaps from 1..310 with 0 diffs or more\n",
              a.text.str());
    EXPECT_EQ(558, a.ovlp->bestSelfScore);
    // 279 / 31 = 9 cycles, one per adjacent pair of copies.
    ASSERT_EQ(9u, a.ovlp->selfOverlaps.size());
    for (int k = 0; k < 9; k++) {
        SCOPED_TRACE(k);
        DiffAlign* c = a.ovlp->selfOverlaps[(size_t)k];
        // Cycle k aligns copy k + 1 (query 1 + 31k..31 + 31k) with copy k + 2 (subject 32 +
        // 31k..62 + 31k).
        EXPECT_EQ(1 + 31 * k, c->queryStart);
        EXPECT_EQ(31 + 31 * k, c->queryEnd);
        EXPECT_EQ(32 + 31 * k, c->subjStart);
        EXPECT_EQ(62 + 31 * k, c->subjEnd);
        EXPECT_EQ(5, c->queryId);
        EXPECT_EQ(5, c->subjId);
        EXPECT_EQ(read.substr(0, 31), c->getOrigQalign());
    }
    // The false range runs from the query start to the subject end (1..310); its limit is 2, as
    // for any range longer than 100 in FalseListEntries.
    ASSERT_EQ(1u, a.ovlp->newFalseList.size());
    EXPECT_EQ(1, a.ovlp->newFalseList[0].start);
    EXPECT_EQ(310, a.ovlp->newFalseList[0].end);
    EXPECT_EQ(2, a.ovlp->newFalseList[0].limit);

    // A second, weaker self-alignment leaves the cycles alone.
    EXPECT_FALSE(a.ovlp->addToSelfOverlaps(a.self(read, 62), 310));
    EXPECT_EQ(9u, a.ovlp->selfOverlaps.size());
    EXPECT_EQ(558, a.ovlp->bestSelfScore);
}

TEST(OverlapperSelfTest, OnlyRepeatsAtTheReadEndsAreTaken) {
    Assembly a;
    const std::string read = tandem(31, 10);
    // From position 6: logged and false-listed, but not the read's repeat.
    EXPECT_FALSE(a.ovlp->addToSelfOverlaps(a.self(read, 31, 6), 310));
    EXPECT_EQ("Found self overlap:  6..279 and 37..310, 0 diffs, score 548\n"
              "Skip overlaps from 6..310 with 0 diffs or more\n",
              a.text.str());
    EXPECT_TRUE(a.ovlp->selfOverlaps.empty());
    EXPECT_EQ(1u, a.ovlp->newFalseList.size());

    // Copies that do not touch, or the first copy after the second: nothing.
    a.text.str("");
    // After these edits: query 1..90 against subject 201..310, two copies with a gap between them.
    DiffAlign* apart = a.self(read, 200);
    apart->queryEnd = 90;
    apart->subjStart = 201;
    EXPECT_FALSE(a.ovlp->addToSelfOverlaps(apart, 310));
    DiffAlign* other = a.self(read, 31);
    // Subject id 6 is not the query id 5.
    other->subjId = 6;
    EXPECT_FALSE(a.ovlp->addToSelfOverlaps(other, 310));
    EXPECT_EQ("", a.text.str());
}

TEST(OverlapperSelfTest, FalseListEntries) {
    Assembly a;
    std::vector<FO> list;
    // Arguments are the list, start, end and limit.
    a.ovlp->addToNewFalseList(list, 1, 151, 1);  // longer than 100: at least 2
    a.ovlp->addToNewFalseList(list, 300, 350, 1);
    a.ovlp->addToNewFalseList(list, 400, 450, 7);
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(2, list[0].limit);
    // The requested limits 1, 1 and 7 are stored as 2, 0 and 5.
    EXPECT_EQ(0, list[1].limit);
    EXPECT_EQ(5, list[2].limit);
    // Covered by an entry with a lower limit: nothing added.
    a.ovlp->addToNewFalseList(list, 10, 100, 4);
    EXPECT_EQ(3u, list.size());
    // Entries inside the range go when their limit is not lower.
    a.ovlp->addToNewFalseList(list, 290, 460, 3);
    // Of the entries inside 290..460, 300..350 (limit 0) stays and 400..450 (limit 5) is removed;
    // the new entry is appended, so the size stays at three.
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(300, list[1].start);
    EXPECT_EQ(290, list[2].start);
    EXPECT_EQ(460, list[2].end);
    EXPECT_EQ(2, list[2].limit);
    // The range is stored low to high.
    a.ovlp->addToNewFalseList(list, 900, 800, 0);
    EXPECT_EQ(800, list[3].start);
    EXPECT_EQ(900, list[3].end);
}

// The driver is run on a period-31 tandem read with no other overlaps, and must hand back the self
// cycles.
TEST(OverlapperSelfTest, AssemblyDriverReturnsCycles) {
    Assembly a;
    const std::string read = tandem(31, 10);
    a.ovlp->forwardQuery.append(read.c_str(), (int)read.size());
    // After the driver only the new 1..310 entry remains, so this stale entry is gone.
    a.ovlp->newFalseList.push_back(FO{1, 2, 3});  // left from an earlier query
    std::vector<DiffAlign*> overlaps, selfs;
    a.ovlp->asmDoExtensions(overlaps, selfs);
    EXPECT_TRUE(overlaps.empty());
    ASSERT_EQ(9u, selfs.size());
    EXPECT_EQ(32, selfs[0]->subjStart);
    EXPECT_EQ(279, selfs[8]->queryEnd);
    ASSERT_EQ(1u, a.ovlp->newFalseList.size());
    EXPECT_EQ(310, a.ovlp->newFalseList[0].end);
    EXPECT_NE(std::string::npos, a.text.str().find("Found self overlap:  1..279 and 32..310"));
}

// ValidateBases returns on rows that match the query, and the process dies once the reverse
// alignment's range no longer fits its row.
TEST(OverlapperSelfTest, ValidateBasesAcceptsMatchingRows) {
    Assembly a;
    const std::string read = bases(60, 4);
    a.ovlp->forwardQuery.clear();
    a.ovlp->forwardQuery.append(read.c_str(), 60);
    a.ovlp->reverseQuery.clear();
    a.ovlp->reverseQuery.append(read.c_str(), 60);
    SeqUtil::revcomplement(a.ovlp->reverseQuery);
    DiffAlign fwd, rev;
    setMatch(fwd, 0, 11, 30, 1, 20, read.substr(10, 20), 0, 5);
    // Reverse strand: query range 30 down to 11, with the row set to the reverse complement of
    // read[10..29].
    setMatch(rev, 1, 30, 11, 1, 20, SeqUtil::reverseComplement(read.substr(10, 20)), 0, 5);
    std::vector<std::vector<DiffAlign*>> groups = {{&fwd, &rev}};
    a.ovlp->ValidateBases(groups);
    // The range is shifted to 31..12 while the row stays the same, so the row no longer matches
    // that part of the query.
    setMatch(rev, 1, 31, 12, 1, 20, SeqUtil::reverseComplement(read.substr(10, 20)), 0, 5);
    EXPECT_DEATH(
        {
            dup2(2, 1);
            a.ovlp->ValidateBases(groups);
        },
        "Query string: start=31, end=12, size=20\n");
}

// The self log is one file per process, created with the first
// self-alignment; each case runs in a fresh process.
std::string selfLogCase(bool fileLogger) {
    // Under the threadsafe style gtest re-runs the test binary in the child, which runs this
    // function again. The variable set below makes the child use the parent's directory instead of
    // making its own.
    const char* env = getenv("STITCH_SELFLOG_DIR");
    std::unique_ptr<testsupport::TempDir> tmp;
    std::string dir;
    if (env) {
        dir = env;
    } else {
        tmp.reset(new testsupport::TempDir);
        dir = tmp->path();
        setenv("STITCH_SELFLOG_DIR", dir.c_str(), 1);
    }
    // Threadsafe, so the child starts fresh and no self log is open yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Assembly a;
            if (chdir(dir.c_str()) != 0) _exit(3);
            FILE* logFile = fopen("overlaps.log", "w");
            if (fileLogger) a.log.add(logFile);
            const std::string read = tandem(31, 10);
            a.ovlp->addToSelfOverlaps(a.self(read, 31), 310);
            // A file logger later does not open the self log any more.
            a.log.add(logFile);
            a.ovlp->addToSelfOverlaps(a.self(read, 62), 310);
            fflush(nullptr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Unset so the next call makes a fresh directory; the tmp directory is removed only after the
    // return value has been read.
    unsetenv("STITCH_SELFLOG_DIR");
    // Relative names resolve in dir because the child changed into it before writing.
    if (access((dir + "/selflog.txt").c_str(), F_OK) != 0) return "none";
    return testsupport::readFile(dir + "/selflog.txt");
}

TEST(OverlapperSelfTest, SelfLogFile) {
    const std::string text = selfLogCase(true);
    // The file starts with a header naming the query id and read length.
    EXPECT_EQ(0u, text.find("\n=========================\n\nSelf-alignment with query 5, length 310:\n\n"));
    EXPECT_NE(std::string::npos, text.find("    Align cycle 1..31 and 32..62\n      "));
    EXPECT_NE(std::string::npos, text.find("    Align cycle 249..279 and 280..310\n"));
    EXPECT_NE(std::string::npos, text.find("   -> Lower score.  Skipping...\n"));
    // Without a file logger at the first self-alignment no self log is written, even though one is
    // added before the second.
    EXPECT_EQ("none", selfLogCase(false));
}

}  // namespace
