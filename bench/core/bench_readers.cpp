// Read-file throughput: a generated FASTA+quality file and a FASTQ file of
// one million reads each are read sequentially (recording every record's
// offset), then 100,000 records of each are re-read by id in random order
// through SeqFile. Prints reads per second, allocations per record in the
// steady state and peak memory.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "FastaReader.h"
#include "FastqReader.h"
#include "InputFile.h"
#include "SeqFile.h"
#include "Sequence.h"

#include "AllocationCounter.h"
#include "BenchSupport.h"

namespace {

using bench::nextRandom;
using bench::now;
using bench::peakKb;
// Refers to the shared counter from AllocationCounter.h, so the differences taken below count
// every heap allocation made between two reads of it.
std::atomic<long>& allocations = bench::allocationCount;
}  // namespace

namespace {

// NUM_READS records go into each generated file; NUM_REREADS is the number of random fetches by id
// made per file.
const int NUM_READS = 1000000;
const int NUM_REREADS = 100000;

// Reads of 80 to 159 bases, sequence wrapped at 60 columns.
void generate(const std::string& fasta, const std::string& qual, const std::string& fastq) {
    FILE* fa = fopen(fasta.c_str(), "w");
    FILE* qu = fopen(qual.c_str(), "w");
    FILE* fq = fopen(fastq.c_str(), "w");
    if (!fa || !qu || !fq) {
        fprintf(stderr, "cannot create the benchmark files\n");
        exit(1);
    }
    unsigned seed = 7;
    std::string bases, scores, chars;
    for (int i = 0; i < NUM_READS; i++) {
        // n runs from 80 to 159: 80 plus a value from 0 to 79.
        int n = 80 + (int)(nextRandom(seed) % 80);
        bases.clear();
        scores.clear();
        chars.clear();
        for (int j = 0; j < n; j++) {
            bases += "ACGT"[nextRandom(seed) & 3];
            // Scores run from 10 to 40; the FASTQ character 33 + q then lies between ASCII 43 and
            // 73.
            int q = 10 + (int)(nextRandom(seed) % 31);
            scores += std::to_string(q);
            // The quality file puts 20 scores on a line, ending the line after every 20th score
            // and putting a space after the others.
            scores += (j % 20 == 19) ? '\n' : ' ';
            chars += (char)(33 + q);
        }
        fprintf(fa, ">read%07d length=%d\n", i, n);
        // Wraps at 60 columns: a 159-base read gives lines of 60, 60 and 39 bases.
        for (int j = 0; j < n; j += 60) fprintf(fa, "%s\n", bases.substr((size_t)j, 60).c_str());
        fprintf(qu, ">read%07d\n%s\n", i, scores.c_str());
        fprintf(fq, "@read%07d\n%s\n+\n%s\n", i, bases.c_str(), chars.c_str());
    }
    fclose(fa);
    fclose(qu);
    fclose(fq);
}

// Returns 0 when the file cannot be stat'ed, so the printed size is 0 rather than an error.
double fileMb(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size / 1e6 : 0.0;
}

void report(const char* what, int reads, double seconds, long allocs) {
    printf("%-36s %9d reads  %7.2f s  %10.0f reads/s  %.3f allocations/read\n", what, reads, seconds,
           reads / seconds, (double)allocs / reads);
}

// Reads the whole file with `step`, which also records the offsets as the
// read store would; the counted allocations include those offset lists.
template <typename Reader, typename Step>
void sequentialPass(const char* what, Reader& reader, Step step) {
    Sequence seq;
    long before = 0;
    int n = 0;
    double t = now();
    while (!reader.isEof()) {
        // The allocation baseline is taken after the first 1000 records, but the printed rate
        // divides by all n records; before stays 0 if the file has no more than 1000 records.
        if (n == 1000) before = allocations;
        step(seq);
        n++;
    }
    report(what, n, now() - t, allocations - before);
}

// The ids are uniform over [0, numReads) from a fixed seed, so every run fetches the same sequence
// of records.
void reReads(const char* what, SeqFile& file, int numReads) {
    unsigned seed = 11;
    Sequence seq;
    uint16_t noPair = 0;
    // Warm-up grows the reused buffers to their steady size.
    for (int i = 0; i < 1000; i++)
        file.readSequence(&seq, (int)(nextRandom(seed) % numReads), 0, noPair, false, false, true, true, false, false,
                          true, nullptr, false);
    long before = allocations;
    double t = now();
    for (int i = 0; i < NUM_REREADS; i++) {
        // seq is cleared before each fetch so the record from the last fetch does not carry over.
        seq.clear();
        file.readSequence(&seq, (int)(nextRandom(seed) % numReads), 0, noPair, false, false, true, true, false, false,
                          true, nullptr, false);
    }
    report(what, NUM_REREADS, now() - t, allocations - before);
}

}  // namespace

int main() {
    char dirTemplate[] = "/tmp/bench_readers.XXXXXX";
    if (!mkdtemp(dirTemplate)) return 1;
    std::string dir = dirTemplate;
    std::string fasta = dir + "/reads.fna", qual = dir + "/reads.qual", fastq = dir + "/reads.fastq";
    double t = now();
    generate(fasta, qual, fastq);
    printf("generated %d reads in %.1f s: FASTA %.0f MB, quality %.0f MB, FASTQ %.0f MB\n", NUM_READS, now() - t,
           fileMb(fasta), fileMb(qual), fileMb(fastq));

    InputFile fastaInput(false, fasta, InputFile::FASTA_FILE, InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO,
                         false);
    InputFile fastqInput(false, fastq, InputFile::FASTQ_FILE, InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO,
                         false);
    SeqFile fastaFile(&fastaInput, nullptr, 0, false);
    SeqFile fastqFile(&fastqInput, nullptr, 0, false);
    {
        FastaReader reader(&fastaInput, 0, 0);
        sequentialPass("FASTA+quality sequential (tell)", reader, [&](Sequence& seq) {
            // Each FASTA record yields two offsets, one into the sequence file and one into the
            // quality file, and each is added to the SeqFile that reReads later fetches through.
            fastaFile.addFileByteOffset(reader.readNextAndTell(&seq, nullptr, nullptr, true, false));
            fastaFile.addQualFileByteOffset(reader.readNextQualAndTell(&seq, true));
        });
        // The reader's final positions become the file's end offsets, stored next to the
        // per-record offsets.
        fastaFile.endOffset = reader.fileOffset;
        fastaFile.qualEndOffset = reader.qualOffset;
    }
    {
        FastqReader reader(&fastqInput, 0, 0);
        sequentialPass("FASTQ sequential (tell)", reader, [&](Sequence& seq) {
            auto tell = reader.readNextAndTell(&seq, nullptr, nullptr, true, false);
            // The FASTQ reader's tell returns a pair; both halves are stored with the offset, the
            // second narrowed to 32 bits.
            fastqFile.addFileByteOffset(tell.first, (uint32_t)tell.second);
        });
    }
    // Re-reading depends on the offsets recorded by the two sequential passes above, so it has to
    // come after them.
    reReads("FASTA+quality re-read by id", fastaFile, NUM_READS);
    reReads("FASTQ re-read by id", fastqFile, NUM_READS);
    printf("peak memory %ld KiB\n", peakKb());

    remove(fasta.c_str());
    remove(qual.c_str());
    remove(fastq.c_str());
    rmdir(dir.c_str());
    return 0;
}
