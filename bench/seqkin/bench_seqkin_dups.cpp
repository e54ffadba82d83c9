// seqkin on duplicate-heavy sets, as raw amplicon runs hold abundant reads
// thousands of times over: 2,000 amplicon-like reads plus many copies of
// one of them (a third exact, a third in lower case, a third reverse
// complemented), shuffled among the others. With and without -real:
// 5,000 copies on 4 CPUs at -pct 90 and 100, and 10,000 copies on one CPU
// at -pct 90. Prints wall and user time, peak memory, the clusters written
// and how many times longer the -real run took than the run without it, in
// wall and in user time (the steadier figure on a busy machine).
//
// The linkage section runs -complete and -ave, with and without -real, on
// the 2,000 reads alone and with 10,000 copies of one, on 4 CPUs at -pct
// 90, and prints how many times longer and larger the run with copies was:
// a class of copies should cost about what one read costs.
//
//   bench_seqkin_dups [--seqkin BINARY] [--runs N] [--small] [--linkage]
//   bench_seqkin_dups --write FILE COPIES   (only writes a read set)
//
// --small leaves out the runs on one CPU: where every copy costs as much
// as another read, -real takes minutes there. --linkage runs only the
// linkage section.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "AmpliconReads.h"
#include "BenchSupport.h"

namespace {

const int READS = 2000;
const unsigned SEED = 46;

char complement(char c) {
    switch (c) {
        case 'A': return 'T';
        case 'C': return 'G';
        case 'G': return 'C';
        case 'T': return 'A';
        default: return c;
    }
}

std::string reverseComplement(const std::string& s) {
    std::string out(s.rbegin(), s.rend());
    for (char& c : out) c = complement(c);
    return out;
}

std::string lowerCase(std::string s) {
    for (char& c : s) c = (char)std::tolower((unsigned char)c);
    return s;
}

// The amplicons and `copies` copies of the first one, in a shuffled order.
std::vector<std::string> duplicateHeavy(int copies) {
    std::vector<std::string> reads = bench::amplicons(READS, SEED);
    const std::string abundant = reads.front();
    const std::string variants[] = {abundant, lowerCase(abundant), reverseComplement(abundant)};
    for (int i = 0; i < copies; ++i) reads.push_back(variants[i % 3]);
    std::mt19937_64 rng(SEED);
    std::shuffle(reads.begin(), reads.end(), rng);
    return reads;
}

void report(const std::string& what, const bench::Timing& t, long clusters) {
    printf("  %-26s %7.2f s  user %7.2f s  peak %7ld kB  %5ld clusters%s\n", what.c_str(), t.seconds,
           t.userSeconds, t.maxRssKb, clusters, t.status == 0 ? "" : "  FAILED");
}

struct Runner {
    std::string seqkin, reads, out;
    int runs;

    // The run with and the run without -real, and their ratio.
    void compare(const char* pct, const char* cpus) {
        printf("-pct %s, -cpu %s (load %.1f):\n", pct, cpus, bench::loadAverage());
        const bench::Timing plain =
            bench::bestOf(runs, {seqkin, "-pct", pct, "-cpu", cpus, "-quiet", "-o", out, reads}, "", "/dev/null");
        report("seqkin", plain, bench::fastaRecords(out));
        const bench::Timing real = bench::bestOf(
            runs, {seqkin, "-real", "-pct", pct, "-cpu", cpus, "-quiet", "-o", out, reads}, "", "/dev/null");
        report("seqkin -real", real, bench::fastaRecords(out));
        printf("  -real / without: wall %.2f, user %.2f\n", real.seconds / plain.seconds,
               real.userSeconds / plain.userSeconds);
    }

    // One linkage mode on the reads alone (`alone`) and with copies
    // (`reads`), and how many times the copies multiplied time and memory.
    void linkage(const std::string& alone, const char* mode, bool real) {
        std::vector<std::string> args{seqkin, mode, "-pct", "90", "-cpu", "4", "-quiet", "-o", out};
        if (real) args.insert(args.begin() + 2, "-real");
        const std::string name = std::string("seqkin ") + mode + (real ? " -real" : "");
        args.push_back(alone);
        const bench::Timing base = bench::bestOf(runs, args, "", "/dev/null");
        report(name, base, bench::fastaRecords(out));
        args.back() = reads;
        const bench::Timing copies = bench::bestOf(runs, args, "", "/dev/null");
        report(name + " +copies", copies, bench::fastaRecords(out));
        printf("  with copies / alone: wall %.2f, user %.2f, peak memory %.2f\n", copies.seconds / base.seconds,
               copies.userSeconds / base.userSeconds, (double)copies.maxRssKb / (double)base.maxRssKb);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--write") {
        bench::writeFasta(argv[2], duplicateHeavy(atoi(argv[3])), "r");
        return 0;
    }
    std::string seqkin = bench::binDir() + "/seqkin";
    int runs = 1;
    bool small = false, linkageOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--small") small = true;
        if (arg == "--linkage") linkageOnly = true;
        if (arg == "--seqkin" && i + 1 < argc) seqkin = argv[++i];
        if (arg == "--runs" && i + 1 < argc) runs = std::max(1, atoi(argv[++i]));
    }
    const char* tmp = getenv("TMPDIR");
    const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_seqkin_dups." + std::to_string(getpid());
    if (system(("mkdir -p '" + dir + "'").c_str()) != 0) return 1;
    Runner runner{seqkin, dir + "/reads.fna", dir + "/out.fna", runs};
    printf("%d amplicon-like reads plus copies of one (exact, lower case, reverse complement); best of %d run(s)\n",
           READS, runs);

    if (!linkageOnly) {
        bench::writeFasta(runner.reads, duplicateHeavy(5000), "r");
        printf("5,000 copies, 4 CPUs\n");
        for (const char* pct : {"90", "100"}) runner.compare(pct, "4");
        if (!small) {
            bench::writeFasta(runner.reads, duplicateHeavy(10000), "r");
            printf("10,000 copies, one CPU\n");
            runner.compare("90", "1");
        }
    }
    const std::string alone = dir + "/alone.fna";
    bench::writeFasta(alone, duplicateHeavy(0), "r");
    bench::writeFasta(runner.reads, duplicateHeavy(10000), "r");
    printf("Linkage: the reads alone, then with 10,000 copies of one; -pct 90, 4 CPUs\n");
    for (const char* mode : {"-complete", "-ave"})
        for (const bool real : {false, true}) runner.linkage(alone, mode, real);
    remove(alone.c_str());
    remove(runner.reads.c_str());
    remove(runner.out.c_str());
    rmdir(dir.c_str());
    return 0;
}
