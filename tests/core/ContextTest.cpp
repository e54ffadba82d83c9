// Construction of a project context: kind, directories, file paths, option
// defaults, ownership of the input files.
#include "Context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "InputFile.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

using ::testing::EndsWith;
using ::testing::Eq;
using ::testing::ExitedWithCode;
using testsupport::resolved;
using testsupport::TempDir;

namespace {

// The kind word decides the kind and two defaults: mapping gives kind 0, pairAlignMode 2 and
// numCPU 0, and assembly gives kind 1, 0 and 1. With the fourth argument true the outputs sit in
// the project directory itself, while sffDir and the suite XML sit there in every case. The
// resolved path is compared because the context stores the resolved absolute directory.
TEST(ContextTest, MappingAndAssemblyPaths) {
    TempDir tmp;
    const std::string dir = resolved(projecttest::makeProject(tmp, false, false, false));
    const struct {
        const char* subDir;
        bool noSubdir;
        const char* outSuffix;
        const char* projectFile;
        const char* leftoverSeq;
        const char* leftoverQual;
        int kind, pairAlignMode, numCPU;
    } CASES[] = {
        {"mapping", false, "/mapping", "QelMappingProject.xml", "QelUnmappedReads.fna", "QelUnmappedReads.qual", 0, 2, 0},
        {"assembly", false, "/assembly", "QelAssemblyProject.xml", "QelSingletonReads.fna", "QelSingletonReads.qual", 1, 0, 1},
        {"mapping", true, "", "QelMappingProject.xml", "QelUnmappedReads.fna", "QelUnmappedReads.qual", 0, 2, 0},
        {"assembly", true, "", "QelAssemblyProject.xml", "QelSingletonReads.fna", "QelSingletonReads.qual", 1, 0, 1},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::string(c.subDir) + (c.noSubdir ? " no subdir" : ""));
        Context ctx(dir, c.subDir, false, c.noSubdir, false);
        const std::string out = dir + c.outSuffix;
        EXPECT_EQ(ctx.projectKind, c.kind);
        EXPECT_EQ(ctx.isMapping(), c.kind == 0);
        EXPECT_EQ(ctx.projectDir, dir);
        EXPECT_EQ(ctx.outputDir, out);
        EXPECT_EQ(ctx.sffDir, dir + "/sff");
        EXPECT_EQ(ctx.suiteXMLPath, dir + "/QelProject.xml");
        EXPECT_EQ(ctx.projectXMLPath, out + "/" + c.projectFile);
        EXPECT_EQ(ctx.leftoverSeqPath, out + "/" + c.leftoverSeq);
        EXPECT_EQ(ctx.leftoverQSPath, out + "/" + c.leftoverQual);
        EXPECT_EQ(ctx.pairAlignMode, c.pairAlignMode);
        EXPECT_EQ(ctx.numCPU, c.numCPU);
        // A sample of the other files, first, middle and last of the block.
        EXPECT_EQ(ctx.scmPath, out + "/.SeqCacheMetadata");
        EXPECT_EQ(ctx.splitAlignPath, out + "/SplitAlign.txt");
        EXPECT_EQ(ctx.multiplexingMetadataPath, out + "/.multiplexingMetadata");
        EXPECT_EQ(ctx.lockPath, out + "/.ProjectLock");
        EXPECT_EQ(ctx.runLockPath, out + "/.RunLock");
        EXPECT_EQ(ctx.stopFlagPath, out + "/.StopRun");
        EXPECT_EQ(ctx.isotigsGFFPath, out + "/QelRefLink.txt");
        EXPECT_EQ(ctx.orfProteinPath, out + "/QelIsotigs.faa");
        EXPECT_EQ(ctx.bamPath, out + "/QelContigs.bam");
        EXPECT_EQ(ctx.bamAssyTmpPath, out + "/.TempBamAssyMetadata");
        // Until the locks are taken, both lock descriptors are -1, and the annotator, the logger
        // and the creation date are unset.
        EXPECT_EQ(ctx.projectLockFd, -1);
        EXPECT_EQ(ctx.runLockFd, -1);
        EXPECT_EQ(ctx.annotator, nullptr);
        EXPECT_EQ(ctx.logger, nullptr);
        EXPECT_TRUE(ctx.dateCreated.empty());
    }
}

TEST(ContextTest, EveryOutputFileHasItsOwnPathInTheOutputDirectory) {
    TempDir tmp;
    const std::string dir = resolved(projecttest::makeProject(tmp, false, false, false));
    Context ctx(dir, "assembly", false, false, false);
    const std::string* paths[] = {&ctx.scmPath, &ctx.sfmPath, &ctx.cmmPath, &ctx.guiMetadataPath,
        &ctx.pairMetadataPath, &ctx.statsPath, &ctx.geneDepthMetadataPath, &ctx.metricsPath,
        &ctx.seedTableMetadataPath, &ctx.chimericMetadataPath, &ctx.chimericWeightingPath,
        &ctx.repeatRegionMetadataPath, &ctx.multiplexingMetadataPath, &ctx.hcMplexReportPath,
        &ctx.allMplexReportPath, &ctx.multiplexAllGenotypePath, &ctx.multiplexHCGenotypePath,
        &ctx.multiplexMetricsPath, &ctx.multiplexingAllGenotypeMetadataPath, &ctx.multiplexingHCGenotypeMetadataPath,
        &ctx.hcMplexReportMetadataPath, &ctx.allMplexReportMetadataPath, &ctx.splitAlignPath, &ctx.intersectPath,
        &ctx.hitPath, &ctx.readStatusPath, &ctx.leftoverSeqPath, &ctx.leftoverQSPath, &ctx.pairAlignPath,
        &ctx.pslPath, &ctx.tagPairAlignPath, &ctx.hcStructVarsPath, &ctx.allStructVarsPath,
        &ctx.hcStructRearrangementsPath, &ctx.allStructRearrangementsPath, &ctx.progressPath, &ctx.auditLogPath,
        &ctx.lockPath, &ctx.runLockPath, &ctx.stopFlagPath, &ctx.projectXMLPath, &ctx.alignmentInfoPath,
        &ctx.allContigsFNAPath, &ctx.allContigsQualPath, &ctx.allDiffsPath, &ctx.contigsPath, &ctx.hcDiffsPath,
        &ctx.hcDiffLogPath, &ctx.largeContigsFNAPath, &ctx.largeContigsQualPath, &ctx.mappingQCPath,
        &ctx.refStatusPath, &ctx.geneStatusPath, &ctx.hcDiffsMetadataPath, &ctx.hcStructVarsMetadataPath,
        &ctx.hcStructRearrangementsMetadataPath, &ctx.geneStatusMetadataPath, &ctx.refStatusMetadataPath,
        &ctx.isotigsFNAPath, &ctx.isotigsQualPath, &ctx.isotigsGFFPath, &ctx.isotigsLayoutPath,
        &ctx.isotigsScaffoldsPath, &ctx.orfAlignPath, &ctx.orfProteinPath, &ctx.bamPath, &ctx.bamAssyTmpPath};
    std::set<std::string> seen;
    for (const std::string* p : paths) {
        // rfind from position 0 can match only at the start, so this checks that the path begins
        // with the output directory and a slash.
        EXPECT_EQ(p->rfind(ctx.outputDir + "/", 0), 0u) << *p;
        // No slash after that prefix means the file lies directly in the output directory, not in
        // a directory below it.
        EXPECT_EQ(p->find('/', ctx.outputDir.size() + 1), std::string::npos) << *p;
        // insert returns false for a path already seen, so two members sharing one path fail here.
        EXPECT_TRUE(seen.insert(*p).second) << "twice: " << *p;
    }
    // With every path distinct, the set size equals the number of listed members, 67.
    EXPECT_EQ(seen.size(), 67u);
}

// A path through a symbolic link resolves to its target, so the lock paths name the real
// directory.
TEST(ContextTest, DotAndSymbolicLinksResolveToTheAbsolutePath) {
    TempDir tmp;
    const std::string dir = resolved(projecttest::makeProject(tmp, false, false, false));
    ASSERT_EQ(symlink(dir.c_str(), tmp.file("link").c_str()), 0);
    Context viaLink(tmp.file("link"), "mapping", false, false, false);
    EXPECT_EQ(viaLink.projectDir, dir);
    EXPECT_EQ(viaLink.lockPath, dir + "/mapping/.ProjectLock");

    // getcwd with a null buffer and size 0 allocates the name, so it is freed once the working
    // directory is restored.
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // "." resolves against the working directory. With the fourth argument true, the project XML
    // sits in the project directory.
    Context dot(".", "assembly", false, true, false);
    EXPECT_EQ(dot.projectDir, dir);
    EXPECT_EQ(dot.projectXMLPath, dir + "/QelAssemblyProject.xml");
    ASSERT_EQ(chdir(old), 0);
    free(old);
}

// The kind word must match exactly, case included: Mapping, ASSEMBLY, an empty word and any other
// word end the process with 255. A missing directory gets its own message.
TEST(ContextTest, OnlyTheTwoKindWordsAreAccepted) {
    TempDir tmp;
    const std::string dir = projecttest::makeProject(tmp, false, false, false);
    for (const char* word : {"Mapping", "ASSEMBLY", "", "sff"}) {
        SCOPED_TRACE(word);
        EXPECT_EXIT(Context(dir, word, false, false, false), ExitedWithCode(255),
                    Eq("Error:  Directory not a mapping or assembly project directory:  " + dir + "\n"));
    }
    EXPECT_EXIT(Context(tmp.file("absent"), "mapping", false, false, false), ExitedWithCode(255),
                Eq("Error:  Unable to find the project directory:  " + tmp.file("absent") + "\n"));
}

// These are the defaults of an assembly context with every flag false; every entry of
// outputSelection starts true.
TEST(ContextTest, OptionDefaults) {
    TempDir tmp;
    const std::string dir = projecttest::makeProject(tmp, false, false, false);
    Context a(dir, "assembly", false, false, false);
    EXPECT_EQ(a.overlapSeedLength, 16);
    EXPECT_EQ(a.overlapSeedStep, 12);
    EXPECT_EQ(a.overlapMinMatchIdentity, 90);
    EXPECT_EQ(a.minimumReadLength, 20);
    EXPECT_EQ(a.numCPU, 1);
    EXPECT_EQ(a.pairAlignMode, 0);
    EXPECT_TRUE(a.autoTrimming);
    EXPECT_EQ(a.nScreenLimit, 5);
    for (bool b : a.outputSelection) EXPECT_TRUE(b);
    EXPECT_EQ(a.overlapMatchDiffScore, -3);
    EXPECT_EQ(a.overlapHitPositionLimit, 1000000);
    EXPECT_EQ(a.aceMode, 3);
    EXPECT_EQ(a.alignInfoMode, 2);
    EXPECT_TRUE(a.rescoreQualities);
    EXPECT_TRUE(a.primerWarning);
    EXPECT_TRUE(a.writeTrimStatus);
    EXPECT_FALSE(a.isMultiplexMode());
    EXPECT_EQ(a.maxSampleVariantFreqPct, 100);
}

// The context deletes the records in refFiles, readFiles and removedReadFiles when it is
// destroyed. The null entry checks that a null in a list does not stop the destructor.
TEST(ContextTest, TheContextFreesTheInputFilesOfItsLists) {
    // Run under the leak checker of the sanitizer build: nothing may remain.
    TempDir tmp;
    Context ctx(projecttest::makeProject(tmp, false, false, false), "assembly", false, false, false);
    ctx.refFiles.push_back(new InputFile("/r.fna", InputFile::FASTA_FILE, true));
    ctx.readFiles.push_back(new InputFile("/a.fna", InputFile::FASTA_FILE, false));
    ctx.removedReadFiles.push_back(new InputFile("/b.fna", InputFile::FASTA_FILE, false));
    ctx.readFiles.push_back(nullptr);
}

}  // namespace
