// Seeded extension throughput: findAlignDiff from a mid-read seed in both
// directions over 400-base read pairs with about 3 % differences, on one
// thread and on several at once, and the banded realignment of the result.
// Also counts heap allocations made inside the timed loops (none expected
// once each thread's record has grown its rows).
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "DiffUtil.h"

#include "AllocationCounter.h"
#include "BenchSupport.h"

namespace {

using bench::now;
using bench::peakKb;
std::atomic<long>& allocations = bench::allocationCount;

const int READ_LEN = 400;
const int PAIRS = 2000;

unsigned nextRand(unsigned& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
}

struct ReadPair {
    std::string a, b;
    int seedA, seedB;
};

// b is a copy of a with about 3 % substitutions and single-base indels; the
// seed is a mid-read base left unedited.
std::vector<ReadPair> makePairs(unsigned seed) {
    std::vector<ReadPair> pairs(PAIRS);
    for (ReadPair& p : pairs) {
        for (int i = 0; i < READ_LEN; i++) p.a += "ACGT"[nextRand(seed) & 3];
        p.seedA = READ_LEN / 2 + 1;
        for (int i = 0; i < READ_LEN; i++) {
            bool edit = i + 1 != p.seedA && nextRand(seed) % 100 < 3;
            if (i + 1 == p.seedA) p.seedB = (int)p.b.size() + 1;
            if (!edit) {
                p.b += p.a[i];
                continue;
            }
            switch (nextRand(seed) % 3) {
            case 0:
                p.b += p.a[i] == 'A' ? 'C' : 'A';
                break;
            case 1:
                p.b += p.a[i];
                p.b += "ACGT"[nextRand(seed) & 3];
                break;
            default:
                break;  // deletion
            }
        }
    }
    return pairs;
}

long extendAll(std::vector<ReadPair>& pairs, DiffAlign& align, int rounds) {
    long ok = 0;
    for (int r = 0; r < rounds; r++)
        for (ReadPair& p : pairs)
            if (DiffUtil::findAlignDiff(&p.a[0], READ_LEN, p.seedA, 0, &p.b[0], (int)p.b.size(), p.seedB, 0, 50, false,
                                        true, &align, 2, -3, 80.0f, 1000))
                ok++;
    return ok;
}

}  // namespace

int main() {
    std::vector<ReadPair> pairs = makePairs(20261212);
    const int rounds = 25;
    const long calls = (long)rounds * PAIRS;

    DiffAlign align;
    extendAll(pairs, align, 1);  // warm-up: the record's rows reach their size
    long before = allocations.load();
    double t0 = now();
    long ok = extendAll(pairs, align, rounds);
    double t1 = now();
    long allocs = allocations.load() - before;
    printf("bench_extension: %d-base read pairs, ~3%% differences, seed mid-read, both directions\n", READ_LEN);
    printf("  1 thread : %ld extensions in %.3f s = %.0f extensions/s (%ld succeeded, %ld allocations)\n", calls,
           t1 - t0, calls / (t1 - t0), ok, allocs);

    const int threads = 4;
    std::vector<std::vector<ReadPair>> copies(threads, pairs);
    std::vector<DiffAlign> aligns(threads);
    for (int t = 0; t < threads; t++) extendAll(copies[t], aligns[t], 1);
    before = allocations.load();
    t0 = now();
    std::vector<std::thread> workers;
    std::atomic<long> okAll(0);
    for (int t = 0; t < threads; t++)
        workers.emplace_back([&, t] { okAll += extendAll(copies[t], aligns[t], rounds); });
    for (auto& w : workers) w.join();
    t1 = now();
    allocs = allocations.load() - before;
    printf("  %d threads: %ld extensions in %.3f s = %.0f extensions/s (%ld succeeded, %ld allocations incl. thread "
           "start)\n",
           threads, calls * threads, t1 - t0, calls * threads / (t1 - t0), okAll.load(), allocs);

    // Banded realignment of each extension's rows.
    DiffUtil util;
    stringbuffer out1, out2;
    t0 = now();
    long cols = 0;
    for (ReadPair& p : pairs) {
        DiffUtil::findAlignDiff(&p.a[0], READ_LEN, p.seedA, 0, &p.b[0], (int)p.b.size(), p.seedB, 0, 50, false, true,
                                &align, 2, -3, 80.0f, 1000);
        cols += util.realign(align.origQalignBuf, align.origSalignBuf, out1, out2);
    }
    t1 = now();
    printf("  realign  : %d alignments in %.3f s = %.0f alignments/s\n", PAIRS, t1 - t0, PAIRS / (t1 - t0));
    printf("  peak memory: %ld KB\n", peakKb());
    return 0;
}
