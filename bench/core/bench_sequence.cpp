// Sequence-model throughput: MID-style greedy difference alignment, packed
// base storage and decoding, reverse complement and read flips.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "CompressedSimpleDNA.h"
#include "DiffUtil.h"
#include "SeqUtil.h"
#include "Sequence.h"

#include "BenchSupport.h"

namespace {

using bench::now;
using bench::peakKb;
using bench::randomBases;

// Builds a stringbuffer from the string's bytes, passing the length explicitly rather than relying
// on a terminator.
stringbuffer toBuf(const std::string& s) {
    stringbuffer b;
    b.append(s.data(), (int)s.length());
    return b;
}

// Every read is matched against every MID at both ends, as the MID matcher does.
long matchMids(const std::vector<stringbuffer>& mids, const std::vector<stringbuffer>& reads) {
    // One DiffAlign is reused for every call and is local to this function, so each thread that
    // calls matchMids works on its own scratch alignment.
    DiffAlign align;
    long hits = 0;
    for (const auto& read : reads) {
        for (const auto& mid : mids) {
            // This call aligns the MID from the read's first base (position 1, direction 0). The
            // call below starts at the read's last base with direction 1, the other end. Both
            // allow at most 2 differences.
            int cols = DiffUtil::diff(mid, 1, 0, read, 1, 0, 2, false, true, align, false);
            // A hit needs the inclusive aligned query span to cover the whole MID. For a 10-base
            // MID, a span of 1..10 gives 10 - 1 + 1 = 10. Each read-MID pair can add 0, 1 or 2
            // hits.
            if (cols > 0 && align.queryEnd - align.queryStart + 1 == mid.getLen()) hits++;
            cols = DiffUtil::diff(mid, 1, 0, read, read.getLen(), 1, 2, false, true, align, false);
            if (cols > 0 && align.queryEnd - align.queryStart + 1 == mid.getLen()) hits++;
        }
    }
    return hits;
}

void benchDiff() {
    unsigned seed = 7;
    std::vector<stringbuffer> mids;
    // All 12 MIDs and every read draw from the same seed in a fixed order, so with seed 7 the data
    // and hit count are the same on every run.
    for (int m = 0; m < 12; m++) mids.push_back(toBuf(randomBases(seed, 10)));
    const int numReads = 200000;
    std::vector<stringbuffer> reads;
    reads.reserve(numReads);
    for (int r = 0; r < numReads; r++) {
        std::string read = randomBases(seed, 400);
        // A third of the reads start with a MID carrying one substitution.
        if (r % 3 == 0) {
            std::string mid(mids[r % 12].getText(), 10);
            // Index 4 becomes 'C' if it was 'A' and 'A' otherwise, so the base always changes.
            // That is exactly one substitution, within the 2 differences allowed.
            mid[4] = mid[4] == 'A' ? 'C' : 'A';
            read.replace(0, 10, mid);
        }
        reads.push_back(toBuf(read));
    }
    double t0 = now();
    long hits = matchMids(mids, reads);
    double secs = now() - t0;
    // With 200000 reads and 12 MIDs at 2 ends, this is 2 * 200000 * 12 = 4,800,000 calls.
    long calls = 2L * numReads * (long)mids.size();
    printf("diff (MID matching, 12 MIDs x 2 ends, maxDiffs 2): %ld calls in %.2f s = %.2f M calls/s, %.0f reads/s (%ld hits)\n",
           calls, secs, calls / secs / 1e6, numReads / secs, hits);

    // Same work split over 4 threads: per-thread scratch, no lock.
    const int nt = 4;
    std::vector<std::thread> threads;
    std::vector<std::vector<stringbuffer> > parts(nt);
    // Each read is copied into part r % 4, so read 5 goes to part 1. The threads then share no
    // read buffers, and together the parts hold every read exactly once.
    for (int r = 0; r < numReads; r++) parts[r % nt].push_back(toBuf(std::string(reads[r].getText(), reads[r].getLen())));
    std::vector<long> partHits(nt, 0);
    t0 = now();
    // t is captured by value so each lambda keeps its own index. Each thread writes only
    // partHits[t], so the threads touch no common slot.
    for (int t = 0; t < nt; t++) threads.emplace_back([&, t] { partHits[t] = matchMids(mids, parts[t]); });
    for (auto& th : threads) th.join();
    secs = now() - t0;
    long total = 0;
    for (long h : partHits) total += h;
    printf("diff on %d threads: %.2f M calls/s (%ld hits, %s)\n", nt, calls / secs / 1e6, total,
           total == hits ? "same as one thread" : "DIFFERENT from one thread");
}

void benchPacked() {
    unsigned seed = 11;
    const int numReads = 200000, len = 400;
    std::vector<std::string> texts;
    // 1000 texts are generated before timing and reused cyclically, so random generation stays out
    // of the timed loop.
    for (int r = 0; r < 1000; r++) texts.push_back(randomBases(seed, len));
    CompressedSimpleDNA dna;
    stringbuffer out(len + 1);
    long bases = 0;
    double t0 = now();
    for (int r = 0; r < numReads; r++) {
        const std::string& t = texts[r % texts.size()];
        dna.setSequence(len, t.data(), false);
        // Clearing first makes getLen below count only this read's decode.
        out.clear();
        dna.getSequence(out, 0, len);
        // If every decode returns the full read, the sum is 200000 * 400 = 80,000,000 bases.
        bases += out.getLen();
    }
    double secs = now() - t0;
    printf("packed store + decode (3-bit, %d-base reads): %.1f M bases/s\n", len, bases / secs / 1e6);

    Sequence read;
    t0 = now();
    for (int r = 0; r < numReads; r++) {
        read.clear();
        read.setSequence(texts[r % texts.size()]);
        // flip runs on a read whose trim end is its last index (399 for 400 bases) and whose
        // length is the full text.
        read.trimEnd = len - 1;
        read.length = len;
        read.flip();
    }
    secs = now() - t0;
    printf("read fill + flip (%d bases): %.0f reads/s\n", len, numReads / secs);

    stringbuffer rc = toBuf(texts[0]);
    t0 = now();
    // The same buffer is reversed and complemented in place each pass. After the even count of
    // 200000 passes it holds the original text again.
    for (int r = 0; r < numReads; r++) SeqUtil::revcomplement(rc);
    secs = now() - t0;
    printf("reverse complement in place: %.1f M bases/s\n", (double)numReads * len / secs / 1e6);
}

}  // namespace

int main() {
    benchDiff();
    benchPacked();
    printf("peak memory: %ld KB\n", peakKb());
    return 0;
}
