// What the run header and the stop-flag poll ask of the machine: host and
// memory figures, the login, the clock and the allocator's counters. Tests
// install their own Host to get fixed values.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

struct HostFacts {
    std::string hostName;      // gethostname
    std::string officialName;  // from a host-name lookup (hostName when it fails)
    std::string address;       // first IPv4 address, dotted ("" when none)
    std::string machine;       // hardware name
    std::string systemName;    // operating system name
    int cpusOnline = 0;
    int cpusConfigured = 0;
    // System statistics counters as reported (not scaled by the memory unit).
    uint64_t totalRam = 0, freeRam = 0, totalSwap = 0, freeSwap = 0;
    uint64_t freeDisk = 0;     // bytes free on the file system of the output directory
    std::string login;
    std::string shell;         // $SHELL ("" when unset)
    std::string pwd;           // $PWD ("" when unset)
    std::string execPath;      // the running program ("" when unknown)
};

// The ten counters of the C library's allocation statistics.
struct MallocCounters {
    uint64_t arena = 0, ordblks = 0, smblks = 0, hblks = 0, hblkhd = 0, usmblks = 0, fsmblks = 0,
             uordblks = 0, fordblks = 0, keepcost = 0;
};

class Host {
public:
    virtual ~Host() = default;
    // `diskPath` names the file system whose free space is wanted.
    virtual HostFacts facts(const std::string& diskPath);
    // Whole seconds since the epoch.
    virtual time_t now();
    virtual MallocCounters mallocCounters();
};

// The Host in use: the real machine unless a test installed another.
Host& host();
// Installs `replacement` (not owned); null restores the real machine.
void setHost(Host* replacement);
