// Requested sequence windows: merge, lookup and buffer recycling.
#include "SeqRegions.h"

#include <algorithm>

#include "Failure.h"

// Collects requested windows of sequences, merges them and hands out their text. Windows are added
// with addWindow until MergeSubSeqs sorts them in this order, folds overlapping or touching
// windows of one sequence into one, and locks the set. After that, getSeq finds a window that
// meets a request and requires it to be filled. Text buffers move between chunks and spareBuffers
// through giveBuffer and _spare, so clear can reset and unlock the set without freeing them.
bool sortSeqChunksFn(const SeqChunk& a, const SeqChunk& b) {
    if (a.seqId != b.seqId) return a.seqId < b.seqId;
    if (a.lBound != b.lBound) return a.lBound < b.lBound;
    return a.uBound < b.uBound;
}

SeqRegions::~SeqRegions() {
    // Moving every chunk's buffer to the spare list first lets the next loop free each buffer
    // exactly once.
    for (SeqChunk& c : chunks) _spare(c);
    for (stringbuffer* b : spareBuffers) delete b;
}

void SeqRegions::_spare(SeqChunk& chunk) {
    if (chunk.seq) spareBuffers.push_back(chunk.seq);
    chunk.seq = nullptr;
    chunk.filled = false;
}

stringbuffer* SeqRegions::giveBuffer(SeqChunk& chunk) {
    if (!chunk.seq) {
        if (!spareBuffers.empty()) {
            chunk.seq = spareBuffers.back();
            spareBuffers.pop_back();
            chunk.seq->clear();
        } else {
            chunk.seq = new stringbuffer(128);
        }
    }
    return chunk.seq;
}

void SeqRegions::addWindow(int seqId, int lBound, int uBound) {
    SAFE_ASSERT(!locked);
    chunks.push_back(SeqChunk{seqId, lBound, uBound, nullptr, false});
}

void SeqRegions::MergeSubSeqs() {
    if (chunks.size() < 2) return;
    std::sort(chunks.begin(), chunks.end(), sortSeqChunksFn);
    size_t i = 0;
    for (size_t j = 1; j < chunks.size(); j++) {
        SeqChunk& a = chunks[i];
        SeqChunk& b = chunks[j];
        if (b.seqId != a.seqId) {
            i = j;
        } else if (b.uBound <= a.uBound) {
            b.seqId = SeqChunk::REMOVED;
        } else if (b.lBound > a.uBound + 1) {
            i = j;
        } else {
            if (a.filled && b.filled && a.seq && b.seq) {
                // Offset in b's text of the first base past a: with a = [10,20] and b = [15,30],
                // from = 6, so bases 21..30 are appended.
                const int from = a.uBound - b.lBound + 1;
                if (from < b.seq->getLen()) a.seq->append(b.seq->getText() + from, b.seq->getLen() - from);
                _spare(b);
            }
            a.uBound = b.uBound;
            b.seqId = SeqChunk::REMOVED;
        }
    }
    // Resorting sends REMOVED chunks to the tail, which the loop below trims; this relies on
    // REMOVED ordering after every real id.
    std::sort(chunks.begin(), chunks.end(), sortSeqChunksFn);
    size_t kept = chunks.size();
    while (kept > 0 && chunks[kept - 1].seqId == SeqChunk::REMOVED) {
        _spare(chunks[kept - 1]);
        kept--;
    }
    chunks.resize(kept);
    locked = true;
}

stringbuffer* SeqRegions::getSeq(int seqId, int lBound, int uBound, SeqBounds& bounds) {
    int lo = 0, hi = (int)chunks.size() - 1;
    // Equal ids move hi down to mid, so lo ends at or before the first chunk of seqId, and the
    // scan below finishes the search.
    while (hi - lo > 2) {
        const int mid = (lo + hi) / 2;
        if (chunks[mid].seqId < seqId) lo = mid + 1;
        else if (chunks[mid].seqId == seqId) hi = mid;
        else hi = mid - 1;
    }
    for (size_t k = (size_t)lo; k < chunks.size() && chunks[k].seqId <= seqId; k++) {
        SeqChunk& c = chunks[k];
        // The first window overlapping the request in any way is returned, not necessarily one
        // containing it.
        if (c.seqId != seqId || c.uBound < lBound || c.lBound > uBound) continue;
        bounds.seqId = seqId;
        bounds.lBound = c.lBound;
        bounds.uBound = c.uBound;
        // A window a fill could not serve may still hold a buffer: the
        // flag, not the buffer, says whether its text is there.
        if (!c.filled || !c.seq)
            fatal("A requested sequence region was provided but never filled.\nRequested: subjId=%d, lBound=%d, "
                  "uBound=%d\n",
                  seqId, lBound, uBound);
        cursor = &c;
        return c.seq;
    }
    fatal("A sequence region was requested but never provided.\nRequested: subjId=%d, lBound=%d, uBound=%d\n",
          seqId, lBound, uBound);
    return nullptr;
}

void SeqRegions::getIds(std::vector<int>& ids) const {
    ids.clear();
    // Chunks are sorted by id after MergeSubSeqs, so skipping repeats of the last id lists each id
    // once.
    for (const SeqChunk& c : chunks)
        if (ids.empty() || ids.back() != c.seqId) ids.push_back(c.seqId);
}

void SeqRegions::clear() {
    for (SeqChunk& c : chunks) _spare(c);
    chunks.clear();
    cursor = nullptr;
    locked = false;
}
