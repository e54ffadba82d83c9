// The read store: every reference and read of a project under a dense id
// (references first, then reads file by file), with a two-word record per
// id, the accession, and (assembly projects) the trimmed bases in packed
// form. Full reads are re-read from their input files on demand into a
// bounded LRU cache of Sequence objects with pins.
//
// One thread at a time, except that after ingest several threads may read
// packed bases and stored lengths while nothing changes the store.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CompressedDNASet.h"
#include "CompressedSimpleDNA.h"
#include "Failure.h"
#include "IntNull.h"
#include "SeqCacheMetadata.h"
#include "StringSet.h"
#include "stringbuffer.h"

class ChordMatrix;
class Context;
class InputFile;
class PairedEndInfo;
class SeqFile;
class SeqRegions;
class SeqTrim;
class Sequence;
class SequenceAnnotator;

class SeqCache {
public:
    static constexpr int MAX_CACHE_NODES = 30000;
    static constexpr int SHORT_READ_LENGTH = 50;
    static constexpr int LONG_READ_LENGTH = 2000;
    static constexpr int MAX_ACCNO_LENGTH = 50;
    static constexpr int SCRATCH_SIZE = 10000;

    // One cached read; `seq` lives as long as the node, also while spare.
    struct CACHE_STRUCT {
        Sequence* seq;
        CACHE_STRUCT* prev;
        CACHE_STRUCT* next;  // for a spare node: the next spare node
        int refCount;        // pins held by callers
    };

    struct RenameInfo {
        std::string newAccno;
        std::string description;
    };

    // unlimited: the cache never recycles and loads reads whole. Without a
    // Context (a bare store) there is no trimmer.
    SeqCache(Context* ctx, bool unlimited);
    ~SeqCache();
    SeqCache(const SeqCache&) = delete;
    SeqCache& operator=(const SeqCache&) = delete;

    // ---- Records and stored bases ----
    int getNumSequences() const { return (int)scmList.size(); }
    int getNumRefSeq() const { return numRefSeq; }
    int getSeqFileIdx(int seqId) const {
        SAFE_ASSERT(seqId < (int)scmList.size());
        int fileIdx = scmList.at(seqId).getFileIdx();
        SAFE_ASSERT(fileIdx < (int)sfmList.size());
        return fileIdx;
    }
    bool isRefSeq(int seqId) const { return scmList.at(seqId).hasFlag(SeqCacheMetadata::REFSEQ); }
    bool isPairedRead(int seqId) const { return scmList.at(seqId).hasFlag(SeqCacheMetadata::PAIR_HALF); }
    bool isSeqInCache(int id) const {
        return id >= 0 && id < (int)theCache.size() && theCache[id] != nullptr;
    }
    bool hasSeqBases(int seqId) const { return baseSet.length(seqId) != 0; }
    bool hasRefBases(int seqId) const {
        return seqId >= 0 && seqId < (int)refBases.size() && refBases[seqId] != nullptr;
    }

    // Empties out and copies every stored base of the read.
    void getSeqBases(int seqId, stringbuffer& out) const;
    // Appends stored bases from..to (1-based, inclusive; to is cut to the
    // stored length).
    void getSeqBasesSubstring(int seqId, stringbuffer& out, int from, int to) const;
    // Replaces out by the quality classes of stored bases from..to (1-based,
    // inclusive; to is cut to the stored length).
    void getSeqBasesScores(int seqId, std::vector<unsigned char>& out, int from, int to) const;
    // Stored base at 1-based position pos.
    char getSeqBasesChar(int seqId, int pos) const;
    // Empties out and copies the whole reference.
    void getRefBases(int seqId, stringbuffer& out) const;
    // Appends reference bases from..to (1-based, inclusive; to is cut to
    // the reference length).
    void getRefBasesSubstring(int seqId, stringbuffer& out, int from, int to) const;
    void setRefBases(int seqId, int length, const char* bases, bool twoBit);

    // ---- Requested windows ----
    // Fills each unfilled window from stored read bases or reference bases,
    // clipping it to the stored length; windows of sequences with neither
    // stay unfilled.
    void fillSeqRegionsFromSeqBases(SeqRegions& regions);
    // Fills the windows still empty from the reads themselves.
    void fillSeqRegionsFromSeqObj(SeqRegions& regions);

    // ---- Sequence cache ----
    // The read with at least the wanted parts loaded; pin adds one pin.
    // Null when nothing is wanted, unless the store is unlimited and the
    // read is not a reference (then it is loaded whole).
    Sequence* getSequence(int seqId, bool wantBases, bool wantQuals, bool wantFlows, bool pin);
    void releaseSequence(int seqId);
    void releaseSequences(const std::vector<int>& ids);
    // Each key's value becomes its read with bases and qualities, pinned.
    void getSequences(std::map<int, Sequence*>& reads);
    void newCacheNode(int seqId);
    void touchSequence(int seqId);
    void deleteCacheNode(int seqId);
    void setClipPoints(Sequence* seq, int seqId);
    // left and right: 1-based, inclusive, on the raw read.
    void resetTrimmedSeq(int seqId, const stringbuffer& bases, const uint8_t* quals, int left, int right);
    void resetSeqClipToRaw(int seqId);
    void getUntrimmedSequence(int seqId, stringbuffer& out);

    // ---- Accessors, names and counts ----
    const char* getAccno(int seqId);
    // Synthesised name in a buffer shared by every store of the process,
    // valid until the next call.
    const char* _getAccno(int seqId);
    int getPairOtherId(int seqId) const;
    int getLibraryId(int seqId) const;
    int getMinTruePairLogThresh(int seqId);
    int getMaxTruePairLogThresh(int seqId);
    int getMaxPairThreshold() const;
    // Puts the best-scoring read (by its differences from the chords) first
    // among each template's forward reads and among its reverse reads;
    // returns the number of templates.
    int adjustPairSeqs(ChordMatrix* matrix);
    uint64_t getNumBases() const;
    int getNumFullReads() const;
    int getNumPairs() const;
    int getMaxSeqLength() const;
    uint64_t getNumRefSeqBases() const;
    void setFileReadMode(bool mode);
    void doFileReadAdvise(int seqId, bool on);
    void adviseFillFromDisk(const std::set<int>& ids);
    void setUseShortReads();
    // Names each reference of refGeneNames as a gene region of the annotator.
    void createGeneAnnotations(SequenceAnnotator* annotator);

    // ---- Ingest of read files (SeqCacheIngest.cpp) ----
    // Index every read of one SFF file, or of one FASTA (with its quality
    // file) or FASTQ file: trims, pairs and stores the reads that keep
    // enough bases under the next read ids.
    void addFlowset(InputFile* input);
    void addFastaFile(InputFile* input);

    // ---- Trim status and trimmed-read files (SeqCacheTrimFiles.cpp) ----
    void openTrimFile(bool createNew);
    // Points are 1-based and inclusive: (incoming left, right), (used left, right).
    void writeReadToTrimFile(const char* accno, int rawLength, std::pair<int, int> incoming,
                             std::pair<int, int> used);
    // quals may be null (every base is written with quality 20).
    void writeTrimmedRead(const char* accno, const char* bases, const unsigned char* quals, const char* library,
                          const char* templateName, const char* direction, int length);
    void closeTrimFile();

    // ---- State files and project reload (SeqCacheState*.cpp, SeqCacheReload.cpp) ----
    static constexpr uint32_t STATE_MAGIC = 0x2E73636D;  // ".scm"
    static constexpr int STATE_VERSION = 2;
    void write(bool writeFileList, bool writeReadList);
    void readMetadata(std::string fileListPath, std::string readListPath, std::string sffDir, int refSetCount,
                      bool versionCheck);
    void readAndUpdate(ChordMatrix* matrix, bool skipReads, bool versionCheck);

    // ---- Reference sequences (SeqCacheRefs.cpp) ----
    // A trimming database: every entry unchanged, as a reference record.
    void addVectorDatabaseFile(InputFile* input);
    // A project reference file; seq and text are the caller's, reused.
    // Each reference is also laid into matrix unless it is null.
    void addFastaFile(InputFile* input, ChordMatrix* matrix, Sequence* seq, stringbuffer* text);

    // ---- Removing read files (SeqCacheRemoval.cpp) ----
    // Drops the reads of the files at these positions of sfmList and
    // renumbers the rest; seqIdMap receives old id -> (new id, kept). A
    // file that does not exist or holds reference sequences is refused
    // with a message, and nothing changes (false). matrix (may be null)
    // follows the new numbering.
    bool removeFlowsets(std::vector<int>& fileIndexes, ChordMatrix* matrix,
                        std::map<int, std::pair<int, bool>>& seqIdMap);

    // ---- Output read lists (SeqCacheOutputLists.cpp) ----
    void resetOutputSeqList(bool on);
    void addToOutputSeqList(int seqId);
    void readOutputSeqList(bool wantBases, bool wantQuals, bool wantFlows, bool fromFiles);
    void addToSequentialOutputList(int list, int seqId);
    void readOutputSeqListSequential(int list);
    void readOutputSeqListSequential(int list, const std::string& path, const std::vector<int>& ids);
    void printSequentialIdList();

    // ---- Descriptions, renaming and input lookup (SeqCacheNames.cpp) ----
    // Lines "old<TAB>new[<TAB>description]"; throws std::ios_base::failure
    // when the file cannot be opened.
    void buildSeqRenameTable(const std::string& path);
    std::string getSequenceDescription(int seqId);
    // The project's input file known by this path, or null.
    InputFile* findInputFile(std::string path);

    // ---- Members ----
    Context* context;
    bool useOutputSeqList;
    bool resettingOutputSeqList;
    std::deque<CACHE_STRUCT*> theCache;
    CACHE_STRUCT* freeNodes;
    CACHE_STRUCT* lruHead;
    int numCacheNodes;
    int maxCacheNodes;
    bool unlimitedCache;
    std::deque<SeqCacheMetadata> scmList;
    std::deque<uint8_t> readStatus;
    std::vector<SeqFile*> sfmList;
    int numRefSeq;
    int numRefFiles;
    int refSetStamp;
    int numMarkedReads;
    bool useShortReads;
    std::vector<std::vector<std::pair<int, int>>*> refMaskLists;  // by reference id; null: none
    PairedEndInfo* pairInfo;
    SeqTrim* seqTrim;
    bool screening;
    bool metadataChanged;
    bool limitLongReads;
    // Reads the ingest calls examined and gave no read id, by why: too few
    // bases kept, screened out for their Ns, or over the long-read limit.
    // Reads refused by a MID or the accession lists are not counted.
    struct LeftOutReads {
        int tooShort = 0;
        int tooManyNs = 0;
        int tooLong = 0;
        int total() const { return tooShort + tooManyNs + tooLong; }
    };
    LeftOutReads leftOut;
    int minReadLength;
    int shortReadLength;
    int longReadLength;
    int scratchSize;
    char* scratchBases;
    char* scratchQuals;
    int32_t* scratchFlowgram;
    int32_t* scratchFlowIndex;
    StringSet accnoSet;
    CompressedDNASet baseSet;
    std::deque<CompressedSimpleDNA*> refBases;
    bool seqIdColumn;
    int numFileReads;
    int numCacheMisses;
    FILE* trimStatusFile;
    FILE* trimmedFastaFile;
    FILE* trimmedQualFile;
    FILE* sioFile;
    std::map<std::string, RenameInfo> renameTable;
    std::map<int, std::string> refGeneNames;
    std::vector<std::vector<int>> sequentialOutputLists;
    uint64_t sioFileSize;

private:
    struct IngestRun;
    struct SffReadInfo;
    void _log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void _beginIngest(IngestRun& run, InputFile* input, bool rescoreSwitch);
    void _endIngest(IngestRun& run);
    std::string _fastqLibraryName(InputFile* input);
    bool _accnoSetsInUse() const;
    bool _acceptAccno(const std::string& name) const;
    bool _limitLongRead(IngestRun& run, const char* name, int len);
    int _storeRead(IngestRun& run, int len, unsigned flags, int start, const char* name, int nameLen,
                   uint64_t offset, uint64_t size);
    void _growScratch(int n);
    void _trimSffRead(IngestRun& run, int n, int& left, int& right);
    std::pair<int, int> _vectorTrim(const char* bases, int left, int windowEnd, bool paired, int rightEnd,
                                    stringbuffer& window);
    void _sffSingleRead(IngestRun& run, const SffReadInfo& r, int left, int right, stringbuffer& window);
    void _splitSffRead(IngestRun& run, const SffReadInfo& r, int left, int right, stringbuffer& leftTag,
                       stringbuffer& rightTag, stringbuffer& window);
    void _writeSffTrimLine(const SffReadInfo& r, const std::string& name, int left, int right);
    void _dropUnsplitReads(IngestRun& run);
    void _storeFastaRead(IngestRun& run, Sequence& seq, int left, int len, uint64_t offset, uint64_t size,
                         uint64_t qualOffset, uint64_t qualSize, stringbuffer& raw);
    static bool _hasQualEntries(const SeqFile* file);
    void _writeFileList(const std::string& path);
    void _writeReadList(const std::string& path);
    void _loadFileLine(const std::string& name, int fields, int* num, uint64_t* total, const std::string& sffDir);
    void _readReadList(const std::string& path, bool shortLayout);
    bool _stateDiffersFromProject() const;
    void _checkFileRoom(InputFile* input) const;
    void _markRead(int seqId);
    void _learnReferenceKind(int seqId, const Sequence* seq, const stringbuffer& descLine);
    void _decodeListedRead(int seqId, bool wantBases, bool wantQuals, bool wantFlows, unsigned char* pagebuf,
                           bool lastFlag, bool storeStart);
    uint64_t _sioRecordLength(int seqId);
    std::string _annotatedDescription(int seqId, unsigned length);
    void _readSioRecords(FILE* fp, const std::vector<int>& ids, bool storeStart, bool zeroAfter);
    // Input files that a loaded state names but the project does not hold.
    std::vector<std::shared_ptr<InputFile>> stateInputFiles;

    // The accession before renaming: stored, else synthesised.
    const char* _getStoredAccno(int seqId);
    void _unlinkFromRing(CACHE_STRUCT* node);
    void _noteOutputListMiss();
};
