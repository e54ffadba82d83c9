// MID filtering, splitting into one file per MID and counting per MID.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "FlowsetFixtures.h"

using namespace flowsettest;
using testsupport::TempDir;
using testsupport::pathExists;
using testsupport::writeFile;

namespace {

// Each MID read is the key, one of these 10-base MIDs or none, then the 30-base INSERT.
const char* MID1 = "CGAATGCTGC";
const char* MID2 = "ATCCACTGTG";
const char* MID25 = "GATCTCGGTA";
const char* INSERT = "GATTACAGGATTACATTTGGCAGGTCAAGT";

// Key, MID and insert; the quality clip cuts the key.
Read midRead(const std::string& name, const std::string& mid) {
    // The MID is part of the bases themselves; only the range decides what counts as the read.
    Read r = makeRead(name, std::string("TCAG") + mid + INSERT, 400);
    // Left quality clip 5: base 5 is the first after the 4-base key.
    r.clips[0] = 5;
    return r;
}

// Reads: M1a and M1b (MID1), M2 (MID2), P25 (MID25), NONE (no MID).
std::string midFile(const TempDir& dir) {
    File f;
    // The order M1a, M2, NONE, M1b, P25 lets outputs show that the read order is kept and that the
    // two MID1 reads, apart in the file, are gathered together.
    f.reads = {midRead("M1a", MID1), midRead("M2", MID2), midRead("NONE", ""), midRead("M1b", MID1),
               midRead("P25", MID25)};
    return write(dir, "mids.sff", f);
}

std::string line(const std::string& name, int reads) {
    // Counting line, e.g. "  MID7:  0 reads".
    return "  " + name + ":  " + std::to_string(reads) + " reads\n";
}

}  // namespace

TEST(FlowsetMID, FilterKeepsMatchingReadsWithTheMIDTrimmed) {
    TempDir dir;
    std::string in = midFile(dir);
    // The "MID1@" prefix on an input keeps only that input's reads whose MID is MID1.
    auto r = flowset({"-volume", "-o", dir.file("out.sff"), std::string("MID1@") + in});
    ASSERT_EQ(r.status, 0) << r.err;
    // Range end: 4 key + 10 MID + 30 insert = 44.
    int length = 4 + 10 + (int)strlen(INSERT);
    // The new left clip 15 is the first insert base: key and MID, 14 bases, are cut by the range,
    // not removed from the bases.
    std::string range = "\t15\t" + std::to_string(length) + "\n";
    EXPECT_EQ(r.out, "Reading the input SFF file(s)...\nGenerating the SFF file...\nVolume:\tM1a" + range +
                         "Volume:\tM1b" + range + "  2 reads written into the SFF file.\n");
    Output o = readBack(dir.file("out.sff"));
    ASSERT_EQ(names(o), (std::vector<std::string>{"M1a", "M1b"}));
    for (const Back& b : o.records) {
        EXPECT_EQ(b.header.clipQualLeft, 15);
        EXPECT_EQ(b.header.clipQualRight, length);
        EXPECT_EQ(b.header.clipAdapterLeft, 0);
        EXPECT_EQ(b.header.clipAdapterRight, 0);
        EXPECT_EQ(b.bases, std::string("TCAG") + MID1 + INSERT);
    }
    // An excluded read is not kept even though its MID matched.
    writeFile(dir.file("ex"), "M1a\n");
    // -e drops M1a even though its MID matched.
    r = flowset({"-e", dir.file("ex"), "-o", dir.file("out.sff"), std::string("MID1@") + in});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names(readBack(dir.file("out.sff"))), (std::vector<std::string>{"M1b"}));
}

TEST(FlowsetMID, SplitWritesOneFilePerMIDInReadOrder) {
    TempDir dir;
    std::string in = midFile(dir);
    // -s splits by MID; -umid names the file that takes reads with no MID.
    auto r = flowset({"-s", "-umid", "none", "-o", dir.file("run.SFF"), in});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected = "Reading the input SFF file(s)...\nGenerating the split SFF file(s)...\n";
    // All 36 MIDs of the default set are reported in order, 0 counts included, and only MIDs with
    // reads get a file.
    for (int m = 1; m <= 36; m++) {
        std::string name = "MID" + std::to_string(m);
        int n = m == 1 ? 2 : (m == 2 || m == 25) ? 1 : 0;
        expected += "  " + name + ":";
        expected += n ? "  " + std::to_string(n) + " reads written into the SFF file.\n" : "  0 reads found.\n";
        // The MID name goes before the extension, which keeps its case: run.SFF gives
        // run.MID1.SFF.
        EXPECT_EQ(pathExists(dir.file("run." + name + ".SFF")), n > 0) << name;
    }
    expected += "  none:  1 reads written into the SFF file.\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(names(readBack(dir.file("run.MID1.SFF"))), (std::vector<std::string>{"M1a", "M1b"}));
    EXPECT_EQ(names(readBack(dir.file("run.MID25.SFF"))), (std::vector<std::string>{"P25"}));
    Output none = readBack(dir.file("run.none.SFF"));
    ASSERT_EQ(names(none), (std::vector<std::string>{"NONE"}));
    EXPECT_EQ(none.records[0].header.clipQualLeft, 5);  // nothing trimmed
    // The -o name itself is not written when splitting.
    EXPECT_FALSE(pathExists(dir.file("run.SFF")));

    // Without an .sff extension the name is appended.
    r = flowset({"-s", "-o", dir.file("out"), in});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names(readBack(dir.file("out.MID2.sff"))), (std::vector<std::string>{"M2"}));
}

TEST(FlowsetMID, CountOnlyWritesNothing) {
    TempDir dir;
    std::string in = midFile(dir);
    // -si only counts; the run's working directory is the temporary one, so any output written by
    // default would show there.
    auto r = flowset({"-si", "-umid", "unassigned", in}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected = "Reading the input SFF file(s)...\n";
    for (int m = 1; m <= 36; m++)
        expected += line("MID" + std::to_string(m), m == 1 ? 2 : (m == 2 || m == 25) ? 1 : 0);
    expected += line("unassigned", 1);
    EXPECT_EQ(r.out, expected);
    // Neither QelReads.sff nor its MID1 split appears.
    EXPECT_FALSE(pathExists(dir.file("QelReads.sff")));
    EXPECT_FALSE(pathExists(dir.file("QelReads.MID1.sff")));
}

TEST(FlowsetMID, DefaultSchemeKeepsTheFamilyWithMoreReads) {
    TempDir dir;
    // Two families in the default sets: names beginning with "MID" and others.
    writeFile(dir.file("mids.parse"),
              std::string("VQMIDS {\n MID = MID1, ") + MID1 + ", 2;\n MID = MID2, " + MID2 + ", 2;\n}\n" +
                  "PWMIDS {\n MID = BC1, " + MID25 + ", 2;\n}\n");
    std::string in = midFile(dir);
    File more;
    more.reads = {midRead("B1", MID25), midRead("B2", MID25), midRead("B3", MID25), midRead("B4", MID25)};
    std::string bc = write(dir, "bc.sff", more);
    // The MID1 and MID2 reads, 3 in all, outnumber the one BC1 read, so the VQMIDS family is
    // reported.
    auto r = flowset({"-mcf", dir.file("mids.parse"), "-si", in}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Reading the input SFF file(s)...\n" + line("MID1", 2) + line("MID2", 1));
    // Four more BC1 reads make 5 against 3, and now BC1's family is reported.
    r = flowset({"-mcf", dir.file("mids.parse"), "-si", in, bc}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Reading the input SFF file(s)...\n" + line("BC1", 5));
    // A named scheme disables nothing.
    r = flowset({"-mcf", dir.file("mids.parse"), "-si", "PWMIDS", in}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // Only BC1 is counted, 1 read, with no line for the MID reads.
    EXPECT_EQ(r.out, "Reading the input SFF file(s)...\n" + line("BC1", 1));
}

// Split outputs that name one file (through a link, not there yet, or a
// hard link) are refused before anything is read or written: of the two,
// only the one written last would stay. A -umid name that is a MID name is
// that MID's file.
TEST(FlowsetMID, SplitOutputsNamingOneFileAreRefused) {
    // Each case: its description, the links planted in the directory before the run, extra options
    // and the exact error text.
    const struct {
        const char* what;
        std::function<void(const TempDir&)> setup;
        std::vector<std::string> options;
        std::string err;
    } CASES[] = {
        {"a link to another MID's file", [](const TempDir& d) { symlink("out.MID1.sff", d.file("out.MID2.sff").c_str()); },
         {}, "Error:  Output files out.MID1.sff and out.MID2.sff are the same file.\n"},
        {"a hard link", [](const TempDir& d) { writeFile(d.file("out.MID1.sff"), "earlier");
             // out.MID25.sff becomes a second name of the existing out.MID1.sff.
             link(d.file("out.MID1.sff").c_str(), d.file("out.MID25.sff").c_str()); },
         {}, "Error:  Output files out.MID1.sff and out.MID25.sff are the same file.\n"},
        {"the -umid file a link to a MID's", [](const TempDir& d) { symlink("out.MID25.sff", d.file("out.none.sff").c_str()); },
         {"-umid", "none"}, "Error:  Output files out.MID25.sff and out.none.sff are the same file.\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        midFile(dir);
        c.setup(dir);
        // Every name and content in the directory beforehand, so the refusal can be shown to have
        // changed nothing.
        const std::vector<std::string> before = testsupport::namesIn(dir.path());
        std::vector<std::string> contents;
        for (const std::string& name : before) contents.push_back(testsupport::readFile(dir.file(name)));
        std::vector<std::string> args = c.options;
        for (const char* a : {"-s", "-o", "out.sff", "mids.sff"}) args.push_back(a);
        // Relative names in the directory as working directory, so the messages name the files as
        // given.
        auto r = flowset(args, dir.path());
        // Exit status 255 and nothing on stdout: the check comes before any reading message.
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(testsupport::namesIn(dir.path()), before);
        for (size_t i = 0; i < before.size(); i++)
            EXPECT_EQ(testsupport::readFile(dir.file(before[i])), contents[i]) << before[i];
    }
    TempDir dir;
    midFile(dir);
    // With -umid MID1 the unassigned NONE shares MID1's file, in read order between M1a and M1b.
    auto r = flowset({"-s", "-umid", "MID1", "-o", "out.sff", "mids.sff"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names(readBack(dir.file("out.MID1.sff"))), (std::vector<std::string>{"M1a", "NONE", "M1b"}));
}
