// Read store fetch path: a generated FASTA file and an SFF file of one
// million reads each are indexed into one SeqCache (records, offsets and
// accessions, as ingest leaves them), then reads are fetched in random order
// through the 30,000-read cache: first over all reads (nearly every fetch a
// miss, decoded from its file), then over a hot set that fits the cache.
// Prints reads per second, allocations per fetch and peak memory.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "InputFile.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "Sequence.h"

#include "AllocationCounter.h"
#include "BenchSupport.h"

namespace {

using bench::nextRandom;
using bench::now;
using bench::peakKb;

const int NUM_READS = 1000000;
const int NUM_FETCHES = 1000000;
const int HOT_SET = 20000;
const int SFF_FLOWS = 32;
const size_t SFF_HEADER = 40;

FILE* create(const std::string& path) {
    FILE* f = fopen(path.c_str(), "w");
    if (!f) {
        fprintf(stderr, "cannot create %s\n", path.c_str());
        exit(1);
    }
    return f;
}

void put16(std::string& out, unsigned v) {
    out += (char)(v >> 8);
    out += (char)(v & 0xFF);
}

// FASTA reads of 80 to 159 bases; returns each entry's offset.
std::vector<uint64_t> writeFasta(const std::string& path, std::vector<int>& lengths) {
    FILE* f = create(path);
    std::vector<uint64_t> offsets;
    unsigned seed = 7;
    uint64_t at = 0;
    std::string entry;
    for (int i = 0; i < NUM_READS; i++) {
        int n = 80 + (int)(nextRandom(seed) % 80);
        entry = ">fa" + std::to_string(i) + "\n";
        for (int j = 0; j < n; j++) entry += "ACGT"[nextRandom(seed) & 3];
        entry += "\n";
        offsets.push_back(at);
        lengths.push_back(n);
        fwrite(entry.data(), 1, entry.size(), f);
        at += entry.size();
    }
    fclose(f);
    return offsets;
}

// SFF records (header bytes left zero: the store reads records by offset)
// of 20 to 29 bases over 32 flows.
std::vector<uint64_t> writeSff(const std::string& path, std::vector<int>& lengths) {
    FILE* f = create(path);
    std::vector<uint64_t> offsets;
    std::string rec(SFF_HEADER, '\0');
    fwrite(rec.data(), 1, rec.size(), f);
    uint64_t at = SFF_HEADER;
    unsigned seed = 11;
    for (int i = 0; i < NUM_READS; i++) {
        std::string name = "sf" + std::to_string(i);
        int n = 20 + (int)(nextRandom(seed) % 10);
        rec.clear();
        unsigned headerLength = (unsigned)((16 + name.size() + 7) / 8 * 8);
        put16(rec, headerLength);
        put16(rec, (unsigned)name.size());
        put16(rec, 0);
        put16(rec, (unsigned)n);
        for (int k = 0; k < 4; k++) put16(rec, 0);  // clips
        rec += name;
        rec.resize(headerLength, '\0');
        for (int k = 0; k < SFF_FLOWS; k++) put16(rec, 100 + k);
        for (int k = 0; k < n; k++) rec += (char)(k < SFF_FLOWS ? 1 : 0);
        for (int k = 0; k < n; k++) rec += "ACGT"[nextRandom(seed) & 3];
        for (int k = 0; k < n; k++) rec += (char)30;
        rec.resize((rec.size() + 7) / 8 * 8, '\0');
        offsets.push_back(at);
        lengths.push_back(n);
        fwrite(rec.data(), 1, rec.size(), f);
        at += rec.size();
    }
    fclose(f);
    return offsets;
}

// What ingest records per read: offset, per-read record and accession.
void indexFile(SeqCache& store, SeqFile* file, const std::vector<uint64_t>& offsets, const std::vector<int>& lengths,
               const char* prefix, uint64_t end) {
    uint32_t fileIdx = (uint32_t)store.sfmList.size();
    char name[32];
    for (size_t i = 0; i < offsets.size(); i++) {
        file->addFileByteOffset(offsets[i]);
        int id = store.getNumSequences();
        store.scmList.emplace_back((uint32_t)lengths[i], 0u, fileIdx, 1u);
        int n = snprintf(name, sizeof(name), "%s%zu", prefix, i);
        store.accnoSet.put(id, name, n);
    }
    file->endOffset = end;
    store.sfmList.push_back(file);
    store.readStatus.resize(store.scmList.size(), 0);
}

uint64_t fileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (uint64_t)st.st_size : 0;
}

void fetch(SeqCache& store, const char* label, int range, int count) {
    unsigned seed = 3;
    long allocBefore = bench::allocationCount.load();
    int readsBefore = store.numFileReads;
    uint64_t bases = 0;
    double t0 = now();
    for (int i = 0; i < count; i++) {
        int id = (int)(nextRandom(seed) % (unsigned)range);
        if (range < store.getNumSequences()) id = id % 2 ? NUM_READS + id : id;  // hot set in both files
        Sequence* seq = store.getSequence(id, true, true, false, false);
        bases += (uint64_t)seq->length;
    }
    double secs = now() - t0;
    printf("%-34s %9.0f reads/s  %6.3f allocations/fetch  %d file reads  (%llu bases)\n", label, count / secs,
           (double)(bench::allocationCount.load() - allocBefore) / count, store.numFileReads - readsBefore,
           (unsigned long long)bases);
}

}  // namespace

int main() {
    std::string dir = "/tmp/bench_seqcache." + std::to_string(getpid());
    mkdir(dir.c_str(), 0777);
    std::string fasta = dir + "/reads.fna", sff = dir + "/reads.sff";
    std::vector<int> faLengths, sfLengths;
    std::vector<uint64_t> faOffsets = writeFasta(fasta, faLengths);
    std::vector<uint64_t> sfOffsets = writeSff(sff, sfLengths);

    {
        SeqCache store(nullptr, false);
        InputFile faInput(fasta, InputFile::FASTA_FILE, false);
        InputFile sfInput(sff, sff, "", "", false);
        double t0 = now();
        indexFile(store, new SeqFile(&faInput, nullptr, 0, false), faOffsets, faLengths, "fa", fileSize(fasta));
        SeqFile* sfFile = new SeqFile(&sfInput, nullptr, NUM_READS, false);
        sfFile->numFlows = SFF_FLOWS;
        sfFile->flowgramBytes = 2;
        indexFile(store, sfFile, sfOffsets, sfLengths, "sf", fileSize(sff));
        double secs = now() - t0;
        printf("%-34s %9.0f reads/s  (%d reads, %d-byte record each)\n", "index 2 x 1M reads", 2 * NUM_READS / secs,
               store.getNumSequences(), (int)sizeof(SeqCacheMetadata));

        fetch(store, "random fetch, all 2M reads", store.getNumSequences(), NUM_FETCHES);
        fetch(store, "again (steady state)", store.getNumSequences(), NUM_FETCHES);
        fetch(store, "random fetch, 20,000-read hot set", HOT_SET, NUM_FETCHES);
        printf("cache nodes %d, peak memory %ld kB\n", store.numCacheNodes, peakKb());
    }
    remove(fasta.c_str());
    remove(sff.c_str());
    rmdir(dir.c_str());
    return 0;
}
