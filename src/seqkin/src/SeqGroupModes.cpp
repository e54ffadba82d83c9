/*
 * Implements three whole-read-set modes: exact grouping of reads by identical window text,
 * artifact grouping through a seed table, and a difficulty estimate for an all-against-all seed
 * comparison. Each mode walks every read of the cache and takes its window from getReadWindow,
 * skipping reads for which that call returns false. The two seed-based modes share buildSeedTable,
 * which fills, sorts and prunes the table before the mode reads it. Group results go through
 * ClusterFile::generateOutput; the difficulty is printed on standard output.
 */
#include "SeqGroupModes.h"

#include <cstdio>

#include "ClusterContext.h"
#include "ClusterFile.h"
#include "Failure.h"
#include "Logger.h"
#include "ReadWindow.h"
#include "SeqCache.h"
#include "SeqGroups.h"
#include "SmallSeedTable.h"
#include "stringbuffer.h"

namespace {

// Progress is reported once every this many reads.
const int PROGRESS_STEP = 10000;

// Skips i == 0 and, using a leading carriage return, overwrites the same console line each time.
void logProgress(ClusterContext* context, int i, int n) {
    if (i > 0 && i % PROGRESS_STEP == 0) context->logger->print("\r  -> %d of %d", i, n);
}

// The table over every selected read's window, sorted and pruned by -minsf.
SmallSeedTable* buildSeedTable(ClusterContext* context, SeqCache* seqCache) {
    const int kmerLen = context->overlapSeedLength;
    const int kmerStep = context->overlapSeedStep;
    SAFE_ASSERT(kmerLen > 0 && kmerStep > 0);
    SAFE_ASSERT(seqCache != __null);
    const int n = seqCache->getNumSequences();
    SmallSeedTable* table = new SmallSeedTable(n, seqCache->getMaxSeqLength(), kmerLen, kmerStep);
    long long estimate = 0;
    // This is only a reservation hint: with no 'N', read length L yields (L - k) / step + 1
    // sampled k-mers. For example, 100 bases with k 16 and step 4 gives 84 / 4 + 1 = 22.
    for (int i = 0; i < n; ++i) estimate += ((int)seqCache->scmList[i].length - kmerLen) / kmerStep + 1;
    if (estimate > 0) table->resizeTable((unsigned long long)estimate);

    context->logger->print("Setting up k-mer table (k-mer length %d, k-mer step %d)...\n", kmerLen, kmerStep);
    stringbuffer buf;
    const char* text = nullptr;
    int len = 0;
    for (int i = 0; i < n; ++i) {
        logProgress(context, i, n);
        // Reads are added with firstPos 1 and start 0, so every read is sampled on the same grid:
        // positions 1, 1 + step, and so on.
        if (getReadWindow(context, seqCache, i, buf, text, len)) table->addSeeds(i, text, len, 1, 0, false, nullptr);
    }
    // logProgress never reaches i == n, so the final count is printed here.
    context->logger->print("\r  -> %d of %d\n", n, n);

    context->logger->print("Building a tree for %zu k-mers...\n", (size_t)table->getEntryCount());
    // Pruning works on runs of equal keys, so it needs the sort first. A minSeedFrequency of 0 or
    // less prunes nothing.
    table->buildTree();
    SAFE_ASSERT(table->isSorted());
    table->pruneRareHits(context->minSeedFrequency);
    return table;
}

}  // namespace

void cluster_exact(ClusterContext* context, SeqCache* seqCache) {
    SAFE_ASSERT(seqCache != __null);
    context->logger->print("Clustering reads...\n");
    SeqGroups groups;
    const int n = seqCache->getNumSequences();
    stringbuffer buf;
    const char* text = nullptr;
    int len = 0;
    for (int i = 0; i < n; ++i) {
        logProgress(context, i, n);
        // The window text is the grouping key, and the read index is the member.
        if (getReadWindow(context, seqCache, i, buf, text, len)) groups.add(text, len, (unsigned int)i);
    }
    context->logger->print("\r  -> %d of %d\n", n, n);
    ClusterFile::generateOutput(context, seqCache, groups);
}

void cluster_artifacts(ClusterContext* context, SeqCache* seqCache) {
    SmallSeedTable* table = buildSeedTable(context, seqCache);
    SeqGroups groups;
    // The table is sorted but not hashed, which is the state findArtifacts2 requires.
    table->findArtifacts2(context, seqCache, groups);
    ClusterFile::generateOutput(context, seqCache, groups);
}

void estimate_difficulty(ClusterContext* context, SeqCache* seqCache) {
    SmallSeedTable* table = buildSeedTable(context, seqCache);
    // The result itself, on standard output whatever -quiet says.
    printf("Difficulty is %zu\n", table->estimateDifficulty());
    // Flushes so the result line is written out at once.
    fflush(stdout);
}
