/*
 * Support for the suite's tests: paths of built programs and sources, temporary directories,
 * running a program with its streams captured, acting as nobody, fixtures owned by other users,
 * file helpers, a big-endian byte builder and a pipe fed by a thread. Each temporary directory is
 * named after the test process that owns it. That process sweeps any left behind when it ends,
 * including those of children that ended without unwinding. runProgramAs uses a TempDir of its own
 * for the program's stdin, stdout and stderr.
 */
#include "TestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testsupport {

std::string binPath(const std::string& program) {
    // A name with any slash is taken as given; a bare name is looked up in the suite's build
    // directory, never on PATH.
    if (program.find('/') != std::string::npos) return program;
    return std::string(SUITE_BIN_DIR) + "/" + program;
}

std::string sourcePath(const std::string& relative) {
    return std::string(SUITE_SOURCE_DIR) + "/" + relative;
}

namespace {

const char* const RUNUSER = "/usr/sbin/runuser";

// An unset or empty TMPDIR falls back to /tmp.
std::string tempBase() {
    const char* base = getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

// Every temporary directory carries the number of the test process it
// belongs to, and that process removes what is left of them when it ends.
// A death test ends its child without unwinding, so a directory made there
// outlives its TempDir: a forked child keeps its parent's number, and a
// test program run again as the child (the "threadsafe" style) finds it in
// the environment, set by its parent.
class TempDirOwner {
public:
    // A process takes the inherited owner number only when it names its direct parent. Otherwise
    // the process becomes the owner itself and puts its own number in the environment for the
    // programs it starts.
    TempDirOwner() {
        const char* inherited = getenv(VARIABLE);
        pid_ = inherited && atol(inherited) == long(getppid()) ? pid_t(atol(inherited)) : getpid();
        if (pid_ == getpid()) setenv(VARIABLE, std::to_string(pid_).c_str(), 1);
    }
    // Only the owner sweeps, so a forked child that ends normally leaves its parent's directories
    // alone. Every entry in the base whose name starts with the prefix is removed.
    ~TempDirOwner() {
        if (getpid() != pid_) return;
        const std::string base = tempBase(), prefix = namePrefix();
        for (const std::string& name : namesIn(base))
            if (name.compare(0, prefix.size(), prefix) == 0) removeTree(base + "/" + name);
    }
    // Process 1234 gives "suite-test-1234-"; makeTempDir adds six characters after it.
    std::string namePrefix() const { return "suite-test-" + std::to_string(pid_) + "-"; }

private:
    static constexpr const char* VARIABLE = "SUITE_TEST_PROCESS";
    pid_t pid_;
};

const TempDirOwner& tempDirOwner() {
    static const TempDirOwner owner;
    return owner;
}

// Made at start, in the test process itself, before any child is forked.
[[maybe_unused]] const bool TEMP_DIR_OWNER_AT_START = (tempDirOwner(), true);

// mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated buffer,
// hence the vector copy.
std::string makeTempDir() {
    std::string pattern = tempBase() + "/" + tempDirOwner().namePrefix() + "XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed: " + std::string(strerror(errno)));
    return std::string(buf.data());
}

}  // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
    return runProgramAs("", program, args, options);
}

RunResult runProgramAs(const std::string& user, const std::string& program, const std::vector<std::string>& args,
                       const RunOptions& options) {
    // Standard streams go through files: no pipe can fill up and block.
    TempDir io;
    const std::string inPath = io.file("stdin"), outPath = io.file("stdout"), errPath = io.file("stderr");
    writeFile(inPath, options.input);

    std::string path = binPath(program);
    std::vector<std::string> argStore;
    // For another user, the list starts with runuser -u user --, so execv runs runuser, which then
    // runs the program.
    if (!user.empty()) argStore = {RUNUSER, "-u", user, "--"};
    argStore.push_back(path);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int in = open(inPath.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // 126 means the child could not set up its streams or directory, and 127 below means execv
        // failed; in both cases the program never ran.
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        // Unsets come before additions, so a name in both lists ends up set.
        for (const auto& name : options.unsetEnv) unsetenv(name.c_str());
        for (const auto& entry : options.env) putenv(const_cast<char*>(entry.c_str()));
        // execv does not search PATH; argv[0] is already a full path from binPath, or runuser.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int wstatus = 0;
    // Waits again whenever a signal interrupts waitpid.
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    RunResult r;
    // A death by signal is reported as 128 plus its number, as shells do, so SIGKILL (9) gives
    // 137.
    if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus)) r.status = 128 + WTERMSIG(wstatus);
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

// Running as nobody needs root, an executable runuser, and a nobody entry in the user database.
bool canRunAsNobody() { return geteuid() == 0 && access(RUNUSER, X_OK) == 0 && getpwnam("nobody") != nullptr; }

// Does nothing unless the effective user is root. It saves the supplementary groups, clears them,
// and then changes the effective gid before the uid, because setegid would be refused once the
// effective uid is nobody.
ActingAsNobody::ActingAsNobody() {
    if (geteuid() != 0) return;
    const struct passwd* nobody = getpwnam("nobody");
    const int count = getgroups(0, nullptr);
    if (!nobody || count < 0) throw std::runtime_error("cannot act as nobody");
    groups_.resize(size_t(count));
    // Root's own groups would let through what nobody's would not.
    if (getgroups(count, groups_.data()) != count || setgroups(0, nullptr) != 0 || setegid(nobody->pw_gid) != 0 ||
        seteuid(nobody->pw_uid) != 0)
        throw std::runtime_error("cannot act as nobody");
    switched_ = true;
}

ActingAsNobody::~ActingAsNobody() {
    if (!switched_) return;
    // The real user is still root: it may take its ids back.
    if (seteuid(0) != 0 || setegid(0) != 0 || setgroups(groups_.size(), groups_.data()) != 0) abort();
}

// lchown gives away a link itself, not its target; without root this does nothing.
void ActingAsNobody::hand(const std::string& path) {
    if (geteuid() != 0) return;
    const struct passwd* nobody = getpwnam("nobody");
    if (!nobody || lchown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        throw std::runtime_error("cannot give " + path + " to nobody");
}

// Builds dir/s, sticky and writable by anyone, and dir/real, writable by anyone. The link s/proj,
// owned by owner, points to ../real.
void makeStickyDirectoryLink(const TempDir& dir, uid_t owner) {
    // chmod after mkdir: the umask would take bits off.
    const struct {
        std::string path;
        mode_t mode;
    } DIRS[] = {{dir.file("s"), 01777}, {dir.file("real"), 0777}};
    bool ok = chmod(dir.path().c_str(), 0755) == 0;
    // The && chain stops at the first failed step, so ok tells whether every step worked, and one
    // exception covers any failure.
    for (const auto& d : DIRS) ok = ok && mkdir(d.path.c_str(), 0700) == 0 && chmod(d.path.c_str(), d.mode) == 0;
    ok = ok && symlink("../real", dir.file("s/proj").c_str()) == 0 && lchown(dir.file("s/proj").c_str(), owner, owner) == 0;
    if (!ok) throw std::runtime_error("cannot make the sticky directory link in " + dir.path());
}

// Puts a file holding text and a fifo, both 0666 and owned by owner, in dir, which it makes sticky
// and writable by anyone.
void makeAnotherUsersFileAndFifo(const TempDir& dir, const std::string& text, uid_t owner) {
    writeFile(dir.file("file"), text);
    bool ok = chmod(dir.path().c_str(), 01777) == 0 && mkfifo(dir.file("fifo").c_str(), 0666) == 0;
    for (const char* name : {"file", "fifo"})
        ok = ok && chown(dir.file(name).c_str(), owner, owner) == 0 && chmod(dir.file(name).c_str(), 0666) == 0;
    if (!ok) throw std::runtime_error("cannot make another user's files in " + dir.path());
}

TempDir::TempDir() : path_(makeTempDir()) {}
// Removes the whole tree; a TempDir left behind by a child that never unwound is swept by
// TempDirOwner instead.
TempDir::~TempDir() { removeTree(path_); }

void writeFile(const std::string& path, const std::string& bytes) {
    // trunc drops any earlier content, and binary keeps the bytes exactly.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + path);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!f) return std::string();
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool pathExists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link still counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

// When the path cannot be resolved, for example when it does not exist, it is returned as given.
std::string resolved(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    const std::string name = real ? real : path;
    free(real);
    return name;
}

// {"r1", {30, 31}} gives ">r1\n30 31\n"; a read with no scores gets an empty line.
std::string qualText(const std::vector<std::pair<std::string, std::vector<int>>>& reads) {
    std::string text;
    for (const auto& read : reads) {
        text += ">" + read.first + "\n";
        for (size_t i = 0; i < read.second.size(); i++) text += (i ? " " : "") + std::to_string(read.second[i]);
        text += "\n";
    }
    return text;
}

int boundSocket(const std::string& path) {
    sockaddr_un addr{};
    // sun_path must hold the path and its NUL, so a path of that length or longer gives -1.
    if (path.size() >= sizeof addr.sun_path) return -1;
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    if (sock < 0) return -1;
    addr.sun_family = AF_UNIX;
    strcpy(addr.sun_path, path.c_str());
    if (bind(sock, (sockaddr*)&addr, sizeof addr) != 0) {
        close(sock);
        return -1;
    }
    return sock;
}

// A directory that cannot be opened gives no names; the names are sorted so callers see a fixed
// order.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    for (struct dirent* e; d && (e = readdir(d));)
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    if (d) closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const std::string& path) {
    struct stat st;
    // Gives 0 when stat fails, the same value as a file with no permission bits.
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Removes depth first without following links. Each directory gets 0700 first so its entries can
// be listed and removed. Failures are ignored, so anything that cannot be removed stays without
// notice.
void removeTree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
                removeTree(path + "/" + e->d_name);
            }
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

ByteWriter& ByteWriter::u8(uint8_t v) {
    data_.push_back(v);
    return *this;
}
// Each wider writer splits its value into halves, high half first, so be32(0x04050607) appends 04
// 05 06 07.
ByteWriter& ByteWriter::be16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
ByteWriter& ByteWriter::be32(uint32_t v) { return be16(uint16_t(v >> 16)).be16(uint16_t(v)); }
ByteWriter& ByteWriter::be64(uint64_t v) { return be32(uint32_t(v >> 32)).be32(uint32_t(v)); }
ByteWriter& ByteWriter::bytes(const std::string& s) {
    data_.insert(data_.end(), s.begin(), s.end());
    return *this;
}
ByteWriter& ByteWriter::bytes(const std::vector<uint8_t>& b) {
    data_.insert(data_.end(), b.begin(), b.end());
    return *this;
}
ByteWriter& ByteWriter::zeros(size_t n) {
    data_.insert(data_.end(), n, 0);
    return *this;
}
// Appends zeros until the size divides by multiple, which must be nonzero; data already aligned
// gets none.
ByteWriter& ByteWriter::padTo(size_t multiple) {
    while (data_.size() % multiple) data_.push_back(0);
    return *this;
}
// Overwrites bytes already written; at() throws std::out_of_range past the end.
void ByteWriter::put16(size_t at, uint16_t v) {
    data_.at(at) = uint8_t(v >> 8);
    data_.at(at + 1) = uint8_t(v);
}
void ByteWriter::put32(size_t at, uint32_t v) {
    put16(at, uint16_t(v >> 16));
    put16(at + 2, uint16_t(v));
}
void ByteWriter::put64(size_t at, uint64_t v) {
    put32(at, uint32_t(v >> 32));
    put32(at + 4, uint32_t(v));
}

PipeFeed::PipeFeed(std::string data, size_t piece) {
    // Ignores SIGPIPE for the whole process. When the reader closes early, the writer's write
    // fails and its loop stops, instead of the signal ending the test.
    signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    readFd = fds[0];
    // The thread owns the write end and the data, writing at most piece bytes per call so the
    // reader sees the data arrive in pieces. It closes the write end at the end so the reader gets
    // end of file.
    writer_ = std::thread([fd = fds[1], data = std::move(data), piece] {
        for (size_t at = 0; at < data.size();) {
            ssize_t n = write(fd, data.data() + at, std::min(piece, data.size() - at));
            if (n <= 0) break;
            at += size_t(n);
        }
        close(fd);
    });
}

PipeFeed::~PipeFeed() {
    // Closing the read end first makes a writer blocked on a full pipe fail and stop, so join
    // cannot hang.
    close(readFd);
    writer_.join();
}

}  // namespace testsupport
