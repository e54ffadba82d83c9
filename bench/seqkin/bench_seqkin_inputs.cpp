// seqkin on many small SFF inputs: 1,000 files of 10 reads each, made by
// sffgen, under the usual soft limit of 1,024 open files. Exact grouping
// and single link at -pct 90, with the members table. Prints wall time,
// peak memory and the clusters written of the fastest of --runs runs.
//
//   bench_seqkin_inputs [--seqkin BINARY] [--runs N]
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

const int FILES = 1000;
const int READS_PER_FILE = 10;

void report(const std::string& what, const bench::Timing& t, long clusters) {
    printf("  %-30s %7.2f s  peak %8ld kB  %6ld clusters%s\n", what.c_str(), t.seconds, t.maxRssKb, clusters,
           t.status == 0 ? "" : "  (failed)");
}

}  // namespace

int main(int argc, char** argv) {
    const bench::ProgramRuns options = bench::programRuns(argc, argv, "seqkin", 3);
    const std::string& seqkin = options.program;
    const int runs = options.runs;
    const std::string dir = bench::scratchDir("bench_seqkin_inputs");
    if (dir.empty() || mkdir((dir + "/in").c_str(), 0777) != 0) return 1;
    const std::string sffgen = bench::binDir() + "/sffgen";
    for (int i = 0; i < FILES; i++) {
        const std::string n = std::to_string(i);
        const bench::Timing made =
            bench::runTimed({sffgen, "-seed", n, "-reads", std::to_string(READS_PER_FILE), "-flows", "200",
                             "-minlen", "60", "-maxlen", "120", "-region", std::to_string(i % 99 + 1),
                             dir + "/in/s" + n + ".sff"},
                            "", "/dev/null");
        if (made.status != 0) {
            fprintf(stderr, "sffgen failed\n");
            return 1;
        }
    }
    printf("%d SFF inputs of %d reads (60-120 bases) under ulimit -S -n 1024; best of %d run(s)\n", FILES,
           READS_PER_FILE, runs);

    const std::string out = dir + "/out.fna", members = dir + "/members.tsv";
    const struct {
        const char* name;
        const char* options;
    } MODES[] = {{"seqkin -exact", "-exact"}, {"seqkin -pct 90", "-pct 90"}};
    for (const auto& m : MODES) {
        const std::string script = "ulimit -S -n 1024 && exec '" + seqkin + "' " + m.options +
                                   " -quiet -o '" + out + "' -omembers '" + members + "' '" + dir + "'/in/s*.sff";
        const bench::Timing t = bench::bestOf(runs, {"sh", "-c", script}, "", "/dev/null");
        report(m.name, t, bench::fastaRecords(out));
    }
    return system(("rm -rf '" + dir + "'").c_str()) == 0 ? 0 : 1;
}
