// Complete link and group average by the real program: complete-link groups
// against agglomerative complete linkage over the recorded scored pairs
// (read back from the -debug 47 file), -large and -merge against the plain
// run with no temporary file left, and CAST placing every joined read in
// exactly one cluster.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "SeqkinFixtures.h"

using namespace seqkintest;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

std::string revcomp(const std::string& s) {
    std::string r(s.rbegin(), s.rend());
    for (char& c : r) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'C' ? 'G' : 'C';
    return r;
}

// Reads from a few templates with 0 to 4 % substitutions and indels, some
// reversed: pairs spread over the similarity range around the thresholds.
std::string familyFasta(unsigned seed, int count, int templates, int length) {
    std::mt19937 rng(seed);
    std::vector<std::string> bases(templates);
    for (auto& t : bases)
        for (int i = 0; i < length; ++i) t += "ACGT"[rng() % 4];
    std::string out;
    for (int i = 0; i < count; ++i) {
        std::string r;
        const int errorsPer1000 = (int)(rng() % 40);
        for (char c : bases[rng() % templates]) {
            const int roll = (int)(rng() % 1000);
            if (roll < errorsPer1000 / 3) continue;
            if (roll < 2 * errorsPer1000 / 3) r += "ACGT"[rng() % 4];
            r += roll < errorsPer1000 ? "ACGT"[rng() % 4] : c;
        }
        out += ">r" + std::to_string(i) + "\n" + (rng() % 5 == 0 ? revcomp(r) : r) + "\n";
    }
    return out;
}

struct Record {
    int ia, ib;
    std::string a, b;
    float similarity;
};

std::vector<Record> debugRecords(const std::string& text) {
    std::vector<Record> out;
    std::istringstream in(text);
    Record r;
    while (in >> r.ia >> r.ib >> r.similarity >> r.a >> r.b) out.push_back(r);
    return out;
}

std::set<std::set<std::string> > membership(const std::string& members) {
    std::map<int, std::set<std::string> > byCluster;
    std::istringstream rows(members);
    std::string accno, header;
    std::getline(rows, header);
    EXPECT_EQ(header, "Accno\tClusterid");
    int cluster;
    while (rows >> accno >> cluster) EXPECT_TRUE(byCluster[cluster].insert(accno).second) << accno;
    std::set<std::set<std::string> > out;
    for (auto& entry : byCluster) out.insert(entry.second);
    return out;
}

// Each read's class of identical reads (a read and its reverse complement
// too): the smallest id of the class, by the reads' order in the file.
std::map<int, int> classFirsts(const std::string& fasta) {
    std::istringstream in(fasta);
    std::string name, bases;
    std::map<std::string, int> firstOfText;
    std::map<int, int> firstOf;
    for (int id = 0; in >> name >> bases; ++id) {
        const std::string key = std::min(bases, revcomp(bases));
        firstOf[id] = firstOfText.emplace(key, id).first->second;
    }
    return firstOf;
}

// Agglomerative complete linkage over the recorded pairs: each class of
// identical reads one group from the start, each pair once at its best
// similarity, largest first (ties by the pair's classes, as the program
// takes them); two groups merge when every cross pair has been met.
std::set<std::set<std::string> > completeLinkage(const std::vector<Record>& records, std::map<int, int> firstOf) {
    std::map<std::pair<int, int>, float> best;
    std::map<int, std::string> names;
    for (const Record& r : records) {
        names[r.ia] = r.a;
        names[r.ib] = r.b;
        const auto key = std::minmax(r.ia, r.ib);
        auto it = best.find(key);
        if (it == best.end() || it->second < r.similarity) best[key] = r.similarity;
    }
    std::vector<std::pair<float, std::pair<int, int> > > order;
    for (const auto& entry : best) order.push_back({entry.second, entry.first});
    auto classes = [&firstOf](const std::pair<int, int>& p) { return std::minmax(firstOf[p.first], firstOf[p.second]); };
    std::sort(order.begin(), order.end(), [&classes](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first > y.first;
        return classes(x.second) < classes(y.second);
    });
    std::map<int, int> groupOf;
    std::map<int, std::set<int> > groups;
    std::set<std::pair<int, int> > met;
    for (const auto& entry : best)
        for (const int read : {entry.first.first, entry.first.second}) {
            groupOf[read] = firstOf[read];
            groups[firstOf[read]].insert(read);
        }
    for (const auto& entry : order) {
        const auto& pair = entry.second;
        met.insert(pair);
        const int ga = groupOf[pair.first], gb = groupOf[pair.second];
        if (ga == gb) continue;
        bool all = true;
        for (const int x : groups[ga])
            for (const int y : groups[gb]) all = all && met.count(std::minmax(x, y));
        if (!all) continue;
        for (const int x : groups[ga]) groupOf[x] = gb;
        groups[gb].insert(groups[ga].begin(), groups[ga].end());
        groups.erase(ga);
    }
    std::set<std::set<std::string> > out;
    for (auto& g : groups) {
        if (g.second.size() < 2) continue;
        std::set<std::string> named;
        for (const int read : g.second) named.insert(names[read]);
        out.insert(named);
    }
    return out;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(SeqkinCompleteLink, GroupsAreCompleteLinkageOfTheRecordedPairs) {
    TempDir dir;
    const std::string fasta = familyFasta(3, 300, 10, 150);
    testsupport::writeFile(dir.file("reads.fna"), fasta);
    for (const std::vector<std::string>& extra :
         std::vector<std::vector<std::string> >{{"-cpu", "1"}, {"-cpu", "4"}, {"-real", "-pct", "92"}}) {
        std::vector<std::string> args = {"-complete", "-debug", "47", "-omembers", "m.tsv"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("reads.fna");
        auto r = seqkin(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<Record> records = debugRecords(readFile(dir.file("COMPLETE.DEBUG")));
        ASSERT_GT(records.size(), 300u);
        const auto expected = completeLinkage(records, classFirsts(fasta));
        ASSERT_GT(expected.size(), 10u);
        EXPECT_EQ(membership(readFile(dir.file("m.tsv"))), expected) << testing::PrintToString(extra);
    }
}

TEST(SeqkinCompleteLink, LargeAndMergeGiveThePlainGroupsAndLeaveNoFile) {
    TempDir dir;
    testsupport::writeFile(dir.file("reads.fna"), familyFasta(8, 200, 6, 150));
    const std::vector<std::string> before = filesIn(dir.path());
    for (const char* merge : {"", "-merge"}) {
        SCOPED_TRACE(merge);
        std::string plain;
        for (const std::string& out : {std::string("plain.fna"), std::string("large.fna"), dir.file("abs.fna")}) {
            std::vector<std::string> args = {"-complete", "-pct", "85", "-o", out, "-omembers", "m.tsv"};
            if (*merge) args.push_back(merge);
            if (out != "plain.fna") args.push_back("-large");
            args.push_back("reads.fna");
            auto r = seqkin(args, dir.path());
            ASSERT_EQ(r.status, 0) << r.err;
            if (out == "plain.fna")
                plain = readFile(dir.file("m.tsv"));
            else
                EXPECT_EQ(readFile(dir.file("m.tsv")), plain) << out;
            remove((out[0] == '/' ? out : dir.file(out)).c_str());
            remove(dir.file("m.tsv").c_str());
            EXPECT_EQ(filesIn(dir.path()), before);  // nothing left behind
        }
        EXPECT_GT(plain.size(), 100u);
    }
    // An output directory that is not there ends the run before loading,
    // leaving nothing.
    auto r = seqkin({"-complete", "-large", "-o", "no/such/dir/out.fna", "reads.fna"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("Error:  Output file no/such/dir/out.fna (-o) cannot be written:  No such file or "
                         "directory.\n"), std::string::npos) << r.err;
    EXPECT_EQ(filesIn(dir.path()), before);
}

// The temporary file that cannot be written (here a file size limit, with
// its signal ignored, stands for a full file system) ends the run with its
// message and status 255, whatever write meets the limit, and leaves no
// file behind.
TEST(SeqkinCompleteLink, ATemporaryFileThatCannotBeWrittenEndsTheRunAndLeavesNoFile) {
    TempDir dir;
    testsupport::writeFile(dir.file("reads.fna"), familyFasta(8, 400, 8, 150));
    const std::vector<std::string> before = filesIn(dir.path());
    // Thousands of records: the limit is met by a write of the stream's
    // buffer, not only by its flush at the end.
    auto r = seqkin({"-complete", "-pct", "85", "-debug", "47", "-o", "all.fna", "reads.fna"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GT(debugRecords(readFile(dir.file("COMPLETE.DEBUG"))).size(), 1500u);
    remove(dir.file("all.fna").c_str());
    remove(dir.file("COMPLETE.DEBUG").c_str());
    for (const char* limit : {"1", "4"}) {
        SCOPED_TRACE(std::string("ulimit -f ") + limit);
        r = seqkinScript(std::string("trap '' XFSZ; ulimit -f ") + limit +
                             "; exec \"$0\" -quiet -complete -pct 85 -large -o out.fna -omembers m.tsv reads.fna",
                         dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, "Error writing joins temporary file.  Can't continue.  Try without -large.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(filesIn(dir.path()), before);
    }
}

TEST(SeqkinGroupAverage, EveryJoinedReadIsInExactlyOneCluster) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        TempDir dir;
        testsupport::writeFile(dir.file("reads.fna"), familyFasta(seed, 150 + 50 * seed, 4 + seed, 150));
        auto r = seqkin({"-ave", "-pct", std::to_string(84 + 3 * seed), "-cpu", std::to_string(seed), "-debug", "47",
                         "-omembers", "m.tsv", "reads.fna"},
                        dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        std::set<std::string> joined;
        for (const Record& rec : debugRecords(readFile(dir.file("COMPLETE.DEBUG")))) {
            joined.insert(rec.a);
            joined.insert(rec.b);
        }
        std::set<std::string> placed;
        for (const auto& cluster : membership(readFile(dir.file("m.tsv"))))
            for (const std::string& read : cluster) EXPECT_TRUE(placed.insert(read).second) << read;
        EXPECT_EQ(placed, joined);
        EXPECT_GT(joined.size(), 20u);
    }
}

TEST(SeqkinClusterList, FilesLengthLimitsAndQuiet) {
    TempDir dir;
    std::mt19937 rng(2);
    auto bases = [&rng] {
        std::string s;
        for (int i = 0; i < 100; ++i) s += "ACGT"[rng() % 4];
        return s;
    };
    const std::string a = bases(), b = bases(), c = bases();
    testsupport::writeFile(dir.file("r.fna"), ">a0\n" + a + "\n>a1\n" + a + "\n>a2\n" + a + "\n>b0\n" + b +
                                                  "\n>b1\n" + b + "\n>c0\n" + c + "\n");
    // Representatives are the lowest member; a read joined to nothing is in
    // no cluster of either mode.
    const std::string clusters = ">a0 replen=100 clusterid=1 members=3\n" + a.substr(0, 60) + "\n" + a.substr(60) +
                                 "\n>b0 replen=100 clusterid=2 members=2\n" + b.substr(0, 60) + "\n" +
                                 b.substr(60) + "\n";
    const std::string members = "Accno\tClusterid\na0\t1\na1\t1\na2\t1\nb0\t2\nb1\t2\n";
    const std::string settings = "Doing percentage match with default of 90 percent.\n";
    const std::string noSeeds = settings + "No seeds generated.  Check your flags and/or data.\n";
    const struct {
        std::vector<std::string> args;
        std::string out, members, err;
    } CASES[] = {
        {{"-complete"}, clusters, members, settings},
        {{"-ave"}, clusters, members, settings},
        {{"-complete", "-cpu", "2"}, clusters, members, settings},
        // Every read lies outside the considered lengths.
        {{"-complete", "-maxrl", "99"}, "", "Accno\tClusterid\n", noSeeds},
        {{"-ave", "-minrl", "101"}, "", "Accno\tClusterid\n", noSeeds},
    };
    for (const auto& t : CASES) {
        std::vector<std::string> args = t.args;
        for (const char* extra : {"-quiet", "-proof", "p.txt", "-omembers", "m.tsv", "-o", "-", "r.fna"})
            args.push_back(extra);
        auto r = seqkin(args, dir.path());
        EXPECT_EQ(r.status, 0) << t.args[0];
        EXPECT_EQ(r.out, t.out) << t.args[0];
        // -quiet silences the progress log, not the settings messages and
        // warnings.
        EXPECT_EQ(r.err, t.err) << t.args[0];
        EXPECT_EQ(readFile(dir.file("m.tsv")), t.members) << t.args[0];
        EXPECT_EQ(readFile(dir.file("p.txt")), "Cluster1\tCluster2\tCount\tPossible\tPercent\n") << t.args[0];
    }
}

// With -merge, a class of identical reads counts every read pair it holds:
// four copies of t with b (t with its last 35 bases changed: 0.927) form a
// group of five; c (its first 30 changed: 0.917) meets the four copies but
// not b, 4 of 5 pairs, so it joins at -pct 80 and not at 85, on both roads
// of the pairs.
TEST(SeqkinCompleteLink, MergeCountsEveryReadPairOfAClass) {
    TempDir dir;
    std::mt19937 rng(50);
    std::string t;
    for (int i = 0; i < 300; ++i) t += "ACGT"[rng() % 4];
    std::string b = t, c = t;
    auto change = [](char x) { return x == 'A' ? 'C' : 'A'; };
    for (size_t i = 0; i < 35; ++i) {
        if (i < 30) c[i] = change(c[i]);
        b[t.size() - 1 - i] = change(b[t.size() - 1 - i]);
    }
    testsupport::writeFile(dir.file("reads.fna"),
                           ">a1\n" + t + "\n>b\n" + b + "\n>a2\n" + t + "\n>c\n" + c + "\n>a3\n" + revcomp(t) + "\n>a4\n" + t + "\n");
    const struct {
        const char* pct;
        std::set<std::set<std::string> > expected;
    } CASES[] = {
        {"80", {{"a1", "a2", "a3", "a4", "b", "c"}}},
        {"85", {{"a1", "a2", "a3", "a4", "b"}}},
    };
    for (const auto& k : CASES)
        for (const char* large : {"", "-large"})
            for (const char* cpu : {"1", "4"}) {
                SCOPED_TRACE(std::string("-pct ") + k.pct + " " + large + " -cpu " + cpu);
                std::vector<std::string> args = {"-quiet", "-complete", "-merge", "-real", "-pct", k.pct, "-cpu", cpu,
                                                 "-o", "out.fna", "-omembers", "m.tsv"};
                if (*large) args.push_back(large);
                args.push_back("reads.fna");
                auto r = seqkin(args, dir.path());
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(membership(readFile(dir.file("m.tsv"))), k.expected);
            }
}
