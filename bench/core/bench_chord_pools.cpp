// Chord-model pools: node handles and difference slots allocated and freed
// in bulk on one thread and on several, with frees crossing threads.
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "ChordNode.h"
#include "threadstatic.h"

#include "BenchSupport.h"

namespace {

using bench::now;
using bench::peakKb;

// Each round allocates `batch` nodes, gives each `diffs` differences, then
// frees them: the nodes of odd rounds by the next thread over, so handles
// and slots migrate between threads' lists.
void worker(int rounds, int batch, int diffs, std::vector<ChordNodePtr>* mine, std::vector<ChordNodePtr>* fromNeighbour) {
    std::vector<std::pair<int, char> > d;
    for (int i = 0; i < diffs; i++) d.push_back(std::make_pair(i * 3, "ACGT-"[i % 5]));
    for (int r = 0; r < rounds; r++) {
        for (int i = 0; i < batch; i++) {
            ChordNodePtr cn = ChordNode::newNode();
            cn->setChordLength(999);
            cn->setDiffs(d);
            mine->push_back(cn);
        }
        for (ChordNodePtr cn : *mine) ChordNode::deleteNode(cn);
        mine->clear();
        if (fromNeighbour) {
            for (ChordNodePtr cn : *fromNeighbour) ChordNode::deleteNode(cn);
            fromNeighbour->clear();
        }
    }
}

void run(int threads, long totalNodes, int diffs) {
    const int batch = 20000;
    const int rounds = (int)(totalNodes / threads / batch);
    std::vector<std::vector<ChordNodePtr> > lists(threads);
    for (auto& l : lists) l.reserve(batch);
    const double start = now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) pool.emplace_back(worker, rounds, batch, diffs, &lists[t], nullptr);
    for (auto& th : pool) th.join();
    const double secs = now() - start;
    const double ops = 2.0 * rounds * batch * threads;  // allocate + free
    printf("%2d thread(s), %4d diffs/node: %6.1f M node ops/s  (%ld nodes in %.2f s)  peak %ld MB\n", threads, diffs,
           ops / secs / 1e6, (long)rounds * batch * threads, secs, peakKb() / 1024);
}

// Cross-thread frees: thread t frees what thread t-1 allocated.
void runCrossing(int threads, long totalNodes) {
    const int batch = 20000;
    const int rounds = (int)(totalNodes / threads / batch);
    std::vector<std::vector<ChordNodePtr> > handoff(threads);
    const double start = now();
    for (int r = 0; r < rounds; r++) {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; t++) {
            pool.emplace_back([&, t] {
                std::vector<ChordNodePtr>& prev = handoff[(t + threads - 1) % threads];
                for (ChordNodePtr cn : prev) ChordNode::deleteNode(cn);
                prev.clear();
            });
        }
        for (auto& th : pool) th.join();
        pool.clear();
        for (int t = 0; t < threads; t++) {
            pool.emplace_back([&, t] {
                for (int i = 0; i < batch; i++) {
                    ChordNodePtr cn = ChordNode::newNode();
                    cn->setChordLength(100);
                    cn->setDiffs({{1, 'A'}, {5, 'C'}, {9, '-'}});
                    handoff[t].push_back(cn);
                }
            });
        }
        for (auto& th : pool) th.join();
    }
    const double secs = now() - start;
    printf("%2d thread(s), crossing frees: %6.1f M node ops/s  peak %ld MB\n", threads, 2.0 * rounds * batch * threads / secs / 1e6,
           peakKb() / 1024);
}

// Per-thread lookups by the thread that registered last, behind 32 others:
// the case a linear walk would make slowest.
void runLookups() {
    threadstatic<long> ts;
    std::vector<std::thread> others;
    for (int t = 0; t < 32; t++) others.emplace_back([&ts] { *ts = 1; });
    for (auto& th : others) th.join();
    const long n = 200000000;
    const double start = now();
    long sum = 0;
    for (long i = 0; i < n; i++) sum += ++*ts;
    const double secs = now() - start;
    printf("threadstatic lookups behind 32 threads: %.2f ns each (%ld)\n", secs / n * 1e9, sum & 1);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? atoi(argv[1]) : 4;
    const long total = 40000000;
    run(1, total, 2);
    run(1, total, 8);
    run(1, total / 4, 40);
    run(n, total, 2);
    run(n, total, 8);
    run(n, total / 4, 40);
    runCrossing(n, total / 4);
    runLookups();
    return 0;
}
