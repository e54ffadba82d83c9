#include "KernelProtection.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testsupport {

namespace {

// One lock for every setting and every test process; tools/with_protection.sh
// takes the same file.
const char* const SETTINGS_TURN = "/tmp/suite-test-protected-symlinks.lock";
int turnFd = -1;     // the lock, while this process holds it
int turnShares = 0;  // objects of this process that need it

bool takeTurn() {
    if (turnShares == 0) {
        int fd = open(SETTINGS_TURN, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        if (flock(fd, LOCK_EX) != 0) {
            close(fd);
            return false;
        }
        turnFd = fd;
    }
    turnShares++;
    return true;
}

void endTurn() {
    if (--turnShares == 0) {
        close(turnFd);  // the next test's turn
        turnFd = -1;
    }
}

// The settings this process holds, with their earlier values, in fixed
// storage: a signal handler puts them back, and may neither allocate nor
// take a lock.
struct HeldSetting {
    volatile sig_atomic_t held;
    char path[64];
    char earlier[32];
    size_t earlierLength;
};
const int MAX_HELD = 8;
HeldSetting heldSettings[MAX_HELD];
// Only the process that set them puts them back: a forked child (a death
// test, a program about to be run) that ends must leave them to it.
pid_t holder = 0;

bool writeSetting(const char* path, const char* value, size_t length) {
    const int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, value, length) == (ssize_t)length;
    return close(fd) == 0 && ok;
}

// Async-signal-safe.
void putBackEverySetting() {
    if (getpid() != holder) return;
    for (int i = MAX_HELD - 1; i >= 0; --i)
        if (heldSettings[i].held) {
            writeSetting(heldSettings[i].path, heldSettings[i].earlier, heldSettings[i].earlierLength);
            heldSettings[i].held = 0;
        }
}

const int ENDING_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
const int ENDING_SIGNAL_COUNT = sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0];
struct sigaction earlierActions[ENDING_SIGNAL_COUNT];

void putBackAndPassOn(int signo) {
    putBackEverySetting();
    // The handler that was there before (a sanitizer's, gtest's or the
    // default) takes the signal: raised again, it is delivered once this
    // handler returns.
    for (int i = 0; i < ENDING_SIGNAL_COUNT; ++i)
        if (ENDING_SIGNALS[i] == signo) sigaction(signo, &earlierActions[i], nullptr);
    raise(signo);
}

void putBackOnEveryEnd() {
    static bool installed = false;
    if (holder != getpid()) {
        // A forked child holds none of its parent's settings.
        for (HeldSetting& held : heldSettings) held.held = 0;
        holder = getpid();
    }
    if (installed) return;
    installed = true;
    atexit(putBackEverySetting);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = putBackAndPassOn;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < ENDING_SIGNAL_COUNT; ++i) sigaction(ENDING_SIGNALS[i], &action, &earlierActions[i]);
}

// The earlier value of `path`, or "" where it cannot be read.
std::string readSetting(const std::string& path) {
    char text[sizeof(HeldSetting::earlier)];
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    const ssize_t got = read(fd, text, sizeof text);
    close(fd);
    return got > 0 && (size_t)got < sizeof text ? std::string(text, got) : "";
}

}  // namespace

KernelProtection::KernelProtection(const std::string& name, int value) {
    const std::string setting = "/proc/sys/fs/" + name;
    if (geteuid() != 0 || access(setting.c_str(), W_OK) != 0 || setting.size() >= sizeof(HeldSetting::path)) return;
    turn_ = takeTurn();
    if (!turn_) return;
    putBackOnEveryEnd();
    const std::string earlier = readSetting(setting);
    int slot = 0;
    while (slot < MAX_HELD && heldSettings[slot].held) ++slot;
    if (earlier.empty() || slot == MAX_HELD) return;
    HeldSetting& held = heldSettings[slot];
    strcpy(held.path, setting.c_str());
    memcpy(held.earlier, earlier.data(), earlier.size());
    held.earlierLength = earlier.size();
    held.held = 1;
    const std::string text = std::to_string(value) + "\n";
    if (writeSetting(held.path, text.data(), text.size())) {
        slot_ = slot;
    } else {
        held.held = 0;
    }
}

KernelProtection::~KernelProtection() {
    if (slot_ >= 0) {
        HeldSetting& held = heldSettings[slot_];
        if (!writeSetting(held.path, held.earlier, held.earlierLength))
            fprintf(stderr, "cannot put back %s: %.*s", held.path, (int)held.earlierLength, held.earlier);
        held.held = 0;
    }
    if (turn_) endTurn();
}

}  // namespace testsupport
