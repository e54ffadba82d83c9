// The run header and the optional memory and time lines of a run.
#include <string>

#include "Context.h"
#include "HostFacts.h"
#include "Logger.h"
#include "Util.h"
#include "stringbuffer.h"

namespace {

// Appends by explicit length, so the copy does not depend on a terminating NUL.
void appendLine(stringbuffer& out, const std::string& line) { out.append(line.c_str(), (int)line.size()); }

// Whole units of 2^30, as decimal text.
std::string gigabytes(uint64_t bytes) { return uint64tos(bytes >> 30); }

typedef unsigned long long ull;

}  // namespace

// Clears out and rebuilds it as a block of "## " lines between two "## ########" lines: host name
// and address, host details, user, shell, working directory, executable path and the space-joined
// arguments.
void Context::getContextInfo(stringbuffer& out, const std::vector<std::string>& args) {
    const HostFacts f = host().facts(outputDir);
    std::string cli;
    join(args, ' ', cli);

    out.clear();
    appendLine(out, "## ########\n");
    appendLine(out, formatText("## HOST=%s %s\n", f.officialName.c_str(), f.address.c_str()));
    // Memory figures are truncated to whole units of 2^30 bytes, so 4187593113 bytes of free RAM
    // shows as 3.
    appendLine(out, formatText("## HOST_INFO=%s %s, %d/%d CPUs, %s/%s gb RAM, %s/%s gb swap, %s gb free disk space\n",
                               f.machine.c_str(), f.systemName.c_str(), f.cpusOnline, f.cpusConfigured,
                               gigabytes(f.freeRam).c_str(), gigabytes(f.totalRam).c_str(),
                               gigabytes(f.freeSwap).c_str(), gigabytes(f.totalSwap).c_str(),
                               gigabytes(f.freeDisk).c_str()));
    appendLine(out, formatText("## USER=%s\n", f.login.c_str()));
    appendLine(out, formatText("## SHELL=%s\n", f.shell.c_str()));
    appendLine(out, formatText("## CURR_PATH=%s\n", f.pwd.c_str()));
    appendLine(out, formatText("## EXEC_PATH=%s\n", f.execPath.c_str()));
    appendLine(out, formatText("## CLI_ARGS=%s\n", cli.c_str()));
    appendLine(out, "## ########\n");
}

// Does nothing unless mallocInfoEnabled is set. type 0 prints in-use and free bytes in tab
// columns, 1 prints those two scaled, 2 prints all ten counters scaled, and any other value prints
// all ten raw.
void Context::printMallocInfo(const std::string& label, int type) {
    if (!mallocInfoEnabled) return;
    SAFE_ASSERT(logger != nullptr);
    const MallocCounters m = host().mallocCounters();
    const uint64_t use = m.uordblks, freeBytes = m.fordblks;
    const char* l = label.c_str();

    if (type == 0) {
        // Above a billion the value is shown in thousands followed by "000".
        auto big = [](uint64_t v) { return v > 1000000000ULL; };
        // For example, 2500000123 bytes in use prints as 2500000 followed by "000", so the last
        // three digits are lost.
        logger->print("\t%s\t%llu%s\t%llu%s\n", l, (ull)(big(use) ? use / 1000 : use), big(use) ? "000" : "",
                      (ull)(big(freeBytes) ? freeBytes / 1000 : freeBytes), big(freeBytes) ? "000" : "");
        return;
    }
    if (type == 1 || type == 2) {
        // One unit, picked from the larger of in-use and free bytes, scales every figure. With
        // 3500000000 in use and 400000 free, the output is "3 GB" and "0 GB".
        const uint64_t larger = use > freeBytes ? use : freeBytes;
        uint64_t d = 1;
        const char* u = "";  // no unit letter: just "B"
        if (larger > 1000000000ULL) {
            d = 1000000000ULL;
            u = "G";
        } else if (larger > 1000000ULL) {
            d = 1000000ULL;
            u = "M";
        } else if (larger > 1000ULL) {
            d = 1000ULL;
            u = "K";
        }
        if (type == 1) {
            logger->print("\t%s:\tuse:%llu %sB\tfree:%llu %sB\n", l, (ull)(use / d), u, (ull)(freeBytes / d), u);
        } else {
            logger->print("%s:  arena:%llu %sB, ordblks:%llu %sB, smblks:%llu %sB, hblks:%llu %sB, hblkhd:%llu %sB, "
                          "usmblks:%llu %sB, fsmblks:%llu %sB, uordblks:%llu %sB, fordblks:%llu %sB, keepcost:%llu %sB\n",
                          l, (ull)(m.arena / d), u, (ull)(m.ordblks / d), u, (ull)(m.smblks / d), u,
                          (ull)(m.hblks / d), u, (ull)(m.hblkhd / d), u, (ull)(m.usmblks / d), u,
                          (ull)(m.fsmblks / d), u, (ull)(m.uordblks / d), u, (ull)(m.fordblks / d), u,
                          (ull)(m.keepcost / d), u);
        }
        return;
    }
    // Any type other than 0, 1 or 2 prints every counter unscaled.
    logger->print("%s:  arena:%llu ordblks:%llu smblks:%llu hblks:%llu hblkhd:%llu usmblks:%llu fsmblks:%llu "
                  "uordblks:%llu fordblks:%llu keepcost:%llu\n",
                  l, (ull)m.arena, (ull)m.ordblks, (ull)m.smblks, (ull)m.hblks, (ull)m.hblkhd, (ull)m.usmblks,
                  (ull)m.fsmblks, (ull)m.uordblks, (ull)m.fordblks, (ull)m.keepcost);
}

void Context::printTimeInfo(const std::string& label, const char* format) {
    if (!timeInfoEnabled) return;
    SAFE_ASSERT(logger != nullptr);
    // Does nothing unless timeInfoEnabled is set; the label and getTime(format) go on one
    // tab-indented line.
    logger->print("\t%s\t%s\n", label.c_str(), getTime(format));
}
