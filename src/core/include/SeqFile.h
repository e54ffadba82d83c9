// One input file of the read store as a random-access source of single
// reads: the byte offset (and size) of every read under consecutive read
// ids, and the re-read of one read into a Sequence, dispatched by file type
// to the SFF record decoder, the FASTA/quality reader or the FASTQ reader.
// Re-reads share process-wide buffers: one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>

#include "Failure.h"
#include "InputFile.h"

class Context;
class FastaReader;
class FastqReader;
class Sequence;
class stringbuffer;

class SeqFile {
public:
    // Offsets above this go to the 64-bit list.
    static constexpr uint64_t MAX_OFFSET32 = 0xFFFFFFF3ull;
    // A recorded size of this value means "derive it from the offsets".
    static constexpr uint32_t SIZE_UNKNOWN = 0xFFFFFFFEu;

    SeqFile(InputFile* inputFile, Context* context, int firstSeqId, bool allowRescore);
    // A bare SFF path, read at explicit offsets.
    SeqFile(std::string path, Context* context, InputFile::FileType type);
    ~SeqFile();
    SeqFile(const SeqFile&) = delete;
    SeqFile& operator=(const SeqFile&) = delete;

    void init(std::string path, InputFile::FileType type);
    void openFile();
    void closeFile();
    FILE* getFileFP();
    FILE* getQualFileFP();
    std::string getQualPath();
    void setFileReadMode(bool randomAccess);
    void doFileReadAdvise(int seqId, bool willNeed);

    bool hasQual() const {
        SAFE_ASSERT(inputFile != __null);
        return inputFile->hasQual();
    }
    bool isRefSeqFile() const {
        SAFE_ASSERT(inputFile != __null);
        return inputFile->isRefSeq();
    }

    // Offsets are appended in read-id order, one per read (the two halves
    // of a split read each get one, the same).
    void addFileByteOffset(uint64_t offset, uint32_t byteSize = SIZE_UNKNOWN);
    void addQualFileByteOffset(uint64_t offset, uint32_t byteSize = SIZE_UNKNOWN);
    uint64_t getFileByteOffset(int seqId) const;
    uint64_t getQualFileByteOffset(int seqId) const;
    uint64_t getFileByteSize(int seqId) const;
    // 0 unless the file is FASTA with a quality companion.
    uint64_t getQualByteSize(int seqId) const;

    // Re-reads read seqId. The flags: one half of a linker-split read (SFF
    // only), what to fill in, and two spare flags without effect. pagebuf
    // holds the entry's bytes when given, followed by the quality entry's
    // when pagebufHasQual. True when a half was produced.
    bool readSequence(Sequence* seq, int seqId, int halfLen, uint16_t& pairStart, bool leftHalf, bool rightHalf,
                      bool wantBases, bool wantQuals, bool wantFlowgram, bool spare1, bool spare2,
                      unsigned char* pagebuf, bool pagebufHasQual);
    bool readSequence(Sequence* seq, uint64_t offset, uint64_t size, uint64_t qualOffset, uint64_t qualSize,
                      int halfLen, uint16_t& pairStart, bool leftHalf, bool rightHalf, bool wantBases, bool wantQuals,
                      bool wantFlowgram, bool spare1, bool spare2, unsigned char* pagebuf, bool pagebufHasQual);
    // An SFF record at an explicit offset, size unknown.
    bool readSequence(Sequence* seq, uint64_t offset, int halfLen, uint16_t& pairStart, bool leftHalf,
                      bool rightHalf, bool wantBases, bool wantQuals, bool wantFlowgram, bool spare1, bool spare2,
                      unsigned char* pagebuf, bool pagebufHasQual);

    // Decodes the SFF record at offset (size 0: unknown); sets lastRecordSize.
    bool readSFFSequence(Sequence* seq, uint64_t offset, uint64_t size, int halfLen, uint16_t& pairStart,
                         bool leftHalf, bool rightHalf, bool wantBases, bool wantQuals, bool wantFlowgram,
                         bool spare1, bool spare2, unsigned char* pagebuf);
    bool readFastaSequence(Sequence* seq, uint64_t offset, uint64_t size, uint64_t qualOffset, uint64_t qualSize,
                           bool wantBases, bool wantQuals, unsigned char* pagebuf, bool pagebufHasQual);
    bool readFastqSequence(Sequence* seq, uint64_t offset, uint64_t size, bool wantBases, bool wantQuals,
                           unsigned char* pagebuf);

    int numReads() const { return (int)(offsets32.size() + offsets64.size()); }

    // Paired-end linker search on the first len bases of read: (start, end)
    // with the linker at start .. end-1 (0-based); (-1, -1) for no usable
    // linker; (-2, -2) when the read must be rejected (a stray partial
    // linker or conflicting hits). One thread at a time.
    std::pair<int, int> findLinker(const char* read, int len);
    // Splits a read at its linker: tags of at least 5 bases (else emptied)
    // and (0, end of the linker); a negative search result is returned as
    // it is, with both tags untouched.
    std::pair<int, int> parsePairTags(const char* read, int len, stringbuffer& leftTag, stringbuffer& rightTag);

    InputFile::FileType fileType;
    std::string path;
    // The file path's look-up found (the input's, InputFile::found): an SFF
    // file is opened only as that file; nothing when path was not looked up.
    FileIdentity found;
    std::string baseName;
    int numFlows;
    int flowgramBytes;
    uint64_t lastRecordSize;
    // The read store's per-file statistics; zeroed here, filled by ingest.
    int numSeqs;             // reads examined
    int numKeptSeqs;         // stored reads of 50 bases or more
    int numPairedSeqs;       // paired reads
    uint64_t numBases;       // bases examined
    uint64_t numKeptBases;   // bases of the stored reads of 50 or more
    int numShortSeqs;        // stored reads under 50 bases
    uint64_t numShortBases;  // their bases
    int maxSeqLength;        // longest stored length
    // Carried by the state files unchanged; nothing else uses them.
    int spareCounts[5];
    uint64_t spareTotals[2];
    bool allowRescore;
    InputFile* inputFile;
    int libraryId;
    FILE* sffHandle;
    bool readMode;
    FastaReader* fastaReader;
    FastqReader* fastqReader;
    Context* context;
    int firstSeqId;
    int offset64Start;
    int qualOffset64Start;
    uint64_t endOffset;
    uint64_t qualEndOffset;
    std::deque<uint32_t> offsets32;
    std::deque<uint32_t> qualOffsets32;
    std::deque<uint64_t> offsets64;
    std::deque<uint64_t> qualOffsets64;
    std::deque<uint32_t> byteSizes;
    std::deque<uint32_t> qualByteSizes;

private:
    bool _hasQualEntries() const;
    static uint64_t _offsetAt(const std::deque<uint32_t>& list32, const std::deque<uint64_t>& list64, int start64,
                              int i);
    static void _addOffset(std::deque<uint32_t>& list32, std::deque<uint64_t>& list64, int& start64,
                           uint64_t offset);
    uint64_t _sizeAt(const std::deque<uint32_t>& sizes, const std::deque<uint32_t>& list32,
                     const std::deque<uint64_t>& list64, int start64, uint64_t end, int seqId) const;
};
