// Timing, memory and child-process helpers shared by the benchmarks.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Peak resident memory of this process so far, in kB.
inline long peakKb() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Timing {
    double seconds;
    long maxRssKb;  // the child's peak resident memory
    int status;
    double userSeconds;  // the child's CPU time in user mode, all threads
};

// Runs args[0] (a path, or a name on PATH) with no shell; standard input from
// `in` and standard output to `out` when they are not empty.
inline Timing runTimed(const std::vector<std::string>& args, const std::string& in, const std::string& out) {
    fflush(stdout);  // the child must not inherit unwritten lines
    const double start = now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!in.empty() && !freopen(in.c_str(), "r", stdin)) _exit(127);
        if (!out.empty() && !freopen(out.c_str(), "w", stdout)) _exit(127);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage ru;
    wait4(pid, &status, 0, &ru);
    return {now() - start, ru.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            (double)ru.ru_utime.tv_sec + (double)ru.ru_utime.tv_usec / 1e6};
}

// The fastest of `runs` runs: on a shared machine the one least disturbed
// by other work. A failed run ends the series.
inline Timing bestOf(int runs, const std::vector<std::string>& args, const std::string& in, const std::string& out) {
    Timing best = runTimed(args, in, out);
    for (int i = 1; i < runs && best.status == 0; i++) {
        Timing t = runTimed(args, in, out);
        if (t.status != 0 || t.seconds < best.seconds) best = t;
    }
    return best;
}

// The 1-minute load average, or -1 when it cannot be read.
inline double loadAverage() {
    double load[1];
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

inline long long fileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// Directory of the running benchmark (build/bin), where the programs are.
inline std::string binDir() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return ".";
    std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

// A benchmark's options for the program it runs: --<name> BINARY (default:
// the one beside the benchmark) and --runs N, how many runs each figure
// takes the fastest of (default `runs`).
struct ProgramRuns {
    std::string program;
    int runs;
};

inline ProgramRuns programRuns(int argc, char** argv, const std::string& name, int runs) {
    ProgramRuns p{binDir() + "/" + name, runs};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--" + name) p.program = argv[i + 1];
        if (std::string(argv[i]) == "--runs") p.runs = std::max(1, atoi(argv[i + 1]));
    }
    return p;
}

// A new directory `name`.<pid> under $TMPDIR (or /tmp); "" when it cannot
// be made.
inline std::string scratchDir(const std::string& name) {
    const char* tmp = getenv("TMPDIR");
    const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "." + std::to_string(getpid());
    return mkdir(dir.c_str(), 0777) == 0 ? dir : "";
}

// Reproducible input from a small linear congruential generator over `seed`:
// the next number, and the next n bases.
inline unsigned nextRandom(unsigned& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

inline std::string randomBases(unsigned& seed, int n) {
    std::string s;
    s.reserve((size_t)n);
    for (int i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        s += "ACGT"[(seed >> 16) & 3];
    }
    return s;
}

// Number of FASTA records in a file; -1 when it cannot be opened.
inline long fastaRecords(const std::string& path) {
    FILE* f = fopen(path.c_str(), "r");
    if (f == nullptr) return -1;
    long count = 0;
    int c, last = '\n';
    while ((c = fgetc(f)) != EOF) {
        if (c == '>' && last == '\n') ++count;
        last = c;
    }
    fclose(f);
    return count;
}

// Whether a program is on the search path (peer tools are optional).
inline bool onPath(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

}  // namespace bench
