// bench_flowset: flowset on generated SFF files of about 200 MB and 1 GB in
// all (four inputs each), beside cat copying the same bytes: merge, exclude
// and include 10 % of the reads at every size; at the first size also the
// MID split and count, rescoring and flow conversion. Each line gives the
// best of a few runs: seconds, MB/s of input, the ratio to cat, peak
// resident memory and peak anonymous memory (the heap, not the file cache)
// against the bytes of the reads kept (the output).
//   bench_flowset [MB of input...]        (default 200 1000)
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "SffReader.h"

namespace {

using bench::fileSize;

const int RUNS = 3;
const int FILES = 4;
// sffgen's reads of 50-250 bases and 400 flows take this much on average.
const double BYTES_PER_READ = 1305;

struct Run {
    double seconds;
    long maxRssKb;   // peak resident memory, file pages included
    long maxAnonKb;  // peak anonymous memory, sampled every millisecond
    int status;
};

long anonKb(pid_t pid) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    FILE* f = fopen(path, "r");
    long kb = 0;
    while (f && fgets(line, sizeof line, f))
        if (strncmp(line, "RssAnon:", 8) == 0) kb = atol(line + 8);
    if (f) fclose(f);
    return kb;
}

// Runs the command with its output to /dev/null, sampling its anonymous
// memory while it runs.
Run runOnce(const std::vector<std::string>& args) {
    fflush(stdout);
    const double start = bench::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Run r{0, 0, 0, -1};
    int status = 0;
    struct rusage ru;
    for (;;) {
        pid_t done = wait4(pid, &status, WNOHANG, &ru);
        if (done == pid) break;
        r.maxAnonKb = std::max(r.maxAnonKb, anonKb(pid));
        usleep(1000);
    }
    r.seconds = bench::now() - start;
    r.maxRssKb = ru.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

Run best(const std::vector<std::string>& args) {
    Run b = runOnce(args);
    for (int i = 1; i < RUNS && b.status == 0; i++) {
        Run t = runOnce(args);
        if (t.status != 0 || t.seconds < b.seconds) b = t;
    }
    return b;
}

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

void report(const char* what, const Run& t, double mb, const Run& cat, long long kept) {
    printf("  %-26s %7.3f s %8.1f MB/s %6.2f x cat  RSS %5ld MB  anon %5ld MB", what, t.seconds, mb / t.seconds,
           t.seconds / cat.seconds, t.maxRssKb / 1024, t.maxAnonKb / 1024);
    if (kept > 0) printf(" = %4.3f x kept", t.maxAnonKb * 1024.0 / double(kept));
    printf("%s\n", t.status ? "  FAILED" : "");
}

// One size: generates the inputs, runs every mode, removes the files.
int benchSize(const std::string& bin, double targetMb, bool everyMode) {
    char tmpl[] = "/tmp/bench_flowset-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    const long reads = long(targetMb * 1e6 / BYTES_PER_READ);
    std::vector<std::string> inputs;
    long long bytes = 0;
    FILE* list = fopen((dir + "/names").c_str(), "w");
    for (int f = 0; f < FILES; f++) {
        std::string path = dir + "/in" + std::to_string(f) + ".sff";
        Run g = runOnce({bin + "/sffgen", "-seed", std::to_string(f + 1), "-reads", std::to_string(reads / FILES),
                         "-flows", "400", "-minlen", "50", "-maxlen", "250", "-region", std::to_string(f + 1),
                         path});
        if (g.status != 0) return 1;
        sampleNames(path, list);
        inputs.push_back(path);
        bytes += fileSize(path);
    }
    fclose(list);
    const double mb = bytes / 1e6;

    std::string catCommand = "cat";
    for (const std::string& in : inputs) catCommand += " '" + in + "'";
    Run cat = best({"sh", "-c", catCommand + " > '" + dir + "/copy'"});
    unlink((dir + "/copy").c_str());

    int worst = 0;
    auto flowset = [&](std::vector<std::string> args) {
        args.insert(args.begin(), bin + "/flowset");
        args.insert(args.end(), inputs.begin(), inputs.end());
        Run r = best(args);
        worst |= r.status;
        return r;
    };
    printf("flowset on %d generated SFF files, %ld reads of 50-250 bases and 400 flows, %.1f MB\n", FILES, reads,
           mb);
    printf("  best of %d runs, load average %.1f before\n", RUNS, bench::loadAverage());
    printf("  %-26s %7.3f s %8.1f MB/s\n", "cat (copy)", cat.seconds, mb / cat.seconds);
    struct Mode {
        const char* name;
        std::vector<std::string> options;
        std::string output;  // prefix of the files written
    };
    std::vector<Mode> modes = {
        {"merge", {"-o", dir + "/merged.sff"}, "merged"},
        {"exclude 10%", {"-e", dir + "/names", "-o", dir + "/excluded.sff"}, "excluded"},
        {"include 10%", {"-i", dir + "/names", "-o", dir + "/included.sff"}, "included"},
    };
    if (everyMode) {
        modes.push_back({"split by MID (-s -umid)", {"-s", "-umid", "none", "-o", dir + "/split.sff"}, "split."});
        modes.push_back({"count by MID (-si)", {"-si", "-umid", "none"}, ""});
        modes.push_back({"rescore (-r)", {"-r", "-o", dir + "/rescored.sff"}, "rescored"});
        modes.push_back({"convert to 168 flows", {"-vq20", "-o", dir + "/converted.sff"}, "converted"});
    }
    for (const Mode& m : modes) {
        Run r = flowset(m.options);
        report(m.name, r, mb, cat, m.output.empty() ? 0 : bytesOf(dir, m.output));
        fflush(stdout);
    }
    printf("  load average %.1f after\n", bench::loadAverage());
    if (system(("rm -rf '" + dir + "'").c_str()) != 0) return 1;
    return worst == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes;
    for (int i = 1; i < argc; i++) sizes.push_back(atof(argv[i]));
    if (sizes.empty()) sizes = {200, 1000};
    const std::string bin = bench::binDir();
    int status = 0;
    for (size_t i = 0; i < sizes.size(); i++) status |= benchSize(bin, sizes[i], i == 0);
    return status;
}
