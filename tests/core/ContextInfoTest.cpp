// The run header from a fixed host, and the memory and time lines.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "Context.h"
#include "HostFacts.h"
#include "Logger.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"
#include "stringbuffer.h"

using testsupport::TempDir;

namespace {

// Members are built in declaration order, so the temporary project exists before the context opens
// it, and the stream exists before the logger that writes into it. The constructor then points the
// context at that logger, so every printed line lands in out.
struct Fixture {
    TempDir tmp;
    Context ctx{projecttest::makeProject(tmp, false, true, false), "assembly", false, false, false};
    projecttest::FakeHost host;
    std::ostringstream out;
    Logger log{&out};
    Fixture() { ctx.logger = &log; }
};

// Memory figures are whole units of 2^30, rounded down: total RAM (64<<30)+5 shows as 64 and free
// RAM (3<<30)-1 as 2. The CPU field is online over configured, 6/8. The buffer starts with other
// text, yet the expected result holds only the header, so getContextInfo replaces what the buffer
// held.
TEST(ContextInfoTest, RunHeaderLinesFromTheHost) {
    Fixture f;
    HostFacts& h = f.host.fixed;
    h.officialName = "node7.lab";
    h.address = "10.1.2.3";
    h.machine = "x86_64";
    h.systemName = "Linux";
    h.cpusOnline = 6;
    h.cpusConfigured = 8;
    h.totalRam = (64ULL << 30) + 5;    // whole units of 2^30, rounded down
    h.freeRam = (3ULL << 30) - 1;
    h.totalSwap = 2ULL << 30;
    h.freeSwap = 0;
    h.freeDisk = 1500ULL << 30;
    h.login = "ana";
    h.shell = "/bin/bash";
    h.pwd = "/home/ana";
    h.execPath = "/opt/bin/seqkin";

    stringbuffer sb;
    sb.append("old text", 8);
    f.ctx.getContextInfo(sb, {"seqkin", "-cpu", "4", "reads.sff"});
    EXPECT_EQ(std::string(sb.getText()),
              "## ########\n"
              "## HOST=node7.lab 10.1.2.3\n"
              "## HOST_INFO=x86_64 Linux, 6/8 CPUs, 2/64 gb RAM, 0/2 gb swap, 1500 gb free disk space\n"
              "## USER=ana\n"
              "## SHELL=/bin/bash\n"
              "## CURR_PATH=/home/ana\n"
              "## EXEC_PATH=/opt/bin/seqkin\n"
              "## CLI_ARGS=seqkin -cpu 4 reads.sff\n"
              "## ########\n");
    EXPECT_EQ(f.host.askedDisk, f.ctx.outputDir);  // free space where the outputs go
}

// The real host's values are unknown, so only the start of each line is compared. pos moves past
// the next newline each time, and the final check proves there are exactly nine lines with nothing
// after them.
TEST(ContextInfoTest, RunHeaderOfTheRealHostHasNineLines) {
    TempDir tmp;
    Context ctx(projecttest::makeProject(tmp, false, true, false), "assembly", false, true, false);
    stringbuffer sb;
    ctx.getContextInfo(sb, {"prog"});
    const std::string text = sb.getText();
    const char* starts[] = {"## ########\n", "## HOST=", "## HOST_INFO=", "## USER=", "## SHELL=",
                            "## CURR_PATH=", "## EXEC_PATH=", "## CLI_ARGS=prog\n", "## ########\n"};
    size_t pos = 0;
    for (const char* s : starts) {
        SCOPED_TRACE(s);
        EXPECT_EQ(text.compare(pos, strlen(s), s), 0);
        pos = text.find('\n', pos) + 1;
    }
    EXPECT_EQ(pos, text.size());
}

// In type 1, use is uordblks and free is fordblks, shown in one shared decimal unit and rounded
// down: 1500000 and 200 become 1 MB and 0 MB, while 999 and 1000 stay in bytes. Type 0 prints raw
// counts, yet 1000000001 shows as 1000000000. Type 2 gives every counter in MB. Type 7 prints the
// raw counters by name.
TEST(ContextInfoTest, MemoryLines) {
    const struct {
        int type;
        uint64_t use, free;
        const char* line;
    } CASES[] = {
        {1, 1500000, 200, "\tL:\tuse:1 MB\tfree:0 MB\n"},
        {1, 999, 1000, "\tL:\tuse:999 B\tfree:1000 B\n"},
        {1, 2000, 5, "\tL:\tuse:2 KB\tfree:0 KB\n"},
        {1, 7, 3500000000ULL, "\tL:\tuse:0 GB\tfree:3 GB\n"},
        {0, 1000000000, 12, "\tL\t1000000000\t12\n"},
        {0, 1000000001, 4000000000ULL, "\tL\t1000000000\t4000000000\n"},
        {0, 1234567890123ULL, 0, "\tL\t1234567890000\t0\n"},
        {2, 3000000, 10,
         "L:  arena:4 MB, ordblks:0 MB, smblks:0 MB, hblks:0 MB, hblkhd:0 MB, usmblks:0 MB, fsmblks:0 MB, "
         "uordblks:3 MB, fordblks:0 MB, keepcost:0 MB\n"},
        {7, 3000000, 10,
         "L:  arena:4000000 ordblks:2 smblks:3 hblks:4 hblkhd:5 usmblks:6 fsmblks:7 uordblks:3000000 fordblks:10 "
         "keepcost:11\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.line);
        // A new fixture per case keeps out empty, so each check sees only its own line.
        Fixture f;
        MallocCounters& m = f.host.counters;
        m.arena = 4000000;
        m.ordblks = 2;
        m.smblks = 3;
        m.hblks = 4;
        m.hblkhd = 5;
        m.usmblks = 6;
        m.fsmblks = 7;
        m.uordblks = c.use;
        m.fordblks = c.free;
        m.keepcost = 11;
        f.ctx.printMallocInfo("L", c.type);
        EXPECT_EQ(f.out.str(), "");  // switched off
        f.ctx.mallocInfoEnabled = true;
        f.ctx.printMallocInfo("L", c.type);
        EXPECT_EQ(f.out.str(), c.line);
    }
}

TEST(ContextInfoTest, TimeLine) {
    Fixture f;
    f.ctx.printTimeInfo("start", "%Y");
    EXPECT_EQ(f.out.str(), "");
    f.ctx.timeInfoEnabled = true;
    // A format with no conversion gives text that does not depend on the clock. The line is a tab,
    // the label, a tab, the formatted time and a newline.
    f.ctx.printTimeInfo("start", "[fixed]");
    EXPECT_EQ(f.out.str(), "\tstart\t[fixed]\n");
}

}  // namespace
