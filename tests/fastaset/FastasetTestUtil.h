// Shared helpers of the fastaset tests: run the program in a scratch
// directory and read what it wrote.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace fastasettest {

using testsupport::RunResult;

// Runs fastaset with `args` in `dir` (as `user` when given).
inline RunResult runIn(const testsupport::TempDir& dir, const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {}, const std::string& user = "") {
    testsupport::RunOptions options;
    options.cwd = dir.path();
    options.env = env;
    return testsupport::runProgramAs(user, "fastaset", args, options);
}

// The same through timeout(1): a run that would wait for ever ends with 124.
inline RunResult runWithTimeout(const testsupport::TempDir& dir, const std::vector<std::string>& args,
                                const std::string& user = "") {
    std::vector<std::string> all = {"20", testsupport::binPath("fastaset")};
    all.insert(all.end(), args.begin(), args.end());
    testsupport::RunOptions options;
    options.cwd = dir.path();
    return testsupport::runProgramAs(user, "/usr/bin/timeout", all, options);
}

// A FIFO any user may open: a reader that opens it without a writer waits.
inline bool makeFifo(const std::string& path) {
    return mkfifo(path.c_str(), 0600) == 0 && chmod(path.c_str(), 0666) == 0;
}

// Writes `bytes` into the FIFO `path` once the program opens it for
// reading; gives up, writing nothing, when finish() comes first (the
// program ended without opening it).
class FifoWriter {
public:
    FifoWriter(const std::string& path, const std::string& bytes)
        : _thread([this, path, bytes] {
              int fd;
              while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && !_ended) usleep(1000);
              if (fd < 0) return;
              EXPECT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
              close(fd);
          }) {}
    ~FifoWriter() { finish(); }
    void finish() {
        _ended = true;
        if (_thread.joinable()) _thread.join();
    }

private:
    std::atomic<bool> _ended{false};
    std::thread _thread;
};

// Files that are no regular files, each made at a path by `make`, which is
// true when it could be. The FIFO linked to is made beside the link, under
// the link's name followed by ".fifo".
struct NonRegularFile {
    const char* what;
    bool (*make)(const std::string& path);
};
inline const NonRegularFile NON_REGULAR_FILES[] = {
    {"a FIFO", makeFifo},
    {"a directory", [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }},
    {"a socket",
     [](const std::string& path) {
         const int sock = testsupport::boundSocket(path);
         if (sock >= 0) close(sock);  // the socket file stays
         return sock >= 0;
     }},
    {"a link to a device", [](const std::string& path) { return symlink("/dev/null", path.c_str()) == 0; }},
    {"a link to a FIFO",
     [](const std::string& path) {
         const std::string name = std::filesystem::path(path).filename().string();
         return makeFifo(path + ".fifo") && symlink((name + ".fifo").c_str(), path.c_str()) == 0;
     }},
};

// Writes a file, creating the directories above it.
inline void writeFileIn(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::writeFile(path, bytes);
}

// Standard output of a run that read the named inputs and wrote one file.
inline std::string plainRunOutput(const std::vector<std::string>& files, int reads,
                                  const std::string& editLine = "") {
    std::string out = "Reading the input files/directories...\n";
    for (const auto& f : files) out += "   -> Reading file " + f + "...\n";
    out += "Getting template/library information...\n" + editLine;
    out += "Generating the fasta file(s)...\n";
    out += "   " + std::to_string(reads) + " reads written into the fasta file.\n";
    return out;
}

}  // namespace fastasettest
