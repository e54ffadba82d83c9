// The writer against the independent generator (same records, same bytes),
// against the hand-laid tiny file, and on its own edge cases and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "PendingOutputs.h"
#include "RTUtil.h"
#include "RunList.h"
#include "SFFGenerateSeqs.h"
#include "SffFixtures.h"
#include "SffIndex.h"
#include "SffManifest.h"
#include "SffReader.h"
#include "sc.h"
#include "seq.h"

using namespace testsupport;
using namespace sfftest;

namespace {

// The written file stands at its path once the run has ended well.
void commitOutputs() {
    std::string failed;
    // On failure, the string names what could not be committed, and the assertion prints it.
    ASSERT_TRUE(pendingOutputsCommit(failed)) << failed;
}

struct Loaded {
    void* sc = scNew();
    void* runs = manifestNew();
};

// Takes every read of an SFF file as a record and its manifest runs as
// marked runs, the way the flowset reader keeps them.
Loaded load(const std::string& path, bool rescored = false) {
    Loaded l;
    SffReader r;
    EXPECT_TRUE(r.open(path));
    EXPECT_EQ(r.readHeader(true), SFF_OK);
    // The writer takes flow count, flow order and key from these settings, so they are set from
    // the input header before anything is written.
    RTSetNumFlows(r.header().numFlows);
    RTSetFlowOrder(r.flowChars().c_str());
    RTSetKeySequence(r.key().c_str());
    SffIndexInfo info;
    std::string manifest;
    EXPECT_EQ(sffReadIndexInfo(r, info), SFF_OK);
    EXPECT_EQ(sffReadManifest(r, info, manifest), SFF_OK);
    std::vector<std::string> elements;
    sffManifestRunElements(manifest, elements);
    std::vector<int> ids;
    // Run elements get ids in manifest order, and equal texts share one id.
    for (const std::string& e : elements) ids.push_back(manifestAdd(l.runs, e.c_str()));
    SffRecord rec;
    while (r.next(rec) == SFF_OK) {
        void* s = seqNew();
        seqSetAccno(s, rec.name().c_str());
        // The record keeps the input record's raw bytes, whole, for the writer to lay out again.
        seqSetBytes(s, int(rec.length()), rec.bytes);
        int left, right;
        sffClipRange(rec.header, left, right);
        seqSetClipLeft(s, left);
        seqSetClipRight(s, right);
        // A record counts as rescored if the caller asks for it or the manifest carries the
        // rescored tag.
        seqSetRescoreFlag(s, rescored || sffManifestRescored(manifest));
        scAddSeq(l.sc, s);
        // Runs are marked once per record read, so an input with no reads leaves every run
        // unmarked.
        for (int id : ids) manifestMark(l.runs, id);
    }
    return l;
}

// The record gets its name and bytes only. Its clips, flags and ids keep their seqNew defaults.
void* record(const std::string& name, std::vector<uint8_t> bytes) {
    void* s = seqNew();
    seqSetAccno(s, name.c_str());
    seqSetBytes(s, int(bytes.size()), bytes.data());
    return s;
}

void setRun(int flows, const char* order, const char* key) {
    RTSetNumFlows(flows);
    RTSetFlowOrder(order);
    RTSetKeySequence(key);
}

// A 3-base record over 8 flows named `name`, laid out by hand.
std::vector<uint8_t> smallRecord(const std::string& name) {
    ByteWriter w;
    // The read header is 16 bytes plus the name, rounded to 8 (17 gives 24 for "B"). It holds the
    // name length, 3 bases and four zero clips.
    w.be16(uint16_t((16 + name.size() + 7) / 8 * 8)).be16(uint16_t(name.size())).be32(3).be16(0).be16(0).be16(0).be16(0).bytes(name).padTo(8);
    for (int f = 0; f < 8; f++) w.be16(100);
    // 16 bytes of flow values plus 3 index bytes, 3 bases and 3 qualities make 25, padded to 32,
    // so each record is 24 + 32 bytes for a one-character name.
    w.u8(1).u8(1).u8(1).bytes("TAC").u8(30).u8(30).u8(30).padTo(8);
    return w.data();
}

}  // namespace

// The writer's output must equal the generator's file byte for byte. The expected options fall
// back to the input options when none are given.
TEST(SffWriter, ReproducesGeneratedFilesByteForByte) {
    TempDir dir;
    writeFile(dir.file("runs.xml"),
              "<manifest>\n<run><run_name>R_1</run_name><path>/data/R_1/D_1</path></run>\n"
              "<run><run_name>R_2</run_name><path>/data/R_2/D_2</path></run>\n</manifest>\n");
    writeFile(dir.file("rescored.xml"),
              "<manifest>\n<run><path>/p</path></run>\n"
              "  <qualityScoreVersion>1.1.03</qualityScoreVersion>\n</manifest>\n");
    const struct {
        const char* name;
        std::vector<std::string> input, expected;  // sffgen options
        // With manifestFlag 0 the output must match a generated file without a manifest, as in the
        // "manifest switched off" case.
        int manifestFlag;
    } cases[] = {
        {"sorted index", {"-reads", "60", "-seed", "2"}, {}, 1},
        {"manifest", {"-reads", "45", "-seed", "6", "-manifest", dir.file("runs.xml")}, {}, 1},
        {"rescored manifest", {"-reads", "20", "-manifest", dir.file("rescored.xml")}, {}, 1},
        {"manifest switched off",
         {"-reads", "20", "-manifest", dir.file("runs.xml")}, {"-reads", "20"}, 0},
        {"index moved to the end", {"-reads", "30", "-indexafter", "7"}, {"-reads", "30"}, 1},
        {"other flows and key", {"-reads", "25", "-flows", "168", "-key", "GACT", "-seed", "11"}, {}, 1},
        {"no bases", {"-reads", "5", "-minlen", "0", "-maxlen", "0", "-key", ""}, {}, 1},
        {"no reads", {"-reads", "0"}, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        generate(dir, "in.sff", c.input);
        generate(dir, "want.sff", c.expected.empty() ? c.input : c.expected);
        Loaded l = load(dir.file("in.sff"));
        testing::internal::CaptureStdout();
        generateSeqs(l.sc, l.runs, c.manifestFlag, dir.file("out.sff").c_str(), 0, 0);
        commitOutputs();
        std::string out = testing::internal::GetCapturedStdout();
        // The writer prints one summary line with the number of records in the collection.
        EXPECT_EQ(out, "  " + std::to_string(scGetNumSeq(l.sc)) + " reads written into the SFF file.\n");
        ASSERT_TRUE(readFile(dir.file("out.sff")) == readFile(dir.file("want.sff")));
    }
}

TEST(SffWriter, WritesTheHandLaidFile) {
    TempDir dir;
    // The lambda writes the tiny file and hands its path to load in one expression.
    Loaded l = load([&] {
        writeFile(dir.file("tiny.sff"), tinyFile());
        return dir.file("tiny.sff");
    }());
    // An 8-flow run with order "TACG" still yields "TACGTACG", because the flow characters cycle
    // the order's first four.
    setRun(8, "TACG", "TCAG");
    testing::internal::CaptureStdout();
    generateSeqs(l.sc, l.runs, 1, dir.file("out.sff").c_str(), 0, 0);
    commitOutputs();
    testing::internal::GetCapturedStdout();
    std::vector<uint8_t> want = tinyFile();
    EXPECT_EQ(readFile(dir.file("out.sff")), std::string(want.begin(), want.end()));
    // Writing stores each record's offset in the output back on its record.
    EXPECT_EQ(seqGetFileOffset(scGetSeq(l.sc, 0)), TINY_READ1);
    EXPECT_EQ(seqGetFileOffset(scGetSeq(l.sc, 1)), TINY_READ2);
}

TEST(SffWriter, RecordsInCollectionOrderIndexSorted) {
    TempDir dir;
    setRun(8, "TACGTACG", "TCAG");
    void* sc = scNew();
    for (const char* name : {"B", "A", "C"}) scAddSeq(sc, record(name, smallRecord(name)));
    void* runs = manifestNew();
    testing::internal::CaptureStdout();
    // With 1 as the fifth argument, one "Volume:" line is printed per record, in collection order,
    // before the summary.
    generateSeqs(sc, runs, 1, dir.file("out.sff").c_str(), 1, 0);
    commitOutputs();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Volume:\tB\t0\t0\nVolume:\tA\t0\t0\nVolume:\tC\t0\t0\n  3 reads written into the SFF file.\n");
    std::string bytes = readFile(dir.file("out.sff"));
    // Header 48, records of 24 + 32 bytes at 48, 104, 160; index at 216.
    ByteWriter index;
    index.bytes(".srt1.00");
    index.bytes("A").u8(0).u8(0).u8(0).u8(0).u8(104).u8(0xFF);
    index.bytes("B").u8(0).u8(0).u8(0).u8(0).u8(48).u8(0xFF);
    index.bytes("C").u8(0).u8(0).u8(0).u8(0).u8(160).u8(0xFF);
    // The 8-byte tag and three entries of 1 + 6 bytes make 29 bytes, matching indexLength below.
    ASSERT_EQ(bytes.size(), 216u + 8 + 21);
    EXPECT_EQ(bytes.substr(216), index.str());
    SffReader r;
    ASSERT_TRUE(r.open(dir.file("out.sff")));
    ASSERT_EQ(r.readHeader(true), SFF_OK);
    EXPECT_EQ(r.header().indexOffset, 216u);
    EXPECT_EQ(r.header().indexLength, 29u);
    EXPECT_EQ(r.header().numReads, 3u);
    std::vector<std::string> names;
    SffRecord rec;
    while (r.next(rec) == SFF_OK) names.push_back(rec.name());
    // The records themselves stay in collection order; only the index is sorted.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "A", "C"}));
}

// The index is sorted byte by byte on whole names: names that agree in
// their first 8 or 12 bytes, prefixes of each other, bytes above 0x7F.
TEST(SffWriter, IndexSortedByteWiseOnWholeNames) {
    TempDir dir;
    setRun(8, "TACGTACG", "TCAG");
    const std::vector<std::string> names = {
        "ABCDEFGHIJKLMN2", "ABCDEFGHIJKL", "ABCDEFGHIJKLMN1", "ABCDEFGH", "ABCDEFG", "ABCDEFGHI", "\xC3\xA9t\xC3\xA9",
        "z", "A\x80x", "B", "ABCDEFGH\xFF", "ABCDEFGHIJK\x80", "ABCDEFGHIJKLM", "ABCDEFGHIJKLA", "a", "A", "ABCDEFGHIJKLMN10"};
    void* sc = scNew();
    for (const std::string& name : names) scAddSeq(sc, record(name, smallRecord(name)));
    testing::internal::CaptureStdout();
    generateSeqs(sc, manifestNew(), 0, dir.file("out.sff").c_str(), 0, 0);
    commitOutputs();
    testing::internal::GetCapturedStdout();
    SffReader r;
    ASSERT_TRUE(r.open(dir.file("out.sff")));
    ASSERT_EQ(r.readHeader(true), SFF_OK);
    SffIndexInfo info;
    std::vector<unsigned char> entries;
    ASSERT_EQ(sffReadIndexInfo(r, info), SFF_OK);
    ASSERT_EQ(sffReadIndexEntries(r, info, entries), SFF_OK);
    std::vector<std::string> indexed;
    // The zero bytes after each name end it as a C string, and each entry then takes the name
    // length plus 6 bytes.
    for (size_t at = 0; at < entries.size(); at += 4 + 2) {
        indexed.emplace_back((const char*)entries.data() + at);
        at += indexed.back().size();
    }
    std::vector<std::string> sorted = names;
    // std::string compares characters as unsigned bytes, so this sort places names with bytes
    // above 0x7F the way a byte-wise sort does.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(indexed, sorted);
    // Every name is still found at its record.
    SffRecord rec;
    for (const std::string& name : names) {
        // Looking each name up and reading the record at the returned offset shows that the index
        // entry points at that name's record.
        uint64_t offset = sffIndexLookup(entries.data(), entries.size(), name.c_str());
        ASSERT_EQ(r.readAt(offset, rec), SFF_OK) << name;
        EXPECT_EQ(rec.name(), name);
    }
}

TEST(SffWriter, EmptyCollections) {
    TempDir dir;
    setRun(4, "TACG", "TCAG");
    void* runs = manifestNew();
    testing::internal::CaptureStdout();
    generateSeqs(scNew(), runs, 1, dir.file("plain.sff").c_str(), 0, 0);
    commitOutputs();
    // The run appears in the manifest only once it is marked, so the id from manifestAdd is marked
    // at once.
    manifestMark(runs, manifestAdd(runs, "<run><path>/p</path></run>\n"));
    generateSeqs(scNew(), runs, 1, dir.file("mft.sff").c_str(), 0, 0);
    commitOutputs();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  0 reads written into the SFF file.\n  0 reads written into the SFF file.\n");

    ByteWriter plain;
    // The expected header gives index offset 40, index length 8 and 0 reads. Header length 40 is
    // 31 + 4 + 4 = 39 rounded up, hence the single zero byte before the ".srt1.00" index.
    plain.be32(0x2E736666).u8(0).u8(0).u8(0).u8(1).be64(40).be32(8).be32(0);
    plain.be16(40).be16(4).be16(4).u8(1).bytes("TACGTCAG").zeros(1).bytes(".srt1.00");
    EXPECT_EQ(readFile(dir.file("plain.sff")), plain.str());

    // Every record of an empty collection is rescored: the tag is written.
    std::string text = "<manifest>\n<run><path>/p</path></run>\n"
                       "  <qualityScoreVersion>1.1.03</qualityScoreVersion>\n</manifest>\n";
    ByteWriter mft;
    // The manifest block's length is 16 + text size: the 8-byte tag, a 4-byte text length, 4 zero
    // bytes, then the text itself with no padding after it.
    mft.be32(0x2E736666).u8(0).u8(0).u8(0).u8(1).be64(40).be32(uint32_t(16 + text.size())).be32(0);
    mft.be16(40).be16(4).be16(4).u8(1).bytes("TACGTCAG").zeros(1);
    mft.bytes(".mft1.00").be32(uint32_t(text.size())).be32(0).bytes(text);
    EXPECT_EQ(readFile(dir.file("mft.sff")), mft.str());
}

// The written flow characters repeat the order's first four up to the target count, or up to the
// configured flow count when the target is 0: "GATCCCCC" with target 10 gives "GATCGATCGA".
TEST(SffWriter, FlowCharactersCycleTheFirstFour) {
    TempDir dir;
    const struct {
        int flows;
        const char* order;
        int target;
        std::string chars;
    } cases[] = {
        {168, "TACGTACG", 0, [] {
             std::string s;
             for (int i = 0; i < 42; i++) s += "TACG";
             return s;
         }()},
        {8, "GATCCCCC", 10, "GATCGATCGA"},
        {8, "TACGTACG", 3, "TAC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chars);
        setRun(c.flows, c.order, "TCAG");
        testing::internal::CaptureStdout();
        generateSeqs(scNew(), manifestNew(), 1, dir.file("o.sff").c_str(), 0, c.target);
        commitOutputs();
        testing::internal::GetCapturedStdout();
        SffReader r;
        ASSERT_TRUE(r.open(dir.file("o.sff")));
        ASSERT_EQ(r.readHeader(true), SFF_OK);
        EXPECT_EQ(r.flowChars(), c.chars);
        // The header length follows the written count: 31 + 3 + 4 = 38, rounded to 40, in the
        // target-3 case.
        EXPECT_EQ(r.header().headerLength, sffCommonHeaderLength(uint32_t(c.chars.size()), 4));
    }
}

// Each failing case must exit with code 255 and exactly the given message on stderr.
TEST(SffWriterDeathTest, RefusesDuplicatesAndUnwritablePaths) {
    TempDir dir;
    setRun(8, "TACG", "TCAG");
    void* sc = scNew();
    for (const char* name : {"B", "A", "B"}) scAddSeq(sc, record(name, smallRecord(name)));
    std::string out = dir.file("dup.sff");
    EXPECT_EXIT(generateSeqs(sc, manifestNew(), 1, out.c_str(), 0, 0), testing::ExitedWithCode(255),
                "^Error:  Duplicate accession B found\\.  Unable to write SFF file\\.\n$");
    // After the duplicate error, no file stands at the output path.
    EXPECT_FALSE(pathExists(out));
    // Twins that differ from their neighbour only after the first 12 bytes.
    void* longNames = scNew();
    // The two equal names are not next to each other in the collection, and all three agree on
    // their first 12 bytes.
    for (const char* name : {"GXYZ12301ABCDEF", "GXYZ12301ABCDEG", "GXYZ12301ABCDEF"})
        scAddSeq(longNames, record(name, smallRecord(name)));
    EXPECT_EXIT(generateSeqs(longNames, manifestNew(), 1, out.c_str(), 0, 0), testing::ExitedWithCode(255),
                "^Error:  Duplicate accession GXYZ12301ABCDEF found\\.  Unable to write SFF file\\.\n$");
    std::string bad = dir.file("missing/x.sff");
    EXPECT_EXIT(generateSeqs(scNew(), manifestNew(), 1, bad.c_str(), 0, 0), testing::ExitedWithCode(255),
                "^Error:  Unable to open output file:  " + bad + "\n$");
}

// Flow characters come from the input as text: none to repeat (no flows in
// the input, or a zero byte first) must be refused, not asserted on.
TEST(SffWriterDeathTest, NoFlowOrderToRepeat) {
    TempDir dir;
    const struct {
        int flows, target;
    } cases[] = {{0, 10}, {8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flows);
        setRun(c.flows, "", "TCAG");
        std::string out = dir.file("o.sff");
        int want = c.target ? c.target : c.flows;
        EXPECT_EXIT(generateSeqs(scNew(), manifestNew(), 1, out.c_str(), 0, c.target), testing::ExitedWithCode(255),
                    "^Error:  No flow order for the " + std::to_string(want) + " flows of SFF file:  " + out + "\n$");
    }
}

TEST(SffWriterDeathTest, AFullDiskIsAnError) {
    // /dev/full opens but fails every write, which drives the writer's write-error path; the test
    // is skipped where it does not exist.
    if (!pathExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    setRun(8, "TACG", "TCAG");
    void* sc = scNew();
    scAddSeq(sc, record("A", smallRecord("A")));
    EXPECT_EXIT(generateSeqs(sc, manifestNew(), 1, "/dev/full", 0, 0), testing::ExitedWithCode(255),
                "^Error:  Unable to write output file:  /dev/full\n$");
}
