// Rescoring speed: synthetic reads of every flow class through the four
// generated tables; prints bases per second, allocations in steady state and
// peak memory.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "QualTableModel.h"
#include "QualValProxy.h"

namespace {
// Counts every call of the replaced global operator new. Array new's default form also calls it.
size_t allocations = 0;
}

void* operator new(size_t n)
{
    ++allocations;
    // A request of 0 bytes asks malloc for 1, so a null result means only out of memory.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Both delete forms free with free, matching the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

struct Read {
    int numFlows;
    std::vector<int> flowgram, flowIndex;
    std::string bases;
    std::vector<unsigned char> quals;
};

// Linear congruential steps drive each flow. About one flow in three gets a homopolymer of 1 to 3
// bases. Noise of -20..20 is added, plus a drift of f / 50, and negatives are clamped to 0.
Read makeRead(unsigned& seed, int numFlows)
{
    Read r;
    r.numFlows = numFlows;
    const char order[] = "TACG";
    for (int f = 0; f < numFlows; ++f) {
        seed = seed * 1103515245u + 12345u;
        int hp = (seed >> 16) % 3 == 0 ? int(seed >> 20) % 3 + 1 : 0;
        int signal = hp * 100 + int(seed >> 8) % 41 - 20 + f / 50;
        if (signal < 0)
            signal = 0;
        r.flowgram.push_back(signal);
        // (signal + 50) / 100 rounds to the nearest hundred: 249 gives 2 bases and 250 gives 3.
        // Each base records its 1-based flow number.
        for (int b = 0; b < (signal + 50) / 100; ++b) {
            r.bases += order[f % 4];
            r.flowIndex.push_back(f + 1);
        }
    }
    // A read whose flows all round to zero still gets one base at flow 1, so no read is empty.
    if (r.bases.empty()) {
        r.bases = "A";
        r.flowIndex.push_back(1);
    }
    r.quals.assign(r.bases.size(), 30);
    return r;
}

long peakKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return atol(line.c_str() + 6);
    return -1;
}

}  // namespace

int main()
{
    char dir[] = "/tmp/bench_qualrescore.XXXXXX";
    if (!mkdtemp(dir)) {
        perror("mkdtemp");
        return 1;
    }
    std::vector<std::string> paths;
    for (const QualTableSpec& spec : qualTableSpecs()) {
        paths.push_back(std::string(dir) + "/qualityScoreLookup_" + spec.word + ".dat");
        // Each ofstream closes at the end of its loop body, so every table is flushed before the
        // files are loaded.
        std::ofstream out(paths.back().c_str(), std::ios::binary);
        writeQualTable(spec, out);
    }
    auto t0 = std::chrono::steady_clock::now();
    // The first four table files are passed in spec order.
    if (qualCreateProxy2(paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str()) != 0) {
        fprintf(stderr, "could not load the tables\n");
        return 1;
    }
    double loadSec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    // 6,000 reads over the four flow classes (about 4 million bases).
    const int flowCounts[] = {200, 400, 800, 1600};
    std::vector<Read> reads;
    unsigned seed = 2024;
    uint64_t totalBases = 0;
    for (int i = 0; i < 6000; ++i) {
        // i % 4 cycles the flow counts, giving 1500 reads of each class.
        reads.push_back(makeRead(seed, flowCounts[i % 4]));
        totalBases += reads.back().bases.size();
    }
    // One warm-up pass grows the proxy's buffers to the longest read.
    for (Read& r : reads)
        qualRescoreRead(r.numFlows, int(r.bases.size()), r.bases.data(), r.quals.data(), r.flowgram.data(),
                        r.flowIndex.data());

    const int passes = 3;
    // The count is taken after the warm-up, so only the timed passes add to steadyAllocs.
    size_t before = allocations;
    t0 = std::chrono::steady_clock::now();
    uint64_t checksum = 0;
    for (int pass = 0; pass < passes; ++pass)
        for (Read& r : reads) {
            qualRescoreRead(r.numFlows, int(r.bases.size()), r.bases.data(), r.quals.data(), r.flowgram.data(),
                            r.flowIndex.data());
            // The middle quality of each read feeds the checksum, so every rescored result is
            // read.
            checksum += r.quals[r.quals.size() / 2];
        }
    double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    size_t steadyAllocs = allocations - before;

    uint64_t bases = totalBases * passes;
    printf("tables loaded in %.3f s (4 tables)\n", loadSec);
    printf("rescored %llu bases in %zu reads x %d passes: %.3f s, %.0f bases/s (checksum %llu)\n",
           (unsigned long long)bases, reads.size(), passes, sec, double(bases) / sec, (unsigned long long)checksum);
    printf("allocations in steady state: %zu\n", steadyAllocs);
    printf("peak memory: %ld kB\n", peakKb());

    qualDeleteProxy();
    for (const std::string& p : paths)
        unlink(p.c_str());
    rmdir(dir);
    // Any allocation in steady state makes the exit status 1, so the benchmark also acts as a
    // check.
    return steadyAllocs == 0 ? 0 : 1;
}
