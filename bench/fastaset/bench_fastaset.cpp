// bench_fastaset: fastaset on generated FASTA and quality files of a given
// size (reads of about 100 bases, 60 values a line as fastaset writes them),
// beside cat copying the same bytes.
//   bench_fastaset [MB ...]      (default: 200 1000)
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

// RUSAGE_CHILDREN accumulates over waited-for children. The difference of two readings around one
// run therefore gives that run's user plus system time, microseconds converted to seconds.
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
    // The starting value is replaced on the first run.
    Timing b{{0, 0, -1, 0}, 0};
    for (int i = 0; i < runs; i++) {
        double cpu = childrenCpuSeconds();
        Timing t{bench::runTimed(args, "", out), 0};
        t.cpuSeconds = childrenCpuSeconds() - cpu;
        // The first run, any failing run, or a faster run becomes the result. Because of the break
        // below, a failure is the one reported.
        if (i == 0 || t.run.status != 0 || t.run.seconds < b.run.seconds) b = t;
        if (t.run.status != 0) break;
    }
    return b;
}

// Reads until the two files hold about `bytes`; returns the number of reads.
long generate(const std::string& dir, long long bytes) {
    FILE* fa = fopen((dir + "/in.fna").c_str(), "w");
    FILE* qu = fopen((dir + "/in.qual").c_str(), "w");
    if (!fa || !qu) {
        perror("bench_fastaset: cannot create input");
        exit(1);
    }
    unsigned seed = 12345;
    std::string seq, qual;
    long long written = 0;
    long r = 0;
    for (; written < bytes; r++) {
        // Read lengths run from 80 + 0 = 80 to 80 + 40 = 120.
        int n = 80 + (int)(bench::nextRandom(seed) % 41);
        seq.clear();
        qual.clear();
        for (int i = 0; i < n; i++) {
            seq += "ACGT"[bench::nextRandom(seed) & 3];
            // Values run from 10 to 40 and are written as two digits plus a separator; 37 gives
            // "37 ".
            int v = 10 + (int)(bench::nextRandom(seed) % 31);
            qual += (char)('0' + v / 10);
            qual += (char)('0' + v % 10);
            char end = (i % 60 == 59 || i == n - 1) ? '\n' : ' ';
            if (end == '\n') seq += '\n';
            qual += end;
        }
        char header[64];
        // The same header starts the record in both files, so sequence and quality records pair by
        // name; read 42 is ">R00000042 ...".
        int h = snprintf(header, sizeof header, ">R%08ld length=%d xy=%ld\n", r, n, r % 977);
        fwrite(header, 1, (size_t)h, fa);
        fwrite(seq.data(), 1, seq.size(), fa);
        fwrite(header, 1, (size_t)h, qu);
        fwrite(qual.data(), 1, qual.size(), qu);
        // Bytes of both files are counted. The loop stops after the read that reaches the target,
        // so the files exceed it by at most one read.
        written += 2 * h + (long long)(seq.size() + qual.size());
    }
    if (fclose(fa) != 0 || fclose(qu) != 0) {
        perror("bench_fastaset: cannot write input");
        exit(1);
    }
    return r;
}

int runSize(const std::string& bin, long long megabytes) {
    char tmpl[] = "/tmp/bench_fastaset-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string dir = tmpl;
    // Sizes are decimal megabytes: 200 means 200,000,000 bytes.
    long reads = generate(dir, megabytes * 1000000);
    // Rates use the measured sizes rather than the target.
    long long bytes = bench::fileSize(dir + "/in.fna") + bench::fileSize(dir + "/in.qual");
    double mb = bytes / 1e6;

    const int RUNS = 3;
    // One shell copies both files, so the two copies are a single timed run to compare with
    // fastaset's one run. Paths are single-quoted for the shell.
    Timing cat = best(RUNS, {"sh", "-c", "cat '" + dir + "/in.fna' > '" + dir + "/copy.fna' && cat '" + dir +
                                      "/in.qual' > '" + dir + "/copy.qual'"},
                     "");
    // fastaset is given only the FASTA file, yet out.qual is measured beside out.fna below.
    Timing fs = best(RUNS, {bin + "/fastaset", "-o", dir + "/out.fna", dir + "/in.fna"}, "/dev/null");
    long long outBytes = bench::fileSize(dir + "/out.fna") + bench::fileSize(dir + "/out.qual");

    printf("fastaset on FASTA with qualities, %ld reads of 80-120 bases, %.1f MB in, %.1f MB out\n", reads, mb,
           outBytes / 1e6);
    printf("  best of %d runs, load average %.1f on %ld processors\n", RUNS, bench::loadAverage(),
           sysconf(_SC_NPROCESSORS_ONLN));
    printf("  cat (copy)  %7.2f s  %8.1f MB/s  cpu %.2f s\n", cat.run.seconds, mb / cat.run.seconds,
           cat.cpuSeconds);
    printf("  fastaset    %7.2f s  %8.1f MB/s  %5.2f x cat  cpu %.2f s  peak RSS %ld MB  status %d\n",
           fs.run.seconds, mb / fs.run.seconds, fs.run.seconds / cat.run.seconds, fs.cpuSeconds,
           fs.run.maxRssKb / 1024, fs.run.status);
    fflush(stdout);
    // The disk is shared: the inputs go as soon as they are measured.
    if (system(("rm -rf '" + dir + "'").c_str()) != 0) return 1;
    return fs.run.status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long long> sizes;
    // A non-numeric argument becomes 0 through atoll.
    for (int i = 1; i < argc; i++) sizes.push_back(atoll(argv[i]));
    if (sizes.empty()) sizes = {200, 1000};
    std::string bin = bench::binDir();
    int status = 0;
    for (long long mb : sizes)
        if (runSize(bin, mb) != 0) status = 1;
    return status;
}
