// seqkin -real (edit-distance confirmation) against a greedy peer clusterer
// on generated amplicon-like reads: 50,000 reads of 300-500 bases from
// families of very different sizes (a few thousand reads down to a few),
// each read 0.5-1.5 % away from its family's template, so two reads of one
// family differ by 1-3 %; half the templates descend from another template
// with 4-15 % differences, which gives candidate pairs near the threshold.
// At 90 % and 97 %: seqkin -real -cpu 8 against vsearch --cluster_fast with
// 8 threads, and -cpu 1 against 1 thread; both times, their ratio, peak
// memory and the cluster counts, with the load average before each run.
//
//   bench_seqkin_real [--seqkin BINARY] [--runs N]
//   bench_seqkin_real --write FILE READS SEED   (only writes a read set)
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

char randomBase(std::mt19937_64& rng) { return "ACGT"[rng() % 4]; }

char otherBase(char c, std::mt19937_64& rng) {
    const std::string bases = "ACGT";
    return bases[(bases.find(c) + 1 + rng() % 3) % 4];
}

// A copy of t with about `rate` substitutions, insertions and deletions per
// base, a third each.
std::string mutate(const std::string& t, double rate, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::string out;
    out.reserve(t.size() + 16);
    for (const char c : t) {
        const double roll = u(rng);
        if (roll < rate / 3) continue;                                    // deletion
        if (roll < 2 * rate / 3) out += randomBase(rng);                  // insertion
        out += roll < rate ? otherBase(c, rng) : c;                       // substitution
    }
    return out;
}

void writeReads(const std::string& path, int n, unsigned seed) {
    FILE* f = fopen(path.c_str(), "w");
    if (f == nullptr) {
        perror(path.c_str());
        exit(1);
    }
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Family sizes follow 1/k: the largest family holds about a tenth of
    // the reads, the smallest a few.
    const int families = std::max(2, n / 25);
    std::vector<double> weight((size_t)families);
    double total = 0;
    for (int k = 0; k < families; ++k) total += weight[(size_t)k] = 1.0 / (k + 1);
    std::vector<std::string> templates;
    for (int k = 0; k < families; ++k) {
        if (k > 0 && rng() % 2 == 0) {
            templates.push_back(mutate(templates[rng() % templates.size()], 0.04 + 0.11 * u(rng), rng));
        } else {
            std::string t;
            const int len = 300 + (int)(rng() % 181);
            for (int i = 0; i < len; ++i) t += randomBase(rng);
            templates.push_back(t);
        }
        if (templates.back().size() > 480) templates.back().resize(480);
        while (templates.back().size() < 310) templates.back() += randomBase(rng);
    }
    // Reads in a shuffled order, so no family comes in one piece.
    std::vector<int> family;
    for (int k = 0; k < families; ++k) {
        const int size = std::max(1, (int)std::lround(n * weight[(size_t)k] / total));
        for (int i = 0; i < size; ++i) family.push_back(k);
    }
    family.resize((size_t)n, families - 1);
    std::shuffle(family.begin(), family.end(), rng);
    for (int i = 0; i < n; ++i) {
        std::string read = mutate(templates[(size_t)family[(size_t)i]], 0.005 + 0.01 * u(rng), rng);
        if (read.size() > 500) read.resize(500);
        fprintf(f, ">r%d\n%s\n", i, read.c_str());
    }
    fclose(f);
}

void report(const std::string& what, const bench::Timing& t, long clusters, double load) {
    printf("  %-34s %7.2f s  peak %7ld kB  %6ld clusters  (load %.1f)%s\n", what.c_str(), t.seconds, t.maxRssKb,
           clusters, load, t.status == 0 ? "" : "  FAILED");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--write") {
        writeReads(argv[2], atoi(argv[3]), (unsigned)strtoul(argv[4], nullptr, 10));
        return 0;
    }
    std::string seqkin = bench::binDir() + "/seqkin";
    int runs = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--seqkin") seqkin = argv[i + 1];
        if (std::string(argv[i]) == "--runs") runs = std::max(1, atoi(argv[i + 1]));
    }
    const char* tmp = getenv("TMPDIR");
    const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_seqkin_real." + std::to_string(getpid());
    if (system(("mkdir -p '" + dir + "'").c_str()) != 0) return 1;
    const std::string reads = dir + "/reads.fna", out = dir + "/out.fna";
    writeReads(reads, 50000, 11);
    const bool peer = bench::onPath("vsearch");
    printf("50,000 amplicon-like reads (300-500 bases, families of 1-3 %% differences); best of %d run(s)\n", runs);
    if (!peer) printf("vsearch is not on the search path: peer runs skipped\n");

    for (const char* pct : {"90", "97"}) {
        for (const char* cpus : {"8", "1"}) {
            printf("%s %%, %s CPU(s):\n", pct, cpus);
            double load = bench::loadAverage();
            const bench::Timing own =
                bench::bestOf(runs, {seqkin, "-real", "-pct", pct, "-cpu", cpus, "-quiet", "-o", out, reads}, "",
                              "/dev/null");
            report(std::string("seqkin -real -cpu ") + cpus, own, bench::fastaRecords(out), load);
            if (!peer) continue;
            load = bench::loadAverage();
            const std::string id = std::string("0.") + pct;
            const bench::Timing other = bench::bestOf(
                runs,
                {"vsearch", "--cluster_fast", reads, "--id", id, "--threads", cpus, "--centroids", out, "--quiet"},
                "", "/dev/null");
            report(std::string("vsearch --cluster_fast --threads ") + cpus, other, bench::fastaRecords(out), load);
            printf("  ratio seqkin / vsearch: %.2f\n", own.seconds / other.seconds);
        }
    }
    remove(reads.c_str());
    remove(out.c_str());
    rmdir(dir.c_str());
    return 0;
}
