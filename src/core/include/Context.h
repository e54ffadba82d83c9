// The state of one project: its kind (mapping or assembly), directories,
// the full path of every output, state and flag file, the options, the input
// files, the reference annotator, the logger and the lock handles. It is
// built first and handed to the readers, the read store, the trimmer, the
// seed table and the annotator, which read its public fields directly.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "ContextOptions.h"

class InputFile;
class Logger;
class SequenceAnnotator;
class XMLnode;
class stringbuffer;
struct MIDInfo;

class Context : public ContextOptions {
public:
    enum ProjectKind { MAPPING_PROJECT = 0, ASSEMBLY_PROJECT = 1 };

    // subDir must be "mapping" or "assembly"; the project directory must
    // exist. load takes the project lock and reads the project file;
    // noSubdir puts every output directly in the project directory. The
    // last argument has no effect.
    Context(const std::string& projectDir, const std::string& subDir, bool load, bool noSubdir, bool unused);
    // Frees the input files and the annotator; neither the logger nor the
    // locks are released.
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    bool isMapping() const { return projectKind == MAPPING_PROJECT; }

    // Locks and stop flag (ContextLocks.cpp).
    bool _getProjectLock();
    bool getProjectLock();
    bool releaseProjectLock();
    bool getRunningLock();
    bool releaseRunningLock();
    bool isRunning() const { return runLockFd != -1; }
    bool keepRunning();
    bool checkForStopRun();

    // Run header and diagnostics (ContextInfo.cpp). `args` are the program's
    // argument strings, the program name first.
    void getContextInfo(stringbuffer& out, const std::vector<std::string>& args);
    void printMallocInfo(const std::string& label, int type);
    void printTimeInfo(const std::string& label, const char* format);

    // Read-file removal and multiplex sub-projects (ContextReadFiles.cpp).
    bool markReadFileForRemoval(InputFile* file);
    bool removeReadFile(InputFile* file);
    void clearRemovedFiles();
    void getMultiplexSubprojectPaths(std::vector<std::string>& paths);

    // The project file (ProjectFile.cpp, ProjectMultiplex.cpp).
    void deserialize();
    bool serialize();
    void processProjectInfo(XMLnode* node);
    void processConfiguration(XMLnode* node);
    void processRefFiles(XMLnode* node);
    InputFile* processRefFile(XMLnode* node, bool refSeq);
    void processReadFiles(XMLnode* node);
    InputFile* processReadFile(XMLnode* node);
    void deserializeMultiplexing(XMLnode* multiplex, std::string& scheme, std::vector<MIDInfo>& mids, bool& changed);
    void serializeMultiplexing(XMLnode* file, const std::string& scheme, const std::vector<MIDInfo>& mids,
                               bool changed);

    int projectKind = ASSEMBLY_PROJECT;
    std::string projectDir;  // absolute, symbolic links resolved
    std::string outputDir;   // projectDir, or projectDir/<subDir>
    std::string sffDir;      // projectDir/sff

    // Every file lies in outputDir except suiteXMLPath (in projectDir).
    std::string scmPath, sfmPath, cmmPath, guiMetadataPath, pairMetadataPath, statsPath, geneDepthMetadataPath,
        metricsPath, seedTableMetadataPath, chimericMetadataPath, chimericWeightingPath, repeatRegionMetadataPath,
        multiplexingMetadataPath, hcMplexReportPath, allMplexReportPath, multiplexAllGenotypePath,
        multiplexHCGenotypePath, multiplexMetricsPath, multiplexingAllGenotypeMetadataPath,
        multiplexingHCGenotypeMetadataPath, hcMplexReportMetadataPath, allMplexReportMetadataPath, splitAlignPath,
        intersectPath, hitPath, readStatusPath, leftoverSeqPath, leftoverQSPath, pairAlignPath, pslPath,
        tagPairAlignPath, hcStructVarsPath, allStructVarsPath, hcStructRearrangementsPath,
        allStructRearrangementsPath, progressPath, auditLogPath, lockPath, runLockPath, stopFlagPath, suiteXMLPath,
        projectXMLPath, alignmentInfoPath, allContigsFNAPath, allContigsQualPath, allDiffsPath, contigsPath,
        hcDiffsPath, hcDiffLogPath, largeContigsFNAPath, largeContigsQualPath, mappingQCPath, refStatusPath,
        geneStatusPath, hcDiffsMetadataPath, hcStructVarsMetadataPath, hcStructRearrangementsMetadataPath,
        geneStatusMetadataPath, refStatusMetadataPath, isotigsFNAPath, isotigsQualPath, isotigsGFFPath,
        isotigsLayoutPath, isotigsScaffoldsPath, orfAlignPath, orfProteinPath;

    int projectLockFd = -1;  // -1 while the lock is not held
    int runLockFd = -1;

    std::string dateCreated;   // empty until a project file provides it
    std::string dateModified;

    int refSetCount = 0;
    std::vector<InputFile*> refFiles;  // owned, in project-file order
    int readSetCount = 0;
    std::vector<InputFile*> readFiles;  // owned
    std::vector<InputFile*> removedReadFiles;  // owned

    // Nothing here fills them; the read store honours them when not empty.
    std::set<std::string> accnoIncludeSet;
    std::set<std::string> accnoExcludeSet;

    SequenceAnnotator* annotator = nullptr;  // owned
    // Variant and structural-variant report lines carry their extra count
    // columns; no configuration key sets it.
    bool extendedReportColumns = false;
    Logger* logger = nullptr;                // not owned

    std::string bamPath;
    std::string bamAssyTmpPath;
};

// Directory names of a project.
extern const char* const sffSubdirectory;  // "sff"
extern const char* const mapSubdirectory;  // "mapping"
extern const char* const asmSubdirectory;  // "assembly"
