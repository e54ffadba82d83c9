// Flow-count conversion and quality rescoring through the flowset binary.
#include <gtest/gtest.h>

#include "FlowsetFixtures.h"
#include "QualValProxy.h"

using namespace flowsettest;
using testsupport::TempDir;

namespace {

// Flow characters for `flows` flows of the cycled TACG order, e.g. 6 flows give "TACGTA"; compared
// with the output header's flow characters.
std::string cycles(int flows) {
    std::string s;
    for (int i = 0; i < flows; i++) s += "TACG"[i % 4];
    return s;
}

// 250 bases: 230 called in flows 1..160, the last 20 in flows 161..389.
Read longRead() {
    Read r;
    r.name = "CONV";
    r.flowgram.assign(400, 0);
    int flow = 0;
    for (int i = 0; i < 250; i++) {
        // While i < 230 base i goes to flow 1 + i * 159 / 229, so base 0 is in flow 1 and base 229
        // in flow 160, with several bases sharing a flow; from base 230 each base is 12 flows
        // after the one before, base 230 in flow 161 and base 249 in flow 389, all past the 160
        // flows of a 40-cycle conversion.
        int next = i < 230 ? 1 + i * 159 / 229 : 161 + (i - 230) * 12;
        // Increments fit a byte: 0 or 1 in the first part, 1 at base 230, then 12.
        r.flowInc.push_back(uint8_t(next - flow));
        flow = next;
        // Signal and letter both come from the base's flow, so the read agrees with the cycled
        // flow order.
        r.flowgram[flow - 1] += 100;
        r.bases += "TACG"[(flow - 1) % 4];
        r.quals.push_back(uint8_t(20 + i % 20));
    }
    // Quality right clip at base 240, ten bases into the part the conversion drops.
    r.clips[1] = 240;
    return r;
}

}  // namespace

TEST(FlowsetConvert, FewerFlowsDropTheBasesCalledAfterTheLastFlow) {
    TempDir dir;
    File f;
    f.reads.push_back(longRead());
    write(dir, "a.sff", f);
    // -c 40 asks for 40 cycles, and the expected 160 flows are four flows per cycle.
    auto r = flowset({"-c", "40", "-volume", "-o", dir.file("out.sff"), dir.file("a.sff")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The read's own range stays as decided before the conversion.
    EXPECT_NE(r.out.find("Volume:\tCONV\t1\t240\n"), std::string::npos) << r.out;
    Output o = readBack(dir.file("out.sff"));
    EXPECT_EQ(o.header.numFlows, 160);
    EXPECT_EQ(o.flowChars, cycles(160));
    ASSERT_EQ(o.records.size(), 1u);
    const Back& b = o.records[0];
    const Read& in = f.reads[0];
    // Only bases called in flows 1..160 remain: the first 230.
    EXPECT_EQ(b.header.numBases, 230u);
    // The right clip of 240 is cut down to the 230 bases left, and the adapter right clip stays 0.
    EXPECT_EQ(b.header.clipQualRight, 230);
    EXPECT_EQ(b.header.clipAdapterRight, 0);
    // A 24-byte record header (16 plus the 4-letter name, padded) and 160 * 2 + 3 * 230 = 1010
    // data bytes padded to the next multiple of 8, 1016.
    EXPECT_EQ(b.bytes.size(), 24u + 1016u);
    EXPECT_EQ(b.bases, in.bases.substr(0, 230));
    EXPECT_EQ(b.quals, std::vector<uint8_t>(in.quals.begin(), in.quals.begin() + 230));
    EXPECT_EQ(b.flowInc, std::vector<uint8_t>(in.flowInc.begin(), in.flowInc.begin() + 230));
    // The signals of the dropped flows go; the first 160 are kept as they were.
    EXPECT_EQ(b.flowgram, std::vector<uint16_t>(in.flowgram.begin(), in.flowgram.begin() + 160));
}

TEST(FlowsetConvert, MoreFlowsPadWithZeroSignals) {
    TempDir dir;
    File f;
    f.numFlows = 168;
    // The input has 168 flows, and each of the four options below targets 400.
    f.reads.push_back(makeRead("PAD", "TCAGGATTACAGATTTAC", 168));
    write(dir, "a.sff", f);
    for (const char* option : {"-klv", "-KLV", "-vqklv", "-c"}) {
        std::vector<std::string> args = {option};
        // Only -c takes a count: 100 cycles of 4 flows.
        if (std::string(option) == "-c") args.push_back("100");
        args.insert(args.end(), {"-o", dir.file("out.sff"), dir.file("a.sff")});
        auto r = flowset(args);
        ASSERT_EQ(r.status, 0) << option << r.err;
        Output o = readBack(dir.file("out.sff"));
        EXPECT_EQ(o.header.numFlows, 400) << option;
        // 31 fixed header bytes, 400 flow characters and the 4-letter key make 435, padded to 440.
        EXPECT_EQ(o.header.headerLength, 440);
        const Back& b = o.records[0];
        // Expected flowgram: the 168 input signals, then zeros up to 400.
        std::vector<uint16_t> padded = f.reads[0].flowgram;
        padded.resize(400, 0);
        EXPECT_EQ(b.flowgram, padded);
        // Bases and flow increments stay as they were, since the added flows call no base.
        EXPECT_EQ(b.bases, f.reads[0].bases);
        EXPECT_EQ(b.flowInc, f.reads[0].flowInc);
        // 800 + 3 * 18 = 854 bytes of data, padded to 856.
        EXPECT_EQ(b.bytes.size(), 24u + 856u);
    }
}

TEST(FlowsetConvert, TargetsOfTheFixedOptions) {
    TempDir dir;
    File f;
    // The 4 bases lie in the first flows, so every target, even the 168-flow one, keeps them all.
    f.reads.push_back(makeRead("T", "TCAG", 400));
    write(dir, "a.sff", f);
    const struct {
        const char* option;
        int flows;
    } CASES[] = {{"-klv+", 1600}, {"-VQKLV+", 1600}, {"-mdq", 800}, {"-vqmdq", 800},
                 {"-vq20", 168},  {"-20", 168},      {"-klv", 400}};
    // Each fixed option yields its own flow count whatever the input's 400 flows; the prefixed and
    // upper-case spellings reach the same counts as the plain ones.
    for (const auto& c : CASES) {
        auto r = flowset({c.option, "-o", dir.file("out.sff"), dir.file("a.sff")});
        ASSERT_EQ(r.status, 0) << c.option << r.err;
        EXPECT_EQ(readBack(dir.file("out.sff")).header.numFlows, c.flows) << c.option;
    }
}

TEST(FlowsetConvert, ReadWithNoBaseInTheNewFlowsKeepsNone) {
    TempDir dir;
    File f;
    f.reads.push_back(makeRead("LATE", "GGTA", 400));  // first base in flow 4... of TACG: G is flow 4
    // The first G moves to flow 5, the second G (increment 0) with it, and T and A follow after
    // it.
    f.reads[0].flowInc[0] = 5;  // called in flow 5
    f.reads[0].clips[0] = 1;
    f.reads[0].clips[1] = 3;
    write(dir, "a.sff", f);
    // -c 1 keeps 4 flows, so no base, all being called in flow 5 or later, remains.
    auto r = flowset({"-c", "1", "-o", dir.file("out.sff"), dir.file("a.sff")});
    ASSERT_EQ(r.status, 0) << r.err;
    Output o = readBack(dir.file("out.sff"));
    const Back& b = o.records[0];
    EXPECT_EQ(b.header.numBases, 0u);
    // With no bases left the clip points 1 and 3 fall to 0.
    EXPECT_EQ(b.header.clipQualLeft, 0);
    EXPECT_EQ(b.header.clipQualRight, 0);
    // A 24-byte record header and 4 * 2 = 8 flowgram bytes, with no base, quality or increment
    // bytes.
    EXPECT_EQ(b.bytes.size(), 24u + 8u);
}

TEST(FlowsetConvert, DifferentFlowCountsAreAllowedWhenConverting) {
    TempDir dir;
    File a, b;
    a.reads.push_back(makeRead("A", "TCAGT", 400));
    b.numFlows = 800;
    b.reads.push_back(makeRead("B", "TCAGT", 800));
    write(dir, "a.sff", a);
    write(dir, "b.sff", b);
    // Inputs of 400 and 800 flows merge here because both are converted to 50 cycles, 200 flows;
    // the reads keep the input order.
    auto r = flowset({"-c", "50", "-o", dir.file("out.sff"), dir.file("a.sff"), dir.file("b.sff")});
    ASSERT_EQ(r.status, 0) << r.err;
    Output o = readBack(dir.file("out.sff"));
    EXPECT_EQ(o.header.numFlows, 200);
    EXPECT_EQ(names(o), (std::vector<std::string>{"A", "B"}));
}

TEST(FlowsetRescore, QualitiesComeFromTheTablesAndTheManifestSaysSo) {
    TempDir dir;
    File f;
    f.reads.push_back(makeRead("Q1", "TCAGGATTACAGGATTACATTTGGCA", 400));
    f.reads.push_back(makeRead("Q2", "TCAGCCGTAAGTTCAGT", 400));
    f.manifest = "<manifest>\n<run><run_name>R</run_name><path>/p</path></run>\n</manifest>\n";
    write(dir, "a.sff", f);
    // -r rescores the qualities; its run also prints each input's name and read count.
    auto r = flowset({"-r", "-o", dir.file("out.sff"), dir.file("a.sff")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Reading the input SFF file(s)...\n  a.sff\n\r    -> 2\nGenerating the SFF file...\n"
                     "  2 reads written into the SFF file.\n");
    Output o = readBack(dir.file("out.sff"));
    // The rescored file's manifest gains a qualityScoreVersion element just before the closing
    // tag.
    EXPECT_EQ(o.manifest, "<manifest>\n<run><run_name>R</run_name><path>/p</path></run>\n"
                          "  <qualityScoreVersion>1.1.03</qualityScoreVersion>\n</manifest>\n");

    // The same tables in this process give the expected qualities.
    ASSERT_EQ(qualCreateProxy(""), 0);
    for (size_t k = 0; k < 2; k++) {
        const Read& in = f.reads[k];
        const Back& b = o.records[k];
        std::vector<int> flowgram(in.flowgram.begin(), in.flowgram.end()), flowIndex;
        int flow = 0;
        // flowIndex holds each base's absolute 1-based flow, the running sum of the increments:
        // increments 1, 0, 2 give 1, 1, 3.
        for (uint8_t inc : in.flowInc) flowIndex.push_back(flow += inc);
        std::vector<unsigned char> quals(in.quals.begin(), in.quals.end());
        // qualRescoreRead overwrites quals in place from the 400-flow signals, bases and flow
        // positions.
        qualRescoreRead(400, (int)in.bases.size(), in.bases.data(), quals.data(), flowgram.data(), flowIndex.data());
        EXPECT_EQ(b.quals, std::vector<uint8_t>(quals.begin(), quals.end())) << in.name;
        EXPECT_EQ(b.bases, in.bases);
        EXPECT_EQ(b.flowgram, in.flowgram);
        EXPECT_EQ(b.flowInc, in.flowInc);
        // Rescoring changes only quality values, so each record keeps the input record's length.
        EXPECT_EQ(b.bytes.size(), readBack(dir.file("a.sff")).records[k].bytes.size());
    }
    // Releases what qualCreateProxy set up; the runs after this go through the binary only.
    qualDeleteProxy();

    // A file marked as rescored passes the mark on without -r; mixed with
    // an unmarked file it does not.
    File plain;
    plain.reads.push_back(makeRead("P1", "TCAGT", 400));
    write(dir, "plain.sff", plain);
    // out.sff already carries the mark; a plain merge of it alone keeps the element, and without
    // -r no per-file lines are printed.
    r = flowset({"-o", dir.file("again.sff"), dir.file("out.sff")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readBack(dir.file("again.sff")).manifest.find("<qualityScoreVersion>"), std::string::npos);
    EXPECT_EQ(r.out, "Reading the input SFF file(s)...\nGenerating the SFF file...\n  2 reads written into the SFF file.\n");
    // plain.sff has no manifest, and merged with it the element is dropped.
    r = flowset({"-o", dir.file("mixed.sff"), dir.file("out.sff"), dir.file("plain.sff")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBack(dir.file("mixed.sff")).manifest.find("<qualityScoreVersion>"), std::string::npos);
}

// Records beyond the old fixed 50,000-byte buffer and 10,000-flow arrays
// pass through whole.
TEST(FlowsetConvert, LongRecordsAndNamesPassThrough) {
    TempDir dir;
    File f;
    std::string bases(17000, 'T');  // 17,000 bases in flow 1: 800 + 51,000 data bytes
    for (int i = 0; i < 10; i++) bases += "ACGT";
    // A 2000-character name gives a 2016-byte record header, and the index must still find that
    // record.
    f.reads.push_back(makeRead(std::string(2000, 'L'), bases, 400));
    f.reads.push_back(makeRead("SHORT", "TCAGT", 400));
    std::vector<uint64_t> offsets;
    // offsets holds each record's start, so record 0 spans offsets[0] to offsets[1].
    std::vector<uint8_t> bytes = encode(f, &offsets);
    testsupport::writeFile(dir.file("a.sff"), bytes);
    auto r = flowset({"-o", dir.file("out.sff"), dir.file("a.sff")});
    ASSERT_EQ(r.status, 0) << r.err;
    Output o = readBack(dir.file("out.sff"));
    ASSERT_EQ(o.records.size(), 2u);
    EXPECT_EQ(o.records[0].bytes, std::vector<uint8_t>(bytes.begin() + offsets[0], bytes.begin() + offsets[1]));
    // The first record sits right after the 440-byte common header of a 400-flow file.
    EXPECT_EQ(lookup(o, std::string(2000, 'L')), 440u);

    // 3000 cycles give 12000 flows; every base lies in the first 41 flows, so all 17040 stay.
    r = flowset({"-c", "3000", "-o", dir.file("conv.sff"), dir.file("a.sff")});
    ASSERT_EQ(r.status, 0) << r.err;
    Output c = readBack(dir.file("conv.sff"));
    EXPECT_EQ(c.header.numFlows, 12000);
    EXPECT_EQ(c.records[0].bases, bases);
    EXPECT_EQ(c.records[0].flowgram.size(), 12000u);
    EXPECT_EQ(c.records[1].name, "SHORT");
}
