// The primer warning over the stored bases of one input file's reads.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Context.h"
#include "Logger.h"
#include "ProjectTestSupport.h"
#include "RandomBases.h"
#include "SeqCache.h"
#include "SeqTrim.h"
#include "SeqUtil.h"

namespace {

using testsupport::TempDir;

// Reads of a file, built from a shared start and/or end around random or
// evenly diverging letters.
struct ReadSet {
    std::vector<std::string> reads;
    std::mt19937 rng{12345};

    std::string random(int n) { return testbases::twisterBases(rng, n); }
    // count reads: head, then one letter cycling through ACGT, then random
    // bases up to length len.
    void addDiverging(int count, const std::string& head, int len) {
        for (int i = 0; i < count; i++) {
            std::string r = head + "ACGT"[i % 4];
            reads.push_back(r + random(len - (int)r.size()));
        }
    }
    void addRandom(int count, int len) {
        for (int i = 0; i < count; i++) reads.push_back(random(len));
    }
    // The mirror of addDiverging at the 3' end.
    void addEnding(int count, const std::string& tail, int len) {
        for (int i = 0; i < count; i++) {
            std::string r = std::string(1, "ACGT"[i % 4]) + tail;
            reads.push_back(random(len - (int)r.size()) + r);
        }
    }
};

class PrimerWarningTest : public ::testing::Test {
protected:
    TempDir tmp;
    Context ctx{projecttest::makeProject(tmp, false, false, false), "assembly", false, false, false};
    std::ostringstream out;
    Logger log{&out};

    // The warning lines for the reads, stored after one unrelated read so
    // that the range does not start at 0.
    std::string warnings(const std::vector<std::string>& reads) {
        ctx.logger = &log;
        SeqCache store(&ctx, false);
        _store(store, "ACGTACGTACGTACGTACGTACGT");
        for (const std::string& r : reads) _store(store, r);
        SeqTrim trim(&ctx);
        trim.doPrimerWarning(&store, 1, store.getNumSequences());
        return out.str();
    }

    static void _store(SeqCache& store, const std::string& bases) {
        const int id = store.getNumSequences();
        store.scmList.push_back(SeqCacheMetadata((uint32_t)bases.size(), 0, 0, 0));
        store.baseSet.setSequence(id, (int)bases.size(), bases.data(), nullptr);
    }
};

std::string line5(const std::string& primer, int count) {
    return "        Warning: Suspected 5' primer " + primer + ", " + std::to_string(count) + " exact matches found.\n";
}

const std::string P12 = "GATTACAGGCTT";

TEST_F(PrimerWarningTest, ASharedStartIsReportedWithItsCount) {
    ReadSet set;
    set.addDiverging(9000, P12, 40);
    set.addRandom(1000, 40);
    EXPECT_EQ(warnings(set.reads), line5(P12, 9000));
}

TEST_F(PrimerWarningTest, ATrimmerWithoutALoggerStaysSilent) {
    ReadSet set;
    set.addDiverging(1800, P12, 40);
    set.addRandom(200, 40);
    SeqCache store(&ctx, false);  // built before the Context has a logger
    for (const std::string& r : set.reads) _store(store, r);
    ctx.logger = &log;
    store.seqTrim->doPrimerWarning(&store, 0, store.getNumSequences());
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(warnings(set.reads), line5(P12, 1800)) << "the same reads with a logger";
}

TEST_F(PrimerWarningTest, AStartMustBeLongerThanSevenLetters) {
    // 1800 of 2000 reads share the start, then are random: their groups
    // split four ways below any count limit at the next letter.
    const struct {
        int letters;
        std::string want;
    } cases[] = {
        {7, ""},
        {8, line5(P12.substr(0, 8), 1800)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        out.str("");
        ReadSet set;
        for (int i = 0; i < 1800; i++) set.reads.push_back(P12.substr(0, c.letters) + set.random(40 - c.letters));
        set.addRandom(200, 40);
        EXPECT_EQ(warnings(set.reads), c.want);
    }
}

TEST_F(PrimerWarningTest, ALongerPrefixOnTheSameBranchNeedsNineMoreLevels) {
    // 5000 of the 9000 go on together; at 13 the rest split evenly, so the
    // 12-letter start is reported first.
    const struct {
        const char* what;
        std::string more;
        bool reported;
    } cases[] = {
        {"ten more letters: reported", "CCAGTCAGTC", true},
        {"seven more letters: too close", "CCAGTCA", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        out.str("");
        ReadSet set;
        set.addDiverging(5000, P12 + c.more, 60);
        set.addDiverging(4000, P12 + "G", 60);  // 13th letter never C
        for (size_t i = set.reads.size() - 4000; i < set.reads.size(); i++) set.reads[i][12] = "AGT"[i % 3];
        set.addRandom(1000, 60);
        std::string want = line5(P12, 9000);
        if (c.reported) want += line5(P12 + c.more, 5000);
        EXPECT_EQ(warnings(set.reads), want);
    }
}

TEST_F(PrimerWarningTest, ASharedEndShowsItsReverseComplement) {
    ReadSet set;
    set.addEnding(5000, "ACGTTGCAGG", 40);
    EXPECT_EQ(warnings(set.reads), "        Warning: Suspected 3' primer CCTGCAACGT, 5000 exact matches found.\n");
}

TEST_F(PrimerWarningTest, SmallOrShortGroupsStaySilent) {
    const std::string start = "TTGACCAGTGGACTTGACCAGTGGAC";
    const struct {
        const char* what;
        int shared, len, others;
    } cases[] = {
        {"99 reads share a start", 99, 40, 0},
        {"random ends", 0, 40, 5000},
        {"reads under 20 bases are no candidates", 150, 19, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        out.str("");
        ReadSet set;
        for (int i = 0; i < c.shared; i++) set.reads.push_back(start.substr(0, c.len - 1) + set.random(1));
        set.addRandom(c.others, c.len);
        EXPECT_EQ(warnings(set.reads), "");
    }
    out.str("");
    ReadSet hundred;
    for (int i = 0; i < 100; i++) hundred.reads.push_back(start.substr(0, 20) + hundred.random(20));
    EXPECT_EQ(warnings(hundred.reads), line5(start.substr(0, 20), 100)) << "100 reads are enough";

    // Beyond its last base a read has no letter: 100 equal reads of 20
    // bases leave their group at depth 21, at both ends.
    out.str("");
    const std::vector<std::string> equal(100, start.substr(0, 20));
    EXPECT_EQ(warnings(equal), line5(start.substr(0, 20), 100) + "        Warning: Suspected 3' primer " +
                                   SeqUtil::reverseComplement(start.substr(0, 20)) + ", 100 exact matches found.\n");
}

}  // namespace
