// Read store ingest: one SFF file and one FASTA file with qualities of the
// same reads (one million by default), each indexed into a fresh store of
// an assembly project with the default trims. Prints reads per second and
// the peak memory added per read. "nowarn" leaves out the primer warning
// that follows each file.
//
//   bench_ingest [reads] [nowarn]
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BinaryIO.h"
#include "Context.h"
#include "InputFile.h"
#include "SeqCache.h"

namespace {

// Each read has READ_LENGTH bases in both generated files, and the SFF writer gives the first
// READ_LENGTH of its NUM_FLOWS flows a value of 100 and the rest zero.
const int READ_LENGTH = 100;
const int NUM_FLOWS = 200;

// Writes SFF fields big-endian: be16 and be32 fill the scratch array b through setuint16 and
// setuint32 before writing it, and be64 writes the high 32 bits first, then the low ones.
struct Writer {
    FILE* fp;
    unsigned char b[8];
    void u8(unsigned v) { fputc((int)v, fp); }
    void be16(unsigned v) { setuint16(b, v), fwrite(b, 1, 2, fp); }
    void be32(unsigned v) { setuint32(b, v), fwrite(b, 1, 4, fp); }
    void be64(uint64_t v) { be32((unsigned)(v >> 32)), be32((unsigned)v); }
    void zeros(size_t n) {
        for (size_t i = 0; i < n; i++) fputc(0, fp);
    }
};

std::string readBases(unsigned& seed) {
    std::string s(READ_LENGTH, 'A');
    for (char& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = "ACGT"[(seed >> 16) & 3];
    }
    return s;
}

void writeSff(const std::string& path, int numReads) {
    Writer w{fopen(path.c_str(), "wb"), {}};
    const int headerLength = (31 + NUM_FLOWS + 4 + 7) / 8 * 8;
    w.be32(0x2E736666), w.be32(1), w.be64(0), w.be32(0), w.be32((unsigned)numReads);
    w.be16((unsigned)headerLength), w.be16(4), w.be16(NUM_FLOWS), w.u8(1);
    for (int f = 0; f < NUM_FLOWS; f++) w.u8((unsigned)"TACG"[f % 4]);
    fputs("TCAG", w.fp);
    w.zeros((size_t)(headerLength - 31 - NUM_FLOWS - 4));
    // Both writers start from seed 1 and call readBases once per read in the same order, so read i
    // has the same bases in the SFF file and in the FASTA file.
    unsigned seed = 1;
    char name[32];
    for (int i = 0; i < numReads; i++) {
        // "R%08d" gives 9-character names for counts below 100,000,000, so each read header is 16
        // + 9 = 25 bytes, padded to 32.
        int n = snprintf(name, sizeof name, "R%08d", i);
        const int readHeader = (16 + n + 7) / 8 * 8;
        w.be16((unsigned)readHeader), w.be16((unsigned)n), w.be32(READ_LENGTH);
        // Only the left quality clip is set (to 5); the other three clip fields stay zero.
        w.be16(5), w.be16(0), w.be16(0), w.be16(0);
        fwrite(name, 1, (size_t)n, w.fp);
        w.zeros((size_t)(readHeader - 16 - n));
        for (int f = 0; f < NUM_FLOWS; f++) w.be16(f < READ_LENGTH ? 100 : 0);
        for (int k = 0; k < READ_LENGTH; k++) w.u8(1);
        std::string s = readBases(seed);
        fwrite(s.data(), 1, s.size(), w.fp);
        // Qualities cycle from 30 to 39 by position, the same scores writeFasta puts in the
        // quality file.
        for (int k = 0; k < READ_LENGTH; k++) w.u8(30 + (unsigned)(k % 10));
        // Pads the data section to 8 bytes: 2*200 flow bytes + 3*100 index, base and quality bytes
        // = 700, and 700 % 8 = 4, so 4 zero bytes follow.
        w.zeros((size_t)((8 - (2 * NUM_FLOWS + 3 * READ_LENGTH) % 8) % 8));
    }
    fclose(w.fp);
}

void writeFasta(const std::string& fasta, const std::string& qual, int numReads) {
    FILE* f = fopen(fasta.c_str(), "w");
    FILE* q = fopen(qual.c_str(), "w");
    unsigned seed = 1;
    for (int i = 0; i < numReads; i++) {
        fprintf(f, ">R%08d\n%s\n", i, readBases(seed).c_str());
        fprintf(q, ">R%08d\n", i);
        for (int k = 0; k < READ_LENGTH; k++) fprintf(q, k ? " %d" : "%d", 30 + k % 10);
        fputc('\n', q);
    }
    fclose(f);
    fclose(q);
}

// Memory per read is the growth of peak resident size over baseKb, converted from KB to bytes and
// divided by the read count.
void report(const char* label, int numReads, double seconds, long baseKb, SeqCache& store) {
    const long peak = bench::peakKb();
    printf("%-22s %9d reads  %6.2f s  %10.0f reads/s  %6.1f bytes/read peak (%d stored)\n", label, numReads, seconds,
           numReads / seconds, (peak - baseKb) * 1024.0 / numReads, store.getNumSequences());
}

}  // namespace

int main(int argc, char** argv) {
    const int numReads = argc > 1 ? atoi(argv[1]) : 1000000;
    char tmpl[] = "/tmp/bench_ingest_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string sff = dir + "/reads.sff", fasta = dir + "/reads.fna", qual = dir + "/reads.qual";
    writeSff(sff, numReads);
    writeFasta(fasta, qual, numReads);
    Context context(dir, "assembly", false, true, false);
    if (argc > 2 && std::string(argv[2]) == "nowarn") context.primerWarning = false;

    // Each store is built in a child of its own, so that each peak is its own.
    for (int kind = 0; kind < 2; kind++) {
        // Flushes before fork so output still in the stdio buffer is not printed a second time by
        // the child.
        fflush(stdout);
        pid_t pid = fork();
        // The parent waits for each child in turn, so the two stores are never built at the same
        // time.
        if (pid != 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            continue;
        }
        // The baseline is taken in the child before the store exists, so report shows only what
        // the store and its ingest added.
        const long base = bench::peakKb();
        SeqCache store(&context, false);
        const double start = bench::now();
        if (kind == 0) {
            InputFile input(sff, sff, "", "", false);
            store.addFlowset(&input);
            report("SFF", numReads, bench::now() - start, base, store);
        } else {
            InputFile input(false, fasta, InputFile::FASTA_FILE, InputFile::STANDARD_SCORES,
                            InputFile::GENERAL_ACCNO, false);
            store.addFastaFile(&input);
            report("FASTA with qualities", numReads, bench::now() - start, base, store);
        }
        fflush(stdout);
        _exit(0);
    }
    // The files are removed only by the parent, after both children have exited.
    unlink(sff.c_str());
    unlink(fasta.c_str());
    unlink(qual.c_str());
    rmdir(dir.c_str());
    return 0;
}
