// bench_flowdump: dumps generated SFF files of about 200 MB and 1 GB
// (reads of 50-250 bases, 400 flows) in the views (output to /dev/null)
// and prints the input rate, its ratio to cat reading the same file and
// peak memory, each the best of a few runs; then looks up reads by name
// through the index.
//   bench_flowdump [MB of input...]        (default 200 1000)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

using bench::binDir;
using bench::fileSize;
using bench::Timing;

using bench::runTimed;

// sffgen's reads of 50-250 bases and 400 flows take this much on average.
const double BYTES_PER_READ = 1305;

int benchSize(const std::string& bin, double targetMb) {
    const long reads = long(targetMb * 1e6 / BYTES_PER_READ);
    char dirTemplate[] = "/tmp/bench_flowdump.XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        perror("bench_flowdump: mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate, sff = dir + "/reads.sff";

    Timing gen = runTimed({bin + "/sffgen", "-reads", std::to_string(reads), "-flows", "400", sff}, "", "/dev/null");
    if (gen.status != 0) {
        fprintf(stderr, "bench_flowdump: sffgen failed\n");
        return 1;
    }
    const double mb = double(fileSize(sff)) / 1e6;
    const int RUNS = 5;
    printf("input: %ld reads, 400 flows, %.1f MB (generated in %.1f s)\n", reads, mb, gen.seconds);
    printf("best of %d runs, load average %.1f before\n", RUNS, bench::loadAverage());
    Timing cat = bench::bestOf(RUNS, {"cat", sff}, "", "/dev/null");
    printf("%-24s %9s %10s %8s %12s\n", "view", "seconds", "MB/s", "x cat", "peak RSS kB");
    printf("%-24s %9.3f %10.1f %8.2f %12ld\n", "cat", cat.seconds, mb / cat.seconds, 1.0, cat.maxRssKb);

    const std::string flowdump = bin + "/flowdump";
    const struct {
        const char* name;
        std::vector<std::string> options;
        bool fromStdin;
    } views[] = {
        {"accessions -a", {"-a"}, false},        {"sequences -s", {"-s"}, false},
        {"qualities -q", {"-q"}, false},         {"sequences -s -t", {"-s", "-t"}, false},
        {"summary (default)", {}, false},        {"flowgrams -f", {"-f"}, false},
        {"sequences -s from stdin", {"-s"}, true}, {"summary from stdin", {}, true},
    };
    int status = 0;
    for (const auto& v : views) {
        std::vector<std::string> args = {flowdump};
        args.insert(args.end(), v.options.begin(), v.options.end());
        args.push_back(v.fromStdin ? "-" : sff);
        Timing t = bench::bestOf(RUNS, args, v.fromStdin ? sff : "", "/dev/null");
        if (t.status != 0) status = 1;
        printf("%-24s %9.3f %10.1f %8.2f %12ld%s\n", v.name, t.seconds, mb / t.seconds, t.seconds / cat.seconds,
               t.maxRssKb, t.status ? "  FAILED" : "");
        fflush(stdout);
    }

    // Named reads through the index: the accessions of every 1000th read.
    std::vector<std::string> names;
    {
        std::string list = dir + "/names.txt";
        runTimed({flowdump, "-a", sff}, "", list);
        FILE* fp = fopen(list.c_str(), "r");
        char line[256];
        for (long i = 0; fp && fgets(line, sizeof line, fp); ++i) {
            if (i % 1000 != 0) continue;
            std::string s(line);
            if (!s.empty() && s.back() == '\n') s.pop_back();
            names.push_back(s);
        }
        if (fp) fclose(fp);
    }
    std::vector<std::string> args = {flowdump, sff};
    args.insert(args.end(), names.begin(), names.end());
    Timing t = runTimed(args, "", "/dev/null");
    printf("%-24s %9.2f %10s %12ld  (%zu named reads, %.0f lookups/s)\n", "named reads via index", t.seconds, "-",
           t.maxRssKb, names.size(), double(names.size()) / t.seconds);

    printf("load average %.1f after\n\n", bench::loadAverage());
    unlink((dir + "/names.txt").c_str());
    unlink(sff.c_str());
    rmdir(dir.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes;
    for (int i = 1; i < argc; i++) sizes.push_back(atof(argv[i]));
    if (sizes.empty()) sizes = {200, 1000};
    const std::string bin = binDir();
    int status = 0;
    for (double size : sizes) status |= benchSize(bin, size);
    return status;
}
