/*
 * Runs the clustering pass on a pool of threads. doCluster queues every read id to the workers,
 * each running its own ClusterCounter and sending the read's pairs to a single consumer thread,
 * which applies them through applyPairs and doJoin. Meanwhile the main thread gathers finished ids
 * and feeds the skip thread the growing run of finished reads, so it can move seed-table spans
 * past them. When realPercent is set and neither recordSimilarities nor faster is, the consumer
 * also mirrors each union into sharedSets, an atomic parent array that workers read through
 * setRoot.
 */
#include "ThreadedClusterer.h"

#include <unistd.h>

#include <memory>

#include "ClassRecords.h"
#include "ClusterContext.h"
#include "ClusterCounter.h"
#include "Failure.h"
#include "Logger.h"
#include "ReadWindow.h"
#include "SeqCache.h"
#include "SmallSeedTable.h"
#include "Thread.h"
#include "ThreadQueue.h"
#include "stringbuffer.h"

namespace {

typedef ThreadedClusterer::FoundPairs FoundPairs;

// A worker takes ids until a -1 arrives and runs its counter on each. Swapping with fresh empty
// lists moves the results out and leaves the counter's lists empty for the next read.
class ClusterThread : public Thread {
public:
    ClusterThread(ThreadedClusterer* c, ClusterCounter* k, ThreadQueue<int>* work, ThreadQueue<FoundPairs*>* found,
                  ThreadQueue<int>* done)
        : clusterer(c), counter(k), workQueue(work), foundQueue(found), doneQueue(done) {}

    void run() override {
        int id = 0;
        while (workQueue->get(id) && id != -1) {
            counter->doCluster(id);
            FoundPairs* found = new FoundPairs{id, Joins(), {}};
            // Study records of a single-link run are not passed on.
            if (clusterer->recordSimilarities)
                found->completeJoins.swap(counter->completeJoins);
            else
                found->joins.swap(counter->joins);
            // A read's pairs are queued before the read is reported done.
            if (!foundQueue->put(found)) delete found;
            doneQueue->put(id);
        }
    }

private:
    ThreadedClusterer* clusterer;
    ClusterCounter* counter;
    ThreadQueue<int>* workQueue;
    ThreadQueue<FoundPairs*>* foundQueue;
    ThreadQueue<int>* doneQueue;
};

// Receives read ids in increasing order from the main thread and trims the spans behind each one.
class ClusterSkipThread : public Thread {
public:
    ClusterSkipThread(ThreadedClusterer* c, ThreadQueue<int>* skip) : clusterer(c), skipQueue(skip) {}
    void run() override {
        int id = 0;
        while (skipQueue->get(id) && id != -1)
            if (clusterer->useSkipThread) clusterer->skipSeeds(id);
    }

private:
    ThreadedClusterer* clusterer;
    ThreadQueue<int>* skipQueue;
};

// The one consumer: holds back pairs of reads that finished early and
// applies every read's pairs in read-id order; a null item ends it.
class ClusterJoinThread : public Thread {
public:
    ClusterJoinThread(ThreadedClusterer* c, ThreadQueue<FoundPairs*>* found) : clusterer(c), foundQueue(found) {}
    void run() override {
        // waiting is indexed by read id, and next is the lowest id not yet applied. Example: if 2
        // arrives, then 0, then 1, read 2 waits, 0 is applied and the loop stops at 1. When 1
        // arrives, 1 and 2 are applied together.
        std::vector<FoundPairs*> waiting((size_t)clusterer->numSeqs, nullptr);
        int next = 0;
        FoundPairs* found = nullptr;
        while (foundQueue->get(found) && found != nullptr) {
            waiting[found->query] = found;
            while (next < clusterer->numSeqs && waiting[next] != nullptr) {
                clusterer->applyPairs(*waiting[next]);
                delete waiting[next];
                waiting[next++] = nullptr;
            }
        }
        // Every id was queued once and answered once, so by the end marker every read's pairs were
        // applied.
        SAFE_ASSERT(next == clusterer->numSeqs);
    }

private:
    ThreadedClusterer* clusterer;
    ThreadQueue<FoundPairs*>* foundQueue;
};

// numCPU 0 means every online processor. Any result below 1, including sysconf's -1 on failure,
// gives one worker.
int workerCount(const ClusterContext* context) {
    int n = context->numCPU;
    if (n == 0) n = (int)sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1 : n;
}

}  // namespace

ThreadedClusterer::ThreadedClusterer(SeqCache* seqCache, ClusterContext* context)
    : JoinFinder(seqCache, context), useSkipThread(!context->faster) {
    // Counters leave spans alone (the skip thread trims them) and absorb
    // every accepted partner under -faster.
    trimSpans = false;
    markAccepted = faster;
}

// Workers call this while the consumer writes. Acquire loads see the links the consumer published,
// and nothing is compressed here. A root read here may be changed by a later union.
int ThreadedClusterer::setRoot(int read) const {
    if (!sharedSets) return read;
    // Every entry points at an ancestor, so the walk ends at a root.
    int32_t x = read;
    for (int32_t up; (up = sharedSets[x].load(std::memory_order_acquire)) != x;) x = up;
    return x;
}

// Only the consumer calls this. It finds the root, then points each entry on the path straight at
// it: with 3→2→1 and 1 a root, 3 and 2 both become 1. Relaxed loads suffice because this thread
// wrote every entry, and release stores publish them to setRoot.
int32_t ThreadedClusterer::_linkRoot(int32_t x) {
    int32_t root = x;
    for (int32_t up; (up = sharedSets[root].load(std::memory_order_relaxed)) != root;) root = up;
    while (x != root) {
        const int32_t next = sharedSets[x].load(std::memory_order_relaxed);
        sharedSets[x].store(root, std::memory_order_release);
        x = next;
    }
    return root;
}

ClusterCounter* ThreadedClusterer::newCounter() { return JoinFinder::newCounter(context->fast); }

void ThreadedClusterer::buildSeedTable() { setUpSeedTable(); }

void ThreadedClusterer::applyPairs(const FoundPairs& found) {
    for (const Join& join : found.joins) doJoin((int)join.first, (int)join.second);
    if (!found.completeJoins.empty()) {
        completeJoins.insert(completeJoins.end(), found.completeJoins.begin(), found.completeJoins.end());
        // Only this thread writes the count; the watching thread reads it.
        const size_t pairs = recordedReadPairs(windows, found.completeJoins);
        recordedPairs.store(recordedPairs.load(std::memory_order_relaxed) + pairs, std::memory_order_relaxed);
    }
}

// A pair already in one set is neither recorded nor linked. Linking a's root under b's root
// follows UnionFind's rule, so both structures name the same root.
void ThreadedClusterer::doJoin(int a, int b) {
    if (!unionFind.unite((unsigned int)a, (unsigned int)b)) return;
    joins.push_back({(unsigned int)a, (unsigned int)b});
    if (sharedSets) sharedSets[_linkRoot(a)].store(_linkRoot(b), std::memory_order_release);
}

// Runs on the skip thread only, so skipBases, skipKmers and skipValid are its own scratch. An
// unseeded read, or one cutToWindow refuses, changes nothing.
void ThreadedClusterer::skipSeeds(int seqId) {
    if (!seeded[seqId]) return;
    if (skipBases == nullptr) skipBases = new stringbuffer(10000);
    seqCache->getSeqBases(seqId, *skipBases);
    const char* text = skipBases->getText();
    int len = skipBases->getLen();
    if (!cutToWindow(context, text, len)) return;
    skipValid.clear();
    getSeeds(skipKmers, skipValid, text, len, kmerStep);
    const int32_t* reads = smallSeedTable->seedReads.data();
    for (size_t j = 0; j < skipKmers.size(); ++j) {
        // One thread trims behind all workers: start the next lookups early.
        if (j + 4 < skipKmers.size()) smallSeedTable->prefetchSpan(skipKmers[j + 4]);
        if (!skipValid[j]) continue;
        SmallSeedTable::Span& span = smallSeedTable->seedSpan(skipKmers[j]);
        // The scan stops at the first entry of a later read, so only a leading run of entries up
        // to seqId is passed. Example: span reads 3, 5, 9 with seqId 5 moves first two places,
        // onto the 9.
        const unsigned long long start = span.first.load(std::memory_order_relaxed);
        unsigned long long e = start;
        while (e < span.second && reads[e] <= seqId) ++e;
        if (e != start) span.first.store(e, std::memory_order_relaxed);
    }
}

void ThreadedClusterer::doCluster() {
    ThreadQueue<int> workQueue, doneQueue, skipQueue;
    ThreadQueue<FoundPairs*> foundQueue;
    const int n = workerCount(context);
    Logger* log = context->logger;
    log->print("Processing reads...\n");

    // Made once the seed table's set-up has freed its keys, below its peak.
    if (context->realPercent != 0 && !recordSimilarities && !faster) {
        // Each read starts as its own root.
        sharedSets.reset(new std::atomic<int32_t>[(size_t)numSeqs]);
        for (int i = 0; i < numSeqs; ++i) sharedSets[i].store(i, std::memory_order_relaxed);
    }
    std::vector<std::unique_ptr<ClusterCounter> > counters;
    std::vector<std::unique_ptr<ClusterThread> > workers;
    for (int i = 0; i < n; ++i) {
        counters.emplace_back(newCounter());
        workers.emplace_back(new ClusterThread(this, counters.back().get(), &workQueue, &foundQueue, &doneQueue));
        if (workers.back()->start() != 0) die("Error:  Unable to start a clustering thread.\n");
    }
    std::unique_ptr<ClusterSkipThread> skipper;
    if (useSkipThread) {
        skipper.reset(new ClusterSkipThread(this, &skipQueue));
        if (skipper->start() != 0) die("Error:  Unable to start a clustering thread.\n");
    }
    ClusterJoinThread consumer(this, &foundQueue);
    if (consumer.start() != 0) die("Error:  Unable to start a clustering thread.\n");

    std::vector<unsigned char> done((size_t)numSeqs, 0);
    // All ids go in before the sentinels, one -1 per worker, so each worker stops only after the
    // ids are drained.
    for (int i = 0; i < numSeqs; ++i) workQueue.put(i);
    for (int i = 0; i < n; ++i) workQueue.put(-1);

    auto progress = [&](int next, const char* end) {
        if (recordSimilarities)
            log->print("\r  -> %d of %d reads, %zu joins%s", next, numSeqs,
                       recordedPairs.load(std::memory_order_relaxed), end);
        else
            log->print("\r  -> %d of %d reads, %d clusters%s", next, numSeqs, unionFind.getCount(), end);
    };
    int next = 0, printed = 0;
    std::vector<int> finished;
    for (;;) {
        while (next < numSeqs && done[next]) skipQueue.put(next++);
        if (next == numSeqs) break;
        finished.clear();
        // Waits for the next batch of finished ids.
        doneQueue.get(finished);
        for (const int id : finished) done[id] = 1;
        // At most one progress line per batch.
        if (next > printed) {
            progress(next, "");
            ++printed;
        }
    }

    // Workers must be joined before the null end marker is queued. Each worker queues its pairs
    // before stopping, so none can arrive after the marker and stay unapplied.
    for (auto& worker : workers) worker->join();
    workers.clear();
    if (skipper) {
        skipQueue.put(-1);
        skipper->join();
    }
    foundQueue.put(nullptr);
    consumer.join();
    // The final line follows the consumer, so it shows the finished sets.
    progress(next, "\n");

    // With every thread stopped, the seed table, sharedSets and the skip thread's buffer have no
    // readers left.
    workQueue.close();
    foundQueue.close();
    doneQueue.close();
    skipQueue.close();
    freeSeedTable();
    sharedSets.reset();
    delete skipBases;
    skipBases = nullptr;
}
