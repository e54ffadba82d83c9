// seqkin single-link clustering on generated amplicon reads: a few thousand
// templates of about 400 bases, each read a copy with 1 % substitutions,
// insertions and deletions. Clusters 50,000 reads on one CPU and on all,
// and a million reads on all, printing reads per second, peak memory, the
// speed-up and the cluster count; beside the 50,000-read runs the peer
// clustering tools found on the search path, at 90 % identity.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

// Every template is exactly this long; reads drift from it only through the insertions and
// deletions that writeReads adds.
const int TEMPLATE_LEN = 400;

// The generator is seeded with 7 and builds the templates before any read, so two calls with the
// same template count share the same templates. The 50,000-read and million-read sets therefore
// draw on one template pool.
void writeReads(const std::string& path, int n, int templates) {
    FILE* f = fopen(path.c_str(), "w");
    if (f == nullptr) {
        perror(path.c_str());
        exit(1);
    }
    std::mt19937_64 rng(7);
    std::vector<std::string> bases(templates);
    for (auto& t : bases)
        for (int i = 0; i < TEMPLATE_LEN; ++i) t += "ACGT"[rng() % 4];
    std::string read;
    for (int i = 0; i < n; ++i) {
        read.clear();
        for (char c : bases[rng() % templates]) {
            // roll spans 0 to 299. A roll of 0 drops the base and 1 inserts a random base before
            // it. A roll of 2 replaces the base with a random one, which matches the original one
            // time in four.
            const int roll = (int)(rng() % 300);  // 1 %: a third each kind
            if (roll == 0) continue;
            if (roll == 1) read += "ACGT"[rng() % 4];
            read += roll == 2 ? "ACGT"[rng() % 4] : c;
        }
        fprintf(f, ">r%d\n%s\n", i, read.c_str());
    }
    fclose(f);
}

// Reads per second is n divided by wall seconds. A positive base, the baseline's wall seconds,
// adds the speed-up; 0 leaves it out.
void report(const char* what, int n, const bench::Timing& t, long clusters, double base) {
    printf("  %-30s %8.2f s %9.0f reads/s  peak %8ld kB  %6ld clusters", what, t.seconds, n / t.seconds,
           t.maxRssKb, clusters);
    if (base > 0) printf("  speed-up %.2f", base / t.seconds);
    printf("%s\n", t.status == 0 ? "" : "  (failed)");
}

}  // namespace

int main(int argc, char** argv) {
    const int cpus = (int)sysconf(_SC_NPROCESSORS_ONLN);
    const std::string all = std::to_string(cpus);
    const std::string seqkin = bench::binDir() + "/seqkin";
    const char* tmp = getenv("TMPDIR");
    const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_seqkin_cluster";
    // The directory name carries no process id, so every invocation reuses the same directory and
    // output file.
    system(("mkdir -p '" + dir + "'").c_str());
    const std::string out = dir + "/out.fna";
    // The million-read run happens unless the first argument is exactly --small.
    const bool million = !(argc > 1 && std::string(argv[1]) == "--small");

    const std::string reads = dir + "/reads50k.fna";
    writeReads(reads, 50000, 3000);
    printf("50,000 amplicon reads from 3,000 templates of %d bases, 1 %% errors; %d CPUs:\n", TEMPLATE_LEN, cpus);
    // Each run overwrites out, so its clusters are counted right after it finishes and before the
    // next run starts.
    const bench::Timing one = bench::runTimed({seqkin, "-cpu", "1", "-pct", "90", "-quiet", "-o", out, reads}, "", "/dev/null");
    report("seqkin -cpu 1", 50000, one, bench::fastaRecords(out), 0);
    const bench::Timing many = bench::runTimed({seqkin, "-cpu", all, "-pct", "90", "-quiet", "-o", out, reads}, "", "/dev/null");
    // With the single-CPU wall time as its base, this line reports how much faster all CPUs
    // cluster than one.
    report(("seqkin -cpu " + all).c_str(), 50000, many, bench::fastaRecords(out), one.seconds);
    if (bench::onPath("vsearch")) {
        // vsearch runs twice, once on one thread and once on all of them. It searches both strands
        // at 90 % identity.
        for (const std::string& threads : {std::string("1"), all}) {
            const bench::Timing t = bench::runTimed({"vsearch", "--cluster_fast", reads, "--id", "0.9", "--strand",
                                                     "both", "--threads", threads, "--centroids", out, "--quiet"},
                                                    "", "/dev/null");
            report(("vsearch cluster_fast, " + threads + " thr").c_str(), 50000, t, bench::fastaRecords(out), 0);
        }
    }
    if (bench::onPath("cd-hit-est")) {
        const bench::Timing t = bench::runTimed(
            {"cd-hit-est", "-i", reads, "-o", out, "-c", "0.9", "-n", "8", "-T", all, "-M", "0"}, "", "/dev/null");
        report(("cd-hit-est -c 0.9, " + all + " thr").c_str(), 50000, t, bench::fastaRecords(out), 0);
    }
    // The 50,000-read file is deleted before the million-read set is written.
    remove(reads.c_str());

    if (million) {
        const std::string big = dir + "/reads1m.fna";
        writeReads(big, 1000000, 3000);
        printf("1,000,000 amplicon reads from 3,000 templates:\n");
        const bench::Timing t = bench::runTimed({seqkin, "-cpu", all, "-pct", "90", "-quiet", "-o", out, big}, "", "/dev/null");
        report(("seqkin -cpu " + all).c_str(), 1000000, t, bench::fastaRecords(out), 0);
        remove(big.c_str());
    }
    // Only the output file is removed here; the directory stays.
    remove(out.c_str());
    return 0;
}
