// flowtrace over the real flowdump: an SFF read becomes an SCF trace.
#include <gtest/gtest.h>

#include "../flowdump/SffKit.h"
#include "TraceKit.h"

using namespace testsupport;
using namespace tracekit;

namespace {

RunOptions withSuitePath(const std::string& cwd) {
    // Drops the file name from flowdump's binary path to get its directory, e.g. "/b/flowdump"
    // gives "/b". Putting that directory first on PATH lets flowtrace run the built flowdump.
    std::string bin = binPath("flowdump");
    bin = bin.substr(0, bin.rfind('/'));
    return RunOptions{"", cwd, {"PATH=" + bin + ":/usr/bin:/bin"}, {}};
}

}  // namespace

TEST(Pipeline, ReadBecomesTrace) {
    TempDir dir;
    // Shell characters in the file name and the accession reach flowdump whole.
    const std::string sffName = "run 'a'; $(touch pwned1) \"b\".sff";
    // reads[0] is the forward read checked channel by channel at the end.
    const auto reads = sffkit::smallReads();
    writeFile(dir.file(sffName), sffkit::smallFile(sffkit::Layout()));
    const struct {
        const char* reverse;
        const char* accession;
        const char* letters;
        uint32_t left, right;
    } cases[] = {
        {"", "GXYZ12301ABCDE", "TCAGGTTACCAAT", 4, 2},
        {"-f:", "GXYZ12301ABCDE", "ATTGGTAACCTGA", 2, 4},
        {"", "GXYZ12301AAAAA", "TTGCA", 1, 2},
    };
    // "-f:" gives the reverse complement, so TCAGGTTACCAAT becomes ATTGGTAACCTGA and the left and
    // right clips 4 and 2 swap to 2 and 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reverse) + c.accession);
        RunResult r = runProgram("flowtrace",
                                 {std::string("sff:") + c.reverse + sffName + ":" + c.accession, dir.file("o.scf")},
                                 withSuitePath(dir.path()));
        ASSERT_EQ(r.status, 0) << r.err;
        Scf scf = decodeScf(readFile(dir.file("o.scf")));
        ASSERT_TRUE(scf.ok);
        std::string letters;
        for (const auto& b : scf.bases) letters += b.letter;
        EXPECT_EQ(letters, c.letters);
        EXPECT_EQ(scf.field[3], c.left);
        EXPECT_EQ(scf.field[4], c.right);
        // Nineteen samples per base plus twelve, e.g. 13 letters give 259 samples.
        EXPECT_EQ(scf.field[0], 19 * letters.size() + 12);
    }
    EXPECT_FALSE(pathExists(dir.file("pwned1")));

    // The forward read: each base's quality in its own channel, its peak on
    // its plateau.
    RunResult r = runProgram("flowtrace", {"sff:" + sffName + ":GXYZ12301ABCDE", dir.file("o.scf")},
                             withSuitePath(dir.path()));
    Scf scf = decodeScf(readFile(dir.file("o.scf")));
    const sffkit::Read& read = reads[0];
    ASSERT_EQ(scf.bases.size(), read.bases.size());
    for (size_t i = 0; i < read.bases.size(); ++i) {
        // The channel is the base's position in "ACGT": A 0, C 1, G 2, T 3.
        int channel = std::string("ACGT").find(read.bases[i]);
        EXPECT_EQ(scf.bases[i].prob[channel], read.quals[i]) << i;
        // The sample at the base's peak must be non-zero in that base's own channel.
        EXPECT_GT(scf.samples[scf.bases[i].peak][channel], 0) << i;
    }
}

TEST(Pipeline, FlowdumpFailuresWriteNothing) {
    TempDir dir;
    writeFile(dir.file("x.sff"), sffkit::smallFile(sffkit::Layout()));
    // Text that is not an SFF file, so flowdump itself rejects it.
    writeFile(dir.file("bad.sff"), std::string("not an SFF file at all, not at all"));
    const struct {
        const char* location;
        std::string err;
    } cases[] = {
        {"sff:x.sff:NOPE", "Error:  Sequence NOPE does not exist in SFF file.\nError:  Unable to read accno:  NOPE\n"},
        {"sff:bad.sff:r1", "Error:  File is not an SFF file:  bad.sff\nError:  Unable to read accno:  r1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        RunResult r = runProgram("flowtrace", {c.location, dir.file("o.scf")}, withSuitePath(dir.path()));
        // flowdump's own error comes first, then flowtrace's error naming the accession, and no
        // output file is left.
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(pathExists(dir.file("o.scf")));
    }
}
