/*
 * Round-trips paired-end metadata through its tab-separated text file. Each library line holds a
 * name, a type word and a mate-pair link, followed by indented template lines of forward and
 * reverse read ids. The tests check that type words are parsed by prefix and that malformed input
 * exits with code 255 and a message. They also check that writing replaces the whole file.
 */
#include <gtest/gtest.h>
#include <dirent.h>

#include <string>
#include <vector>

#include "PairedEndInfo.h"
#include "TestSupport.h"

namespace {

using ::testing::ExitedWithCode;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(PairedEndInfoFile, WritesLibrariesWithTheirTemplatesAndReadsThemBack) {
    TempDir tmp;
    PairedEndInfo info;
    info.addLibrary("lib5", PairedEndInfo::ILL_PAIRED_END_LIB);
    int sff = info.addLibrary("sffLib", PairedEndInfo::SFF_LIB);
    // Reads 3 and 12 are forward reads of t1, and read 30 is only the reverse read of t3. Only t2,
    // with F 20 and R 21, is complete.
    info.setSeqInfo(3, "t1", 'F', "lib5");
    info.setSeqInfo(12, "t1", 'F', "lib5");
    info.setSeqInfo(20, "t2", 'F', "sffLib");
    info.setSeqInfo(21, "t2", 'R', "sffLib");
    info.setSeqInfo(30, "t3", 'R', "lib5");
    const std::string path = tmp.file(".PairMetadata");
    info.writeMetadata(path);
    const std::string written = readFile(path);
    // lib5 links to library 1, its automatically added "_matepair" companion. Libraries without a
    // link write -2, which reads back as INTNULL. Forward ids are comma-joined, and an empty field
    // means no read in that direction.
    EXPECT_EQ(written,
              "Version:\t1.1\n"
              "lib5\tIllPairedEnd\t1\n"
              "\tt1\t3,12\t\n"
              "\tt3\t\t30\n"
              "lib5_matepair\tIllMatePair\t-2\n"
              "sffLib\tSFF\t-2\n"
              "\tt2\t20\t21\n");

    PairedEndInfo back;
    back.readMetadata(path);
    ASSERT_EQ(back.libraries.size(), 3u);
    EXPECT_EQ(back.libraries[0].type, PairedEndInfo::ILL_PAIRED_END_LIB);
    EXPECT_EQ(back.libraries[0].matePairLibId, 1);
    EXPECT_EQ(back.libraries[1].matePairLibId, INTNULL);
    // numPairs is rebuilt from complete templates while reading: only t2 completes, and it is in
    // sffLib.
    EXPECT_EQ(back.libraries[(size_t)sff].numPairs, 1);
    EXPECT_EQ(back.libraries[0].numPairs, 0);
    ASSERT_EQ(back.templates.size(), 3u);
    EXPECT_EQ(back.templates[0].forwardIds, std::vector<int32_t>({3, 12}));
    EXPECT_FALSE(back.templates[0].complete);
    EXPECT_TRUE(back.templates[2].complete);
    EXPECT_EQ(back.getPairOtherId(21), 20);
    // Reading gives each library a log library alongside it.
    EXPECT_EQ(back.logLibraries.size(), 3u);
    // Writing what was read back reproduces the same bytes.
    back.writeMetadata(path);
    EXPECT_EQ(readFile(path), written);

    // A second reading appends copies; the read index follows them.
    back.readMetadata(path);
    // Templates from the second reading start at index 3, so t2 is now at index 5.
    EXPECT_EQ(back.libraries.size(), 6u);
    EXPECT_EQ(back.readIndex.at(21).first, 5);
}

TEST(PairedEndInfoFile, LibraryLinesAreReadByPrefix) {
    TempDir tmp;
    // "Version:\t9" is accepted. "plain" has no tab and becomes a DEFAULT library. "SFFX" matches
    // SFF by prefix, and its link 7 is dropped. "IllPairedEnd" keeps link 4 as given.
    writeFile(tmp.file("p"), "Version:\t9\nplain\nodd\tSFFX\t7\nill\tIllPairedEnd\t4\n\tt\t1\t2\n");
    PairedEndInfo info;
    info.readMetadata(tmp.file("p"));
    ASSERT_EQ(info.libraries.size(), 3u);
    EXPECT_EQ(info.libraries[0].name, "plain");
    EXPECT_EQ(info.libraries[0].type, PairedEndInfo::DEFAULT_LIB);
    EXPECT_EQ(info.libraries[1].type, PairedEndInfo::SFF_LIB);
    EXPECT_EQ(info.libraries[1].matePairLibId, INTNULL);
    EXPECT_EQ(info.libraries[2].matePairLibId, 4);
    // The template line attaches to the most recent library, index 2. Ids 1 and 2 make it
    // complete.
    EXPECT_EQ(info.templates.at(0).libraryId, 2);
    EXPECT_EQ(info.libraries[2].numPairs, 1);

    PairedEndInfo none;
    // A missing file leaves the object empty instead of exiting.
    none.readMetadata(tmp.file("absent"));
    EXPECT_TRUE(none.libraries.empty());
}

TEST(PairedEndInfoFile, MalformedLinesStopTheReader) {
    TempDir tmp;
    // Each case writes one malformed text. The message is matched as a regular expression against
    // stderr, which is why the parentheses in the assertion text are not special.
    const struct {
        const char* fault;
        const char* text;
        const char* message;
    } cases[] = {
        {"blank before the newline", "lib\tSFF\t-2\n\tt\t1\t2 \n", "Error:  Invalid format of project state files.\n"},
        {"forward list not ended by a tab", "lib\tSFF\t-2\n\tt\t1;2\t3\n",
         "Error:  Invalid format of project state files.\n';2\t3\n'\n'\tt\t1;2\t3\n'\n"},
        {"unknown type word", "lib\tPaired\t-2\n", "Assertion:  false"},
        {"paired-end library without a link", "lib\tIllPairedEnd\n", "Assertion:  n == 1"},
        {"template before any library", "\tt\t1\t2\n", "Error:  Invalid format of project state files.\n"},
        {"template line ending after its name", "lib\tSFF\t-2\n\tt\n",
         "Error:  Invalid format of project state files.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        writeFile(tmp.file("p"), c.text);
        PairedEndInfo info;
        EXPECT_EXIT(info.readMetadata(tmp.file("p")), ExitedWithCode(255), c.message);
    }
    PairedEndInfo info;
    // A file under a directory that does not exist cannot be created, so writing exits with 255.
    EXPECT_EXIT(info.writeMetadata(tmp.file("no/such/dir")), ExitedWithCode(255),
                "Error:  Cannot write project state files.\n");
}

// The file is replaced whole: a longer old file leaves nothing behind, and no
// temporary file stays beside it.
TEST(PairedEndInfoFile, WriterReplacesTheWholeFile) {
    TempDir tmp;
    // The old file, at 500 bytes, is longer than what gets written.
    writeFile(tmp.file(".PairMetadata"), std::string(500, 'x'));
    PairedEndInfo info;
    info.addLibrary("lib1", PairedEndInfo::SFF_LIB);
    info.writeMetadata(tmp.file(".PairMetadata"));
    EXPECT_EQ(readFile(tmp.file(".PairMetadata")), "Version:\t1.1\nlib1\tSFF\t-2\n");
    std::vector<std::string> names;
    DIR* d = opendir(tmp.path().c_str());
    // Names of one or two characters that start with a dot are skipped, which drops "." and "..".
    // A temporary file left beside the target would fail the check.
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.' || std::string(e->d_name).size() > 2) names.push_back(e->d_name);
    closedir(d);
    EXPECT_EQ(names, std::vector<std::string>{".PairMetadata"});
}

}  // namespace
