// The sequence cache of the read store: full reads re-read from their input
// files on demand, kept in a least-recently-used ring of at most
// MAX_CACHE_NODES objects; pinned reads are never recycled, and a pinned
// tail makes the cache grow instead of searching, so eviction stays O(1).
#include <algorithm>

#include "Context.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "SeqTrim.h"
#include "Sequence.h"

namespace {
// Reads longer than this keep the clip their reader gives them.
constexpr int MAX_CLIPPED_LENGTH = 2000;
// resetSeqClipToRaw widens the window by this many 3' bases.
constexpr int RAW_EXTENSION = 40;
// Output-list misses warned about one by one before the summary warning.
constexpr int MISS_WARNINGS = 10;

// A read's `length` is its kept (trimmed) length; all its bases stay stored.
int trimmedLength(const Sequence* seq) { return seq->length; }
// Counts every stored base, trimmed ones included.
int rawLength(const Sequence* seq) { return seq->bases.getLength(); }

// Sets the 0-based inclusive clip and the kept length that goes with it.
void setClip(Sequence* seq, int left, int right) {
    // 0-based here, unlike the ingest side: left 4 and right 9 give length 6. The cleared end-run
    // fields are recomputed for the new clip.
    seq->trimStart = left;
    seq->trimEnd = right;
    seq->length = right - left + 1;
    seq->leftNmerLen = seq->rightNmerStart = 0;  // end runs depend on the clip
}
}  // namespace

Sequence* SeqCache::getSequence(int seqId, bool wantBases, bool wantQuals, bool wantFlows, bool pin) {
    SAFE_ASSERT(seqId >= 0 && seqId < (int)scmList.size());
    // An unlimited cache always loads all parts of non-reference reads, so a later call never
    // finds one missing.
    if (unlimitedCache && !isRefSeq(seqId)) {
        wantBases = wantQuals = wantFlows = true;
    } else if (!wantBases && !wantQuals && !wantFlows) {
        // Nothing wanted means no cache work at all and no node.
        return nullptr;
    }

    // In output-list mode a cached read is returned as it stands; any other request counts as a
    // miss and goes to the file.
    if (!unlimitedCache && useOutputSeqList) {
        if (!resettingOutputSeqList && isSeqInCache(seqId)) {
            SAFE_ASSERT(theCache[seqId]->seq->getId() == seqId);
            if (pin) theCache[seqId]->refCount++;
            return theCache[seqId]->seq;
        }
        _noteOutputListMiss();
    }

    while ((int)theCache.size() <= seqId) theCache.push_back(nullptr);

    SeqCacheMetadata& record = scmList.at(seqId);
    SeqFile* file = sfmList.at(getSeqFileIdx(seqId));
    CACHE_STRUCT* node = theCache[seqId];
    bool missing = true;
    // A cached read is re-read only when a wanted part is absent: bases when its kept length is 0,
    // qualities only if the file has them, flows only for SFF files.
    if (node) {
        Sequence* seq = node->seq;
        bool noBases = wantBases && trimmedLength(seq) == 0;
        bool noQuals = wantQuals && file->hasQual() && seq->numQualityScores == 0;
        bool noFlows = wantFlows && file->fileType == InputFile::SFF_INPUT &&
                       (seq->flowIndex.empty() || seq->flowgram.empty());
        missing = noBases || noQuals || noFlows;
    }

    if (missing) {
        doFileReadAdvise(seqId, true);
        if (!node) {
            newCacheNode(seqId);
            node = theCache[seqId];
        }
        Sequence* seq = node->seq;
        seq->clear();
        // Start 0 means unknown; readSequence may find it, and a changed value is written back to
        // the record.
        uint16_t start = (uint16_t)record.getStart();
        const uint16_t startBefore = start;
        bool assembly = context && context->projectKind == Context::ASSEMBLY_PROJECT;
        file->readSequence(seq, seqId, (int)record.length, start, record.hasFlag(SeqCacheMetadata::LEFT_HALF),
                           record.hasFlag(SeqCacheMetadata::RIGHT_HALF), wantBases, wantQuals, wantFlows,
                           assembly && startBefore == 0, true, nullptr, false);
        doFileReadAdvise(seqId, false);
        numFileReads++;
        if (start != startBefore) record.setStart(start);
        seq->id = seqId;
        // Clip points are applied only when bases were loaded.
        if (wantBases) setClipPoints(seq, seqId);
    }

    SAFE_ASSERT(theCache[seqId]->seq->getId() == seqId);
    touchSequence(seqId);
    // Each pin must be matched by a releaseSequence, or the node can never be recycled.
    if (pin) node->refCount++;

    Sequence* seq = node->seq;
    // Only reference reads are renamed, and only when the table names them.
    if (record.hasFlag(SeqCacheMetadata::REFSEQ) && !renameTable.empty()) {
        // The table is keyed by the name before renaming.
        auto it = renameTable.find(_getStoredAccno(seqId));
        if (it != renameTable.end()) {
            seq->accno.clear();
            seq->accno.append(it->second.newAccno.data(), (int)it->second.newAccno.size());
            if (!it->second.description.empty()) {
                if (!seq->seqAnnot) seq->setSeqAnnot(SeqAnnot());
                seq->seqAnnot->extraText = it->second.description;
            }
        }
    }
    return seq;
}

// Warnings 1 to 9 print one line each, the 10th a summary, and later misses only count.
void SeqCache::_noteOutputListMiss() {
    numCacheMisses++;
    if (numCacheMisses < MISS_WARNINGS) {
        warn("        Warning:  Requested sequence is not in the cache. Fetching it from the file system...\n");
    } else if (numCacheMisses == MISS_WARNINGS) {
        warn("        Warning:  Input contains many reads which are not in the cache. The file I/O might slow down "
             "the computation\n");
    }
}

void SeqCache::releaseSequence(int seqId) {
    if (unlimitedCache) return;
    // Releasing an unpinned read would let a later pin leave it recyclable.
    SAFE_ASSERT(isSeqInCache(seqId) && theCache[seqId]->refCount >= 1);
    theCache[seqId]->refCount--;
}

void SeqCache::releaseSequences(const std::vector<int>& ids) {
    for (int id : ids) releaseSequence(id);
}

void SeqCache::getSequences(std::map<int, Sequence*>& reads) {
    // Every read comes back pinned, so the caller must release each id.
    for (auto& entry : reads) entry.second = getSequence(entry.first, true, true, false, true);
}

void SeqCache::newCacheNode(int seqId) {
    // A read that already has a node keeps it.
    if (theCache[seqId]) return;
    CACHE_STRUCT* node = nullptr;
    if (freeNodes) {
        node = freeNodes;
        freeNodes = node->next;
        numCacheNodes++;
    } else if (unlimitedCache || numCacheNodes < maxCacheNodes || !lruHead || lruHead->prev->refCount >= 1) {
        // Below the limit, or nothing recyclable at the LRU end: grow.
        node = new CACHE_STRUCT{new Sequence(), nullptr, nullptr, 0};
        numCacheNodes++;
    } else {
        node = lruHead->prev;
        _unlinkFromRing(node);
        int oldId = node->seq->getId();
        SAFE_ASSERT(oldId >= 0 && oldId < (int)theCache.size() && theCache[oldId] == node);
        // The evicted read loses its slot, so its next request reads it from the file again.
        theCache[oldId] = nullptr;
    }
    node->prev = node->next = nullptr;
    node->refCount = 0;
    theCache[seqId] = node;
}

void SeqCache::_unlinkFromRing(CACHE_STRUCT* node) {
    // A node off the ring has a null prev; a one-node ring empties the head.
    if (!node->prev) return;
    if (node->next == node) {
        lruHead = nullptr;
    } else {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        if (lruHead == node) lruHead = node->next;
    }
    node->prev = node->next = nullptr;
}

void SeqCache::touchSequence(int seqId) {
    // Nothing moves in unlimited or output-list mode, so there the ring stays as it is.
    if (!isSeqInCache(seqId) || unlimitedCache || useOutputSeqList) return;
    CACHE_STRUCT* node = theCache[seqId];
    if (node == lruHead) return;
    _unlinkFromRing(node);
    if (!lruHead) {
        node->prev = node->next = node;
    } else {
        CACHE_STRUCT* tail = lruHead->prev;
        node->prev = tail;
        node->next = lruHead;
        tail->next = node;
        lruHead->prev = node;
    }
    lruHead = node;
}

void SeqCache::deleteCacheNode(int seqId) {
    if (!isSeqInCache(seqId)) return;
    CACHE_STRUCT* node = theCache[seqId];
    _unlinkFromRing(node);
    // The node and its Sequence go to the free list, which newCacheNode takes from before anything
    // else.
    node->next = freeNodes;
    freeNodes = node;
    theCache[seqId] = nullptr;
    numCacheNodes--;
}

void SeqCache::setClipPoints(Sequence* seq, int seqId) {
    SeqCacheMetadata& record = scmList.at(seqId);
    // Records longer than MAX_CLIPPED_LENGTH keep the clip the reader set.
    if (record.length > (uint32_t)MAX_CLIPPED_LENGTH) return;
    // An unknown start is learned from the reader's clip, stored 1-based with the kept length.
    if (record.getStart() == 0) {
        record.setStart((uint32_t)seq->trimStart + 1);
        record.length = (uint32_t)trimmedLength(seq);
        return;
    }
    int raw = rawLength(seq);
    int s = record.getStart();
    int e = s + (int)record.length - 1;
    // A stored window outside the raw bases collapses to the first base: start 5, length 100 and
    // 90 raw bases give end 104, so the clip becomes 0..0.
    if (s < 1 || s > raw || e < 1 || e > raw || s > e) s = e = 1;
    setClip(seq, s - 1, std::max(s, e) - 1);
}

// left and right are 1-based: 3 and 50 store start 3 and length 48 and clip the cached read to
// 2..49.
void SeqCache::resetTrimmedSeq(int seqId, const stringbuffer& bases, const uint8_t* quals, int left, int right) {
    SeqCacheMetadata& record = scmList.at(seqId);
    record.setStart((uint32_t)left);
    record.length = (uint32_t)(right - left + 1);
    if (isSeqInCache(seqId)) {
        Sequence* seq = theCache[seqId]->seq;
        int start = std::max(left, 1);
        setClip(seq, start - 1, std::max(right, start) - 1);
    }
    // The base set is updated only for reads it already holds.
    if (hasSeqBases(seqId)) {
        baseSet.setSequence(seqId, right - left + 1, bases.getText() + left - 1, quals ? quals + left - 1 : nullptr);
    }
}

void SeqCache::resetSeqClipToRaw(int seqId) {
    Sequence* seq = getSequence(seqId, true, true, true, false);
    int kept = trimmedLength(seq);
    int tail = rawLength(seq) - (seq->trimStart + kept);
    // Extends only when at least 40 trimmed bases follow the window: 300 raw bases, trimStart 10
    // and 200 kept give a tail of 90 and a new length of 240.
    if (tail < RAW_EXTENSION) return;
    scmList.at(seqId).length = (uint32_t)(kept + RAW_EXTENSION);
    setClip(seq, seq->trimStart, seq->trimStart + kept + RAW_EXTENSION - 1);
}

void SeqCache::getUntrimmedSequence(int seqId, stringbuffer& out) {
    out.clear();
    Sequence* seq = getSequence(seqId, true, true, true, false);
    int raw = rawLength(seq);
    if (raw > 0) seq->bases.getSequence(out, 0, raw);
    if (!seqTrim) return;
    // The primer search starts at the 1-based clip start, and all bases from primerEnd onward are
    // erased.
    int primerEnd = seqTrim->doPrimerTrimming(out.getText(), seq->trimStart + 1, raw);
    if (primerEnd < raw) out.erase(primerEnd, raw);
}
