#include "ClusterCounter.h"

#include <algorithm>

#include "ClusterContext.h"
#include "JoinFinder.h"
#include "ReadWindow.h"
#include "SeqCache.h"
#include "SeqUtil.h"
#include "SmallSeedTable.h"

namespace {

const size_t PREFETCH_AHEAD = 8;

size_t rootSlot(int root, size_t mask) { return ((size_t)(unsigned int)root * 0x9E3779B1u) & mask; }

}  // namespace

// Counting covered bases: a shared seed at query position j adds the bases
// not yet covered by the previous seed shared with that partner. A rule
// holds plain pointers to the counter's arrays, so that the hit loop keeps
// them, and the k-mer length, in registers.
struct ClusterCounter3::Rule {
    Tally* tallies;
    const int32_t* thresholds;
    int kmerLen;
    // True on the partner's first hit.
    bool hit(int r, int j) {
        Tally& t = tallies[r];
        const int d = j - t.lastPos;
        t.lastPos = j;
        if (d < kmerLen) {
            t.count += d;
            return false;
        }
        t.count += kmerLen;
        return t.count == kmerLen;
    }
    int count(int r) const { return tallies[r].count; }
    int threshold(int id) const { return thresholds[id]; }
    int denominator(int id, int windowLength) const {
        (void)id;
        return windowLength;
    }
    void reset(int r) { tallies[r] = Tally{0, -2 * kmerLen}; }
};

struct ClusterCounter8::Rule {
    int* counts;
    const int32_t* thresholds;
    const int32_t* numSeeds;
    bool hit(int r, int) { return ++counts[r] == 1; }
    int count(int r) const { return counts[r]; }
    int threshold(int id) const { return thresholds[id]; }
    int denominator(int id, int) const { return numSeeds[id]; }
    void reset(int r) { counts[r] = 0; }
};

ClusterCounter::ClusterCounter(JoinFinder* f)
    : finder(f),
      numSeqs(f->numSeqs),
      kmerLen(f->kmerLen),
      editDist(f->seqCache, f->context),
      editPct(f->context->realPercent) {
    joins.reserve(100);
}

template <class Rule>
void ClusterCounter::matchQuery(int q, Rule rule) {
    joins.clear();
    completeJoins.clear();
    const JoinFinder& f = *finder;
    // A class's copies join its first read whatever their seeds, also one
    // that is absorbed (-faster) or too short to search.
    if (f.windows.nextCopy(q) != -1) _addCopyPairs(q);
    if (f.excluded[q].load(std::memory_order_relaxed) || f.seqLength[q] < kmerLen) return;
    // At -pct 100 without -real only identical windows join: nothing to search.
    if (f.identicalOnly && !f.study) return;

    f.seqCache->getSeqBases(q, bases);
    const char* text = bases.getText();
    int len = bases.getLen();
    cutToWindow(f.context, text, len);  // always inside: shorter reads are excluded
    const char* const window = text;

    // In single link, a candidate already in the query's set is joined or
    // not without changing anything, so its distance is skipped; not where
    // every accepted pair counts (-faster absorbs accepted partners).
    const bool skipJoined =
        editPct != 0 && !f.recordSimilarities && !f.study && !f.markAccepted && f.context->debugMode != 47;
    const bool study = f.study;
    const bool recordSimilarities = f.recordSimilarities;
    const bool markAccepted = f.markAccepted;
    const bool trimSpans = f.trimSpans;
    const int32_t* const seqLength = f.seqLength.data();

    SmallSeedTable& table = *f.smallSeedTable;
    const int32_t* const reads = table.seedReads.data();
    for (int pass = 0; pass < (f.reverseMatches ? 2 : 1); ++pass) {
        if (pass == 1) {
            reversed.clear();
            reversed.append(text, len);
            SeqUtil::revcomplement(reversed);
            text = reversed.getText();
        }
        const int queryRoot = skipJoined ? f.setRoot(q) : q;
        candidates.clear();
        kmerValid.clear();
        f.getSeeds(readKmers, kmerValid, text, len, 1);
        // Span lookups and span entries miss the cache: every span is
        // looked up first, loads started a few k-mers ahead, then walked
        // with its entries loading ahead likewise.
        const size_t numKmers = readKmers.size();
        if (querySpans.size() < numKmers) querySpans.resize(numKmers);
        SmallSeedTable::Span** const spans = querySpans.data();
        const unsigned long long* const kmers = readKmers.data();
        const unsigned char* const valid = kmerValid.data();
        for (size_t j = 0; j < numKmers; ++j) {
            if (j + PREFETCH_AHEAD < numKmers) table.prefetchSpan(kmers[j + PREFETCH_AHEAD]);
            spans[j] = valid[j] ? &table.seedSpan(kmers[j]) : nullptr;
        }
        for (size_t j = 0; j < numKmers; ++j) {
            if (j + PREFETCH_AHEAD < numKmers && spans[j + PREFETCH_AHEAD] != nullptr)
                __builtin_prefetch(reads + spans[j + PREFETCH_AHEAD]->first.load(std::memory_order_relaxed));
            SmallSeedTable::Span* span = spans[j];
            if (span == nullptr) continue;
            const unsigned long long start = span->first.load(std::memory_order_relaxed);
            const unsigned long long end = span->second;
            unsigned long long e = start;
            while (e < end && reads[e] <= q) ++e;
            if (trimSpans && e != start) span->first.store(e, std::memory_order_relaxed);
            // push_back is given the entry where it lies: a local copy would
            // be stored to memory on every hit.
            for (const int32_t *p = reads + e, *pastEnd = reads + end; p != pastEnd; ++p)
                if (rule.hit(*p, (int)j)) candidates.push_back(*p);
        }

        for (const int r : candidates) {
            // The longer read decides threshold and denominator.
            const bool queryDecides = seqLength[r] < len;
            const int decider = queryDecides ? q : r;
            const int threshold = rule.threshold(decider);
            const int denominator = rule.denominator(decider, queryDecides ? len : seqLength[r]);
            const int count = rule.count(r);
            rule.reset(r);
            if (study) {
                _addRecordBetweenClasses(q, r, (float)count / (float)denominator);
                continue;
            }
            if (count < threshold) continue;
            float similarity = (float)count / (float)denominator;
            if (editPct != 0) {
                int root = r;
                if (skipJoined) {
                    root = f.setRoot(r);
                    if (root == queryRoot || _rootJoined(root)) continue;
                }
                // Single link needs only the test; scored pairs keep their exact similarity.
                if (!editDist.reachesPercent(window, len, (unsigned int)r, editPct,
                                             recordSimilarities ? &similarity : nullptr))
                    continue;
                if (skipJoined) _addJoinedRoot(root);
            }
            if (recordSimilarities)
                _addRecordBetweenClasses(q, r, similarity);
            else
                joins.push_back({(unsigned int)q, (unsigned int)r});
            if (markAccepted) f.excluded[r].store(1, std::memory_order_relaxed);
        }
    }
    _clearJoinedRoots();
}

void ClusterCounter::_addCopyPairs(int q) {
    const IdenticalWindows& w = finder->windows;
    if (w.isCopy(q)) return;
    // Single link needs each copy joined to the first read; records list
    // the class's pairs at similarity 1 as one record.
    if (!finder->recordSimilarities && !finder->study) {
        for (int c = w.nextCopy(q); c != -1; c = w.nextCopy(c)) joins.push_back({(unsigned int)q, (unsigned int)c});
        return;
    }
    completeJoins.push_back({(unsigned int)q, (unsigned int)q, 1.0f});
}

void ClusterCounter::_addRecordBetweenClasses(int q, int r, float similarity) {
    // Each read of q's class has with each read of r's class the similarity
    // of the two first reads: one record between the classes stands for them.
    completeJoins.push_back({(unsigned int)q, (unsigned int)r, similarity});
}

bool ClusterCounter::_rootJoined(int root) const {
    if (usedSlots.empty()) return false;
    const size_t mask = rootSlots.size() - 1;
    for (size_t i = rootSlot(root, mask);; i = (i + 1) & mask) {
        if (rootSlots[i] == root) return true;
        if (rootSlots[i] == -1) return false;
    }
}

void ClusterCounter::_addJoinedRoot(int root) {
    if (_rootJoined(root)) return;
    if (2 * (usedSlots.size() + 1) > rootSlots.size()) {
        std::vector<int> roots;
        for (const size_t slot : usedSlots) roots.push_back(rootSlots[slot]);
        rootSlots.assign(std::max((size_t)64, 2 * rootSlots.size()), -1);
        usedSlots.clear();
        for (const int r : roots) _addJoinedRoot(r);
    }
    const size_t mask = rootSlots.size() - 1;
    size_t i = rootSlot(root, mask);
    while (rootSlots[i] != -1) i = (i + 1) & mask;
    rootSlots[i] = root;
    usedSlots.push_back(i);
}

void ClusterCounter::_clearJoinedRoots() {
    for (const size_t slot : usedSlots) rootSlots[slot] = -1;
    usedSlots.clear();
}

ClusterCounter3::ClusterCounter3(JoinFinder* f)
    : ClusterCounter(f), tallies((size_t)f->numSeqs, Tally{0, -2 * f->kmerLen}) {}

void ClusterCounter3::doCluster(int seqId) {
    matchQuery(seqId, Rule{tallies.data(), finder->baseThreshold.data(), kmerLen});
}

ClusterCounter8::ClusterCounter8(JoinFinder* f) : ClusterCounter(f), counts((size_t)f->numSeqs, 0) {}

void ClusterCounter8::doCluster(int seqId) {
    matchQuery(seqId, Rule{counts.data(), finder->seedThreshold.data(), finder->numSeeds.data()});
}
