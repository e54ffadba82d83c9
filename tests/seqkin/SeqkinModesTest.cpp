// The exact, artifact and difficulty modes on real read files: groups and
// histograms against an independent count, planted artifact chains, the
// difficulty of a worked case, and clean FASTA on standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>

#include "SeqkinFixtures.h"

using namespace seqkintest;
using testsupport::TempDir;

namespace {

// Output of a shell pipeline run in dir.
std::string shell(const std::string& dir, const std::string& command) {
    std::string out;
    FILE* p = popen(("cd '" + dir + "' && " + command).c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

struct Record {
    int number, length, members;
    std::string text;
};

// Parses ">%d length=%d members=%d" records; fails on anything else.
std::vector<Record> parseGroups(const std::string& fasta) {
    std::vector<Record> out;
    std::istringstream in(fasta);
    std::string line;
    while (std::getline(in, line)) {
        if (line[0] == '>') {
            Record r{};
            EXPECT_EQ(sscanf(line.c_str(), ">%d length=%d members=%d", &r.number, &r.length, &r.members), 3) << line;
            out.push_back(r);
        } else {
            EXPECT_FALSE(out.empty());
            EXPECT_LE(line.size(), 60u);
            out.back().text += line;
        }
    }
    return out;
}

}  // namespace

TEST(SeqkinExact, GroupsAndHistogramMatchAnIndependentCount) {
    TempDir dir;
    std::mt19937 rng(11);
    // Reads drawn from a few prefixes, so that windows repeat. The read
    // store keeps FASTA reads of 50 bases or more.
    std::vector<std::string> prefixes;
    for (int i = 0; i < 12; ++i) prefixes.push_back(randomBases(rng, 14));
    std::string fasta;
    for (int i = 0; i < 400; ++i) {
        const std::string& p = prefixes[rng() % prefixes.size()];
        fasta += ">read" + std::to_string(i) + "\n" + p.substr(0, 6 + rng() % 9) + randomBases(rng, 36 + rng() % 20) +
                 "\n";
    }
    fasta += ">short\nACGTACGTAC\n";
    testsupport::writeFile(dir.file("reads.fna"), fasta);

    auto r = seqkin({"-exact", "-from", "3", "-for", "6", "-o", "groups.fna", "-ohist", "hist.txt", "-omembers",
                     "members.tsv", "reads.fna"},
                    dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Writing histogram to hist.txt\n"), std::string::npos);

    // Bases 3 to 8 of every stored read.
    const std::string windows = "awk '!/^>/ && length($0) >= 50 {print substr($0, 3, 6)}' reads.fna | sort | uniq -c";
    const std::string expectHist =
        shell(dir.path(), windows + " | awk '{print $1}' | sort -n | uniq -c | awk '{print $2, $1}'");
    EXPECT_EQ(testsupport::readFile(dir.file("hist.txt")), expectHist);

    std::map<std::string, int> expectGroups;
    std::istringstream counts(shell(dir.path(), windows));
    int count;
    std::string text;
    while (counts >> count >> text) expectGroups[text] = count;
    std::map<std::string, int> groups;
    const std::vector<Record> records = parseGroups(testsupport::readFile(dir.file("groups.fna")));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].number, (int)i + 1);
        EXPECT_EQ(records[i].length, (int)records[i].text.size());
        if (i > 0) {
            EXPECT_GE(records[i - 1].members, records[i].members);  // largest first
        }
        groups[records[i].text] = records[i].members;
    }
    EXPECT_EQ(groups, expectGroups);

    // Every read of a group is listed under that group's number.
    const std::string members = testsupport::readFile(dir.file("members.tsv"));
    EXPECT_EQ(members.rfind("Accno\tClusterid\n", 0), 0u);
    std::map<int, int> perGroup;
    std::istringstream rows(members.substr(16));
    std::string accno;
    int group;
    while (rows >> accno >> group) ++perGroup[group];
    for (const Record& rec : records) EXPECT_EQ(perGroup[rec.number], rec.members);
    EXPECT_EQ(members.find("short\t"), std::string::npos);

    // -mincs and -first cut the records, never the histogram.
    r = seqkin({"-exact", "-from", "3", "-for", "6", "-mincs", "2", "-first", "3", "-o", "-", "-ohist", "-",
                "reads.fna"},
               dir.path());
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.out.substr(0, expectHist.size()), expectHist);
    const std::vector<Record> cut = parseGroups(r.out.substr(expectHist.size()));
    ASSERT_EQ(cut.size(), 3u);
    for (size_t i = 0; i < cut.size(); ++i) EXPECT_EQ(cut[i].text, records[i].text);
}

TEST(SeqkinExact, SmallFilesAndCleanStandardOutput) {
    TempDir dir;
    // 20 bytes: the read is too short for the read store, the run still ends well.
    testsupport::writeFile(dir.file("one.fna"), ">r1\nACGTACGTACGTACG\n");
    testsupport::writeFile(dir.file("long.fna"), ">r2\nACG" + std::string(50, 'T') + "\n");
    const std::string q1 = std::string(30, 'A') + std::string(31, 'C');
    const std::string q2 = "ACGT" + std::string(46, 'T'), q3 = "TGCA" + std::string(46, 'T');
    std::string fastq;
    for (const std::string& q : {q1, q2, q3})
        fastq += "@q" + std::to_string(q.size()) + q.substr(0, 2) + "\n" + q + "\n+\n" + std::string(q.size(), 'I') + "\n";
    testsupport::writeFile(dir.file("reads.fastq"), fastq);
    const struct {
        std::vector<std::string> args;
        std::string out;
    } CASES[] = {
        {{"-exact", "one.fna"}, ""},
        {{"-exact", "-quiet", "long.fna"}, ">1 length=53 members=1\nACG" + std::string(50, 'T') + "\n"},
        {{"-exact", "reads.fastq"},
         ">1 length=61 members=1\n" + q1.substr(0, 60) + "\nC\n>2 length=50 members=1\n" + q2 +
             "\n>3 length=50 members=1\n" + q3 + "\n"},
        {{"-exact", "-from", "2", "-for", "2", "reads.fastq", "long.fna", "one.fna"},
         ">1 length=2 members=2\nCG\n>2 length=2 members=1\nAA\n>3 length=2 members=1\nGC\n"},
        {{"-artifact", "one.fna"}, ""},
        {{"-diff", "one.fna"}, "Difficulty is 0\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"-o", "-"});
        auto r = seqkin(args, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (c.args[1] == "-quiet") {
            EXPECT_EQ(r.err, "");
        }
    }
    // An output that cannot be made, each of the three: the run ends before
    // loading with its reason, nothing written.
    for (const char* option : {"-o", "-ohist", "-omembers"}) {
        SCOPED_TRACE(option);
        auto r = seqkin({"-exact", "-quiet", option, "/nonexistent/x", "long.fna"}, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Error:  Output file /nonexistent/x (" + std::string(option) +
                             ") cannot be written:  No such file or directory.\n");
    }

    // The default output file.
    auto r = seqkin({"-exact", "long.fna"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(testsupport::readFile(dir.file("QelReadClusters.fna")).substr(0, 23), ">1 length=53 members=1\n");
    EXPECT_NE(r.err.find("Writing output to QelReadClusters.fna.\n"), std::string::npos);
}

TEST(SeqkinExact, SffInputAndTheLengthCheck) {
    TempDir dir;
    testsupport::writeFile(dir.file("a.sff"),
                           sffBytes({{"s1", "ACGTTGCA"}, {"s2", "ACGTTGCA"}, {"s3", "GGGACCCA"}}).data());
    auto r = seqkin({"-exact", "-o", "-", "-omembers", "m.tsv", "a.sff"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ">1 length=8 members=2\nACGTTGCA\n>2 length=8 members=1\nGGGACCCA\n");
    EXPECT_EQ(testsupport::readFile(dir.file("m.tsv")), "Accno\tClusterid\ns1\t1\ns2\t1\ns3\t2\n");

    // -debug 46 checks the stored lengths and ends with status 1, writing nothing.
    r = seqkin({"-exact", "-quiet", "-debug", "46", "a.sff"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(testsupport::pathExists(dir.file("QelReadClusters.fna")));
}

TEST(SeqkinArtifact, FindsPlantedChains) {
    TempDir dir;
    std::mt19937 rng(3);
    const std::string artifact = "ACGTTGCAAGGCTTACCGATGCAT";
    std::string fasta;
    for (int i = 0; i < 12; ++i) {
        // Five reads carry the artifact at the start of their window.
        const std::string head = i < 5 ? artifact : randomBases(rng, 24);
        fasta += ">r" + std::to_string(i) + "\nTT" + head + randomBases(rng, 40) + "\n";
    }
    testsupport::writeFile(dir.file("reads.fna"), fasta);
    auto r = seqkin({"-artifact", "-sl", "8", "-ss", "4", "-minsf", "3", "-from", "3", "-o", "-", "-omembers",
                     "m.tsv", "reads.fna"},
                    dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // Seeds at 1, 5, 9, 13 and 17 of the window: the text runs from the
    // second seed to the end of the last.
    EXPECT_EQ(r.out, ">1 length=20 members=5\n" + artifact.substr(4) + "\n");
    EXPECT_NE(r.err.find("Finding artifacts using seed count threshold 3:\n"), std::string::npos);
    EXPECT_EQ(testsupport::readFile(dir.file("m.tsv")), "Accno\tClusterid\nr0\t1\nr1\t1\nr2\t1\nr3\t1\nr4\t1\n");

    const struct {
        std::vector<std::string> extra;
        std::string out;
    } CASES[] = {
        // A minimum artifact length above the chain's span leaves no group.
        {{"-minartlen", "25"}, ""},
        // The most negative length asks for the fewest links.
        {{"-minartlen", "-2147483648"}, ">1 length=20 members=5\n" + artifact.substr(4) + "\n"},
    };
    for (const auto& c : CASES) {
        std::vector<std::string> args = {"-artifact", "-sl", "8", "-ss", "4", "-minsf", "3", "-from", "3", "-o", "-"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back("reads.fna");
        r = seqkin(args, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(SeqkinArtifact, StepBeyondSeedLengthNamesTheChainBySecondSeed) {
    TempDir dir;
    std::mt19937 rng(5);
    const std::string artifact = randomBases(rng, 40);
    std::string fasta;
    for (int i = 0; i < 12; ++i)
        fasta += ">r" + std::to_string(i) + "\n" + (i < 5 ? artifact : randomBases(rng, 40)) + randomBases(rng, 30) +
                 "\n";
    testsupport::writeFile(dir.file("reads.fna"), fasta);
    // Seeds of 8 bases every 10: high-count seeds at 1, 11, 21 and 31.
    auto r = seqkin({"-artifact", "-sl", "8", "-ss", "10", "-minsf", "3", "-o", "-", "reads.fna"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ">1 length=8 members=5\n" + artifact.substr(10, 8) + "\n");
}

TEST(SeqkinDifficulty, WorkedCase) {
    TempDir dir;
    // 4-mers at step 4 of the first 8 bases: ACGT three times, TTTT, GGGG
    // and CCCC once each.
    const std::string tail(50, 'A');
    testsupport::writeFile(dir.file("reads.fna"),
                           ">a\nACGTACGT" + tail + "\n>b\nACGTTTTT" + tail + "\n>c\nGGGGCCCC" + tail + "\n");
    const struct {
        std::vector<std::string> extra;
        std::string out;
    } CASES[] = {
        {{}, "Difficulty is 12\n"},
        {{"-minsf", "1"}, "Difficulty is 9\n"},
        {{"-quiet"}, "Difficulty is 12\n"},
    };
    for (const auto& c : CASES) {
        std::vector<std::string> args = {"-diff", "-sl", "4", "-ss", "4", "-for", "8"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back("reads.fna");
        auto r = seqkin(args, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}
