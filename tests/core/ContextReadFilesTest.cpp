// Marking, removing and freeing read inputs; multiplex sub-project paths.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Context.h"
#include "InputFile.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using testsupport::TempDir;

namespace {

struct Fixture {
    TempDir tmp;
    Context ctx{projecttest::makeProject(tmp, false, true, false), "assembly", false, false, false};
};

// The records are made on the heap because the context frees the records in its lists.
InputFile* fasta(const std::string& path) { return new InputFile(path, InputFile::FASTA_FILE, false); }
// An SFF record made from a run directory and a path, with the other arguments empty.
InputFile* sff(const std::string& runDir, const std::string& path) {
    return new InputFile(runDir, path, "", "", false);
}

// Only the first record whose path equals the probe's is flagged, not the probe itself and not a
// later duplicate. The comparison is case-sensitive, so /r/A.fna finds nothing and the call
// returns false.
TEST(ContextReadFilesTest, MarkingFindsTheFirstRecordWithThePath) {
    Fixture f;
    InputFile* a = fasta("/r/a.fna");
    InputFile* b = fasta("/r/a.fna");
    f.ctx.readFiles = {fasta("/r/x.fna"), a, b};
    InputFile probe("/r/a.fna", InputFile::FASTA_FILE, false);
    EXPECT_TRUE(f.ctx.markReadFileForRemoval(&probe));
    EXPECT_TRUE(a->removeFlag);
    EXPECT_FALSE(b->removeFlag);
    EXPECT_FALSE(probe.removeFlag);
    InputFile other("/r/A.fna", InputFile::FASTA_FILE, false);
    EXPECT_FALSE(f.ctx.markReadFileForRemoval(&other));
}

// An SFF input matches by its file name, A.sff, whatever its run directory or source path, while a
// FASTA input matches by its full path. A removed record moves from readFiles to removedReadFiles,
// and the other records keep their order.
TEST(ContextReadFilesTest, RemovalMatchesSffInputsByTheirNameInTheSffDirectory) {
    Fixture f;
    InputFile* s1 = sff(f.ctx.sffDir + "/R1", "/old/place/A.sff");
    InputFile* fa = fasta("/r/a.fna");
    InputFile* s2 = sff(f.ctx.sffDir + "/R2", "/x/B.sff");
    f.ctx.readFiles = {s1, fa, s2};

    InputFile sameRun("/elsewhere/R1", "/new/place/A.sff", "", "", false);
    EXPECT_TRUE(f.ctx.removeReadFile(&sameRun));  // same SFF name, other paths
    EXPECT_EQ(f.ctx.readFiles, (std::vector<InputFile*>{fa, s2}));
    EXPECT_EQ(f.ctx.removedReadFiles, (std::vector<InputFile*>{s1}));

    InputFile fastaElsewhere("/s/a.fna", InputFile::FASTA_FILE, false);
    EXPECT_FALSE(f.ctx.removeReadFile(&fastaElsewhere));  // path decides
    InputFile fastaSame("/r/a.fna", InputFile::FASTA_FILE, false);
    EXPECT_TRUE(f.ctx.removeReadFile(&fastaSame));
    EXPECT_EQ(f.ctx.readFiles, (std::vector<InputFile*>{s2}));
    EXPECT_EQ(f.ctx.removedReadFiles, (std::vector<InputFile*>{s1, fa}));

    f.ctx.clearRemovedFiles();  // frees them (checked by the sanitizer build)
    EXPECT_TRUE(f.ctx.removedReadFiles.empty());
    EXPECT_EQ(f.ctx.readFiles.size(), 1u);
}

// The argument must not be a reference FASTA, and neither may any record met while scanning
// readFiles. Either case breaks an assertion that ends the process with 255.
TEST(ContextReadFilesTest, ReferenceFastaInputsCannotBeRemoved) {
    Fixture f;
    InputFile ref("/r.fna", InputFile::FASTA_FILE, true);
    EXPECT_EXIT(f.ctx.removeReadFile(&ref), ExitedWithCode(255),
                HasSubstr("Assertion:  !inFile->isFastaFile() || (inFile->isFastaFile() && !inFile->isRefSeq())"));
    f.ctx.readFiles = {new InputFile("/q.fna", InputFile::FASTA_FILE, true)};
    InputFile probe("/z.fna", InputFile::FASTA_FILE, false);
    EXPECT_EXIT(f.ctx.removeReadFile(&probe), ExitedWithCode(255),
                HasSubstr("Assertion:  !f->isFastaFile() || (f->isFastaFile() && !f->isRefSeq())"));
}

// The output directory is made first so the table can be written into it. Lines starting with #
// and blank lines are skipped. The first field of each other line, even a line without a tab,
// names a sub-project under the output directory, and the results are appended after what paths
// already held.
TEST(ContextReadFilesTest, SubprojectPathsFromTheTable) {
    Fixture f;
    f.ctx.multiplexMode = true;
    mkdir(f.ctx.outputDir.c_str(), 0777);
    testsupport::writeFile(f.ctx.multiplexingMetadataPath, "#name\tmid\ns1\tx\ns2\ty\n\nlast\n# end\n");
    std::vector<std::string> paths = {"kept"};
    f.ctx.getMultiplexSubprojectPaths(paths);
    EXPECT_THAT(paths, ElementsAre("kept", f.ctx.outputDir + "/s1", f.ctx.outputDir + "/s2",
                                   f.ctx.outputDir + "/last"));
}

// Outside multiplex mode the call breaks an assertion. In multiplex mode a missing table ends the
// process with status 255 and the message shown.
TEST(ContextReadFilesTest, SubprojectFailures) {
    Fixture f;
    std::vector<std::string> paths;
    EXPECT_EXIT(f.ctx.getMultiplexSubprojectPaths(paths), ExitedWithCode(255),
                HasSubstr("Assertion:  isMultiplexMode()"));
    f.ctx.multiplexMode = true;
    EXPECT_EXIT(f.ctx.getMultiplexSubprojectPaths(paths), ExitedWithCode(255),
                Eq("Error:  Error: Unable to read multiplex project tsv file:  " + f.ctx.multiplexingMetadataPath +
                   "\n"));
}

}  // namespace
