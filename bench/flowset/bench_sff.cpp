// SFF format speed: sequential reading, index lookups and the writer, on a
// file made by sffgen in a temporary directory. Usage: bench_sff [reads]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RTUtil.h"
#include "RunList.h"
#include "SFFGenerateSeqs.h"
#include "SffIndex.h"
#include "SffReader.h"
#include "sc.h"
#include "seq.h"

#include "BenchSupport.h"

namespace {

using bench::peakKb;

// A steady clock does not move when the wall clock is adjusted, so intervals stay monotonic.
double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Finds the executable's own directory so sffgen is run from beside it. readlink does not add a
// terminator, so the returned length n builds the string; "." is used if the link cannot be read.
std::string binDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string p(buf, size_t(n));
    return p.substr(0, p.rfind('/'));
}

[[noreturn]] void fail(const std::string& what) {
    fprintf(stderr, "bench_sff: %s\n", what.c_str());
    exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    // With no argument, 200000 reads are generated.
    long reads = argc > 1 ? atol(argv[1]) : 200000;
    char tmpl[] = "/tmp/bench_sff.XXXXXX";
    if (!mkdtemp(tmpl)) fail("no temporary directory");
    std::string dir = tmpl, in = dir + "/in.sff", out = dir + "/out.sff";
    // The command runs through system, so the input path is spliced into a shell line.
    std::string gen = binDir() + "/sffgen -reads " + std::to_string(reads) +
                      " -flows 400 -minlen 200 -maxlen 400 -seed 5 " + in;
    if (system(gen.c_str()) != 0) fail("sffgen failed");

    // Sequential walk.
    auto t0 = std::chrono::steady_clock::now();
    SffReader r;
    if (!r.open(in) || r.readHeader(true) != SFF_OK) fail("cannot read " + in);
    SffRecord rec;
    uint64_t bytes = 0, bases = 0;
    while (r.next(rec) == SFF_OK) {
        bytes += rec.length();
        bases += rec.header.numBases;
    }
    double walk = seconds(t0);
    // MB comes from the reader's file size, the whole file including headers.
    double mb = double(r.fileSize()) / 1e6;
    printf("sff read walk: %ld reads, %.1f MB, %.3f s, %.0f MB/s, %.0f reads/s\n", reads, mb, walk, mb / walk,
           reads / walk);

    // Index: load once, look every read up.
    t0 = std::chrono::steady_clock::now();
    SffIndexInfo info;
    std::vector<unsigned char> entries;
    // The index is read through the same reader after its sequential walk.
    if (sffReadIndexInfo(r, info) != SFF_OK || sffReadIndexEntries(r, info, entries) != SFF_OK) fail("index");
    std::vector<std::string> names;
    // A second reader collects the names before t1, so only the lookups are timed.
    SffReader again;
    again.open(in);
    again.readHeader(true);
    while (again.next(rec) == SFF_OK) names.push_back(rec.name());
    auto t1 = std::chrono::steady_clock::now();
    uint64_t found = 0;
    // Each non-zero lookup counts as found; every name must be found, or the run fails.
    for (const std::string& n : names) found += sffIndexLookup(entries.data(), entries.size(), n.c_str()) != 0;
    double look = seconds(t1);
    if (found != names.size()) fail("lookup missed reads");
    printf("sff index lookup: %zu lookups in %.3f s, %.0f lookups/s (index %.1f MB)\n", names.size(), look,
           names.size() / look, entries.size() / 1e6);
    printf("peak memory reading (names and index held): %.1f MB\n", peakKb() / 1024.0);

    // Writer: every read as a flowset record, one output file.
    RTSetNumFlows(r.header().numFlows);
    RTSetFlowOrder(r.flowChars().c_str());
    RTSetKeySequence(r.key().c_str());
    void* sc = scNew();
    SffReader load;
    load.open(in);
    load.readHeader(true);
    // Every record is loaded into sc before t0, so the write timing covers only generateSeqs.
    while (load.next(rec) == SFF_OK) {
        void* s = seqNew();
        seqSetAccno(s, rec.name().c_str());
        seqSetBytes(s, int(rec.length()), rec.bytes);
        scAddSeq(sc, s);
    }
    t0 = std::chrono::steady_clock::now();
    generateSeqs(sc, manifestNew(), 1, out.c_str(), 0, 0);
    double write = seconds(t0);
    printf("sff write: %ld reads, %.1f MB, %.3f s, %.0f MB/s\n", reads, mb, write, mb / write);
    // This peak includes the names, index and every read held in sc.
    printf("peak memory with every read held for the writer: %.1f MB\n", peakKb() / 1024.0);
    if (system(("rm -rf '" + dir + "'").c_str()) != 0) fail("cannot remove " + dir);
    return 0;
}
