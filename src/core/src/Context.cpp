/*
 * Builds every file path of a mapping or assembly project from its directory and subdirectory
 * name, and owns the project's input-file lists. The constructor resolves the project directory to
 * an absolute path and derives the output directory from it. It then fills every path field listed
 * in OUTPUT_FILES by joining the output directory with the basename chosen for the project kind.
 * With load set, it also tries to take the project lock and reads stored state through
 * deserialize. The destructor deletes the reference, read and removed-read input files and the
 * annotator.
 */
#include "Context.h"

#include <climits>
#include <cstdlib>

#include "InputFile.h"
#include "SequenceAnnotator.h"
#include "Util.h"

// The constructor compares its subDir argument with the mapping and assembly names to pick the
// project kind, and sffDir is always the project directory plus the sff name.
const char* const sffSubdirectory = "sff";
const char* const mapSubdirectory = "mapping";
const char* const asmSubdirectory = "assembly";

namespace {

// Each basename from here on is joined to the output directory through OUTPUT_FILES, except
// suiteXMLBasename, which the constructor joins to the project directory.
const char* const scmBasename = ".SeqCacheMetadata";
const char* const sfmBasename = ".SeqFileMetadata";
const char* const cmmBasename = ".ChordMatrixMetadata";
const char* const guiMetadataBasename = ".GuiMetadata";
const char* const pairMetadataBasename = ".PairMetadata";
const char* const statsBasename = ".StatsMetadata";
const char* const geneDepthMetadataBasename = ".GeneDepthMetadata";
const char* const metricsBasename = "QelTessaryMetrics.txt";
const char* const seedTableMetadataBasename = ".SeedTable";
const char* const chimericMetadataBasename = ".ChimericMetadata";
const char* const chimericWeightingBasename = ".ChimericWeighting";
const char* const repeatRegionMetadataBasename = ".RepeatRegionMetadata";
const char* const multiplexingMetadataBasename = ".multiplexingMetadata";
const char* const hcMplexReportBasename = "QelHCMultiplexReport.txt";
const char* const allMplexReportBasename = "QelAllMultiplexReport.txt";
const char* const multiplexAllGenotypeBasename = "QelAllSampleVariantFrequency.txt";
const char* const multiplexHCGenotypeBasename = "QelHCSampleVariantFrequency.txt";
const char* const multiplexMetricsBasename = "QelMultiplexMetrics.txt";
const char* const multiplexingAllGenotypeMetadataBasename = ".multiplexAllSampleVariantFrequencyMetadata";
const char* const multiplexingHCGenotypeMetadataBasename = ".multiplexHCSampleVariantFrequencyMetadata";
const char* const hcMplexReportMetadataBasename = ".multiplexHCReportMetadata";
const char* const allMplexReportMetadataBasename = ".multiplexAllReportMetadata";
const char* const splitBasename = "SplitAlign.txt";
const char* const intersectBasename = "IntersectAlign.txt";
const char* const hitBasename = "HitLog.txt";
const char* const readStatusBasename = "QelReadStatus.txt";
// The singleton names apply to assembly projects and the unmapped names to mapping projects;
// OUTPUT_FILES pairs them on the same fields.
const char* const singletonsSeqBasename = "QelSingletonReads.fna";
const char* const unmappedSeqBasename = "QelUnmappedReads.fna";
const char* const singletonsQSBasename = "QelSingletonReads.qual";
const char* const unmappedQSBasename = "QelUnmappedReads.qual";
const char* const pairAlignBasename = "QelPairAlign.txt";
const char* const pslBasename = "QelPsl.txt";
const char* const tagPairAlignBasename = "QelTagPairAlign.txt";
const char* const hcStructVarsBasename = "QelHCStructVars.txt";
const char* const allStructVarsBasename = "QelAllStructVars.txt";
const char* const hcStructRearrangementsBasename = "QelHCStructRearrangements.txt";
const char* const allStructRearrangementsBasename = "QelAllStructRearrangements.txt";
const char* const progressBasename = "QelTessaryProgress.txt";
const char* const auditLogBasename = ".AuditLog";
const char* const lockBasename = ".ProjectLock";
const char* const runLockBasename = ".RunLock";
const char* const stopFlagBasename = ".StopRun";
const char* const suiteXMLBasename = "QelProject.xml";
// Only one of the mapping and assembly project names becomes projectXMLPath, chosen by the project
// kind.
const char* const mapProjectXMLBasename = "QelMappingProject.xml";
const char* const asmProjectXMLBasename = "QelAssemblyProject.xml";
const char* const alignmentInfoBasename = "QelAlignmentInfo.tsv";
const char* const allContigsFNABasename = "QelAllContigs.fna";
const char* const allContigsQualBasename = "QelAllContigs.qual";
const char* const allDiffsBasename = "QelAllDiffs.txt";
const char* const contigsBasename = "QelContigs.ace";
const char* const hcDiffsBasename = "QelHCDiffs.txt";
const char* const hcDiffLogBasename = "QelHCDiff.log";
const char* const largeContigsFNABasename = "QelLargeContigs.fna";
const char* const largeContigsQualBasename = "QelLargeContigs.qual";
const char* const mappingQCBasename = "QelMappingQC.xls";
const char* const refStatusBasename = "QelRefStatus.txt";
const char* const geneStatusBasename = "QelGeneStatus.txt";
const char* const hcDiffsMetadataBasename = ".HCDiffsMetadata";
const char* const hcStructVarsMetadataBasename = ".HCStructVarsMetadata";
const char* const hcStructRearrangementsMetadataBasename = ".HCStructRearrangementsMetadata";
const char* const geneStatusMetadataBasename = ".GeneStatusMetadata";
const char* const refStatusMetadataBasename = ".RefStatusMetadata";
const char* const isotigsFNABasename = "QelIsotigs.fna";
const char* const isotigsQualBasename = "QelIsotigs.qual";
const char* const isotigsGFFBasename = "QelRefLink.txt";
const char* const isotigsLayoutBasename = "QelIsotigsLayout.txt";
const char* const isotigsScaffoldsBasename = "QelIsotigs.txt";
const char* const orfAlignBasename = "QelIsotigOrfAlign.txt";
const char* const orfProteinBasename = "QelIsotigs.faa";
const char* const bamBasename = "QelContigs.bam";
const char* const bamAssyTmpBasename = ".TempBamAssyMetadata";

// One output-directory file: its field and its name in an assembly and in a
// mapping project (the same for all but three).
struct OutputFileName {
    // Pointer to the Context string member that receives the joined path; the constructor assigns
    // through it with ->*.
    std::string Context::*field;
    // Basename used when the project kind is ASSEMBLY_PROJECT.
    const char* assembly;
    // Basename used when the project kind is MAPPING_PROJECT.
    const char* mapping;
};

// Each row is applied once per constructor call, in array order. A field listed in two rows would
// end up with the later row's path. Only leftoverSeqPath, leftoverQSPath and projectXMLPath have
// different names for the two kinds.
const OutputFileName OUTPUT_FILES[] = {
    {&Context::scmPath, scmBasename, scmBasename},
    {&Context::sfmPath, sfmBasename, sfmBasename},
    {&Context::cmmPath, cmmBasename, cmmBasename},
    {&Context::guiMetadataPath, guiMetadataBasename, guiMetadataBasename},
    {&Context::pairMetadataPath, pairMetadataBasename, pairMetadataBasename},
    {&Context::statsPath, statsBasename, statsBasename},
    {&Context::geneDepthMetadataPath, geneDepthMetadataBasename, geneDepthMetadataBasename},
    {&Context::metricsPath, metricsBasename, metricsBasename},
    {&Context::seedTableMetadataPath, seedTableMetadataBasename, seedTableMetadataBasename},
    {&Context::chimericMetadataPath, chimericMetadataBasename, chimericMetadataBasename},
    {&Context::chimericWeightingPath, chimericWeightingBasename, chimericWeightingBasename},
    {&Context::repeatRegionMetadataPath, repeatRegionMetadataBasename, repeatRegionMetadataBasename},
    {&Context::multiplexingMetadataPath, multiplexingMetadataBasename, multiplexingMetadataBasename},
    {&Context::hcMplexReportPath, hcMplexReportBasename, hcMplexReportBasename},
    {&Context::allMplexReportPath, allMplexReportBasename, allMplexReportBasename},
    {&Context::multiplexAllGenotypePath, multiplexAllGenotypeBasename, multiplexAllGenotypeBasename},
    {&Context::multiplexHCGenotypePath, multiplexHCGenotypeBasename, multiplexHCGenotypeBasename},
    {&Context::multiplexMetricsPath, multiplexMetricsBasename, multiplexMetricsBasename},
    {&Context::multiplexingAllGenotypeMetadataPath, multiplexingAllGenotypeMetadataBasename,
     multiplexingAllGenotypeMetadataBasename},
    {&Context::multiplexingHCGenotypeMetadataPath, multiplexingHCGenotypeMetadataBasename,
     multiplexingHCGenotypeMetadataBasename},
    {&Context::hcMplexReportMetadataPath, hcMplexReportMetadataBasename, hcMplexReportMetadataBasename},
    {&Context::allMplexReportMetadataPath, allMplexReportMetadataBasename, allMplexReportMetadataBasename},
    {&Context::splitAlignPath, splitBasename, splitBasename},
    {&Context::intersectPath, intersectBasename, intersectBasename},
    {&Context::hitPath, hitBasename, hitBasename},
    {&Context::readStatusPath, readStatusBasename, readStatusBasename},
    {&Context::leftoverSeqPath, singletonsSeqBasename, unmappedSeqBasename},
    {&Context::leftoverQSPath, singletonsQSBasename, unmappedQSBasename},
    {&Context::pairAlignPath, pairAlignBasename, pairAlignBasename},
    {&Context::pslPath, pslBasename, pslBasename},
    {&Context::tagPairAlignPath, tagPairAlignBasename, tagPairAlignBasename},
    {&Context::hcStructVarsPath, hcStructVarsBasename, hcStructVarsBasename},
    {&Context::allStructVarsPath, allStructVarsBasename, allStructVarsBasename},
    {&Context::hcStructRearrangementsPath, hcStructRearrangementsBasename, hcStructRearrangementsBasename},
    {&Context::allStructRearrangementsPath, allStructRearrangementsBasename, allStructRearrangementsBasename},
    {&Context::progressPath, progressBasename, progressBasename},
    {&Context::auditLogPath, auditLogBasename, auditLogBasename},
    {&Context::lockPath, lockBasename, lockBasename},
    {&Context::runLockPath, runLockBasename, runLockBasename},
    {&Context::stopFlagPath, stopFlagBasename, stopFlagBasename},
    {&Context::projectXMLPath, asmProjectXMLBasename, mapProjectXMLBasename},
    {&Context::alignmentInfoPath, alignmentInfoBasename, alignmentInfoBasename},
    {&Context::allContigsFNAPath, allContigsFNABasename, allContigsFNABasename},
    {&Context::allContigsQualPath, allContigsQualBasename, allContigsQualBasename},
    {&Context::allDiffsPath, allDiffsBasename, allDiffsBasename},
    {&Context::contigsPath, contigsBasename, contigsBasename},
    {&Context::hcDiffsPath, hcDiffsBasename, hcDiffsBasename},
    {&Context::hcDiffLogPath, hcDiffLogBasename, hcDiffLogBasename},
    {&Context::largeContigsFNAPath, largeContigsFNABasename, largeContigsFNABasename},
    {&Context::largeContigsQualPath, largeContigsQualBasename, largeContigsQualBasename},
    {&Context::mappingQCPath, mappingQCBasename, mappingQCBasename},
    {&Context::refStatusPath, refStatusBasename, refStatusBasename},
    {&Context::geneStatusPath, geneStatusBasename, geneStatusBasename},
    {&Context::hcDiffsMetadataPath, hcDiffsMetadataBasename, hcDiffsMetadataBasename},
    {&Context::hcStructVarsMetadataPath, hcStructVarsMetadataBasename, hcStructVarsMetadataBasename},
    {&Context::hcStructRearrangementsMetadataPath, hcStructRearrangementsMetadataBasename,
     hcStructRearrangementsMetadataBasename},
    {&Context::geneStatusMetadataPath, geneStatusMetadataBasename, geneStatusMetadataBasename},
    {&Context::refStatusMetadataPath, refStatusMetadataBasename, refStatusMetadataBasename},
    {&Context::isotigsFNAPath, isotigsFNABasename, isotigsFNABasename},
    {&Context::isotigsQualPath, isotigsQualBasename, isotigsQualBasename},
    {&Context::isotigsGFFPath, isotigsGFFBasename, isotigsGFFBasename},
    {&Context::isotigsLayoutPath, isotigsLayoutBasename, isotigsLayoutBasename},
    {&Context::isotigsScaffoldsPath, isotigsScaffoldsBasename, isotigsScaffoldsBasename},
    {&Context::orfAlignPath, orfAlignBasename, orfAlignBasename},
    {&Context::orfProteinPath, orfProteinBasename, orfProteinBasename},
    {&Context::bamPath, bamBasename, bamBasename},
    {&Context::bamAssyTmpPath, bamAssyTmpBasename, bamAssyTmpBasename},
};

// Deletes every pointer and then clears the vector, so the list holds no deleted pointers
// afterwards.
void freeInputFiles(std::vector<InputFile*>& files) {
    for (InputFile* f : files) delete f;
    files.clear();
}

}  // namespace

Context::Context(const std::string& dir, const std::string& subDir, bool load, bool noSubdir, bool) {
    // Only the subdirectory name decides the kind. Any name other than the mapping or assembly one
    // goes to die before a path is built.
    if (subDir == mapSubdirectory)
        projectKind = MAPPING_PROJECT;
    else if (subDir == asmSubdirectory)
        projectKind = ASSEMBLY_PROJECT;
    else
        die("Error:  Directory not a mapping or assembly project directory:  %s\n", dir.c_str());

    // Mapping projects start with text pair-alignment output, and assembly projects with one CPU;
    // each kind leaves the other setting unchanged.
    if (projectKind == MAPPING_PROJECT)
        pairAlignMode = PAIR_ALIGN_TEXT;
    else
        numCPU = 1;

    // realpath with a null buffer returns an allocated absolute path. It is copied into projectDir
    // and freed with free. A directory that does not exist gives null.
    char* resolved = realpath(dir.c_str(), nullptr);
    if (resolved == nullptr) die("Error:  Unable to find the project directory:  %s\n", dir.c_str());
    projectDir = resolved;
    free(resolved);

    outputDir = projectDir;
    // With noSubdir, the output files sit directly in the project directory; otherwise they sit in
    // <project>/mapping or <project>/assembly.
    if (!noSubdir) outputDir += "/" + subDir;
    sffDir = projectDir + "/" + sffSubdirectory;
    suiteXMLPath = projectDir + "/" + suiteXMLBasename;
    // For an assembly project, leftoverSeqPath becomes <output>/QelSingletonReads.fna; for a
    // mapping project, it becomes <output>/QelUnmappedReads.fna.
    for (const OutputFileName& f : OUTPUT_FILES)
        this->*f.field = outputDir + "/" + (projectKind == MAPPING_PROJECT ? f.mapping : f.assembly);

    // All paths are set before this point, because getProjectLock finds the lock file through
    // lockPath.
    if (load) {
        // A failure to lock is reported by getProjectLock; loading goes on.
        getProjectLock();
        deserialize();
    }
}

// The three input lists and the annotator are released here.
Context::~Context() {
    freeInputFiles(refFiles);
    freeInputFiles(readFiles);
    freeInputFiles(removedReadFiles);
    delete annotator;
}
