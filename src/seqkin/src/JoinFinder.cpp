#include "JoinFinder.h"

#include <algorithm>

#include "ClusterContext.h"
#include "ClusterCounter.h"
#include "Failure.h"
#include "Logger.h"
#include "ReadWindow.h"
#include "SeqCache.h"
#include "SeqUtil.h"
#include "SmallSeedTable.h"
#include "stringbuffer.h"

namespace {

// A count of this many matching bases or fewer (shared seeds: the second
// value) is too little evidence: the read joins only a read with an
// identical window. With -real the seed stage only preselects pairs for
// the edit distance, so its threshold is used as it is, and one of 0 or
// less (-pct 50 or less) asks for one shared seed.
const int LOW_BASE_THRESHOLD = 9;
const int LOW_SEED_THRESHOLD = 4;

// The most bases of a read of len bases that its seeds, one every step,
// can cover. With -real a seed-stage threshold above it is lowered to it,
// so that no pair the edit distance would accept is lost for want of
// seeds; without -real counts are judged as they are, and identical
// windows are told apart by their bytes.
long long coverableBases(int len, int kmerLen, int kmerStep) {
    return (long long)((len - kmerLen) / kmerStep) * std::min(kmerStep, kmerLen) + kmerLen;
}

int seedStageThreshold(long long raw, int low, bool real) {
    if (real) return raw > 0 ? (int)raw : 1;
    if (raw > low) return (int)raw;
    return JoinFinder::NEVER_JOINS;
}

}  // namespace

JoinFinder::JoinFinder(SeqCache* cache, ClusterContext* ctx)
    : seqCache(cache),
      context(ctx),
      recordSimilarities(ctx->recordSimilarities),
      reverseMatches(ctx->reverseMatches),
      faster(ctx->faster),
      numSeqs(cache->getNumSequences()),
      kmerLen(ctx->overlapSeedLength),
      kmerStep(ctx->overlapSeedStep),
      excluded(new std::atomic<unsigned char>[(size_t)cache->getNumSequences()]),
      seeded((size_t)numSeqs, 0),
      seedThreshold((size_t)numSeqs),
      baseThreshold((size_t)numSeqs),
      seqLength((size_t)numSeqs),
      numSeeds((size_t)numSeqs) {
    for (int i = 0; i < numSeqs; ++i) excluded[i].store(0, std::memory_order_relaxed);
    kmerMask = 0;
    for (int i = 0; i < 2 * kmerLen; ++i) kmerMask = (kmerMask << 1) | 1;
}

JoinFinder::~JoinFinder() { freeSeedTable(); }

void JoinFinder::freeSeedTable() {
    delete smallSeedTable;
    smallSeedTable = nullptr;
}

ClusterCounter* JoinFinder::newCounter(bool countSeeds) {
    if (countSeeds) return new ClusterCounter8(this);
    return new ClusterCounter3(this);
}

bool JoinFinder::getSeeds(std::vector<unsigned long long>& kmers, std::vector<unsigned char>& valid,
                          const char* bases, int len, int step) const {
    if (kmerLen < 1 || len < kmerLen) {
        kmers.clear();
        return false;
    }
    // Sized once per read and filled by index: no growth check per k-mer.
    const size_t count = (size_t)((len - kmerLen) / step + 1);
    kmers.resize(count);
    const size_t firstFlag = valid.size();
    valid.resize(firstFlag + count);
    unsigned long long* out = kmers.data();
    unsigned char* flags = valid.data() + firstFlag;
    const unsigned long long mask = kmerMask;  // held apart from the stores through out
    unsigned long long v = 0, n = 0;
    auto roll = [&](unsigned char c) {
        v = (v << 2) & mask;
        n = (n << 2) & mask;
        if (c == 'N')
            n |= 3;
        else
            v += baseEncodedVal[c];
    };
    int i = 0;
    for (; i < kmerLen - 1; ++i) roll((unsigned char)bases[i]);
    if (step == 1) {
        // Every base from here ends a k-mer: the queries' road.
        for (; i < len; ++i) {
            roll((unsigned char)bases[i]);
            *out++ = v;
            *flags++ = n == 0;
        }
        return true;
    }
    for (size_t c = 0; c < count; ++c) {
        // Bases up to the end of the k-mer starting at c * step.
        for (const int last = kmerLen - 1 + (int)c * step; i <= last; ++i) roll((unsigned char)bases[i]);
        out[c] = v;
        flags[c] = n == 0;
    }
    return true;
}

void JoinFinder::_excludeRead(int id, int storedLength) {
    seqLength[id] = storedLength;
    excluded[id].store(1, std::memory_order_relaxed);
    seeded[id] = 0;
    numSeeds[id] = NEVER_JOINS;
    baseThreshold[id] = NEVER_JOINS;
    seedThreshold[id] = NEVER_JOINS;
}

void JoinFinder::setUpSeedTable() {
    Logger* log = context->logger;
    const long long pct = context->overlapMinMatchIdentity;
    const bool real = context->realPercent != 0;
    SAFE_ASSERT(kmerLen > 0 && kmerStep > 0);
    SAFE_ASSERT(seqCache != __null);
    SAFE_ASSERT(seqCache->getNumRefSeq() == 0);

    freeSeedTable();
    smallSeedTable = new SmallSeedTable(numSeqs, seqCache->getMaxSeqLength(), kmerLen, kmerStep);

    log->print("Setting up k-mer table (k-mer length %d, k-mer step %d)...\n", kmerLen, kmerStep);
    windows.reset(numSeqs);
    identicalOnly = !real && pct >= 100;
    stringbuffer buf(10000);
    const char* text = nullptr;
    int len = 0;
    for (int i = 0; i < numSeqs; ++i) {
        if (i > 0 && i % 10000 == 0) log->print("\r  -> %d of %d", i, numSeqs);
        if (!getReadWindow(context, seqCache, i, buf, text, len)) {
            _excludeRead(i, (int)seqCache->scmList[i].length);
            continue;
        }
        seqLength[i] = len;
        seeded[i] = 1;
        numSeeds[i] = (len - kmerLen) / kmerStep + 1;
        windows.add(i, text, len);
        const long long bases = pct * len / 100;
        baseThreshold[i] = seedStageThreshold(real ? std::min(bases, coverableBases(len, kmerLen, kmerStep)) : bases,
                                              LOW_BASE_THRESHOLD, real);
        seedThreshold[i] = seedStageThreshold(pct * numSeeds[i] / 100, LOW_SEED_THRESHOLD, real);
    }
    log->print("\r  -> %d of %d\n", numSeqs, numSeqs);
    windows.group(context, seqCache);
    _addSeeds(buf);

    log->print("Building a tree for %zu k-mers...\n", (size_t)smallSeedTable->countedEntries());
    smallSeedTable->buildTree();
    // No read could be seeded: nothing joins, and the run writes its empty
    // files like any run where nothing joined.
    if (smallSeedTable->getEntryCount() == 0) warn("No seeds generated.  Check your flags and/or data.\n");
    SAFE_ASSERT(smallSeedTable->isSorted());
    // Copies count in seed frequencies like any read: they leave the spans
    // only after pruning.
    if (context->minSeedFrequency != 0) smallSeedTable->pruneRareHits(context->minSeedFrequency);
    if (windows.anyCopies())
        smallSeedTable->makeHash(_leaveCopiesToTheirFirsts());
    else
        smallSeedTable->makeHash();
    // Lookups need only the read ids and the span index.
    std::vector<uint64_t>().swap(smallSeedTable->seedKeys);
    std::vector<int32_t>().swap(smallSeedTable->seedPositions);
}

void JoinFinder::_addSeeds(stringbuffer& buf) {
    // Reads with the same window bytes have the same k-mers: the first of
    // them is seeded for all, weighted by their number, so that copies count
    // in seed frequencies and the k-mer count without an entry of their own.
    // A class's reverse complements form a group of their own, seeded by
    // their first read, since their k-mers differ.
    std::vector<uint32_t> weights;
    if (windows.anyCopies()) {
        weights.assign((size_t)numSeqs, 0);
        for (int i = 0; i < numSeqs; ++i)
            if (seeded[(size_t)i]) ++weights[(size_t)windows.sameBytesAs(i)];
    }
    long long total = 0;
    for (int i = 0; i < numSeqs; ++i)
        if (seeded[(size_t)i] && windows.sameBytesAs(i) == i && seqLength[i] >= kmerLen)
            total += (seqLength[i] - kmerLen) / kmerStep + 1;
    if (total > 0) smallSeedTable->resizeTable((unsigned long long)total);
    const char* text = nullptr;
    int len = 0;
    for (int i = 0; i < numSeqs; ++i) {
        if (!seeded[(size_t)i] || windows.sameBytesAs(i) != i) continue;
        getReadWindow(context, seqCache, i, buf, text, len);
        smallSeedTable->addUniqueSeeds(i, text, len, 1, 0, false, nullptr);
    }
    smallSeedTable->setReadWeights(std::move(weights));
}

std::vector<unsigned char> JoinFinder::_leaveCopiesToTheirFirsts() {
    // A copy is never a query nor a candidate: its class's first read
    // searches for it and its copies follow.
    std::vector<unsigned char> copy((size_t)numSeqs, 0);
    for (int i = 0; i < numSeqs; ++i) {
        if (!windows.isCopy(i)) continue;
        copy[(size_t)i] = 1;
        excluded[i].store(1, std::memory_order_relaxed);
        seeded[(size_t)i] = 0;
    }
    return copy;
}
