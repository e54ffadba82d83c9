/*
 * Collects facts about the running host, its clock and malloc statistics through a Host object.
 * host() returns the current Host; setHost installs a replacement, and null brings back the real
 * one.
 */
#include "HostFacts.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "OutputFile.h"
#include "Util.h"

namespace {

std::string envText(const char* name) {
    const char* v = getenv(name);
    return v ? v : "";
}

// The lookup gives the host's canonical name and its first IPv4 address.
void lookUpHost(const std::string& name, std::string& official, std::string& address) {
    // On lookup failure, the official name stays as given and the address stays empty.
    official = name;
    address.clear();
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* res = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &res) != 0 || res == nullptr) return;
    if (res->ai_canonname) official = res->ai_canonname;
    char dotted[INET_ADDRSTRLEN];
    const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
    // Only the first address returned is used.
    if (inet_ntop(AF_INET, &in->sin_addr, dotted, sizeof dotted)) address = dotted;
    freeaddrinfo(res);
}

std::string loginName() {
    char buf[256];
    if (getlogin_r(buf, sizeof buf) == 0) return buf;
    // No controlling terminal (batch jobs, tests): the effective user's name.
    const passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

Host realHost;
Host* current = &realHost;

}  // namespace

HostFacts Host::facts(const std::string& diskPath) {
    HostFacts f;
    // One byte less than the buffer is passed, so the name stays NUL-terminated even when
    // truncated.
    std::vector<char> name(10000, '\0');
    if (gethostname(name.data(), name.size() - 1) == 0) f.hostName = name.data();
    lookUpHost(f.hostName, f.officialName, f.address);
    utsname u;
    if (uname(&u) == 0) {
        f.machine = u.machine;
        f.systemName = u.sysname;
    }
    // sysconf gives -1 when the count is unavailable.
    f.cpusOnline = (int)sysconf(_SC_NPROCESSORS_ONLN);
    f.cpusConfigured = (int)sysconf(_SC_NPROCESSORS_CONF);
    struct sysinfo si;
    if (sysinfo(&si) == 0) {
        f.totalRam = si.totalram;
        f.freeRam = si.freeram;
        f.totalSwap = si.totalswap;
        f.freeSwap = si.freeswap;
    }
    f.freeDisk = OutputFile::getAvailDiskSpace(diskPath.c_str());
    f.login = loginName();
    f.shell = envText("SHELL");
    f.pwd = envText("PWD");
    f.execPath = getThisExecutablePath();
    return f;
}

time_t Host::now() { return time(nullptr); }

MallocCounters Host::mallocCounters() {
    struct mallinfo2 m = mallinfo2();
    MallocCounters c;
    c.arena = m.arena;
    c.ordblks = m.ordblks;
    c.smblks = m.smblks;
    c.hblks = m.hblks;
    c.hblkhd = m.hblkhd;
    c.usmblks = m.usmblks;
    c.fsmblks = m.fsmblks;
    c.uordblks = m.uordblks;
    c.fordblks = m.fordblks;
    c.keepcost = m.keepcost;
    return c;
}

Host& host() { return *current; }

// Passing null restores the real host.
void setHost(Host* replacement) { current = replacement ? replacement : &realHost; }
