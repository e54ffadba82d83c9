// Core runtime throughput: line reading through stringbuffer::getline and
// item passing through ThreadQueue with several producers and consumers.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Thread.h"
#include "ThreadQueue.h"
#include "Util.h"
#include "stringbuffer.h"

#include "BenchSupport.h"

namespace {

using bench::now;
using bench::peakKb;

// Writes 500,000 two-line records and 20 one-million-character lines, summing the bytes from
// fprintf's return values, then reads the whole file back line by line and times only that read.
void benchGetline(const std::string& dir) {
    const std::string path = dir + "/reads.fna";
    FILE* out = fopen(path.c_str(), "w");
    std::string bases;
    // (i * 7) % 4 cycles 0, 3, 2, 1, so the bases repeat A, T, G, C.
    for (int i = 0; i < 400; ++i) bases += "ACGT"[(i * 7) % 4];
    uint64_t bytes = 0;
    for (int r = 0; r < 500000; ++r) {
        int n = fprintf(out, ">read%07d length=400\n%s\n", r, bases.c_str());
        bytes += (uint64_t)n;
    }
    // A few very long lines, as unwrapped reference sequences give.
    std::string longLine(1000000, 'N');
    for (int r = 0; r < 20; ++r) bytes += (uint64_t)fprintf(out, "%s\n", longLine.c_str());
    fclose(out);

    FILE* in = fopen(path.c_str(), "r");
    stringbuffer line;
    uint64_t lines = 0, chars = 0;
    double start = now();
    while (line.getline(in)) {
        ++lines;
        chars += (uint64_t)line.getLen();
    }
    double secs = now() - start;
    fclose(in);
    unlink(path.c_str());
    // The file counts as "whole" only if the line lengths summed from getLen equal every byte
    // written, newlines included.
    printf("stringbuffer::getline: %llu lines, %.1f MB in %.3f s = %.0f MB/s (read %s)\n",
           (unsigned long long)lines, bytes / 1e6, secs, bytes / 1e6 / secs, chars == bytes ? "whole" : "SHORT");
}

// Puts 0 to n-1, none of them negative, so -1 is free to mark the end for consumers.
class Producer : public Thread {
public:
    Producer(ThreadQueue<int>& q, int n) : q(q), n(n) {}
    void run() override {
        for (int i = 0; i < n; ++i) q.put(i);
    }
    ThreadQueue<int>& q;
    int n;
};

class Consumer : public Thread {
public:
    explicit Consumer(ThreadQueue<int>& q) : q(q) {}
    void run() override {
        int item;
        while (q.get(item) && item != -1) ++count;
    }
    ThreadQueue<int>& q;
    long count = 0;
};

void benchQueue(int producers, int consumers, int perProducer) {
    ThreadQueue<int> q;
    std::vector<Producer*> ps;
    std::vector<Consumer*> cs;
    double start = now();
    for (int i = 0; i < consumers; ++i) {
        cs.push_back(new Consumer(q));
        cs.back()->start();
    }
    for (int i = 0; i < producers; ++i) {
        ps.push_back(new Producer(q, perProducer));
        ps.back()->start();
    }
    for (Producer* p : ps) p->join();
    // One -1 is posted per consumer, and only after every producer has joined, so every real item
    // is already in the queue before any end mark.
    for (int i = 0; i < consumers; ++i) q.put(-1);
    long total = 0;
    for (Consumer* c : cs) {
        c->join();
        total += c->count;
    }
    double secs = now() - start;
    printf("ThreadQueue<int> %d producers x %d consumers: %ld items in %.3f s = %.2f M items/s\n", producers,
           consumers, total, secs, total / 1e6 / secs);
}

}  // namespace

int main() {
    char dir[] = "/tmp/bench_runtime.XXXXXX";
    if (!mkdtemp(dir)) die("Error:  Cannot create a temporary directory.\n");
    benchGetline(dir);
    rmdir(dir);
    benchQueue(1, 1, 2000000);
    benchQueue(4, 4, 500000);
    printf("peak memory: %ld kB\n", peakKb());
    return 0;
}
