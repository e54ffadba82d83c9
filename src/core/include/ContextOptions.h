// Every tunable of a project with its default. A field set from the project
// file's "Config" section carries its key's exact name. Defaults are not
// validated; the project-file reader checks the keyed values it reads.
#pragma once

#include <string>

struct ContextOptions {
    // Enumerations stored in the integer options.
    enum AceMode { ACE_NONE = 0, ACE_FILE_MODE = 1, ACE_DIR_MODE = 2, ACE_AUTO_MODE = 3, ACE_CONSED_MODE = 4 };
    enum AceReadMode { ACE_READ_DEFAULT_MODE = 0, ACE_READ_RAW_MODE = 1, ACE_READ_TRIMMED_MODE = 2 };
    enum PairAlignMode { PAIR_ALIGN_NONE = 0, PAIR_ALIGN_TAB = 1, PAIR_ALIGN_TEXT = 2 };
    enum AlignInfoMode { ALIGN_INFO_FALSE = 0, ALIGN_INFO_TRUE = 1, ALIGN_INFO_AUTO = 2 };
    enum ReferenceMode { REFERENCE_AUTO = 0, REFERENCE_GENOME = 1, REFERENCE_CDNA = 2 };

    int overlapSeedStep = 12;
    int overlapSeedLength = 16;
    int overlapMinSeedCount = 1;
    int overlapSeedHitLimit = 70;
    int overlapHitPositionLimit = 1000000;
    int overlapMatchIdentScore = 2;
    int overlapMatchDiffScore = -3;
    int overlapMatchUniqueThresh = 12;
    int overlapMinMatchLength = 40;  // bases, or percent with the flag below
    bool overlapMinMatchLengthIsPercent = false;
    int overlapMinMatchIdentity = 90;  // percent
    int isotigThresh = 100;
    int isogroupThresh = 500;
    int isotigContigCountThresh = 100;
    int isotigContigLengthThresh = 3;
    bool isotigDepthSplit = false;
    int largeContigThresh = 500;
    int allContigThresh = 100;
    int scaffoldLengthThreshold = 2000;
    int mapMinContigDepth = 1;
    int aceMode = ACE_AUTO_MODE;
    bool aceConsed16 = false;  // "Consed16" rather than "Consed" for ACE_CONSED_MODE
    int aceReadMode = ACE_READ_DEFAULT_MODE;
    int pairAlignMode = PAIR_ALIGN_NONE;  // a mapping project sets PAIR_ALIGN_TEXT
    int alignInfoMode = ALIGN_INFO_AUTO;
    bool nucleotideFreqTable = false;
    bool autoTrimming = true;
    bool showSingleReadVariations = false;
    std::string VectorDatabase;
    std::string screeningDatabase;
    std::string haplotypeFile;
    std::string targetedRegionFile;
    std::string annotationFile;
    std::string knownSNPFile;
    std::string accessionRenameFile;
    std::string filterExcludeFile;
    std::string filterIncludeFile;
    std::string serialIOFilePath;
    bool rescoreQualities = true;
    bool primerWarning = true;
    bool hasHaplotypeFile = false;  // haplotypeFile is not empty
    bool writeTrimmedReads = false;
    bool writeTrimStatus = true;
    bool finishMode = false;
    int expectedDepth = 0;
    int minimumReadLength = 20;
    int numCPU = 0;  // an assembly project sets 1
    int nScreenLimit = 5;  // 0 switches N screening off
    bool largeGenome = false;
    bool cDNAMode = false;
    int referenceMode = REFERENCE_AUTO;
    bool multiplexMode = false;  // a multiplex master project
    bool multiplexSubproject = false;
    int minSampleVariantFreqPct = 0;
    int maxSampleVariantFreqPct = 100;
    bool tellarinMappingMode = false;
    bool heterozygoteMode = false;
    bool ripMode = false;
    int assemblerBatchSize = 0;
    bool pagedOutputRead = false;
    // The read store adds a SeqId column to the trim status unless all are set.
    bool outputSelection[6] = {true, true, true, true, true, true};
    bool skipDuplicateMarking = false;
    // Most reads an alignment keeps over any column besides its first row;
    // 0: no limit. No configuration key sets it.
    int maxAlignmentDepth = 0;
    bool forceShortReads = false;
    bool vectorTrimOption = false;
    bool mallocInfoEnabled = false;
    bool timeInfoEnabled = false;
    bool variantPrintOption = false;
    bool checkConsensus = false;
    bool backwardCompatibleContigging = false;
    bool chordReadOption = false;
    // The paired-end linker search also rejects weaker partial linker hits
    // and whole-linker hits with many differences.
    bool strictLinkerCheck = true;

    // Serial input.
    bool UseSerialIO = false;
    bool SerialIOMinimizeDisk = false;
    int SerialIOMemLimit = 0;

    bool isMultiplexMode() const { return multiplexMode; }
};
