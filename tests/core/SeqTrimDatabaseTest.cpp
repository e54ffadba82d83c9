// The trims that search sequence databases: vector, adaptors, oligos,
// screening, the paired-end check, and how the databases are built.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AlignTestSupport.h"
#include "Context.h"
#include "Logger.h"
#include "Overlapper.h"
#include "ProjectTestSupport.h"
#include "SeedTable.h"
#include "SeqCache.h"
#include "SeqTrim.h"
#include "SeqUtil.h"
#include "TrimSequences.h"

namespace {

using aligntest::buf;
using aligntest::randomBases;
using testsupport::TempDir;
using Range = std::pair<int, int>;

// The whole vector is built from a pointer and a length; PAIRED_END_DB holds the two linkers at
// indices 0 and 1.
const std::string VECTOR(PUC19_SEQ, PUC19_LEN);
const std::string LINKER44 = PAIRED_END_DB.seqs[0];
const std::string LINKER42 = PAIRED_END_DB.seqs[1];

std::string rc(const std::string& s) { return SeqUtil::reverseComplement(s); }

// Changes the bases at the given 0-based positions to another letter.
std::string mutate(std::string s, std::initializer_list<int> at) {
    // A becomes C and every other letter becomes A, so each listed position is sure to differ from
    // its original.
    for (int i : at) s[i] = s[i] == 'A' ? 'C' : 'A';
    return s;
}

// Collects the distinct sequence ids behind every seed in a table, showing which database entries
// the table indexes.
std::set<int> seededIds(const SeedTable* table) {
    std::set<int> ids;
    for (uint64_t i = 0; i < table->getNumSeeds(); i++) ids.insert(table->_getSeqId(i));
    return ids;
}

class SeqTrimDatabaseTest : public ::testing::Test {
protected:
    TempDir tmp;
    // tmp is declared before ctx, so the project directory exists before the context is built from
    // it; out and log are set up in the same order.
    Context ctx{projecttest::makeProject(tmp, false, false, false), "assembly", false, false, false};
    std::ostringstream out;
    Logger log{&out};

    // Every test's logged text goes to out, so a test can compare it as a string.
    void SetUp() override { ctx.logger = &log; }
};

// With no databases set up, trimming keeps the read as a 1-based inclusive range: the whole read,
// or 1 to the right bound when one is given. None of the database caches is built.
TEST_F(SeqTrimDatabaseTest, WithoutDatabasesVectorTrimmingKeepsTheRead) {
    SeqTrim trim(&ctx);
    const stringbuffer read = buf(randomBases(80, 5));
    EXPECT_EQ(trim.doVectorTrimming(7, read, false, -1), Range(1, 80));
    EXPECT_EQ(trim.doVectorTrimming(7, read, false, 50), Range(1, 50));
    EXPECT_EQ(trim.pairedVecSeqCache, nullptr);
    EXPECT_EQ(trim.tellarinVecSeqCache, nullptr);
    EXPECT_EQ(trim.cdnaSeqCache, nullptr);
}

// The first paired-end check builds the database: three sequences, with the vector (id 2) seeded
// in mode 1 and the two linkers seeded in mode 3 in the small table.
TEST_F(SeqTrimDatabaseTest, ThePairedEndDatabase) {
    SeqTrim trim(&ctx), other(&ctx);
    EXPECT_FALSE(trim.doPairedEndChecking(buf(randomBases(100, 9))));
    ASSERT_NE(trim.pairedVecOverlapper, nullptr);
    EXPECT_EQ(trim.pairedVecSeqCache->getNumSequences(), 3);
    EXPECT_EQ(seededIds(trim.pairedVecSeedTable), std::set<int>{2}) << "the vector";
    EXPECT_EQ(seededIds(trim.pairedVecSmallSeedTable), (std::set<int>{0, 1})) << "the linkers";
    EXPECT_EQ(trim.pairedVecSeedTable->getMode(), 1);
    EXPECT_EQ(trim.pairedVecSmallSeedTable->getMode(), 3);
    EXPECT_TRUE(trim.pairedOligos.empty());
    EXPECT_TRUE(trim.pairedOligoStartAligns.empty());

    // A second check must reuse the same overlapper, and a second trimmer builds nothing until it
    // runs its own check.
    Overlapper* built = trim.pairedVecOverlapper;
    trim.doPairedEndChecking(buf(randomBases(100, 10)));
    EXPECT_EQ(trim.pairedVecOverlapper, built) << "built once";
    EXPECT_EQ(other.pairedVecOverlapper, nullptr) << "each trimmer has its own";
}

TEST_F(SeqTrimDatabaseTest, PairedEndCheck) {
    const std::string flank = randomBases(200, 21);
    const std::string vec100 = VECTOR.substr(300, 100);
    // 16 linker bases with 2 differences, from the linker's start (or to
    // its end), beside bases that all differ from the linker's own: the
    // match cannot grow.
    const std::string head = mutate(LINKER44.substr(0, 16), {1, 3});
    // All ten linker bases after the head are changed, so a match can't extend beyond the 16
    // planted bases.
    const std::string after = mutate(LINKER44.substr(16, 10), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) + flank.substr(0, 60);
    // These are the last 16 bases of the 44-base linker, with two differences.
    const std::string part = mutate(LINKER44.substr(28, 16), {11, 13});
    const struct {
        const char* what;
        std::string read;
        bool paired;
    } cases[] = {
        {"a plain read", flank.substr(0, 120), false},
        {"the long linker inside", flank.substr(0, 50) + LINKER44 + flank.substr(50, 50), true},
        {"the other linker inside", flank.substr(0, 50) + LINKER42 + flank.substr(50, 50), true},
        {"the linker with 4 differences", flank.substr(0, 50) + mutate(LINKER44, {12, 13, 30, 31}) +
                                               flank.substr(50, 50), true},
        {"the linker with 5 differences", flank.substr(0, 50) + mutate(LINKER44, {6, 12, 13, 30, 31}) +
                                               flank.substr(50, 50), false},
        {"a partial linker at the start", LINKER44.substr(0, 20) + flank.substr(0, 80), true},
        {"16 linker bases from position 2", "T" + head + after, true},
        {"16 linker bases from position 3", "TT" + head + after, false},
        {"16 linker bases ending at n - 2", flank.substr(0, 80) + part + "GG", true},
        {"16 linker bases ending at n - 3", flank.substr(0, 80) + part + "GGG", false},
        {"80 of 100 bases are vector", vec100.substr(0, 80) + flank.substr(0, 20), true},
        {"79 of 100 are not", vec100.substr(0, 79) + flank.substr(0, 21), false},
        {"the vector reversed", rc(vec100.substr(0, 90)) + flank.substr(0, 10), true},
    };
    // A single trimmer runs every case, so its database is built on the first call only.
    SeqTrim trim(&ctx);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(trim.doPairedEndChecking(buf(c.read)), c.paired);
    }
}

// The expected ranges are 1-based and inclusive. For vector at both ends, 60 + 100 + 60 bases
// leave 61..160. Vector followed by 14 more bases is still cut, but vector in the middle of the
// insert stays.
TEST_F(SeqTrimDatabaseTest, VectorTrimmingOfPairedReads) {
    const std::string insert = randomBases(100, 33);
    // The vector's own ends: a planted piece cannot extend past them.
    const std::string last60 = VECTOR.substr(PUC19_LEN - 60), first50 = VECTOR.substr(0, 50);
    const struct {
        const char* what;
        std::string read;
        int right;
        Range want;
    } cases[] = {
        {"vector at the start", last60 + insert, -1, {61, 160}},
        {"reversed vector at the start", rc(first50) + insert, -1, {51, 150}},
        {"vector at the end", insert + first50, -1, {1, 100}},
        {"reversed vector at the end", insert + rc(last60), -1, {1, 100}},
        {"vector at both ends", last60 + insert + rc(last60), -1, {61, 160}},
        {"vector near the end counts", insert + first50 + randomBases(14, 34), -1, {1, 100}},
        {"vector in the middle stays", insert.substr(0, 50) + last60 + insert.substr(50), -1, {1, 160}},
        {"the right argument bounds the read", insert + first50, 100, {1, 100}},
        {"a linker at the end", insert + LINKER44, -1, {1, 100}},
        {"all vector", VECTOR.substr(100, 120), -1, {120, 120}},
    };
    SeqTrim trim(&ctx);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(trim.doVectorTrimming(5, buf(c.read), true, c.right), c.want);
    }
    // The same read given as unpaired keeps its leading vector.
    EXPECT_EQ(trim.doVectorTrimming(5, buf(last60 + insert), false, -1), Range(1, 160)) << "unpaired reads keep vector";
}

TEST_F(SeqTrimDatabaseTest, ModeDatabases) {
    ctx.cDNAMode = true;
    ctx.tellarinMappingMode = true;
    SeqTrim trim(&ctx);
    ctx.cDNAMode = ctx.tellarinMappingMode = false;  // the trimmer keeps its copies
    const std::string insert = randomBases(80, 41);
    const std::string adaptor = TELLARIN_ADAPTOR_DB.seqs[0];
    // In cDNA mode a 30-base A tail is cut, leaving the 80-base insert.
    EXPECT_EQ(trim.doVectorTrimming(0, buf(insert + std::string(30, 'A')), false, -1), Range(1, 80));
    // The range 21..100 means the adaptor's 20 leading bases are cut.
    EXPECT_EQ(trim.doVectorTrimming(0, buf(adaptor + insert), false, -1), Range(21, 100));
    EXPECT_EQ(trim.tellarinVecSeedTable->getNumSeeds(), 0u) << "the adaptor is too short for mode 1";
    EXPECT_EQ(trim.cdnaSmallSeedTable->getMode(), 3);
}

// Here the call returns the new last kept base. Without an adaptor it returns the given right end,
// 100; an adaptor right after the 60-base insert brings it to 60.
TEST_F(SeqTrimDatabaseTest, IlluminaPrimerTrimming) {
    const std::string insert = randomBases(60, 51);
    const std::string a1 = ILLUMINA_ADAPTOR_DB.seqs[1], a3 = ILLUMINA_ADAPTOR_DB.seqs[3];
    const struct {
        const char* what;
        std::string read;
        int left, right, want;
    } cases[] = {
        {"an adaptor at the end", insert + a1, 1, 100, 60},
        {"the start of an adaptor at the end", insert + a3.substr(0, 25), 1, 85, 60},
        {"an adaptor before an A tail", insert + a1.substr(0, 30) + "AAAAAAAA", 1, 98, 60},
        {"no adaptor", insert + randomBases(40, 52), 1, 100, 100},
        {"a homopolymer tail", insert.substr(0, 59) + "C" + std::string(10, 'T'), 1, 70, 60},
        {"an adaptor inside the clip range", insert + a1 + insert, 1, 100, 60},
        {"an adaptor reaching back before left", insert + a1, 70, 100, 70},
        {"an adaptor starting before left stays", a1 + insert, 20, 100, 100},
    };
    SeqTrim trim(&ctx);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(trim.doIlluminaPrimerTrimming(c.read.c_str(), c.left, c.right), c.want);
    }

    // A fresh trimmer is used so the check below can show whether this call built the adaptor
    // cache.
    SeqTrim fresh(&ctx);
    const std::string shortRead = randomBases(15, 53) + std::string(8, 'N');
    // 15 bases followed by 8 N bases give 15, and the adaptor cache stays unbuilt.
    EXPECT_EQ(fresh.doIlluminaPrimerTrimming(shortRead.c_str(), 6, 23), 15);
    EXPECT_EQ(fresh.illVecSeqCache, nullptr) << "too short to need the adaptors";
}

class UserDatabaseTest : public SeqTrimDatabaseTest {
protected:
    // The trimming file holds 80, 30, 15 and 13 bases (138 in total); the screening file holds 59
    // and 60 (119 in total).
    const std::string long80 = randomBases(80, 61), mid30 = randomBases(30, 62), fifteen = randomBases(15, 63),
                      thirteen = randomBases(13, 64), screen59 = randomBases(59, 65), screen60 = randomBases(60, 66);
    std::string trimPath = tmp.file("trim.fna"), screenPath = tmp.file("screen.fna");

    void SetUp() override {
        // The base SetUp runs first so the logger is attached before any database is read.
        SeqTrimDatabaseTest::SetUp();
        testsupport::writeFile(trimPath, ">long\n" + long80 + "\n>mid\n" + mid30 + "\n>fifteen\n" + fifteen +
                                             "\n>thirteen\n" + thirteen + "\n");
        testsupport::writeFile(screenPath, ">s59\n" + screen59 + "\n>s60\n" + screen60 + "\n");
        ctx.VectorDatabase = trimPath;
        ctx.screeningDatabase = screenPath;
    }
};

// Each load logs both files with their counts. The 80-base entry goes to the large table, and 30
// and 15 go to the small one. 15 and 13 also become oligos, each followed by its reverse
// complement. In screening, 60 bases go to the large table and 59 to the small.
TEST_F(UserDatabaseTest, LoadingPlacesEachSequenceByLength) {
    SeqTrim trim(&ctx);
    const std::string logged = "Reading trimming database: " + trimPath + "\n  -> seqs: 4 , bases: 138\n" +
                               "Reading screening database: " + screenPath + "\n  -> seqs: 2 , bases: 119\n" +
                               "Setting up trimming/screening overlap detection...\n";
    for (int round = 1; round <= 2; round++) {
        SCOPED_TRACE(round);  // a second load replaces the first
        // The captured log is emptied so each round compares only its own output.
        out.str("");
        EXPECT_TRUE(trim.initVectorDatabase());
        EXPECT_EQ(out.str(), logged);
        EXPECT_EQ(trim.vecSeqCache->getNumSequences(), 4);
        EXPECT_EQ(seededIds(trim.vecSeedTable), std::set<int>{0});
        EXPECT_EQ(seededIds(trim.vecSmallSeedTable), (std::set<int>{1, 2}));
        EXPECT_EQ(trim.vecOligos, (std::vector<std::string>{fifteen, rc(fifteen), thirteen, rc(thirteen)}));
        EXPECT_EQ(trim.vecOligoStartAligns.size(), 4u);
        EXPECT_EQ(trim.vecOligoEndAligns.size(), 4u);
        EXPECT_EQ(seededIds(trim.screenSeedTable), std::set<int>{1}) << "60 bases";
        EXPECT_EQ(seededIds(trim.screenSmallSeedTable), std::set<int>{0}) << "59 bases";
    }
    // cleanOverlaps is expected to release the caches, the overlappers and the oligo lists.
    trim.cleanOverlaps();
    EXPECT_EQ(trim.vecSeqCache, nullptr);
    EXPECT_EQ(trim.screenOverlapper, nullptr);
    EXPECT_TRUE(trim.vecOligos.empty());
    EXPECT_TRUE(trim.vecOligoEndAligns.empty());
}

// With both paths empty only the setup line is logged, and no cache is built.
TEST_F(UserDatabaseTest, WithoutPathsNothingIsBuilt) {
    ctx.VectorDatabase.clear();
    ctx.screeningDatabase.clear();
    SeqTrim trim(&ctx);
    EXPECT_TRUE(trim.initVectorDatabase());
    EXPECT_EQ(out.str(), "Setting up trimming/screening overlap detection...\n");
    EXPECT_EQ(trim.vecSeqCache, nullptr);
    EXPECT_EQ(trim.screenSeqCache, nullptr);
}

TEST_F(UserDatabaseTest, AStoreBuiltBeforeTheLoggerLoadsWithoutLogging) {
    ctx.logger = nullptr;
    SeqCache store(&ctx, false);  // its trimmer keeps the missing logger
    ctx.logger = &log;
    EXPECT_TRUE(store.seqTrim->initVectorDatabase());
    EXPECT_EQ(store.seqTrim->vecSeqCache->getNumSequences(), 4);
    EXPECT_EQ(store.seqTrim->screenSeqCache->getNumSequences(), 2);
    // Nothing is logged even though ctx.logger is set again, because the store's trimmer kept the
    // null logger.
    EXPECT_EQ(out.str(), "");
}

// A 13-base oligo with one substitution is still cut, but one with two is not. Screen hits that
// leave 14 bases outside them turn the whole read into a single-point range, such as 75..75 for a
// 75-base read; leaving 15 bases changes nothing.
TEST_F(UserDatabaseTest, TrimmingAndScreening) {
    const std::string insert = randomBases(100, 67);
    const struct {
        const char* what;
        std::string read;
        Range want;
    } cases[] = {
        {"a 13-base oligo at the start", thirteen + insert, {14, 113}},
        {"its reverse complement at the start", rc(thirteen) + insert, {14, 113}},
        {"a 13-base oligo at the end", insert + thirteen, {1, 100}},
        {"a 15-base oligo reversed at the end", insert + rc(fifteen), {1, 100}},
        {"an oligo with one substitution", mutate(thirteen, {6}) + insert, {14, 113}},
        {"an oligo with two substitutions", mutate(thirteen, {4, 8}) + insert, {1, 113}},
        {"a 30-base sequence at the start", mid30 + insert, {31, 130}},
        {"an 80-base sequence at the end", insert + long80, {1, 100}},
        {"screening hits leaving 14 bases screen the read", screen60 + insert.substr(0, 15), {75, 75}},
        {"leaving 15 bases they change nothing", screen60 + insert.substr(0, 16), {1, 76}},
        {"a reversed screening hit", insert.substr(0, 10) + rc(screen59), {69, 69}},
    };
    SeqTrim trim(&ctx);
    // The user databases are loaded explicitly before the trimming calls.
    trim.initVectorDatabase();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(trim.doVectorTrimming(3, buf(c.read), false, -1), c.want);
    }

    // Paired halves may be spared the user databases.
    ctx.vectorTrimOption = true;
    EXPECT_EQ(trim.doVectorTrimming(3, buf(thirteen + insert), false, -1), Range(14, 113));
    EXPECT_EQ(trim.doVectorTrimming(3, buf(thirteen + insert), true, -1), Range(1, 113));
    EXPECT_EQ(trim.doVectorTrimming(3, buf(screen60 + insert.substr(0, 15)), true, -1), Range(1, 75));
}

}  // namespace
