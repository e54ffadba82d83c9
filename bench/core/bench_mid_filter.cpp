// MID matching speed: reads of 400 bases against the shipped default MID
// combination (36 MIDs) through the flat proxy interface, as flowset and
// fastaset call it.  A third of the reads start with an exact MID, a third
// with a MID carrying one substitution, a third with no MID.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "SffToolsProxy.h"

int main() {
    const int numReads = 200000, readLen = 400;
    createMIDProxy("", 0);
    parseFileMIDs("VQMIDS+PWMIDS@reads.sff");
    int handle = createMIDHandle("reads.sff");
    if (handle < 0) {
        fprintf(stderr, "bench_mid_filter: the shipped MID configuration was not found\n");
        return 1;
    }
    int numMIDs = getMIDHandleCnt(handle);
    std::vector<std::string> mids;
    for (int i = 0; i < numMIDs; i++) mids.push_back(proxyPtr->getInputFile(handle)->midList[i].seq);

    std::mt19937 rng(42);
    const char* bases = "ACGT";
    std::vector<std::string> reads(numReads);
    for (int r = 0; r < numReads; r++) {
        std::string& s = reads[r];
        s.resize(readLen);
        for (char& c : s) c = bases[rng() % 4];
        if (r % 3 != 2) {
            std::string mid = mids[rng() % numMIDs];
            if (r % 3 == 1) mid[rng() % mid.size()] = 'N';
            s.replace(0, mid.size(), mid);
        }
    }

    int matched = 0, left = 0, right = 0;
    auto start = std::chrono::steady_clock::now();
    for (const std::string& s : reads) matched += filterSeq(s.data(), (int)s.size(), handle, &left, &right);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("filterSeq: %d reads of %d bases, %d MIDs: %.3f s, %.0f reads/s, %d matched, peak RSS %ld KiB\n",
           numReads, readLen, numMIDs, secs, numReads / secs, matched, usage.ru_maxrss);
    deleteMIDProxy();
    return 0;
}
