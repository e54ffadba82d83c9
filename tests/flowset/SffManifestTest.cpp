// Manifest text: run elements, the rescored tag, run values per read, and
// the run list that carries runs into the output.
#include <gtest/gtest.h>

#include "RunList.h"
#include "SffManifest.h"
#include "seq.h"

// The test expects each run element to be cut from "<run>" through its "</run>" plus the one
// character after it: a newline for A and 'X' for B. The unclosed "<run>open only" yields no
// element.
TEST(SffManifest, RunElementsKeepTheFollowingCharacter) {
    std::string text =
        "<manifest>\n<run><run_name>A</run_name></run>\n"
        "  <run><run_name>B</run_name></run>X<run>open only\n</manifest>\n";
    std::vector<std::string> runs;
    sffManifestRunElements(text, runs);
    EXPECT_EQ(runs, (std::vector<std::string>{"<run><run_name>A</run_name></run>\n",
                                              "<run><run_name>B</run_name></run>X"}));
    // A second call replaces the vector's contents instead of appending to them. A closing tag at
    // the very end of the text keeps no following character.
    sffManifestRunElements("<run>x</run>", runs);
    EXPECT_EQ(runs, (std::vector<std::string>{"<run>x</run>"}));
    // A manifest counts as rescored only when it carries the qualityScoreVersion tag with 1.1.03.
    // The same tag with 1.1.02 does not count.
    EXPECT_FALSE(sffManifestRescored(text));
    EXPECT_TRUE(sffManifestRescored(text + "<qualityScoreVersion>1.1.03</qualityScoreVersion>"));
    EXPECT_FALSE(sffManifestRescored("<qualityScoreVersion>1.1.02</qualityScoreVersion>"));
}

TEST(SffManifest, RunValuesAndTheRunOfARead) {
    std::string text =
        "<manifest>\n"
        "<run><accession_prefix>GXYZ123</accession_prefix><run_name>R_1</run_name>"
        "<analysis_name>D_1</analysis_name><path>/data/R_1/D_1</path></run>\n"
        "<run><accession_prefix>HABC456</accession_prefix><run_name>R_2</run_name><path></path></run>\n"
        "<run><accession_prefix>HABC</accession_prefix><run_name>R_3</run_name><path>/p3</path></run>\n"
        "</manifest>\n";
    std::vector<SffRunInfo> runs;
    // R_3 has no analysis_name element, so its analysisName comes back as an empty string.
    sffParseManifestRuns(text, runs);
    ASSERT_EQ(runs.size(), 2u);  // the run with an empty path is ignored
    EXPECT_EQ(runs[0].accessionPrefix, "GXYZ123");
    EXPECT_EQ(runs[0].runName, "R_1");
    EXPECT_EQ(runs[0].analysisName, "D_1");
    EXPECT_EQ(runs[0].path, "/data/R_1/D_1");
    EXPECT_EQ(runs[1].runName, "R_3");
    EXPECT_EQ(runs[1].analysisName, "");
    // A read is matched to the run whose accession prefix its name starts with: "GXYZ12301ABCDE"
    // begins with "GXYZ123".
    EXPECT_EQ(sffFindRun(runs, "GXYZ12301ABCDE"), &runs[0]);
    // runs[1] is R_3, whose prefix "HABC" starts "HABC45601ABCDE". R_2's longer prefix was dropped
    // with its empty path.
    EXPECT_EQ(sffFindRun(runs, "HABC45601ABCDE"), &runs[1]);
    // With two or more runs, a name that starts with no prefix finds nothing.
    EXPECT_EQ(sffFindRun(runs, "QQQQ"), nullptr);
    // A single run is every read's run.
    runs.resize(1);
    EXPECT_EQ(sffFindRun(runs, "QQQQ"), &runs[0]);
    // With 1 as the third argument, only a single run comes back, although this text gives two
    // otherwise.
    sffParseManifestRuns(text, runs, 1);
    EXPECT_EQ(runs.size(), 1u);
}

// manifestAdd compares the whole text exactly. It returns the id of an equal earlier text, or else
// the next unused id.
TEST(RunList, DistinctRunsMarkedInOrder) {
    void* list = manifestNew();
    EXPECT_EQ(manifestAdd(list, "<run>a</run>\n"), 0);
    EXPECT_EQ(manifestAdd(list, "<run>b</run>\n"), 1);
    EXPECT_EQ(manifestAdd(list, "<run>a</run>\n"), 0);
    EXPECT_EQ(manifestAdd(list, "<run>A</run>\n"), 2);  // one character differs
    // New texts keep taking consecutive ids, 3 through 11.
    for (int i = 3; i < 12; i++) EXPECT_EQ(manifestAdd(list, ("<run>" + std::to_string(i) + "</run>").c_str()), i);
    // Adding a run does not mark it, and asking past the marked count gives null.
    EXPECT_EQ(manifestGetNumMarked(list), 0);
    EXPECT_EQ(manifestGetMarked(list, 0), nullptr);
    // Marking twice counts once. Marked runs come back in id order, not marking order: 11 was
    // marked before 1, yet 1 is first.
    manifestMark(list, 11);
    manifestMark(list, 1);
    manifestMark(list, 1);
    EXPECT_EQ(manifestGetNumMarked(list), 2);
    EXPECT_STREQ(manifestGetMarked(list, 0), "<run>b</run>\n");
    EXPECT_STREQ(manifestGetMarked(list, 1), "<run>11</run>");
    EXPECT_EQ(manifestGetMarked(list, 2), nullptr);
}

// A fresh record has -1 for every id and MID field, a null accession, no bytes and offset 0.
TEST(Seq, RecordFields) {
    void* s = seqNew();
    EXPECT_EQ(seqGetId(s), -1);
    EXPECT_EQ(seqGetManifestId(s), -1);
    EXPECT_EQ(seqGetMIDHandle(s), -1);
    EXPECT_EQ(seqGetMIDIdx(s), -1);
    EXPECT_EQ(seqGetAccno(s), nullptr);
    EXPECT_EQ(seqGetNumBytes(s), 0);
    EXPECT_EQ(seqGetFileOffset(s), 0u);
    char name[] = "ACC1";
    // The accession is copied, so changing the caller's buffer afterwards leaves the stored name
    // as "ACC1".
    seqSetAccno(s, name);
    name[0] = 'X';
    EXPECT_STREQ(seqGetAccno(s), "ACC1");
    seqSetAccno(s, "ACC2");
    EXPECT_STREQ(seqGetAccno(s), "ACC2");
    unsigned char bytes[3] = {1, 2, 3};
    // The bytes are copied too, so overwriting bytes[0] with 9 does not reach the record.
    seqSetBytes(s, 3, bytes);
    bytes[0] = 9;
    EXPECT_EQ(seqGetBytes(s)[0], 1);
    EXPECT_EQ(seqGetNumBytes(s), 3);
    seqSetMIDInfo(s, 2, 5);
    EXPECT_EQ(seqGetMIDHandle(s), 2);
    EXPECT_EQ(seqGetMIDIdx(s), 5);
    // 5000000000 is above the 32-bit range, so the offset must be held in 64 bits to come back
    // whole.
    seqSetFileOffset(s, 5000000000ULL);
    EXPECT_EQ(seqGetFileOffset(s), 5000000000ULL);
    seqSetClipLeft(s, 4);
    seqSetClipRight(s, 9);
    seqSetRescoreFlag(s, 1);
    seqSetNumFlows(s, 400);
    setSetClipForceFlag(s, 1);
    seqSetManifestId(s, 3);
    // Each setter's value is read back: 4 + 9 = 13 for the clips, and 1 + 1 = 2 for the two flags.
    EXPECT_EQ(seqGetClipLeft(s) + seqGetClipRight(s), 13);
    EXPECT_EQ(seqGetRescoreFlag(s) + setGetClipForceFlag(s), 2);
    EXPECT_EQ(seqGetNumFlows(s), 400);
    EXPECT_EQ(seqGetManifestId(s), 3);
}
