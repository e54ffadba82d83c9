// Element names and value words of the project file.
#pragma once

#include <string>

// Structure.
inline const std::string OSTREL_PROJECT = "OstrelProject";
inline const std::string PROJECT_INFORMATION = "ProjectInformation";
inline const std::string PROJECT_TYPE = "ProjectType";
inline const std::string PROJECT_DIR = "ProjectDirectory";
// The texts written are what a reader matches, and they do not always follow the constant names:
// dateCreated here, removeFlag for REMOVE_FILE, Library for DEFAULT_LIBRARY.
inline const std::string DATE_CREATED = "dateCreated";
inline const std::string DATE_MODIFIED = "dateModified";
// Holds the release number and build stamp that programs also print when asked for their version,
// as ProjectFile.h describes.
inline const std::string SOFTWARE_VERSION = "SoftwareVersion";
inline const std::string CONFIG = "Config";
inline const std::string REFERENCE_FILES = "ReferenceFiles";
inline const std::string SET_REF_COUNT = "SetRefCount";
// File is also the text of ACE_FILE, a value word; the two are told apart only by where they
// appear, as an element name or as a value of aceMode.
inline const std::string FILE_NODE = "File";
inline const std::string PATH_NODE = "Path";
inline const std::string TYPE_NODE = "Type";
// Words naming the three input file formats; unlike the value words at the end, they have no
// upper-case forms, so they match only as written.
inline const std::string SFF_TYPE = "SFF";
inline const std::string FASTA_TYPE = "Fasta";
inline const std::string FASTQ_TYPE = "Fastq";
inline const std::string READ_FILES = "ReadFiles";
inline const std::string SET_READ_COUNT = "SetReadCount";
inline const std::string SFF_DIR_FILENAME = "SFFDirFilename";
inline const std::string RUN_NAME = "RunName";
inline const std::string REGION = "Region";
inline const std::string IS_PAIRED_END = "IsPairedEnd";
inline const std::string IS_FASTA_FILE = "IsFastaFile";
inline const std::string REMOVE_FILE = "removeFlag";
inline const std::string DEFAULT_LIBRARY = "Library";
inline const std::string RESCORE_FLAG = "Rescore";
inline const std::string RESCORE_CONFIG_FILE = "RescoreConfigFile";
inline const std::string FASTQ_SCORE_NODE = "FastqScoreType";
inline const std::string FASTQ_ACCNO_NODE = "FastqAccnoType";
// The words after the two FASTQ elements, Standard through SRA, likewise have no upper-case forms;
// SRA-Qel is the only one with a hyphen.
inline const std::string STANDARD_TYPE = "Standard";
inline const std::string ILLUMINA_TYPE = "Illumina";
inline const std::string GENERAL_TYPE = "General";
inline const std::string SRAQEL_TYPE = "SRA-Qel";
inline const std::string SRA_TYPE = "SRA";
// Named by the format but read and written by nothing here.
inline const std::string RESET_SEQUENCES = "resetSequences";
inline const std::string RESET_ALIGNMENTS = "resetAlignments";
inline const std::string RESET_OUTPUT = "resetOutput";
inline const std::string NO_OUTPUT = "noOutput";
inline const std::string IS_PRODUCTION = "IsProduction";
inline const std::string CACHING_MODE = "CachingMode";

// Multiplex section of a read file.
inline const std::string MULTIPLEX_NODE = "Multiplex";
inline const std::string MULTIPLEX_CHANGE_NODE = "Changed";
inline const std::string MULTIPLEX_SCHEME_NODE = "Scheme";
inline const std::string MULTIPLEX_MID_NODE = "MID";
inline const std::string MULTIPLEX_NAME_NODE = "Name";
inline const std::string MULTIPLEX_SEQ_NODE = "Seq";
inline const std::string MULTIPLEX_ERROR_NODE = "Error";
inline const std::string MULTIPLEX_THREEP_SEQ_NODE = "ThreepSeq";

// Configuration keys.
inline const std::string MINIMUM_READ_LENGTH = "minimumReadLength";
inline const std::string OVERLAP_SEED_STEP = "overlapSeedStep";
inline const std::string OVERLAP_SEED_LENGTH = "overlapSeedLength";
inline const std::string OVERLAP_MIN_SEED_COUNT = "overlapMinSeedCount";
inline const std::string OVERLAP_SEED_HIT_LIMIT = "overlapSeedHitLimit";
inline const std::string OVERLAP_HIT_POSITION_LIMIT = "overlapHitPositionLimit";
inline const std::string OVERLAP_MATCH_IDENT_SCORE = "overlapMatchIdentScore";
inline const std::string OVERLAP_MATCH_DIFF_SCORE = "overlapMatchDiffScore";
inline const std::string OVERLAP_MATCH_UNIQUE_THRESH = "overlapMatchUniqueThresh";
inline const std::string OVERLAP_MIN_MATCH_LENGTH = "overlapMinMatchLength";
// Written as overlapMinMatchIdentity, without the Pct that the constant name carries.
inline const std::string OVERLAP_MIN_MATCH_PCT_IDENT = "overlapMinMatchIdentity";
inline const std::string ISOTIG_THRESH = "isotigThresh";
inline const std::string ISOGROUP_THRESH = "isogroupThresh";
inline const std::string ISOTIG_CONTIG_COUNT_THRESH = "isotigContigCountThresh";
inline const std::string ISOTIG_CONTIG_LENGTH_THRESH = "isotigContigLengthThresh";
inline const std::string ISOTIG_SPLIT = "isotigDepthSplit";
inline const std::string ALL_CONTIG_THRESH = "allContigThresh";
inline const std::string LARGE_CONTIG_THRESH = "largeContigThresh";
inline const std::string MAP_MIN_CONTIG_DEPTH = "mapMinContigDepth";
// aceMode takes the words NO_ACE to ACE_CONSED_16 at the end, and aceReadMode takes the three
// ACE_READ_ words.
inline const std::string ACEMODE = "aceMode";
inline const std::string ACE_READ_MODE = "aceReadMode";
// pairAlignMode takes the PAIR_ALIGN_MODE_ words; alignInfoMode takes False, True and Auto.
inline const std::string OUTPUT_PAIR_ALIGN_MODE = "pairAlignMode";
inline const std::string ALIGN_INFO_MODE = "alignInfoMode";
inline const std::string NUCLEOTIDE_FREQ_TBL = "nucleotideFreqTable";
inline const std::string SINGLE_READ = "showSingleReadVariations";
inline const std::string TELLARIN = "tellarinMappingMode";
inline const std::string BACK_COMPATIBLE_CONTIGGING = "backwardCompatibleContigging";
inline const std::string FINISH_MODE = "finishMode";
inline const std::string AUTO_TRIMMING = "autoTrimming";
inline const std::string LARGE_GENOME = "largeGenome";
inline const std::string RIP_MODE = "ripMode";
inline const std::string HETEROZYGOTE_MODE = "heterozygoteMode";
inline const std::string SCAFFOLD_LEN_THRESH = "scaffoldLengthThreshold";
inline const std::string ASSEMBLER_BATCH_SIZE = "assemblerBatchSize";
inline const std::string NUM_CPU = "numCPU";
inline const std::string EXPECTED_DEPTH = "expectedDepth";
inline const std::string TRUE_PAIR_DISTANCE_THRESH = "truePairDistanceThresh";
inline const std::string CDNA_MODE_NODE = "cDNAMode";
// referenceMode takes Auto, Genome or cDNA.
inline const std::string REFERENCE_MODE = "referenceMode";
inline const std::string MULTIPLEX_MODE = "multiplexMode";
inline const std::string MIN_SAMPLE_VAR_FREQ = "minSampleVariantFreqPct";
inline const std::string MAX_SAMPLE_VAR_FREQ = "maxSampleVariantFreqPct";
inline const std::string VECTOR_DATABASE = "VectorDatabase";
inline const std::string TRIMMING_DATABASE = "VectorDatabase";
inline const std::string SCREENING_DATABASE = "screeningDatabase";
inline const std::string TARGETED_REGION_FILE = "targetedRegionFile";
inline const std::string ANNOTATION_FILE = "annotationFile";
inline const std::string KNOWN_SNP_FILE = "knownSNPFile";
inline const std::string ACCNO_RENAMING_FILE = "accessionRenameFile";
inline const std::string FILTER_EXCLUDE_FILE = "filterExcludeFile";
inline const std::string FILTER_INCLUDE_FILE = "filterIncludeFile";
inline const std::string HAPLOTYPE_FILE = "haplotypeFile";
inline const std::string USE_SIO = "UseSerialIO";
inline const std::string SIO_MEM_LIMIT = "SerialIOMemLimit";
inline const std::string SIO_MINIMIZE_DISK = "SerialIOMinimizeDisk";

// Value words: the written form and the upper-case form values compare with.
inline const std::string TRUE_STRING = "true", TRUE_STRING_UC = "TRUE";
inline const std::string FALSE_STRING = "false", FALSE_STRING_UC = "FALSE";
// None is also the text of PAIR_ALIGN_MODE_NONE; which option a word belongs to comes from the key
// it is written under, not from the word.
inline const std::string NO_ACE = "None", NO_ACE_UC = "NONE";
inline const std::string ACE_FILE = "File", ACE_FILE_UC = "FILE";
inline const std::string ACE_DIR = "Dir", ACE_DIR_UC = "DIR";
inline const std::string ACE_AUTO = "Auto", ACE_AUTO_UC = "AUTO";
inline const std::string ACE_CONSED = "Consed", ACE_CONSED_UC = "CONSED";
// Upper-casing leaves the digits as they are, so Consed16 compares as CONSED16.
inline const std::string ACE_CONSED_16 = "Consed16", ACE_CONSED_16_UC = "CONSED16";
inline const std::string ACE_READ_DEFAULT = "Default", ACE_READ_DEFAULT_UC = "DEFAULT";
inline const std::string ACE_READ_RAW = "Raw", ACE_READ_RAW_UC = "RAW";
inline const std::string ACE_READ_TRIMMED = "Trimmed", ACE_READ_TRIMMED_UC = "TRIMMED";
inline const std::string PAIR_ALIGN_MODE_NONE = "None", PAIR_ALIGN_MODE_NONE_UC = "NONE";
inline const std::string PAIR_ALIGN_MODE_TAB = "Tab", PAIR_ALIGN_MODE_TAB_UC = "TAB";
inline const std::string PAIR_ALIGN_MODE_TEXT = "Text", PAIR_ALIGN_MODE_TEXT_UC = "TEXT";
// Written False and True, capitalised unlike FALSE_STRING and TRUE_STRING, yet with the same
// upper-case forms, so both spellings are read as the same word.
inline const std::string NO_ALIGN_INFO = "False", NO_ALIGN_INFO_UC = "FALSE";
inline const std::string DO_ALIGN_INFO = "True", DO_ALIGN_INFO_UC = "TRUE";
inline const std::string AUTO_ALIGN_INFO = "Auto", AUTO_ALIGN_INFO_UC = "AUTO";
// Auto is the written form for aceMode, alignInfoMode and referenceMode alike; only the key tells
// them apart.
inline const std::string AUTO_REFERENCE_MODE = "Auto", AUTO_REFERENCE_MODE_UC = "AUTO";
inline const std::string GDNA_REFERENCE_MODE = "Genome", GDNA_REFERENCE_MODE_UC = "GENOME";
// cDNA upper-cases to CDNA, so GENOME and CDNA are what values of referenceMode compare with.
inline const std::string CDNA_REFERENCE_MODE = "cDNA", CDNA_REFERENCE_MODE_UC = "CDNA";
// The same texts as TRUE_STRING and FALSE_STRING, kept as constants of their own for
// showSingleReadVariations.
inline const std::string SINGLE_READ_TRUE = "true", SINGLE_READ_TRUE_UC = "TRUE";
inline const std::string SINGLE_READ_FALSE = "false", SINGLE_READ_FALSE_UC = "FALSE";

