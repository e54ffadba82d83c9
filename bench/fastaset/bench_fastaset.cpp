// bench_fastaset: converts generated FASTA+quality files of one million reads
// with fastaset and compares the rate with cat copying the same bytes.
//   bench_fastaset [reads] [bases per read]
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

double childrenCpuSeconds() {
    struct rusage ru;
    getrusage(RUSAGE_CHILDREN, &ru);
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

struct Timing {
    bench::Timing run;
    double cpuSeconds;  // user + system, the child's children included
};

// The machine is shared: the fastest of a few runs is the one least disturbed
// by other work.
Timing best(int runs, const std::vector<std::string>& args, const std::string& out) {
    Timing b{{0, 0, -1}, 0};
    for (int i = 0; i < runs; i++) {
        double cpu = childrenCpuSeconds();
        Timing t{bench::runTimed(args, "", out), 0};
        t.cpuSeconds = childrenCpuSeconds() - cpu;
        if (i == 0 || t.run.status != 0 || t.run.seconds < b.run.seconds) b = t;
        if (t.run.status != 0) break;
    }
    return b;
}

void generate(const std::string& dir, int reads, int length) {
    FILE* fa = fopen((dir + "/in.fna").c_str(), "w");
    FILE* qu = fopen((dir + "/in.qual").c_str(), "w");
    if (!fa || !qu) {
        perror("bench_fastaset: cannot create input");
        exit(1);
    }
    std::mt19937 rng(12345);
    std::string seq, qual;
    for (int r = 0; r < reads; r++) {
        int n = length - 20 + (int)(rng() % 41);
        seq.clear();
        qual.clear();
        for (int i = 0; i < n; i++) {
            seq += "ACGT"[rng() & 3];
            if (i % 60 == 59 || i == n - 1) seq += '\n';
            qual += std::to_string(10 + rng() % 31);
            qual += (i % 60 == 59 || i == n - 1) ? '\n' : ' ';
        }
        fprintf(fa, ">R%08d length=%d xy=%d\n%s", r, n, r % 977, seq.c_str());
        fprintf(qu, ">R%08d length=%d xy=%d\n%s", r, n, r % 977, qual.c_str());
    }
    fclose(fa);
    fclose(qu);
}

}  // namespace

int main(int argc, char** argv) {
    int reads = argc > 1 ? atoi(argv[1]) : 1000000;
    int length = argc > 2 ? atoi(argv[2]) : 100;
    std::string bin = bench::binDir();

    char tmpl[] = "/tmp/bench_fastaset-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string dir = tmpl;
    generate(dir, reads, length);
    long long bytes = bench::fileSize(dir + "/in.fna") + bench::fileSize(dir + "/in.qual");
    double mb = bytes / 1e6;

    const int RUNS = 3;
    Timing cat = best(RUNS, {"sh", "-c", "cat '" + dir + "/in.fna' > '" + dir + "/copy.fna' && cat '" + dir +
                                      "/in.qual' > '" + dir + "/copy.qual'"},
                     "");
    Timing fs = best(RUNS, {bin + "/fastaset", "-o", dir + "/out.fna", dir + "/in.fna"}, "/dev/null");
    long long outBytes = bench::fileSize(dir + "/out.fna") + bench::fileSize(dir + "/out.qual");

    printf("fastaset FASTA+quality conversion, %d reads of ~%d bases, %.1f MB in, %.1f MB out\n", reads,
           length, mb, outBytes / 1e6);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 1) load[0] = -1;
    printf("  best of %d runs, load average %.1f\n", RUNS, load[0]);
    printf("  cat (copy)  %7.2f s  %8.1f MB/s  cpu %.2f s\n", cat.run.seconds, mb / cat.run.seconds,
           cat.cpuSeconds);
    printf("  fastaset    %7.2f s  %8.1f MB/s  %5.2f x cat  cpu %.2f s  peak RSS %ld MB  status %d\n",
           fs.run.seconds, mb / fs.run.seconds, fs.run.seconds / cat.run.seconds, fs.cpuSeconds,
           fs.run.maxRssKb / 1024, fs.run.status);
    if (system(("rm -rf '" + dir + "'").c_str()) != 0) return 1;
    return fs.run.status == 0 ? 0 : 1;
}
