// Helpers shared by the tests: running a real program, temporary directories,
// whole-file I/O and a big-endian byte builder for binary fixtures.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "KernelProtection.h"

namespace testsupport {

class TempDir;

struct RunResult {
    int status = -1;  // exit status, or 128 + signal number when killed
    std::string out;  // standard output, byte for byte
    std::string err;  // standard error, byte for byte
};

struct RunOptions {
    std::string input;                 // fed to standard input
    std::string cwd;                   // working directory ("" = current)
    std::vector<std::string> env;      // extra NAME=VALUE entries
    std::vector<std::string> unsetEnv; // names removed from the environment
};

// How the programs end the refusal of an output they would write in place,
// for want of a directory that lets the user replace it, where it may not be
// (an input, standard output or standard error).
inline const std::string NOT_REPLACEABLE_HERE =
    " and cannot be replaced:  its directory does not let this user replace it.\n";

// Built with a sanitizer, whose run-time part reads /proc and opens files of
// its own in every program: tests that take these from a program skip.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool UNDER_SANITIZER = true;
#else
constexpr bool UNDER_SANITIZER = false;
#endif

// True when a program can be run as the user "nobody" (runProgramAs): the
// tests run as root, runuser is there and so is that user. Tests of what a
// user who is not root meets skip without.
bool canRunAsNobody();

// While it lives, a test process that runs as root acts as "nobody" (its
// effective user and group), so that its own calls meet the permissions of
// a user who is not root; a process that is not root stays as it is.
class ActingAsNobody {
public:
    ActingAsNobody();
    ~ActingAsNobody();
    ActingAsNobody(const ActingAsNobody&) = delete;
    ActingAsNobody& operator=(const ActingAsNobody&) = delete;
    // Run as root before acting: gives `path` (not what a link leads to) to
    // "nobody", so that it may use it. A process that is not root keeps it.
    static void hand(const std::string& path);

private:
    bool switched_ = false;
    std::vector<gid_t> groups_;  // root's, given back at the end
};

// Another user's link to a directory in a sticky directory anyone may
// write, as in /tmp: makes in `dir` the directory "s" (mode 1777), the
// directory "real" (mode 0777) and "s/proj", a link to "../real" owned by
// the user `owner`, and lets any user through `dir`. Needs root.
void makeStickyDirectoryLink(const TempDir& dir, uid_t owner = 4000);

// Makes `dir` sticky and writable by anyone, as /tmp, and puts in it the
// file "file" (holding `text`) and the FIFO "fifo", both of mode 0666 and
// owned by the user `owner`: what the kernel's protection of files in
// sticky directories (protected_regular, protected_fifos) guards. Needs root.
void makeAnotherUsersFileAndFifo(const TempDir& dir, const std::string& text, uid_t owner = 4000);

// Path of a built executable in build/bin.
std::string binPath(const std::string& program);
// Path below the source tree (for committed fixtures and config).
std::string sourcePath(const std::string& relative);

// Runs `program` (a path, or a name in build/bin) with `args`; no shell.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = RunOptions());
// As runProgram, as `user` ("" for the tests' own user), through runuser.
RunResult runProgramAs(const std::string& user, const std::string& program, const std::vector<std::string>& args,
                       const RunOptions& options = RunOptions());

// A fresh directory removed with its contents when the object goes away;
// one a death test's child leaves (it ends without unwinding) is removed
// when the test process ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string readFile(const std::string& path);
bool pathExists(const std::string& path);
// The absolute name of `path`, links resolved, as the programs' messages
// name a file they found; the name as given where it leads to no file.
std::string resolved(const std::string& path);
// The text of a quality file: for each read, its name line, then its
// values on one line, one blank apart.
std::string qualText(const std::vector<std::pair<std::string, std::vector<int>>>& reads);
// A Unix socket bound at `path` (which must fit a socket address): its
// descriptor, for the caller to close; -1 when it cannot be made.
int boundSocket(const std::string& path);
// The names in a directory other than "." and "..", sorted: a temporary file
// left behind shows here.
std::vector<std::string> namesIn(const std::string& dir);
// The permission bits of a file; 0 when it does not exist.
mode_t modeOf(const std::string& path);
void removeTree(const std::string& path);

// Feeds bytes through a pipe a few at a time, as a slow producer would: a
// reader of `readFd` sees short reads everywhere.
class PipeFeed {
public:
    explicit PipeFeed(std::string data, size_t piece = 7);
    ~PipeFeed();  // a writer still waiting fails and ends
    PipeFeed(const PipeFeed&) = delete;
    PipeFeed& operator=(const PipeFeed&) = delete;
    int readFd;

private:
    std::thread writer_;
};

// Builds binary fixtures straight from a byte layout, independent of any
// writer under test.
class ByteWriter {
public:
    ByteWriter& u8(uint8_t v);
    ByteWriter& be16(uint16_t v);
    ByteWriter& be32(uint32_t v);
    ByteWriter& be64(uint64_t v);
    ByteWriter& bytes(const std::string& s);
    ByteWriter& bytes(const std::vector<uint8_t>& b);
    ByteWriter& zeros(size_t n);
    ByteWriter& padTo(size_t multiple);  // zero bytes up to a multiple of `multiple`
    void put16(size_t at, uint16_t v);   // overwrite in place
    void put32(size_t at, uint32_t v);
    void put64(size_t at, uint64_t v);
    size_t size() const { return data_.size(); }
    const std::vector<uint8_t>& data() const { return data_; }
    std::string str() const { return std::string(data_.begin(), data_.end()); }

private:
    std::vector<uint8_t> data_;
};

}  // namespace testsupport
