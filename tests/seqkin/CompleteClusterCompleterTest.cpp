// The cluster completer on a real read store: merging when the
// representatives and every cross pair reach the percentage, not when one
// pair falls short or the representatives only tie it, and across strands.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "ClusterContext.h"
#include "CodeTables.h"
#include "CompleteClusterCompleter.h"
#include "InputFile.h"
#include "Logger.h"
#include "SeqCache.h"
#include "TestSupport.h"

namespace {

std::string revcomp(const std::string& s) {
    std::string r(s.rbegin(), s.rend());
    for (char& c : r) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'C' ? 'G' : 'C';
    return r;
}

// The template with n substitutions at positions 3, 13, 23, ...
std::string substituted(const std::string& t, int n, int offset = 3) {
    std::string s = t;
    for (int i = 0; i < n; ++i) {
        char& c = s[offset + 10 * i];
        c = c == 'A' ? 'C' : 'A';
    }
    return s;
}

struct Store {
    testsupport::TempDir dir;
    ClusterContext* context;
    SeqCache* seqCache;
    explicit Store(const std::vector<std::string>& reads) {
        initCodeTables();
        std::string fasta;
        for (size_t i = 0; i < reads.size(); ++i) fasta += ">r" + std::to_string(i) + "\n" + reads[i] + "\n";
        testsupport::writeFile(dir.file("reads.fna"), fasta);
        context = new ClusterContext();
        context->logger = new Logger();
        context->reverseMatches = true;
        InputFile* in = new InputFile(false, dir.file("reads.fna"), InputFile::FASTA_FILE, InputFile::STANDARD_SCORES,
                                      InputFile::GENERAL_ACCNO, false);
        seqCache = new SeqCache(context, false);
        seqCache->addFastaFile(in);
    }
};

}  // namespace

TEST(CompleteClusterCompleter, MergesOnlyCompleteLinkClusters) {
    std::mt19937 rng(4);
    std::string t;
    for (int i = 0; i < 100; ++i) t += "ACGT"[rng() % 4];
    // Reads 0, 1: cluster X; 2, 3: cluster Y. Substitutions at separate
    // places (offsets 3 and 8) add up between X and Y members.
    const std::string x0 = t, x1 = substituted(t, 1, 8);
    Store store({x0, x1, substituted(t, 3), substituted(t, 4), substituted(t, 5), substituted(t, 6),
                 revcomp(substituted(t, 2))});
    ASSERT_EQ(store.seqCache->getNumSequences(), 7);
    CompleteClusterCompleter completer(store.context, store.seqCache);
    EXPECT_FLOAT_EQ(completer.calcEditMatch(0, 2), 97.0f);
    EXPECT_EQ(completer.calcEditDistance("ACGT", 4, "AGT", 3), 1);

    const struct {
        const char* name;
        std::vector<ClusterStruct> clusters;
        size_t resultCount;
    } CASES[] = {
        // 0-2 97 %, 1-3: 1 + 4 = 5 differences, 95 %: every pair reaches 95.
        {"representatives at 97, all pairs at 95 or more", {{1, 0, {0, 1}}, {2, 2, {2, 3}}}, 1},
        // 1-4: 1 + 5 differences: 94 %.
        {"one cross pair at 94", {{1, 0, {0, 1}}, {2, 2, {2, 4}}}, 2},
        // 0-4 is exactly 95: not above the threshold.
        {"representatives exactly at the threshold", {{1, 0, {0}}, {2, 4, {4}}}, 2},
        {"a reversed twin merges", {{1, 0, {0, 1}}, {2, 6, {6}}}, 1},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<ClusterStruct> clusters = c.clusters;
        completer.completeThis(clusters);
        ASSERT_EQ(clusters.size(), c.resultCount);
        if (c.resultCount == 1) {
            EXPECT_EQ(clusters[0].number, 1u);
            EXPECT_EQ(clusters[0].representative, 0u);
            EXPECT_EQ(clusters[0].members.size(), c.clusters[0].members.size() + c.clusters[1].members.size());
        }
    }
    // Without reverse matches the reversed twin stays apart.
    store.context->reverseMatches = false;
    std::vector<ClusterStruct> clusters = {{1, 0, {0, 1}}, {2, 6, {6}}};
    completer.completeThis(clusters);
    EXPECT_EQ(clusters.size(), 2u);
    // Sorted by member count, largest first.
    EXPECT_EQ(clusters[0].members.size(), 2u);
}
