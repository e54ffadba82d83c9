// bench_flowset: merges, filters, splits by MID and rescores generated SFF
// files of one million reads in all with flowset, beside cat copying the
// same bytes: the rate, its ratio to cat and the peak memory against the
// bytes of the reads kept (the output), each the best of a few runs.
//   bench_flowset [reads in all] [files]
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SffReader.h"
#include "BenchSupport.h"

namespace {

using bench::fileSize;
using bench::Timing;

const int RUNS = 3;

Timing run(const std::vector<std::string>& args, const std::string& out = "/dev/null") {
    return bench::runTimed(args, "", out);
}

Timing best(const std::vector<std::string>& args) { return bench::bestOf(RUNS, args, "", "/dev/null"); }

// Every tenth read name of the file, for the include and exclude lists.
void sampleNames(const std::string& path, FILE* list) {
    SffReader reader;
    SffRecord rec;
    if (!reader.open(path) || reader.readHeader(true) != SFF_OK) exit(1);
    for (long i = 0; reader.next(rec) == SFF_OK; i++)
        if (i % 10 == 0) fprintf(list, "%s\n", rec.name().c_str());
}

// Bytes of the files in `dir` whose names start with `prefix`.
long long bytesOf(const std::string& dir, const std::string& prefix) {
    long long total = 0;
    DIR* d = opendir(dir.c_str());
    for (struct dirent* e; d && (e = readdir(d));)
        if (std::string(e->d_name).compare(0, prefix.size(), prefix) == 0) total += fileSize(dir + "/" + e->d_name);
    if (d) closedir(d);
    return total;
}

void report(const char* what, const Timing& t, double mb, const Timing& cat, long long kept) {
    printf("  %-28s %7.3f s  %8.1f MB/s  %5.2f x cat  peak RSS %6ld MB", what, t.seconds, mb / t.seconds,
           t.seconds / cat.seconds, t.maxRssKb / 1024);
    if (kept > 0) printf(" = %4.2f x kept", t.maxRssKb * 1024.0 / double(kept));
    printf("  status %d\n", t.status);
}

}  // namespace

int main(int argc, char** argv) {
    long reads = argc > 1 ? atol(argv[1]) : 1000000;
    int files = argc > 2 ? atoi(argv[2]) : 4;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = '\0';
    std::string bin(self);
    bin = bin.substr(0, bin.rfind('/'));

    char tmpl[] = "/tmp/bench_flowset-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string dir = tmpl;
    std::vector<std::string> inputs;
    long long bytes = 0;
    FILE* list = fopen((dir + "/names").c_str(), "w");
    for (int f = 0; f < files; f++) {
        std::string path = dir + "/in" + std::to_string(f) + ".sff";
        Timing g = run({bin + "/sffgen", "-seed", std::to_string(f + 1), "-reads", std::to_string(reads / files),
                        "-flows", "400", "-minlen", "50", "-maxlen", "250", "-region", std::to_string(f + 1),
                        path});
        if (g.status != 0) return 1;
        sampleNames(path, list);
        inputs.push_back(path);
        bytes += fileSize(path);
    }
    fclose(list);
    double mb = bytes / 1e6;

    std::string catCommand = "cat";
    for (const std::string& in : inputs) catCommand += " '" + in + "'";
    Timing cat = best({"sh", "-c", catCommand + " > '" + dir + "/copy'"});

    auto flowset = [&](std::vector<std::string> args) {
        args.insert(args.begin(), bin + "/flowset");
        args.insert(args.end(), inputs.begin(), inputs.end());
        return best(args);
    };
    Timing merge = flowset({"-o", dir + "/merged.sff"});
    Timing exclude = flowset({"-e", dir + "/names", "-o", dir + "/excluded.sff"});
    Timing include = flowset({"-i", dir + "/names", "-o", dir + "/included.sff"});
    Timing split = flowset({"-s", "-umid", "none", "-o", dir + "/split.sff"});
    Timing count = flowset({"-si", "-umid", "none"});
    Timing rescore = flowset({"-r", "-o", dir + "/rescored.sff"});
    Timing convert = flowset({"-vq20", "-o", dir + "/converted.sff"});

    printf("flowset on %d generated SFF files, %ld reads of 50-250 bases and 400 flows, %.1f MB\n", files, reads,
           mb);
    printf("  best of %d runs, load average %.1f\n", RUNS, bench::loadAverage());
    printf("  %-28s %7.3f s  %8.1f MB/s\n", "cat (copy)", cat.seconds, mb / cat.seconds);
    report("merge", merge, mb, cat, fileSize(dir + "/merged.sff"));
    report("exclude 10%", exclude, mb, cat, fileSize(dir + "/excluded.sff"));
    report("include 10%", include, mb, cat, fileSize(dir + "/included.sff"));
    report("split by MID (-s -umid)", split, mb, cat, bytesOf(dir, "split."));
    report("count by MID (-si)", count, mb, cat, 0);
    report("rescore (-r)", rescore, mb, cat, fileSize(dir + "/rescored.sff"));
    report("convert to 168 flows", convert, mb, cat, fileSize(dir + "/converted.sff"));
    if (system(("rm -rf '" + dir + "'").c_str()) != 0) return 1;
    int worst = merge.status | exclude.status | include.status | split.status | count.status | rescore.status |
                convert.status;
    return worst == 0 ? 0 : 1;
}
