// Single-link clustering by the real program: memberships against the
// connected components of an all-pairs reference of both stages (covered
// bases, then edit distance), percent identities against an independent
// edit distance, byte-identical files on one CPU and on four, and the
// file layouts with their fallbacks; the scored pairs of -complete and -ave
// with -real against the same reference.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>

#include "SeqkinReference.h"

using namespace seqkintest;
using namespace seqkinref;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

struct StatsRow {
    std::string accno, rep;
    int length, cluster;
    std::string percent;
};

std::vector<StatsRow> statsRows(const std::string& stats) {
    std::vector<StatsRow> rows;
    std::istringstream in(stats);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Accno\tLength\tCluster #\tRepresentative\t% match");
    while (std::getline(in, line)) {
        StatsRow r;
        std::istringstream fields(line);
        fields >> r.accno >> r.length >> r.cluster >> r.rep >> r.percent;
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

TEST(SeqkinSingleLink, MembershipsAreTheComponentsOfBothStages) {
    TempDir dir;
    const std::vector<std::string> reads = familyReads(7, 240, 12, 120);
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));

    // -real -pct 90: pairs need 80 % covered bases of the longer read, then
    // 90 % edit similarity. Identical reads join; the first of them is the
    // query or partner for all.
    const int n = (int)reads.size();
    std::vector<std::set<std::string> > sampled;
    for (const auto& r : reads) sampled.push_back(sampledKmers(r));
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int x) {
        while (parent[x] != x) x = parent[x];
        return x;
    };
    const std::vector<int> first = classFirsts(reads);
    int copies = 0;
    for (int i = 0; i < n; ++i) copies += first[i] != i;
    ASSERT_GT(copies, 5);
    for (int q = 0; q < n; ++q) {
        parent[root(q)] = root(first[q]);
        if (first[q] != q) continue;
        for (int r = q + 1; r < n; ++r) {
            if (first[r] != r) continue;
            const std::string& longer = reads[r].size() < reads[q].size() ? reads[q] : reads[r];
            const int threshold = 80 * (int)longer.size() / 100;
            const bool seeded = coveredBases(reads[q], sampled[r]) >= threshold ||
                                coveredBases(revcomp(reads[q]), sampled[r]) >= threshold;
            if (seeded && !(similarity(reads[q], reads[r]) * 100.0f < 90.0f)) parent[root(q)] = root(r);
        }
    }
    std::map<int, std::set<std::string> > components;
    for (int i = 0; i < n; ++i) components[root(i)].insert("r" + std::to_string(i));
    std::set<std::set<std::string> > expected;
    for (auto& c : components)
        if (c.second.size() > 1) expected.insert(c.second);
    ASSERT_GT(expected.size(), 5u);

    for (const char* cpu : {"1", "4"}) {
        SCOPED_TRACE(cpu);
        auto r = seqkin({"-real", "-pct", "90", "-cpu", cpu, "-omembers", "m.tsv", "reads.fna"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(membership(readFile(dir.file("m.tsv"))), expected);
    }
}

TEST(SeqkinSingleLink, PercentMatchIsTheEditSimilarityOnBothStrands) {
    TempDir dir;
    const std::vector<std::string> reads = familyReads(21, 150, 6, 150);
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));
    for (const char* cpu : {"1", "3"}) {
        SCOPED_TRACE(cpu);
        auto r = seqkin({"-real", "-pct", "85", "-cpu", cpu, "-ostats", "s.tsv", "reads.fna"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<StatsRow> rows = statsRows(readFile(dir.file("s.tsv")));
        ASSERT_GT(rows.size(), 50u);
        std::set<int> repsSeen;
        for (const StatsRow& row : rows) {
            const int m = std::stoi(row.accno.substr(1)), rep = std::stoi(row.rep.substr(1));
            EXPECT_EQ(row.length, (int)reads[m].size());
            char want[32];
            snprintf(want, sizeof want, "%f", (double)(similarity(reads[rep], reads[m]) * 100.0f));
            EXPECT_EQ(row.percent, want) << row.accno << " against " << row.rep;
            if (m == rep) {
                EXPECT_EQ(row.percent, "100.000000");  // a read matches itself, read 0 too
                repsSeen.insert(row.cluster);
            }
        }
        std::set<int> clusters;
        for (const StatsRow& row : rows) clusters.insert(row.cluster);
        EXPECT_EQ(repsSeen, clusters);  // every cluster lists its representative
    }
}

TEST(SeqkinSingleLink, OneCpuAndFourGiveTheSameBytes) {
    TempDir dir;
    testsupport::writeFile(dir.file("reads.fna"), fasta(familyReads(5, 600, 20, 300)));
    const std::vector<std::vector<std::string> > OPTIONS = {
        {}, {"-fast"}, {"-norev", "-pct", "80"}, {"-real"}, {"-from", "11", "-for", "200", "-mincs", "3"}};
    for (const auto& extra : OPTIONS) {
        std::string outputs[2];
        for (int run = 0; run < 2; ++run) {
            std::vector<std::string> args = {"-cpu", run == 0 ? "1" : "4", "-omembers", "m.tsv", "-ostats", "s.tsv",
                                             "-o", "-"};
            args.insert(args.end(), extra.begin(), extra.end());
            args.push_back("reads.fna");
            auto r = seqkin(args, dir.path());
            ASSERT_EQ(r.status, 0) << r.err;
            outputs[run] = r.out + "|" + readFile(dir.file("m.tsv")) + "|" + readFile(dir.file("s.tsv"));
        }
        EXPECT_GT(outputs[0].size(), 1000u);
        EXPECT_EQ(outputs[0], outputs[1]) << testing::PrintToString(extra);
    }
}

// With -real the seed stage only preselects pairs, so low -pct values still
// cluster, on one CPU and on four alike.
TEST(SeqkinSingleLink, RealWithLowPercentStillClusters) {
    TempDir dir;
    testsupport::writeFile(dir.file("reads.fna"), fasta(familyReads(9, 60, 3, 400)));
    for (const char* pct : {"50", "51", "53", "60"}) {
        std::set<std::set<std::string> > groups[2];
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(std::string("-pct ") + pct + (run == 0 ? " -cpu 1" : " -cpu 4"));
            auto r = seqkin({"-real", "-pct", pct, "-cpu", run == 0 ? "1" : "4", "-omembers", "m.tsv", "reads.fna"},
                            dir.path());
            ASSERT_EQ(r.status, 0) << r.err;
            groups[run] = membership(readFile(dir.file("m.tsv")));
            EXPECT_FALSE(groups[run].empty());
        }
        EXPECT_EQ(groups[0], groups[1]) << pct;
    }
}

TEST(SeqkinSingleLink, FileLayoutsAndUnwritableOutputs) {
    TempDir dir;
    // Three families of 3, 2 and 2 identical reads and one lone read.
    std::mt19937 rng(1);
    auto random = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "ACGT"[rng() % 4];
        return s;
    };
    const std::string a = random(121), b = random(100), c = random(60), lone = random(80);
    testsupport::writeFile(dir.file("reads.fna"), fasta({b, a, c, a, b, lone, revcomp(a), c}));

    auto r = seqkin({"-omembers", "m.tsv", "-ostats", "s.tsv", "reads.fna"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("There are 3 clusters.\n"), std::string::npos);
    EXPECT_EQ(readFile(dir.file("QelReadClusters.fna")),
              ">r1 length=121 clusterid=1 members=3\n" + a.substr(0, 60) + "\n" + a.substr(60, 60) + "\n" +
                  a.substr(120) + "\n>r0 length=100 clusterid=2 members=2\n" + b.substr(0, 60) + "\n" +
                  b.substr(60) + "\n>r2 length=60 clusterid=3 members=2\n" + c + "\n");
    EXPECT_EQ(readFile(dir.file("m.tsv")), "Accno\tClusterid\nr1\t1\nr3\t1\nr6\t1\nr0\t2\nr4\t2\nr2\t3\nr7\t3\n");
    const std::string stats = "Accno\tLength\tCluster #\tRepresentative\t% match\n"
                              "r1\t121\t1\tr1\t100.000000\nr3\t121\t1\tr1\t100.000000\nr6\t121\t1\tr1\t100.000000\n"
                              "r0\t100\t2\tr0\t100.000000\nr4\t100\t2\tr0\t100.000000\n"
                              "r2\t60\t3\tr2\t100.000000\nr7\t60\t3\tr2\t100.000000\n";
    EXPECT_EQ(readFile(dir.file("s.tsv")), stats);
    // The threaded measurement too gives read 0 its 100 % against itself.
    r = seqkin({"-cpu", "2", "-ostats", "s.tsv", "reads.fna"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("s.tsv")), stats);

    // Clipped headers; -mincs and -first cut the same clusters in every file.
    // The reversed read's window is another part of the template, so three
    // pairs remain; equal sizes go by their smallest read id.
    r = seqkin({"-from", "11", "-for", "50", "-mincs", "2", "-first", "1", "-o", "-", "-omembers", "m.tsv",
                "reads.fna"},
               dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ">r0 replen=100 from=11 for=50 clusterid=1 members=2\n" + b.substr(10, 50) + "\n");
    EXPECT_EQ(readFile(dir.file("m.tsv")), "Accno\tClusterid\nr0\t1\nr4\t1\n");
    r = seqkin({"-from", "11", "-mincs", "3", "-o", "-", "reads.fna"}, dir.path());
    EXPECT_EQ(r.out, "");

    // Outputs that cannot be made end the run before loading, the first
    // with its reason, and nothing is written.
    r = seqkin({"-first", "1", "-o", "no/such/out.fna", "-omembers", "no/m.tsv", "-ostats", "no/s.tsv", "reads.fna"},
               dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Doing percentage match with default of 90 percent.\n"
                     "Error:  Output file no/such/out.fna (-o) cannot be written:  No such file or directory.\n");

    // No pair joins: an empty output and a members table with its heading.
    testsupport::writeFile(dir.file("apart.fna"), fasta({a, b, c}));
    r = seqkin({"-cpu", "2", "-omembers", "m.tsv", "-o", "apart.out", "apart.fna"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("apart.out")), "");
    EXPECT_EQ(readFile(dir.file("m.tsv")), "Accno\tClusterid\n");
}

TEST(SeqkinSingleLink, StudyWritesApproximateAndEditSimilarities) {
    TempDir dir;
    const std::vector<std::string> reads = familyReads(9, 60, 3, 150);
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));
    auto r = seqkin({"-study", "-complete", "-cpu", "2", "reads.fna"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(testsupport::pathExists(dir.file("QelReadClusters.fna")));
    std::istringstream approx(readFile(dir.file("JOINS.APPROX"))), edit(readFile(dir.file("JOINS.EDITDIST")));
    std::string a, e;
    int lines = 0;
    while (std::getline(approx, a) && std::getline(edit, e)) {
        int q, s, q2, s2;
        float ratio, sim;
        char n1[16], n2[16];
        ASSERT_EQ(sscanf(a.c_str(), "%d\t%d\t%f\t%15s\t%15s", &q, &s, &ratio, n1, n2), 5) << a;
        ASSERT_EQ(sscanf(e.c_str(), "%d\t%d\t%f", &q2, &s2, &sim), 3) << e;
        EXPECT_EQ(q, q2);
        EXPECT_EQ(s, s2);
        EXPECT_LT(q, s);
        char want[32];
        // Ids count stored reads; the names say which generated read it is.
        snprintf(want, sizeof want, "%f",
                 (double)similarity(reads[std::stoi(n1 + 1)], reads[std::stoi(n2 + 1)]));
        EXPECT_NE(e.find(std::string("\t") + want + "\t"), std::string::npos) << e << " want " << want;
        ++lines;
    }
    EXPECT_GT(lines, 100);
    EXPECT_FALSE(std::getline(edit, e));

    // Single link hands no study records on: both files are empty.
    r = seqkin({"-study", "-cpu", "2", "reads.fna"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("JOINS.APPROX")), "");
    EXPECT_EQ(readFile(dir.file("JOINS.EDITDIST")), "");
}

// When no read can be seeded nothing joins: the warning, the empty files and
// status 0, on one CPU and on four alike.
TEST(SeqkinSingleLink, NoSeedsGiveEmptyFilesOnAnyCpuCount) {
    TempDir dir;
    testsupport::writeFile(dir.file("r.fna"), ">a\n" + std::string(60, 'A') + "C\n>b\n" + std::string(61, 'G') + "\n");
    // Reads that differ: identical ones join without a seed.
    testsupport::writeFile(dir.file("short.sff"), sffBytes({{"s1", "ACGTACGTAC"}, {"s2", "ACGTACGTAA"}}).data());
    const struct {
        const char* why;
        std::vector<std::string> args;
    } CASES[] = {
        {"-maxrl below every read", {"-maxrl", "10", "r.fna"}},
        {"-minrl above every read", {"-complete", "-minrl", "1000", "r.fna"}},
        {"-for shorter than a seed", {"-fast", "-for", "10", "r.fna"}},
        {"every read shorter than a seed", {"short.sff"}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.why);
        std::string files[2];
        for (int run = 0; run < 2; ++run) {
            std::vector<std::string> args = {"-quiet", "-cpu", run == 0 ? "1" : "4", "-o", "out.fna",
                                             "-omembers", "m.tsv", "-ostats", "s.tsv"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            auto r = seqkin(args, dir.path());
            EXPECT_EQ(r.status, 0);
            EXPECT_NE(r.err.find("No seeds generated.  Check your flags and/or data.\n"), std::string::npos) << r.err;
            EXPECT_EQ(readFile(dir.file("out.fna")), "");
            EXPECT_EQ(readFile(dir.file("m.tsv")), "Accno\tClusterid\n");
            files[run] = r.out + "|" + r.err + "|" + readFile(dir.file("s.tsv"));
            for (const char* name : {"out.fna", "m.tsv", "s.tsv"}) unlink(dir.file(name).c_str());
        }
        EXPECT_EQ(files[0], files[1]);
    }
}

// With -real, -complete and -ave record one pair per orientation whose
// covered bases pass the seed stage, when the pair's edit similarity
// reaches the percentage, and with that similarity exactly. Identical reads
// are one record with similarity 1, and the first of them is the query or
// partner for all.
TEST(SeqkinScoredPairs, RealRecordsArePassingPairsWithTheirEditSimilarity) {
    TempDir dir;
    std::vector<std::string> reads = familyReads(13, 240, 4, 160);
    // Tails on every second read: pairs whose seeds pass but whose lengths
    // alone keep them near or below the percentage.
    std::mt19937 rng(5);
    for (size_t i = 0; i < reads.size(); i += 2)
        for (int n = 5 + (int)(rng() % 25); n > 0; --n) reads[i] += "ACGT"[rng() % 4];
    testsupport::writeFile(dir.file("reads.fna"), fasta(reads));
    // -pct 90: 80 % covered bases of the longer read, then 90 % edit similarity.
    std::vector<std::set<std::string> > sampled;
    for (const auto& r : reads) sampled.push_back(sampledKmers(r));
    std::multiset<std::string> expected;
    int rejected = 0, identical = 0;
    const std::vector<int> first = classFirsts(reads);
    for (size_t q = 0; q < reads.size(); ++q) {
        for (size_t r = q + 1; r < reads.size(); ++r) {
            char line[64];
            if (first[q] == first[r]) {
                snprintf(line, sizeof line, "r%zu\tr%zu\t%f", q, r, 1.0);
                expected.insert(line);
                ++identical;
                continue;
            }
            const size_t query = (size_t)std::min(first[q], first[r]), partner = (size_t)std::max(first[q], first[r]);
            const int threshold = 80 * (int)std::max(reads[q].size(), reads[r].size()) / 100;
            const bool passes[2] = {coveredBases(reads[query], sampled[partner]) >= threshold,
                                    coveredBases(revcomp(reads[query]), sampled[partner]) >= threshold};
            if (!passes[0] && !passes[1]) continue;
            const float s = similarity(reads[q], reads[r]);
            if (s * 100.0f < 90.0f) {
                ++rejected;
                continue;
            }
            snprintf(line, sizeof line, "r%zu\tr%zu\t%f", q, r, (double)s);
            for (const bool seeded : passes)
                if (seeded) expected.insert(line);
        }
    }
    ASSERT_GT(expected.size(), 250u);
    ASSERT_GT(rejected, 100);
    ASSERT_GE(identical, 5);

    for (const char* mode : {"-complete", "-ave"}) {
        for (const char* cpu : {"1", "4"}) {
            SCOPED_TRACE(std::string(mode) + " -cpu " + cpu);
            auto r = seqkin({mode, "-real", "-pct", "90", "-cpu", cpu, "-debug", "47", "reads.fna"}, dir.path());
            ASSERT_EQ(r.status, 0) << r.err;
            std::multiset<std::string> records;
            std::istringstream in(readFile(dir.file("COMPLETE.DEBUG")));
            int a, b;
            std::string similarityText, nameA, nameB;
            while (in >> a >> b >> similarityText >> nameA >> nameB)
                records.insert(nameA + "\t" + nameB + "\t" + similarityText);
            EXPECT_EQ(records, expected);
        }
    }
}
