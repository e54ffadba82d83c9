// flowtrace's SCF output for reads delivered by a stand-in flowdump.
#include <gtest/gtest.h>

#include "TraceKit.h"

using namespace testsupport;
using namespace tracekit;

namespace {

struct Traced {
    RunResult run;
    std::string bytes;
    Scf scf;
};

Traced trace(FakeFlowdump& fake, const std::string& text, const std::string& location = "sff:x.sff:r1") {
    TempDir out;
    fake.setOutput(text, 0);
    Traced t;
    t.run = runProgram("flowtrace", {location, out.file("r.scf")}, fake.options());
    if (pathExists(out.file("r.scf"))) t.bytes = readFile(out.file("r.scf"));
    t.scf = decodeScf(t.bytes);
    return t;
}

// Expected samples: zero everywhere but the listed (sample, channel, value).
std::vector<std::array<uint16_t, 4>> samples(size_t count, std::vector<std::array<int, 3>> marks) {
    std::vector<std::array<uint16_t, 4>> s(count, {0, 0, 0, 0});
    for (auto& m : marks) s[m[0]][m[1]] = uint16_t(m[2]);
    return s;
}

void plateau(std::vector<std::array<int, 3>>& marks, int first, int channel, int value) {
    for (int i = 0; i < 7; ++i) marks.push_back({first + i, channel, value});
}

}  // namespace

// Flows A 0.02, C 1.04, G 0.98 calling C and G: every byte from the layout.
TEST(ScfOutput, WholeFileBytePinned) {
    FakeFlowdump fake;
    Traced t = trace(fake, dumpText("ACG", {"0.02", "1.04", "0.98"}, {2, 3}, "cG", {30, 20}));
    ASSERT_EQ(t.run.status, 0) << t.run.err;
    EXPECT_EQ(t.run.err, "");

    ByteWriter w;
    w.bytes(".scf").be32(50).be32(128).be32(2).be32(1).be32(0).be32(128 + 8 * 50).be32(14);
    w.be32(128 + 8 * 50 + 24).bytes("2.00").be32(2).be32(4).zeros(80);
    for (int s = 0; s < 50; ++s) {
        uint16_t a = (s >= 4 && s <= 6) ? 20 : 0;
        uint16_t c = (s >= 12 && s <= 18) ? 1040 : 0;
        uint16_t g = (s >= 31 && s <= 37) ? 980 : 0;
        w.be16(a).be16(c).be16(g).be16(0);
    }
    w.be32(15).u8(0).u8(30).u8(0).u8(0).bytes("C").zeros(3);
    w.be32(34).u8(0).u8(0).u8(20).u8(0).bytes("G").zeros(3);
    w.bytes("COMM=flowtrace");
    EXPECT_EQ(t.bytes, w.str());
}

TEST(ScfOutput, Synthesis) {
    struct Case {
        const char* name;
        std::string text;
        size_t sampleCount;
        std::vector<std::array<int, 3>> marks;
        std::vector<uint32_t> peaks;
    };
    std::vector<Case> cases;
    {
        // 2.10 in one flow: a plateau of exactly one base, then the rest.
        Case c{"homopolymer", dumpText("T", {"2.10"}, {1, 1}, "TT", {9, 8}), 50, {}, {16, 34}};
        plateau(c.marks, 12, 3, 1000);
        plateau(c.marks, 31, 3, 1100);
        cases.push_back(c);
    }
    {
        // Six quiet flows are drawn one sample each; seven are not drawn.
        Case c{"six and seven quiet flows",
               dumpText("ACGTACGTACGTACGT",
                        {"1.00", "0.01", "0.02", "0.03", "0.04", "0.05", "0.06", "1.00", "0.01", "0.01", "0.01",
                         "0.01", "0.01", "0.01", "0.01", "1.00"},
                        {1, 8, 16}, "ATT", {1, 2, 3}),
               69, {}, {15, 34, 53}};
        plateau(c.marks, 12, 0, 1000);
        int chan[6] = {1, 2, 3, 0, 1, 2};
        for (int j = 0; j < 6; ++j) c.marks.push_back({19 + 1 + 2 * j, chan[j], 10 * (j + 1)});
        plateau(c.marks, 31, 3, 1000);
        plateau(c.marks, 50, 3, 1000);
        cases.push_back(c);
    }
    {
        // Trailing quiet flows land in the final block when there are few.
        Case c{"trailing flows", dumpText("ACGT", {"1.00", "0.50", "0.25", "0.00"}, {1}, "A", {7}), 31, {}, {15}};
        plateau(c.marks, 12, 0, 1000);
        for (int off : {2, 3}) c.marks.push_back({19 + off, 1, 500});
        for (int off : {5, 6}) c.marks.push_back({19 + off, 2, 250});
        cases.push_back(c);
    }
    {
        // A base whose flow never comes keeps peak 0, as do the bases after it.
        Case c{"flow out of order", dumpText("ACG", {"1.00", "1.00", "0.20"}, {2, 1}, "CA", {5, 6}), 31, {}, {15, 0}};
        for (int off : {4, 5, 6}) c.marks.push_back({off, 0, 1000});  // flow 1 waits for flow 2's block
        plateau(c.marks, 12, 1, 1000);
        for (int off : {4, 5, 6}) c.marks.push_back({19 + off, 2, 200});
        cases.push_back(c);
    }
    {
        // Values wrap to their low 16 bits.
        Case c{"large value", dumpText("G", {"70.00"}, {1}, "G", {40}), 31, {}, {15}};
        plateau(c.marks, 12, 2, 70000 & 0xffff);
        cases.push_back(c);
    }
    FakeFlowdump fake;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Traced t = trace(fake, c.text);
        ASSERT_EQ(t.run.status, 0) << t.run.err;
        ASSERT_TRUE(t.scf.ok);
        EXPECT_EQ(t.scf.field[0], c.sampleCount);
        EXPECT_EQ(t.scf.samples, samples(c.sampleCount, c.marks));
        std::vector<uint32_t> peaks;
        for (const auto& b : t.scf.bases) peaks.push_back(b.peak);
        EXPECT_EQ(peaks, c.peaks);
    }
}

// Base letters, qualities and clips, forward and reverse-complemented.
TEST(ScfOutput, ClipsAndReversal) {
    struct Case {
        const char* name;
        const char* location;
        std::string bases;
        const char* expectLetters;
        uint32_t left, right;
    };
    const Case cases[] = {
        {"forward", "sff:x.sff:r1", "ACGTn", "ACGTN", 0, 1},
        {"reversed", "sff:-f:x.sff:r1", "ACGTn", "NACGT", 1, 0},
        {"all lower case", "sff:x.sff:r1", "acgtn", "ACGTN", 0, 0},
        {"all lower case reversed", "sff:-f:x.sff:r1", "acgtn", "NACGT", 0, 0},
        {"kept middle", "sff:x.sff:r1", "acGTn", "ACGTN", 2, 1},
    };
    FakeFlowdump fake;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Traced t = trace(fake, dumpText("ACGTA", {"1.00", "1.00", "1.00", "1.00", "0.90"}, {1, 2, 3, 4, 5}, c.bases,
                                        {11, 12, 13, 14, 15}),
                         c.location);
        ASSERT_EQ(t.run.status, 0) << t.run.err;
        ASSERT_TRUE(t.scf.ok);
        std::string letters;
        for (const auto& b : t.scf.bases) letters += b.letter;
        EXPECT_EQ(letters, c.expectLetters);
        EXPECT_EQ(t.scf.field[3], c.left);
        EXPECT_EQ(t.scf.field[4], c.right);
    }
    // Reversed: the quality follows its base, in the complemented channel;
    // N gets no probability at all.
    Traced t = trace(fake, dumpText("ACGTA", {"1.00", "1.00", "1.00", "1.00", "0.90"}, {1, 2, 3, 4, 5}, "ACGTn",
                                    {11, 12, 13, 14, 15}),
                     "sff:-f:x.sff:r1");
    ASSERT_EQ(t.scf.bases.size(), 5u);
    EXPECT_EQ(t.scf.bases[0].prob, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(t.scf.bases[1].prob, (std::array<uint8_t, 4>{14, 0, 0, 0}));
    EXPECT_EQ(t.scf.bases[4].prob, (std::array<uint8_t, 4>{0, 0, 0, 11}));
    // The reversed flows put the last flow (A, 0.90) first, as T.
    EXPECT_EQ(t.scf.samples[12][3], 900);
}

// Lines past any fixed buffer: 3,000 flows and 12,000 bases reach the trace.
TEST(ScfOutput, LongReadIsNotCut) {
    std::string flowChars;
    std::vector<std::string> flowgram;
    std::vector<int> indexes, quals;
    std::string bases;
    for (int i = 0; i < 3000; ++i) {
        flowChars += "TACG"[i % 4];
        flowgram.push_back("4.00");
        for (int k = 0; k < 4; ++k) {
            indexes.push_back(i + 1);
            bases += "TACG"[i % 4];
            quals.push_back(30);
        }
    }
    FakeFlowdump fake;
    Traced t = trace(fake, dumpText(flowChars, flowgram, indexes, bases, quals));
    ASSERT_EQ(t.run.status, 0) << t.run.err;
    ASSERT_TRUE(t.scf.ok);
    EXPECT_EQ(t.scf.field[2], 12000u);
    EXPECT_EQ(t.scf.field[0], 19u * 12000 + 12);
    EXPECT_EQ(t.scf.bases.back().peak, 19u * 12000 - 4);
    EXPECT_EQ(t.scf.samples[19 * 12000 - 4][2], 1000);
}
