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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AmpliconReads.h"
#include "BenchSupport.h"

namespace {

void report(const std::string& what, const bench::Timing& t, long clusters, double load) {
    printf("  %-34s %7.2f s  peak %7ld kB  %6ld clusters  (load %.1f)%s\n", what.c_str(), t.seconds, t.maxRssKb,
           clusters, load, t.status == 0 ? "" : "  FAILED");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--write") {
        bench::writeFasta(argv[2], bench::amplicons(atoi(argv[3]), (unsigned)strtoul(argv[4], nullptr, 10)), "r");
        return 0;
    }
    const bench::ProgramRuns options = bench::programRuns(argc, argv, "seqkin", 1);
    const std::string& seqkin = options.program;
    const int runs = options.runs;
    const std::string dir = bench::scratchDir("bench_seqkin_real");
    if (dir.empty()) return 1;
    const std::string reads = dir + "/reads.fna", out = dir + "/out.fna";
    bench::writeFasta(reads, bench::amplicons(50000, 11), "r");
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
