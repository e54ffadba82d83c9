/*
 * Builds and releases the read store and serves stored read bases and reference bases. The
 * constructor gives each member a starting value and creates the PairedEndInfo, a SeqTrim when a
 * Context is given, and four scratch buffers. The destructor frees these along with the files,
 * cache nodes, reference sequences and mask lists it holds. The range getters take 1-based
 * inclusive positions, raise from to 1 and clip to to the sequence length. They then pass a
 * 0-based offset and a count on, fetching nothing when the range is empty.
 */
#include "SeqCache.h"

#include <algorithm>

#include "Context.h"
#include "PairedEndInfo.h"
#include "SafeAlloc.h"
#include "SeqFile.h"
#include "SeqTrim.h"
#include "Sequence.h"

// maxCacheNodes is -1 for an unlimited store and MAX_CACHE_NODES otherwise.
SeqCache::SeqCache(Context* ctx, bool unlimited)
    : context(ctx),
      useOutputSeqList(false),
      resettingOutputSeqList(false),
      freeNodes(nullptr),
      lruHead(nullptr),
      numCacheNodes(0),
      maxCacheNodes(unlimited ? -1 : MAX_CACHE_NODES),
      unlimitedCache(unlimited),
      numRefSeq(0),
      numRefFiles(0),
      refSetStamp(0),
      numMarkedReads(0),
      useShortReads(false),
      pairInfo(nullptr),
      seqTrim(nullptr),
      screening(false),
      metadataChanged(false),
      limitLongReads(true),
      minReadLength(ctx ? ctx->minimumReadLength : 0),
      shortReadLength(SHORT_READ_LENGTH),
      longReadLength(LONG_READ_LENGTH),
      scratchSize(SCRATCH_SIZE),
      scratchBases(nullptr),
      scratchQuals(nullptr),
      scratchFlowgram(nullptr),
      scratchFlowIndex(nullptr),
      seqIdColumn(false),
      numFileReads(0),
      numCacheMisses(0),
      trimStatusFile(nullptr),
      trimmedFastaFile(nullptr),
      trimmedQualFile(nullptr),
      sioFile(nullptr),
      sioFileSize(0) {
    CompressedDNASet::initCompressedDNASet();

    pairInfo = new PairedEndInfo();
    // The trimmer reads its settings from the Context.
    if (ctx) seqTrim = new SeqTrim(ctx);

    // Bases and quals get SCRATCH_SIZE bytes each, and the two flowgram buffers get SCRATCH_SIZE
    // int32s each.
    scratchBases = (char*)safeMalloc(SCRATCH_SIZE);
    scratchQuals = (char*)safeMalloc(SCRATCH_SIZE);
    scratchFlowgram = (int32_t*)safeMalloc(SCRATCH_SIZE * sizeof(int32_t));
    scratchFlowIndex = (int32_t*)safeMalloc(SCRATCH_SIZE * sizeof(int32_t));

    // seqIdColumn is set when any output selection is off; without a Context it stays false.
    if (ctx) {
        bool allOn = true;
        for (bool on : ctx->outputSelection) allOn = allOn && on;
        seqIdColumn = !allOn;
    }
}

// Cache nodes on the free list and in theCache each own their sequence; null slots in theCache are
// skipped.
SeqCache::~SeqCache() {
    delete seqTrim;
    delete pairInfo;
    for (SeqFile* file : sfmList) delete file;
    while (freeNodes) {
        CACHE_STRUCT* node = freeNodes;
        freeNodes = node->next;
        delete node->seq;
        delete node;
    }
    for (CACHE_STRUCT* node : theCache) {
        if (!node) continue;
        delete node->seq;
        delete node;
    }
    for (CompressedSimpleDNA* ref : refBases) delete ref;
    for (auto* mask : refMaskLists) delete mask;
    safeFree(scratchBases);
    safeFree(scratchQuals);
    safeFree(scratchFlowgram);
    safeFree(scratchFlowIndex);
}

// ---- Stored bases ----

void SeqCache::getSeqBases(int seqId, stringbuffer& out) const {
    SAFE_ASSERT(hasSeqBases(seqId));
    out.clear();
    baseSet.getSequence(seqId, out, 0, baseSet.length(seqId));
}

// Example: for a 100-base read, from 0 and to 150 become 1 and 100, so offset 0 and 100 bases are
// fetched. Unlike getSeqBases, out is not cleared first.
void SeqCache::getSeqBasesSubstring(int seqId, stringbuffer& out, int from, int to) const {
    SAFE_ASSERT(hasSeqBases(seqId));
    int end = std::min(to, baseSet.length(seqId));
    if (from < 1) from = 1;
    if (end >= from) baseSet.getSequence(seqId, out, from - 1, end - from + 1);
}

void SeqCache::getSeqBasesScores(int seqId, std::vector<unsigned char>& out, int from, int to) const {
    SAFE_ASSERT(hasSeqBases(seqId));
    out.clear();
    int end = std::min(to, baseSet.length(seqId));
    if (from < 1) from = 1;
    if (end >= from) baseSet.getScores(seqId, out, from - 1, end - from + 1);
}

// pos is 1-based.
char SeqCache::getSeqBasesChar(int seqId, int pos) const {
    SAFE_ASSERT(hasSeqBases(seqId));
    return baseSet.at(seqId, pos - 1);
}

void SeqCache::getRefBases(int seqId, stringbuffer& out) const {
    SAFE_ASSERT(hasRefBases(seqId));
    out.clear();
    const CompressedSimpleDNA* ref = refBases[seqId];
    ref->getSequence(out, 0, ref->getLength());
}

void SeqCache::getRefBasesSubstring(int seqId, stringbuffer& out, int from, int to) const {
    SAFE_ASSERT(hasRefBases(seqId));
    const CompressedSimpleDNA* ref = refBases[seqId];
    int end = std::min(to, ref->getLength());
    if (from < 1) from = 1;
    if (end >= from) ref->getSequence(out, from - 1, end - from + 1);
}

void SeqCache::setRefBases(int seqId, int length, const char* bases, bool twoBit) {
    SAFE_ASSERT(seqId >= 0);
    while ((int)refBases.size() <= seqId) refBases.push_back(nullptr);
    if (!refBases[seqId]) refBases[seqId] = new CompressedSimpleDNA();
    refBases[seqId]->setSequence(length, bases, twoBit);
}
