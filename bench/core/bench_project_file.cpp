// Project-file throughput: writing and loading a project with many read
// files (each with MIDs), and the cost of the stop-flag poll.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Context.h"
#include "InputFile.h"
#include "MIDInfo.h"

#include "BenchSupport.h"

namespace {

using bench::now;
using bench::peakKb;

}  // namespace

int main(int argc, char** argv) {
    // The number of read files comes from the first argument, 20,000 by default.
    const int files = argc > 1 ? atoi(argv[1]) : 20000;
    char tmpl[] = "/tmp/bench-project-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return 1;
    const std::string dir = tmpl;
    mkdir((dir + "/sff").c_str(), 0777);
    mkdir((dir + "/assembly").c_str(), 0777);

    // The write time covers building the Context and its InputFiles, serialize and the Context's
    // destruction at the end of the scope.
    double t0 = now();
    {
        Context ctx(dir, "assembly", false, false, false);
        for (int i = 0; i < files; i++) {
            InputFile* f = new InputFile("/runs/R" + std::to_string(i), "/runs/R" + std::to_string(i) + "/A.sff",
                                         "R" + std::to_string(i), "1", false);
            MIDInfo m;
            m.name = m.origName = "MID" + std::to_string(i % 12);
            m.seq = "CGAATGCTGC";
            m.numErrors = 2;
            // Each file gets two copies of the same MID under the VQMIDS name, with MID names
            // cycling through 12 values.
            f->setMIDList("VQMIDS", {m, m});
            ctx.readFiles.push_back(f);
        }
        ctx.readSetCount = files;
        ctx.serialize();
    }
    double written = now() - t0;
    struct stat st;
    // The stat result is not checked; st.st_size is the byte count behind the MB/s figures printed
    // below.
    stat((dir + "/assembly/QelAssemblyProject.xml").c_str(), &st);

    t0 = now();
    size_t loaded;
    {
        // No lock file: the loader's five lock attempts (0.5 s) are not counted.
        Context ctx(dir, "assembly", false, false, false);
        ctx.deserialize();
        loaded = ctx.readFiles.size();
    }
    double read = now() - t0;

    Context ctx(dir, "assembly", false, false, false);
    const int polls = 10000000;
    t0 = now();
    int stops = 0;
    // Counts the polls that return false, so a nonzero stops shows that the flag was seen as set.
    for (int i = 0; i < polls; i++) stops += !ctx.keepRunning();
    double poll = now() - t0;

    printf("project file: %d read files, %lld bytes\n", files, (long long)st.st_size);
    printf("  write %.3f s (%.1f MB/s), load %.3f s (%.1f MB/s), %zu files loaded\n", written,
           st.st_size / written / 1e6, read, st.st_size / read / 1e6, loaded);
    printf("stop-flag poll: %d calls in %.3f s (%.1f ns/call), %d stops\n", polls, poll, poll / polls * 1e9, stops);
    printf("peak memory %ld KB\n", peakKb());
    // The directory path is quoted for the shell; the exit code is 0 only if the removal command
    // succeeds.
    std::string cmd = "rm -rf '" + dir + "'";
    return system(cmd.c_str()) == 0 ? 0 : 1;
}
