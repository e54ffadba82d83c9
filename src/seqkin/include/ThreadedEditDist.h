// Edit-distance similarities of a list of read pairs, filled in place by a
// pool of calculator threads. Records travel by address and are never
// copied; each calculator owns its rows. The similarity is that of
// NonthreadedEditDist, so a read paired with itself gets 1.
#pragma once

#include <unistd.h>

#include <memory>
#include <vector>

#include "ClusterContext.h"
#include "Failure.h"
#include "JoinRecords.h"
#include "Logger.h"
#include "NonthreadedEditDist.h"
#include "SeqCache.h"
#include "Thread.h"
#include "ThreadQueue.h"

// The two read ids and the similarity of each kind of record.
inline unsigned int firstReadOf(const CompleteJoin<float>& r) { return r.first; }
inline unsigned int secondReadOf(const CompleteJoin<float>& r) { return r.second; }
inline float& similarityOf(CompleteJoin<float>& r) { return r.similarity; }
inline unsigned int firstReadOf(const EditMatch& r) { return r.first.first; }
inline unsigned int secondReadOf(const EditMatch& r) { return r.first.second; }
inline float& similarityOf(EditMatch& r) { return r.second; }

template <class Record, class Veclike>
class ThreadedEditDist;

// One calculator: takes record addresses until the null end marker.
template <class Record, class Veclike>
class CalcThread : public Thread {
public:
    CalcThread(ThreadedEditDist<Record, Veclike>* o, ThreadQueue<Record*>* work, ThreadQueue<Record*>* result)
        : owner(o), editDist(o->seqCache, o->context), workQueue(work), resultQueue(result) {}

    void run() override {
        Record* record = nullptr;
        while (workQueue->get(record) && record != nullptr) {
            similarityOf(*record) = editDist.getEditSimilarity(firstReadOf(*record), secondReadOf(*record));
            resultQueue->put(record);
        }
    }

private:
    ThreadedEditDist<Record, Veclike>* owner;
    NonthreadedEditDist editDist;
    ThreadQueue<Record*>* workQueue;
    ThreadQueue<Record*>* resultQueue;
};

template <class Record, class Veclike>
class ThreadedEditDist {
public:
    ThreadedEditDist(SeqCache* cache, ClusterContext* ctx, bool reverse, int n)
        : seqCache(cache), context(ctx), reverseMatches(reverse), numSeqs(n) {}

    // Sets every record's similarity; returns when all are computed.
    void calcMatchSimilarities(Veclike& records) {
        ThreadQueue<Record*> workQueue, resultQueue;
        int n = context->numCPU;
        if (n == 0) n = (int)sysconf(_SC_NPROCESSORS_ONLN);
        if (n < 1) n = 1;
        std::vector<std::unique_ptr<CalcThread<Record, Veclike> > > calculators;
        for (int i = 0; i < n; ++i) {
            calculators.emplace_back(new CalcThread<Record, Veclike>(this, &workQueue, &resultQueue));
            if (calculators.back()->start() != 0) die("Error:  Unable to start an edit distance thread.\n");
        }
        for (Record& record : records) {
            similarityOf(record) = -1.0f;
            workQueue.put(&record);
        }
        const int expected = (int)records.size();
        for (int i = 0; i < n; ++i) workQueue.put(nullptr);

        Logger* log = context->logger;
        int done = 0, nextReport = 0;
        std::vector<Record*> finished;
        while (done < expected) {
            finished.clear();
            resultQueue.get(finished);
            done += (int)finished.size();
            if (done == expected) break;
            if (done > nextReport) {
                log->print("\r  -> %d of %d distances", done, expected);
                nextReport += 10000;
            }
        }
        log->print("\r  -> %d of %d distances\n", done, expected);
        for (auto& calculator : calculators) calculator->join();
        for (Record& record : records)
            if (similarityOf(record) == -1.0f)
                log->print("Undone: %d %d (%s %s)\n", (int)firstReadOf(record), (int)secondReadOf(record),
                           seqCache->getAccno((int)firstReadOf(record)),
                           seqCache->getAccno((int)secondReadOf(record)));
        workQueue.close();
        resultQueue.close();
    }

    SeqCache* seqCache;
    ClusterContext* context;
    bool reverseMatches;
    int numSeqs;
};
