// Seed table and overlapper throughput: a table over 100,000 reads of 400
// bases (sampled with 1% substitutions from a random genome at 2x coverage,
// half of them reverse-complemented), then one overlap query per read.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchSupport.h"
#include "Context.h"
#include "DiffAlign.h"
#include "Overlapper.h"
#include "SeedTable.h"
#include "SeqCache.h"
#include "SeqUtil.h"

namespace {

// The fixed seed makes the genome, the read positions, the edits and the strands the same on every
// run.
std::mt19937 rng(12345);
unsigned next() { return (unsigned)rng(); }

}  // namespace

int main(int argc, char** argv) {
    const int numReads = argc > 1 ? atoi(argv[1]) : 100000;
    const int readLen = 400;
    // Half a read length of genome per read gives 2x coverage: 100,000 reads * 400 / 2 =
    // 20,000,000 bases.
    const int genomeLen = numReads * readLen / 2;
    std::string genome;
    genome.reserve(genomeLen);
    for (int i = 0; i < genomeLen; i++) genome += "ACGT"[next() & 3];

    char dir[] = "/tmp/bench_seedsXXXXXX";
    if (!mkdtemp(dir)) return 1;
    Context ctx(dir, "assembly", false, true, false);
    SeqCache store(&ctx, false);
    std::vector<std::string> reads(numReads);
    for (int r = 0; r < numReads; r++) {
        // Start positions lie in [0, genomeLen - readLen), so each read fits inside the genome.
        std::string s = genome.substr(next() % (genomeLen - readLen), readLen);
        for (char& c : s)
            if (next() % 100 == 0) c = "ACGT"[next() & 3];
        if (next() & 1) s = SeqUtil::reverseComplement(s);
        reads[r] = s;
        // The store keeps each read's bases under id r, the id that addSeeds and findOverlaps are
        // given below.
        store.setRefBases(r, readLen, s.c_str(), false);
    }

    // Mode 1: 14-base seeds every 8 bases, as the trimming databases use.
    double t0 = bench::now();
    SeedTable table(numReads, readLen, &ctx, 1, false, 0);
    stringbuffer text;
    for (int r = 0; r < numReads; r++) {
        text.clear();
        text.append(reads[r].c_str(), readLen);
        table.addSeeds(r, text, 1, 0, false, nullptr);
    }
    const double added = bench::now() - t0;
    t0 = bench::now();
    table.buildTree();
    const double sorted = bench::now() - t0;
    const double seeds = (double)table.getNumSeeds();
    // Bytes per entry are the key, id and position widths added together.
    printf("seeds: %.0f (%d bytes an entry)\n", seeds, table.getKeyWidth() + table.getIdWidth() + table.getPosWidth());
    printf("seed adding: %.2f s, %.2f M seeds/s\n", added, seeds / added / 1e6);
    printf("sorting and index: %.2f s, %.2f M seeds/s\n", sorted, seeds / sorted / 1e6);

    Overlapper ovlp(&table);
    // The overlapper takes subject bases from the same store that holds the query reads.
    ovlp.subjectCache = &store;
    ovlp.useSeqBasesFlag = true;
    std::vector<std::vector<DiffAlign*> > out;
    long alignments = 0, resultVectors = 0;
    long allocsAfterWarmup = 0;
    const int warmup = numReads / 10;
    t0 = bench::now();
    for (int r = 0; r < numReads; r++) {
        // The allocation baseline is taken once the first tenth of the queries has run.
        if (r == warmup) allocsAfterWarmup = bench::allocationCount.load();
        text.clear();
        text.append(reads[r].c_str(), readLen);
        out.clear();
        ovlp.findOverlaps(nullptr, &store, r, text, out, nullptr);
        alignments += (long)out.size();
        // Result vectors are counted only from the warm-up point on, over the same window as the
        // allocation count they are set against.
        if (r >= warmup) resultVectors += (long)out.size();
    }
    const double queried = bench::now() - t0;
    const long steadyAllocs = bench::allocationCount.load() - allocsAfterWarmup;
    printf("queries: %d in %.2f s, %.0f queries/s, %.1f alignments a query\n", numReads, queried,
           numReads / queried, (double)alignments / numReads);
    printf("allocations after warm-up: %ld, of which %ld are the caller's one-alignment result vectors\n",
           steadyAllocs, resultVectors);
    printf("peak memory: %ld kB\n", bench::peakKb());
    rmdir(dir);
    return 0;
}
