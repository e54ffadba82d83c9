// The files of a run must be distinct: an input given twice, or an output
// that names an input or another output (also through a symbolic or a hard
// link, and through links to a file not there yet), ends the run with status
// 255 before anything is loaded, and no file is created or changed.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "SeqkinFixtures.h"

using namespace seqkintest;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

const char* const READS = ">a\nACGTACGTTGCAACGTAGGCTAGCTAGGATCGATCGGATCCGATGCATGCAAGGCTTAACG\n";

std::vector<std::string> dirListing(const std::string& path) {
    std::vector<std::string> names;
    DIR* d = opendir(path.c_str());
    while (dirent* e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(SeqkinRunPaths, ClashingFilesAreRefusedBeforeLoading) {
    TempDir dir;
    testsupport::writeFile(dir.file("reads.fna"), READS);
    testsupport::writeFile(dir.file("QelReadClusters.fna"), READS);
    ASSERT_EQ(symlink("reads.fna", dir.file("link.fna").c_str()), 0);
    ASSERT_EQ(link(dir.file("reads.fna").c_str(), dir.file("hard.fna").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    // Links to files not there yet: dangle -> target.fna; a chain
    // sub/far -> ../chain -> made.fna.
    ASSERT_EQ(symlink("target.fna", dir.file("dangle").c_str()), 0);
    ASSERT_EQ(symlink("../chain", dir.file("sub/far").c_str()), 0);
    ASSERT_EQ(symlink("made.fna", dir.file("chain").c_str()), 0);
    const std::string DEFAULT_PCT = "Doing percentage match with default of 90 percent.\n";
    const struct {
        const char* fault;
        std::vector<std::string> args;
        std::string err;
    } CASES[] = {
        {"-o names the input", {"-o", "reads.fna", "reads.fna"},
         "Error:  Output file reads.fna (-o) is the input file reads.fna.\n"},
        {"the default -o is the input", {"QelReadClusters.fna"},
         "Error:  Output file QelReadClusters.fna (-o) is the input file QelReadClusters.fna.\n"},
        {"-omembers through a symbolic link", {"-omembers", "link.fna", "reads.fna"},
         "Error:  Output file link.fna (-omembers) is the input file reads.fna.\n"},
        {"-ostats through a hard link", {"-ostats", "hard.fna", "reads.fna"},
         "Error:  Output file hard.fna (-ostats) is the input file reads.fna.\n"},
        {"-proof names the second input", {"-complete", "-o", "out.fna", "-proof", "./sub/../hard.fna",
                                           "QelReadClusters.fna", "reads.fna"},
         "Error:  Output file ./sub/../hard.fna (-proof) is the input file reads.fna.\n"},
        {"-o and -ostats", {"-o", "x.out", "-ostats", "x.out", "reads.fna"},
         "Error:  Output files x.out (-o) and x.out (-ostats) are the same file.\n"},
        {"-omembers and -ostats, not there yet", {"-omembers", "y.tsv", "-ostats", "sub/../y.tsv", "reads.fna"},
         "Error:  Output files y.tsv (-omembers) and sub/../y.tsv (-ostats) are the same file.\n"},
        {"-o a link to the -omembers file, not there yet", {"-o", "dangle", "-omembers", "target.fna", "reads.fna"},
         "Error:  Output files dangle (-o) and target.fna (-omembers) are the same file.\n"},
        {"-o and -omembers by the same name", {"-o", "x", "-omembers", "x", "reads.fna"},
         "Error:  Output files x (-o) and x (-omembers) are the same file.\n"},
        {"a chain of links to a file not there yet", {"-complete", "-o", "sub/far", "-proof", "./made.fna", "reads.fna"},
         "Error:  Output files sub/far (-o) and ./made.fna (-proof) are the same file.\n"},
        {"the same input twice", {"reads.fna", "reads.fna"},
         "Error:  Input files reads.fna and reads.fna are the same file.\n"},
        {"an input and its link", {"-o", "out.fna", "hard.fna", "link.fna"},
         "Error:  Input files hard.fna and link.fna are the same file.\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.fault);
        const std::vector<std::string> before = dirListing(dir.path());
        auto r = seqkin(c.args, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, DEFAULT_PCT + c.err);
        EXPECT_EQ(dirListing(dir.path()), before);
        EXPECT_EQ(readFile(dir.file("reads.fna")), READS);
        EXPECT_EQ(readFile(dir.file("QelReadClusters.fna")), READS);
    }

    // -exact writes the histogram, not the statistics; "-" is standard output
    // for -o and -ohist and may be given to both.
    auto r = seqkin({"-exact", "-ohist", "reads.fna", "reads.fna"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Output file reads.fna (-ohist) is the input file reads.fna.\n");
    for (const auto& args : std::vector<std::vector<std::string> >{
             {"-exact", "-ostats", "reads.fna"},
             {"-exact", "-quiet", "-o", "-", "-ohist", "-"},
             {"-quiet", "-omembers", "/dev/null", "-ostats", "/dev/null"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        std::vector<std::string> all = args;
        all.push_back("reads.fna");
        r = seqkin(all, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(dir.file("reads.fna")), READS);
    }
}
