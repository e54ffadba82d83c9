// flowset merging, filtering and retrimming: the real binary on encoded
// fixtures, the output read back through the format code.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>

#include "FlowsetFixtures.h"
#include "SffIndexLayouts.h"

using namespace flowsettest;
using testsupport::namesIn;
using testsupport::TempDir;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Fixed progress lines of a merge run.
const char* READING = "Reading the input SFF file(s)...\n";
const char* GENERATING = "Generating the SFF file...\n";

// Run entries; the expected output manifests put them straight after "<manifest>\n", each run
// once.
const char* RUN_A = "<run>\n    <run_name>R_a</run_name>\n    <path>/data/R_a</path>\n  </run>\n";
const char* RUN_B = "<run>\n    <run_name>R_b</run_name>\n    <path>/data/R_b</path>\n  </run>\n";

// Two reads of different lengths over the default 400 flows, with names given by the caller so
// that record order and index order can be told apart.
File twoReads(const std::string& first, const std::string& second) {
    File f;
    f.reads.push_back(makeRead(first, "TCAGGATTACAGGATTACA", f.numFlows));
    f.reads.push_back(makeRead(second, "TCAGCCGTAAGTTCAGT", f.numFlows));
    return f;
}

// Closing line of a run that wrote n reads.
std::string written(int n) { return "  " + std::to_string(n) + " reads written into the SFF file.\n"; }

}  // namespace

TEST(FlowsetMerge, RecordsCopiedInInputOrderWithSortedIndex) {
    TempDir dir;
    // R2 before R1 and R4 before R3: records follow the input order while the index is sorted by
    // name.
    File a = twoReads("R2", "R1");
    // Clips 5..15 on the first record must come out unchanged.
    a.reads[0].clips[0] = 5;
    a.reads[0].clips[1] = 15;
    File b = twoReads("R4", "R3");
    std::vector<uint64_t> offA, offB;
    // offA and offB give each record's start, so the copied bytes can be compared slice by slice.
    std::vector<uint8_t> bytesA = encode(a, &offA), bytesB = encode(b, &offB);
    writeFile(dir.file("a.sff"), bytesA);
    writeFile(dir.file("b.sff"), bytesB);

    auto r = flowset({"-o", dir.file("out.sff"), dir.file("a.sff"), dir.file("b.sff")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::string(READING) + GENERATING + written(4));

    Output o = readBack(dir.file("out.sff"));
    EXPECT_EQ(o.header.numFlows, 400);
    // 31 + 400 + 4 = 435 bytes, padded to a multiple of 8.
    EXPECT_EQ(o.header.headerLength, 440);
    EXPECT_EQ(o.header.numReads, 4u);
    EXPECT_EQ(o.key, "TCAG");
    std::string cycle;
    for (int i = 0; i < 100; i++) cycle += "TACG";
    EXPECT_EQ(o.flowChars, cycle);
    EXPECT_EQ(names(o), (std::vector<std::string>{"R2", "R1", "R4", "R3"}));
    // Records are copied byte for byte: no clip changed, nothing converted.
    EXPECT_EQ(o.records[0].bytes, std::vector<uint8_t>(bytesA.begin() + offA[0], bytesA.begin() + offA[1]));
    EXPECT_EQ(o.records[2].bytes, std::vector<uint8_t>(bytesB.begin() + offB[0], bytesB.begin() + offB[1]));
    EXPECT_EQ(o.records[0].header.clipQualLeft, 5);
    EXPECT_EQ(o.records[0].header.clipQualRight, 15);
    EXPECT_EQ(o.records[2].bases, b.reads[0].bases);
    EXPECT_EQ(o.records[2].quals, b.reads[0].quals);
    EXPECT_EQ(o.records[2].flowgram, b.reads[0].flowgram);
    EXPECT_EQ(o.records[2].flowInc, b.reads[0].flowInc);
    // The index finds every record at its offset; no manifest without runs.
    EXPECT_EQ(o.index.kind, SFF_INDEX_SRT);
    // Records follow the 440-byte common header back to back, so each offset is the one before
    // plus its record's length, and the last end must be where the index begins.
    uint64_t at = 440;
    for (const Back& rec : o.records) {
        EXPECT_EQ(lookup(o, rec.name), at) << rec.name;
        at += rec.bytes.size();
    }
    EXPECT_EQ(at, o.header.indexOffset);
    // "R" is a prefix of every name but not a name itself, and lookup gives 0.
    EXPECT_EQ(lookup(o, "R"), 0u);
}

TEST(FlowsetMerge, ManifestCarriesRunsOfKeptReadsOnly) {
    TempDir dir;
    File a = twoReads("A1", "A2");
    a.manifest = std::string("<manifest>\n  ") + RUN_A + "</manifest>\n";
    File b = twoReads("B1", "B2");
    // b lists R_b and then R_a, the run already met in a.
    b.manifest = std::string("<manifest>\n  ") + RUN_B + RUN_A + "</manifest>\n";
    write(dir, "a.sff", a);
    write(dir, "b.sff", b);
    writeFile(dir.file("ex"), "B1\nB2\n");
    const struct {
        const char* what;
        std::vector<std::string> options;
        std::string manifest;  // "" for a ".srt" index
    } CASES[] = {
        {"both runs, first met first", {}, std::string("<manifest>\n") + RUN_A + RUN_B + "</manifest>\n"},
        {"reads of b excluded", {"-e", dir.file("ex")}, std::string("<manifest>\n") + RUN_A + "</manifest>\n"},
        {"manifest switched off", {"-nmft"}, ""},
    };
    // Output manifests hold each run once, in the order first met, and a run whose file gives no
    // written read is dropped, as the exclusion of both b reads shows.
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", dir.file("out.sff"), dir.file("a.sff"), dir.file("b.sff")});
        auto r = flowset(args);
        ASSERT_EQ(r.status, 0) << r.err;
        Output o = readBack(dir.file("out.sff"));
        // With no manifest the index is written as the .srt kind.
        EXPECT_EQ(o.index.kind, c.manifest.empty() ? SFF_INDEX_SRT : SFF_INDEX_MFT);
        EXPECT_EQ(o.manifest, c.manifest);
    }
}

TEST(FlowsetMerge, IncludeAndExcludeLists) {
    TempDir dir;
    File a = twoReads("GXY1234", "GXY1235");
    a.reads.push_back(makeRead("GXY1236", "TCAGTTT", a.numFlows));
    write(dir, "a.sff", a);
    // Only the first word of a line counts, and a leading '>' is skipped.
    writeFile(dir.file("in1"), ">GXY1234 extra words\n");
    writeFile(dir.file("in2"), "GXY1236\n");
    writeFile(dir.file("ex"), "GXY1236\n");
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> kept;
    } CASES[] = {
        {{"-i", dir.file("in1")}, {"GXY1234"}},
        {{"-i", dir.file("in1"), "-i", dir.file("in2")}, {"GXY1234", "GXY1236"}},
        {{"-e", dir.file("ex")}, {"GXY1234", "GXY1235"}},
        {{"-i", dir.file("in2"), "-e", dir.file("ex")}, {}},
    };
    // Several -i lists add up; -e wins over -i, so the last case keeps nothing and still succeeds
    // with an empty output.
    for (const auto& c : CASES) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", dir.file("out.sff"), dir.file("a.sff")});
        auto r = flowset(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // options[1] is the first list's path and names the case on failure.
        EXPECT_EQ(names(readBack(dir.file("out.sff"))), c.kept) << c.options[1];
    }
}

TEST(FlowsetMerge, TrimFilesNarrowOrResetTheRange) {
    TempDir dir;
    File f;
    std::string bases;
    // 100 bases from a fixed formula so that all four letters appear.
    for (int i = 0; i < 100; i++) bases += "TACG"[(i * 7 + i / 3) % 4];
    f.reads.push_back(makeRead("ACC", bases, f.numFlows));
    f.reads[0].clips[0] = 5;   // quality left
    f.reads[0].clips[2] = 10;  // adapter left: the read keeps 10..100
    write(dir, "a.sff", f);
    const struct {
        const char* trimLine;
        const char* option;
        uint16_t clips[4];
        const char* volume;
    } CASES[] = {
        {"ACC 0 0\n", "-t", {5, 0, 10, 0}, "Volume:\tACC\t10\t100\n"},  // range unchanged: clips untouched
        {"ACC 0 0\n", "-tr", {1, 100, 0, 0}, "Volume:\tACC\t1\t100\n"},
        {"ACC 20-30\n", "-t", {20, 30, 0, 0}, "Volume:\tACC\t20\t30\n"},
        {">ACC 3 30\n", "-t", {10, 30, 0, 0}, "Volume:\tACC\t10\t30\n"},
        {"ACC 3 30\n", "-tr", {3, 30, 0, 0}, "Volume:\tACC\t3\t30\n"},
        {"ACC 50 49\n", "-tr", {50, 49, 0, 0}, "Volume:\tACC\t50\t49\n"},  // empty, still written
    };
    // With -t the new range is the overlap of the read's range with the trim points, with -tr the
    // trim points replace it: 3..30 on 10..100 gives 10..30 under -t and 3..30 under -tr, while 0
    // 0 leaves a -t read as it was and sets the whole read, 1..100, under -tr. When the range
    // changes it ends in the quality clips, with both adapter clips 0.
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::string(c.option) + " " + c.trimLine);
        writeFile(dir.file("trim"), c.trimLine);
        // -volume prints each written read's range, 1-based and inclusive.
        auto r = flowset({c.option, dir.file("trim"), "-volume", "-o", dir.file("out.sff"), dir.file("a.sff")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(READING) + GENERATING + c.volume + written(1));
        Output o = readBack(dir.file("out.sff"));
        ASSERT_EQ(o.records.size(), 1u);
        const SffReadHeader& h = o.records[0].header;
        EXPECT_EQ(h.clipQualLeft, c.clips[0]);
        EXPECT_EQ(h.clipQualRight, c.clips[1]);
        EXPECT_EQ(h.clipAdapterLeft, c.clips[2]);
        EXPECT_EQ(h.clipAdapterRight, c.clips[3]);
        // A trim changes only clip fields; the bases stay.
        EXPECT_EQ(o.records[0].bases, bases);
    }
    // A narrowing trim past the read's range empties it.
    writeFile(dir.file("t1"), "ACC 5 30\n");
    writeFile(dir.file("t2"), "ACC 50 60\n");
    // The first pass narrows 10..100 to 10..30; the second asks for 50..60, wholly past 30, and
    // the empty result is written as 50..49, the left end and one less.
    auto r = flowset({"-t", dir.file("t1"), "-volume", "-o", dir.file("mid.sff"), dir.file("a.sff")});
    ASSERT_EQ(r.status, 0) << r.err;
    r = flowset({"-t", dir.file("t2"), "-volume", "-o", dir.file("out.sff"), dir.file("mid.sff")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Volume:\tACC\t50\t49\n"), std::string::npos) << r.out;
}

TEST(FlowsetMerge, InvalidTrimPointsEndTheRun) {
    TempDir dir;
    File f;
    f.reads.push_back(makeRead("ACC", "TCAGTCAGTC", f.numFlows));
    write(dir, "a.sff", f);
    // The read has 10 bases: a left point past 10, a right point past 10, and a left point more
    // than one past the right are each refused.
    for (const char* line : {"ACC 11 0\n", "ACC 0 11\n", "ACC 6 4\n"}) {
        writeFile(dir.file("trim"), line);
        auto r = flowset({"-tr", dir.file("trim"), "-o", dir.file("out.sff"), dir.file("a.sff")});
        EXPECT_EQ(r.status, 255) << line;
        int t1 = 0, t2 = 0;
        // The two numbers are read back from the line to build the expected message.
        sscanf(line, "ACC %d %d", &t1, &t2);
        EXPECT_EQ(r.err, "Error:  Invalid new trim points for sequence ACC (10 bp):  " + std::to_string(t1) + "-" +
                             std::to_string(t2) + "\n");
        // The run ends before any output file exists.
        EXPECT_FALSE(testsupport::pathExists(dir.file("out.sff")));
    }
    writeFile(dir.file("trim"), "ACC 6 5\n");  // T1 = T2 + 1: an empty range is fine
    EXPECT_EQ(flowset({"-tr", dir.file("trim"), "-o", dir.file("out.sff"), dir.file("a.sff")}).status, 0);
}

TEST(FlowsetMerge, InputsThatDoNotAgreeAreRefused) {
    TempDir dir;
    File base = twoReads("A1", "A2");
    write(dir, "a.sff", base);
    File flows800 = base;
    // 800 flows, the reads rebuilt to fit, against a.sff's 400.
    flows800.numFlows = 800;
    for (Read& r : flows800.reads) r = makeRead(r.name, r.bases, 800);
    write(dir, "f800.sff", flows800);
    File order = twoReads("B1", "B2");
    // A different flow order, with a read built in that order.
    order.order = "TAGC";
    order.reads = {makeRead("B1", "TCAG", 400, "TAGC")};
    write(dir, "order.sff", order);
    File key = twoReads("C1", "C2");
    key.key = "GACT";
    write(dir, "key.sff", key);
    File count = twoReads("D1", "D2");
    // The header says 3 reads while 2 follow.
    count.numReadsField = 3;
    write(dir, "count.sff", count);
    std::vector<uint8_t> bytes = encode(base);
    // Byte 0 is the first of the four magic bytes.
    bytes[0] = 'x';
    writeFile(dir.file("magic.sff"), bytes);
    bytes = encode(base);
    // Bytes 4..7 hold the version, 0 0 0 1 as encoded; setting byte 4 makes it 1 0 0 1.
    bytes[4] = 1;
    writeFile(dir.file("version.sff"), bytes);
    bytes = encode(twoReads("V1", "V2"));
    // Bytes 5..7 set to 5 with byte 4 still 0: this file is accepted and merges.
    bytes[5] = 5;
    bytes[6] = 5;
    bytes[7] = 5;
    writeFile(dir.file("version555.sff"), bytes);
    bytes = encode(base);
    // Byte 30 is the flowgram format code, after magic 4, version 4, index offset 8, index length
    // 4, read count 4, header length 2, key length 2 and flow count 2.
    bytes[30] = 2;
    writeFile(dir.file("format.sff"), bytes);

    const struct {
        const char* file;
        int status;
        std::string err;
    } CASES[] = {
        {"f800.sff", 255, "Error:  SFF files for 100 and 200 cycle runs given.  Unable to create SFF file.\n"},
        {"order.sff", 255, "Error:  SFF files with different flow orders given.  Unable to create SFF file.\n"},
        {"key.sff", 255, "Error:  SFF files with different key sequence given.  Unable to create SFF file.\n"},
        {"magic.sff", 255, "Error:  File is not an SFF file:  " + dir.file("magic.sff") + "\n"},
        {"version.sff", 255, "Error:  Unsupported SFF file version number.\n"},
        {"version555.sff", 0, ""},
        {"format.sff", 255, "Error:  Unsupported flowgram_format_code:  2\n"},
        {"count.sff", 255,
         "Error:  Number of reads found in SFF file does not equal number_of_reads field:  " + dir.file("count.sff") +
             "\n"},
        {"missing.sff", 255, "Error:  File/Directory not found:  " + dir.file("missing.sff") + "\n"},
    };
    // Each bad file is merged after a.sff, and the message names the disagreement or the faulty
    // file.
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.file);
        auto r = flowset({"-o", dir.file("out.sff"), dir.file("a.sff"), dir.file(c.file)});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
    // Every input is checked before giving up.
    auto r = flowset({"-o", dir.file("out.sff"), dir.file("a.sff"), dir.file("key.sff"), dir.file("order.sff")});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err,
              "Error:  SFF files with different key sequence given.  Unable to create SFF file.\n"
              "Error:  SFF files with different flow orders given.  Unable to create SFF file.\n");
    // Nothing reaches stdout, not even the reading line.
    EXPECT_EQ(r.out, "");
}

TEST(FlowsetMerge, IndexBetweenRecordsIsSkipped) {
    TempDir dir;
    File f = twoReads("A1", "A2");
    std::vector<uint64_t> offsets;
    std::vector<uint8_t> bytes = encode(f, &offsets);
    // Move the index between the two records.
    uint64_t indexOffset = 0;
    // Index offset, big-endian at bytes 8..15 of the common header.
    for (int i = 0; i < 8; i++) indexOffset = indexOffset << 8 | bytes[8 + i];
    std::vector<uint8_t> index(bytes.begin() + indexOffset, bytes.end());
    // New layout: common header and first record, then the index, then the second record; the
    // header's offset is then set to where the index now lies.
    std::vector<uint8_t> moved(bytes.begin(), bytes.begin() + offsets[1]);
    moved.insert(moved.end(), index.begin(), index.end());
    moved.insert(moved.end(), bytes.begin() + offsets[1], bytes.begin() + indexOffset);
    for (int i = 0; i < 8; i++) moved[8 + i] = uint8_t(offsets[1] >> (56 - 8 * i));
    writeFile(dir.file("a.sff"), moved);
    auto r = flowset({"-o", dir.file("out.sff"), dir.file("a.sff")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Both records come out, the index bytes between them not taken as a record.
    EXPECT_EQ(names(readBack(dir.file("out.sff"))), (std::vector<std::string>{"A1", "A2"}));
}

// An index among the reads, padded to a multiple of 8 or not: the output
// is the one the same reads give with the index at the end.
TEST(FlowsetMerge, EveryLayoutOfTheIndexGivesTheSameOutput) {
    TempDir dir;
    // The reference file's run gives the expected messages and bytes, and the layout's run must
    // match them exactly.
    for (const sffindex::Layout& l : sffindex::LAYOUTS) {
        SCOPED_TRACE(l.name);
        auto want = flowset({"-o", dir.file("want.sff"), sffindex::write(dir, "ref.sff", l, true)});
        ASSERT_EQ(want.status, 0) << want.err;
        auto r = flowset({"-o", dir.file("out.sff"), sffindex::write(dir, "x.sff", l)});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, want.err);
        EXPECT_EQ(r.out, want.out);
        EXPECT_EQ(names(readBack(dir.file("out.sff"))).size(), size_t(sffindex::READS));
        EXPECT_TRUE(readFile(dir.file("out.sff")) == readFile(dir.file("want.sff")));
    }
}

TEST(FlowsetMerge, CutFilesEndWithAnError) {
    TempDir dir;
    std::vector<uint8_t> bytes = encode(twoReads("A1", "A2"));
    std::vector<uint64_t> offsets;
    // Encoding the same reads again gives the offsets that hold for bytes.
    encode(twoReads("A1", "A2"), &offsets);
    // Cut inside the second record.
    for (size_t cut : {size_t(offsets[1] + 20), size_t(offsets[1] + 100)}) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        part[16] = part[17] = part[18] = part[19] = 0;  // no index
        writeFile(dir.file("cut.sff"), part);
        auto r = flowset({"-o", dir.file("out.sff"), dir.file("cut.sff")});
        EXPECT_EQ(r.status, 255) << cut;
        // rfind at 0 checks only the "Error:  " prefix; the rest of the wording is left open, but
        // the cut file's path must appear.
        EXPECT_EQ(r.err.rfind("Error:  ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(dir.file("cut.sff")), std::string::npos) << r.err;
    }
}

TEST(FlowsetMerge, DuplicateAccessionsAreRefused) {
    TempDir dir;
    write(dir, "a.sff", twoReads("A1", "A2"));
    // Giving the same file twice repeats both names; the error names A1, the first repeat met, and
    // no output file is made.
    auto r = flowset({"-o", dir.file("out.sff"), dir.file("a.sff"), dir.file("a.sff")});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:  Duplicate accession A1 found.  Unable to write SFF file.\n");
    EXPECT_FALSE(testsupport::pathExists(dir.file("out.sff")));
}

// The output may be one of the inputs: the old file is read to its end and
// replaced only after, keeping its mode.
TEST(FlowsetMerge, AMergeWrittenOverItsOwnInput) {
    TempDir dir;
    write(dir, "a.sff", twoReads("A1", "A2"));
    write(dir, "b.sff", twoReads("B1", "B2"));
    // out.sff starts as a copy of a.sff with mode 0600, so the run both reads and replaces that
    // file.
    writeFile(dir.file("out.sff"), readFile(dir.file("a.sff")));
    chmod(dir.file("out.sff").c_str(), 0600);
    // The same merge to a separate file gives the expected bytes and messages.
    auto want = flowset({"-o", dir.file("want.sff"), dir.file("b.sff"), dir.file("a.sff")});
    ASSERT_EQ(want.status, 0) << want.err;

    // Under a 022 umask a new file would get 0644, so 0600 afterwards shows the old mode was kept.
    const mode_t oldMask = umask(022);
    auto r = flowset({"-o", dir.file("out.sff"), dir.file("b.sff"), dir.file("out.sff")});
    umask(oldMask);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, want.out);
    EXPECT_EQ(readFile(dir.file("out.sff")), readFile(dir.file("want.sff")));
    struct stat st;
    ASSERT_EQ(stat(dir.file("out.sff").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));
    // No temporary or backup file remains beside the output.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.sff", "b.sff", "out.sff", "want.sff"}));
}

// A write that fails half-way (the output outgrows the file size limit)
// leaves the earlier output as it was and nothing beside it.
TEST(FlowsetMerge, AFailedWriteLeavesTheEarlierOutput) {
    TempDir dir;
    write(dir, "a.sff", twoReads("A1", "A2"));
    write(dir, "b.sff", twoReads("B1", "B2"));
    writeFile(dir.file("out.sff"), "earlier output");
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 2048;  // the header and a record or two, not all four
    sighandler_t savedSignal = signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
    // The child process inherits the lowered limit, which is restored right after the run.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto r = flowset({"-o", dir.file("out.sff"), dir.file("a.sff"), dir.file("b.sff")});
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedSignal);
    EXPECT_EQ(r.status, 255);
    // The four records alone need 440 + 888 + 880 + 888 + 880 = 3976 bytes, so writing fails after
    // the progress lines are printed.
    EXPECT_EQ(r.out, std::string(READING) + GENERATING);
    EXPECT_EQ(r.err, "Error:  Unable to write output file:  " + dir.file("out.sff") + "\n");
    // out.sff still holds its old text, and no partial file is left.
    EXPECT_EQ(readFile(dir.file("out.sff")), "earlier output");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.sff", "b.sff", "out.sff"}));
}

// Records go out from where they lie in the input; one whose range a trim
// changed carries new clip points in its header and is otherwise the same
// bytes, between neighbours that are copied unchanged.
TEST(FlowsetMerge, NewClipsAmongUnchangedRecords) {
    TempDir dir;
    File f;
    for (const char* name : {"A1", "A2", "A3"}) f.reads.push_back(makeRead(name, "TCAGGATTACAGGATTACA", f.numFlows));
    std::vector<uint64_t> offsets;
    std::vector<uint8_t> bytes = encode(f, &offsets);
    writeFile(dir.file("a.sff"), bytes);
    uint64_t indexOffset = 0;  // where the last record ends
    for (int i = 8; i < 16; i++) indexOffset = indexOffset << 8 | bytes[i];
    // With the end appended, offsets[i]..offsets[i+1] spans record i for all three.
    offsets.push_back(indexOffset);
    // Only A2 is trimmed, to 3..12 from its whole-read range.
    writeFile(dir.file("trim"), "A2 3 12\n");
    auto r = flowset({"-t", dir.file("trim"), "-o", dir.file("out.sff"), dir.file("a.sff")});
    ASSERT_EQ(r.status, 0) << r.err;
    Output o = readBack(dir.file("out.sff"));
    ASSERT_EQ(o.records.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        std::vector<uint8_t> want(bytes.begin() + offsets[i], bytes.begin() + offsets[i + 1]);
        if (i == 1) {
            // Clip fields sit 8 bytes into the record header, after header length, name length and
            // base count: big-endian 3 and 12, adapter clips 0.
            const uint8_t clips[8] = {0, 3, 0, 12, 0, 0, 0, 0};
            std::copy(clips, clips + 8, want.begin() + 8);
        }
        // A1 and A3 match their input bytes exactly; A2 differs only in its clip fields.
        EXPECT_EQ(o.records[i].bytes, want);
    }
}
