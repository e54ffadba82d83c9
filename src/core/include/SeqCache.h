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

class Context;
class PairedEndInfo;
class SeqFile;
class SeqTrim;
class Sequence;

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

    // unlimited: the cache never recycles and loads reads whole.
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
    uint64_t getNumBases() const;
    int getNumFullReads() const;
    int getNumPairs() const;
    int getMaxSeqLength() const;
    uint64_t getNumRefSeqBases() const;
    void setFileReadMode(bool mode);
    void doFileReadAdvise(int seqId, bool on);
    void adviseFillFromDisk(const std::set<int>& ids);
    void setUseShortReads();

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
    // The accession before renaming: stored, else synthesised.
    const char* _getStoredAccno(int seqId);
    void _unlinkFromRing(CACHE_STRUCT* node);
    void _noteOutputListMiss();
};
