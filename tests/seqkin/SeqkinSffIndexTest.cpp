// An SFF index among the reads, padded to a multiple of 8 or not: the input
// check and the loading read every read after it, and the clusters are those
// of the same reads with the index at the end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "SeqkinFixtures.h"
#include "SffIndexLayouts.h"

using namespace seqkintest;
using testsupport::TempDir;

TEST(SeqkinSffIndex, EveryLayoutGivesTheClustersOfTheIndexAtTheEnd) {
    TempDir dir;
    mkdir(dir.file("ref").c_str(), 0777);
    mkdir(dir.file("x").c_str(), 0777);
    const std::vector<std::string> args = {"-exact", "-o", "out.fna", "-omembers", "m.tsv", "reads.sff"};
    for (const sffindex::Layout& l : sffindex::LAYOUTS) {
        SCOPED_TRACE(l.name);
        sffindex::write(dir, "ref/reads.sff", l, true);
        sffindex::write(dir, "x/reads.sff", l);
        auto want = seqkin(args, dir.file("ref"));
        ASSERT_EQ(want.status, 0) << want.err;
        auto r = seqkin(args, dir.file("x"));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, want.err);
        EXPECT_NE(r.err.find("\r  -> 40 reads, "), std::string::npos) << r.err;
        EXPECT_EQ(r.out, want.out);
        EXPECT_EQ(testsupport::readFile(dir.file("x/out.fna")), testsupport::readFile(dir.file("ref/out.fna")));
        EXPECT_EQ(testsupport::readFile(dir.file("x/m.tsv")), testsupport::readFile(dir.file("ref/m.tsv")));
    }
}
