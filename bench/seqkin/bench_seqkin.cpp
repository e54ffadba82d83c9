// seqkin on generated reads of 400 bases: exact grouping and the seed-table
// road of the default seeding (k-mer length 16, step 8, built, sorted and
// measured by -diff), beside the same grouping of the cut windows by
// sort | uniq -c. Prints reads per second and peak memory of each run.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

const int READ_LEN = 400;

// Half of the reads repeat an earlier read, so that groups form.
void writeReads(const std::string& path, int n) {
    FILE* f = fopen(path.c_str(), "w");
    if (f == nullptr) {
        perror(path.c_str());
        exit(1);
    }
    std::mt19937_64 rng(42);
    std::vector<std::string> pool;
    std::string read(READ_LEN, 'A');
    for (int i = 0; i < n; ++i) {
        if (!pool.empty() && rng() % 2 == 0) {
            read = pool[rng() % pool.size()];
        } else {
            for (char& c : read) c = "ACGT"[rng() % 4];
            if (pool.size() < 10000) pool.push_back(read);
        }
        fprintf(f, ">r%d\n%s\n", i, read.c_str());
    }
    fclose(f);
}

void report(const char* what, int n, const bench::Timing& t) {
    printf("  %-34s %8.2f s  %10.0f reads/s  peak %8ld kB%s\n", what, t.seconds, n / t.seconds, t.maxRssKb,
           t.status == 0 ? "" : "  (failed)");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {100000, 1000000};
    if (argc > 1) sizes = {atoi(argv[1])};
    const std::string seqkin = bench::binDir() + "/seqkin";
    const char* tmp = getenv("TMPDIR");
    const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp");
    for (int n : sizes) {
        const std::string reads = dir + "/bench_seqkin_" + std::to_string(n) + ".fna";
        writeReads(reads, n);
        printf("%d reads of %d bases (%lld bytes):\n", n, READ_LEN, bench::fileSize(reads));
        report("seqkin -exact", n,
               bench::runTimed({seqkin, "-exact", "-quiet", "-o", "/dev/null", reads}, "", "/dev/null"));
        report("seqkin -diff (k 16, step 8)", n, bench::runTimed({seqkin, "-diff", "-quiet", reads}, "", "/dev/null"));
        report("sort | uniq -c", n,
               bench::runTimed({"sh", "-c", "grep -v '^>' '" + reads + "' | sort | uniq -c"}, "", "/dev/null"));
        remove(reads.c_str());
    }
    return 0;
}
