/*
 * Reads one input file of reads (SFF, FASTA with an optional quality file, or FASTQ) and fetches
 * any read by id through a byte offset kept for each read. Offsets are appended in id order. They
 * are held in 32-bit deques until one exceeds MAX_OFFSET32, and in 64-bit deques from then on.
 * Sizes are either stored per read or derived from the next offset or the end offset. Files and
 * readers are opened lazily by openFile, which the read and handle methods call first, and are
 * released by closeFile or the destructor. readSequence dispatches on the file type to the SFF,
 * FASTA or FASTQ reader.
 */
#include "SeqFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "FastaReader.h"
#include "FastqReader.h"
#include "InputLookup.h"
#include "OpenFilesLimit.h"
#include "PathNames.h"
#include "QualValProxy.h"
#include "Sequence.h"
#include "SffRecordCache.h"
#include "Util.h"

namespace {
// Work arrays of the SFF decoder, shared by every SeqFile (one thread).
char seqName[1000];
uint16_t flowgram[SffRecordCache::MAX_FLOWS];
uint16_t flowIndex[SffRecordCache::MAX_FLOWS];
char bases[SffRecordCache::MAX_FLOWS];
unsigned char qualityScores[SffRecordCache::MAX_FLOWS];
int intFlowgram[SffRecordCache::MAX_FLOWS];
int intFlowIndex[SffRecordCache::MAX_FLOWS];
}  // namespace

// SFF inputs are opened at projectFilePath and others at path; found is copied after init because
// init resets it. A start64 of -2 means no 64-bit offsets yet.
SeqFile::SeqFile(InputFile* input, Context* ctx, int firstId, bool rescoreAllowed)
    : inputFile(input),
      context(ctx),
      firstSeqId(firstId),
      offset64Start(-2),
      qualOffset64Start(-2),
      endOffset(0),
      qualEndOffset(0) {
    init(input->fileType == InputFile::SFF_INPUT ? input->projectFilePath : input->path, input->fileType);
    found = input->found;
    allowRescore = rescoreAllowed;
}

// openFile asserts an InputFile for FASTA and FASTQ, so objects made here can only read SFF files.
SeqFile::SeqFile(std::string filePath, Context* ctx, InputFile::FileType type)
    : inputFile(nullptr),
      context(ctx),
      firstSeqId(0),
      offset64Start(-2),
      qualOffset64Start(-2),
      endOffset(0),
      qualEndOffset(0) {
    init(filePath, type);
}

SeqFile::~SeqFile() { closeFile(); }

// init leaves offsets, sizes, firstSeqId and end offsets alone; the constructors set those.
void SeqFile::init(std::string filePath, InputFile::FileType type) {
    fileType = type;
    path = filePath;
    found = FileIdentity();
    baseName = pathLastComponent(path);
    libraryId = -2;
    numSeqs = numKeptSeqs = numPairedSeqs = numShortSeqs = maxSeqLength = 0;
    numBases = numKeptBases = numShortBases = 0;
    for (int& c : spareCounts) c = 0;
    for (uint64_t& t : spareTotals) t = 0;
    numFlows = 0;
    flowgramBytes = 0;
    lastRecordSize = 0;
    readMode = false;
    allowRescore = false;
    sffHandle = nullptr;
    fastaReader = nullptr;
    fastqReader = nullptr;
}

// Each case does nothing when its handle or reader already exists, so callers may invoke it before
// every access. The SFF handle gets the current readMode on each reopen.
void SeqFile::openFile() {
    switch (fileType) {
        case InputFile::SFF_INPUT:
            if (sffHandle) return;
            sffHandle = openAsFound(path, found);
            if (!sffHandle)
                die("Error:  Unable to read sequence file:  %s:  %s\n", path.c_str(), openFailureWords(errno).c_str());
            setReadModeForFile(sffHandle, readMode);
            break;
        case InputFile::FASTA_FILE:
            SAFE_ASSERT(inputFile != __null);
            if (!fastaReader) fastaReader = new FastaReader(inputFile, 0, 0);
            break;
        case InputFile::FASTQ_FILE:
            SAFE_ASSERT(inputFile != __null);
            if (!fastqReader) fastqReader = new FastqReader(inputFile, 0, 0);
            break;
    }
}

// Offsets and counts survive a close; the next openFile reopens the file.
void SeqFile::closeFile() {
    if (sffHandle) fclose(sffHandle);
    sffHandle = nullptr;
    delete fastaReader;
    fastaReader = nullptr;
    delete fastqReader;
    fastqReader = nullptr;
}

FILE* SeqFile::getFileFP() {
    openFile();
    if (fastaReader) return fastaReader->getFP();
    if (fastqReader) return fastqReader->getFP();
    return sffHandle;
}

// Only a FASTA file with a quality file has a second stream; other files give null.
FILE* SeqFile::getQualFileFP() {
    openFile();
    if (fileType == InputFile::FASTA_FILE && fastaReader->hasQualFile) return fastaReader->getQualFP();
    return nullptr;
}

std::string SeqFile::getQualPath() {
    openFile();
    if (fileType == InputFile::FASTA_FILE && fastaReader->hasQualFile) return fastaReader->getQualFileName();
    return "";
}

void SeqFile::setFileReadMode(bool randomAccess) {
    openFile();
    readMode = randomAccess;
    if (sffHandle) setReadModeForFile(sffHandle, randomAccess);
    if (fastaReader) fastaReader->setFileReadMode(randomAccess);
    if (fastqReader) fastqReader->setFileReadMode(randomAccess);
}

void SeqFile::doFileReadAdvise(int seqId, bool willNeed) {
    // Advice is given only after setFileReadMode(true). The SFF branch skips records whose size
    // falls outside its bounds.
    if (!readMode) return;
    uint64_t offset = getFileByteOffset(seqId);
    uint64_t size = getFileByteSize(seqId);
    openFile();
    if (fileType == InputFile::SFF_INPUT) {
        if (size >= 1 && size <= 99999) doAdviseForFileRead(sffHandle, offset, size, willNeed);
    } else if (fileType == InputFile::FASTA_FILE) {
        uint64_t qualOffset = _hasQualEntries() ? getQualFileByteOffset(seqId) : 0;
        uint64_t qualSize = _hasQualEntries() ? getQualByteSize(seqId) : 0;
        fastaReader->doFileReadAdvise(offset, size, qualOffset, qualSize, willNeed);
    } else {
        fastqReader->doFileReadAdvise(offset, size, willNeed);
    }
}

// Only a FASTA input has a quality companion with entries of its own; a
// FASTQ input's qualities sit in its records.
bool SeqFile::_hasQualEntries() const {
    return fileType == InputFile::FASTA_FILE && inputFile != nullptr && inputFile->hasQual();
}

// Once any offset goes to list64, every later one does too, so ids stay in order across the two
// lists. Example: 10, 20, 2^33, 30 give list32 {10, 20}, start64 2 and list64 {2^33, 30}.
void SeqFile::_addOffset(std::deque<uint32_t>& list32, std::deque<uint64_t>& list64, int& start64, uint64_t offset) {
    if (offset <= MAX_OFFSET32 && list64.empty()) {
        list32.push_back((uint32_t)offset);
        return;
    }
    if (start64 == -2) start64 = (int)list32.size();
    list64.push_back(offset);
}

// byteSizes gets one entry per read, SIZE_UNKNOWN when the saved layout had none.
void SeqFile::addFileByteOffset(uint64_t offset, uint32_t byteSize) {
    _addOffset(offsets32, offsets64, offset64Start, offset);
    byteSizes.push_back(byteSize);
}

void SeqFile::addQualFileByteOffset(uint64_t offset, uint32_t byteSize) {
    _addOffset(qualOffsets32, qualOffsets64, qualOffset64Start, offset);
    qualByteSizes.push_back(byteSize);
}

uint64_t SeqFile::_offsetAt(const std::deque<uint32_t>& list32, const std::deque<uint64_t>& list64, int start64,
                            int i) {
    SAFE_ASSERT(i >= 0 && (size_t)i < list32.size() + list64.size());
    // i is relative to firstSeqId. In the example above, i 3 reads list64[1], which is 30.
    if (start64 == -2 || i < start64) return list32[i];
    return list64[i - start64];
}

uint64_t SeqFile::getFileByteOffset(int seqId) const {
    return _offsetAt(offsets32, offsets64, offset64Start, seqId - firstSeqId);
}

uint64_t SeqFile::getQualFileByteOffset(int seqId) const {
    return _offsetAt(qualOffsets32, qualOffsets64, qualOffset64Start, seqId - firstSeqId);
}

uint64_t SeqFile::_sizeAt(const std::deque<uint32_t>& sizes, const std::deque<uint32_t>& list32,
                          const std::deque<uint64_t>& list64, int start64, uint64_t end, int seqId) const {
    int i = seqId - firstSeqId;
    // A stored size wins. Otherwise the size is the distance to the next distinct offset, or to
    // end for the last read. Example: ids 0, 1 and 2 at 100, 100 and 250 give ids 0 and 1 a size
    // of 150 each.
    if (i >= 0 && (size_t)i < sizes.size() && sizes[i] != SIZE_UNKNOWN) return sizes[i];
    uint64_t offset = _offsetAt(list32, list64, start64, i);
    int lastId = firstSeqId + (int)(list32.size() + list64.size()) - 1;
    uint64_t nextOffset = seqId < lastId ? _offsetAt(list32, list64, start64, i + 1) : end;
    // The next id is the other half of the same record.
    if (nextOffset == offset) nextOffset = seqId + 1 < lastId ? _offsetAt(list32, list64, start64, i + 2) : end;
    // A next offset that does not increase fails here, so a derived size is never 0.
    SAFE_ASSERT(offset < nextOffset);
    return nextOffset - offset;
}

uint64_t SeqFile::getFileByteSize(int seqId) const {
    return _sizeAt(byteSizes, offsets32, offsets64, offset64Start, endOffset, seqId);
}

uint64_t SeqFile::getQualByteSize(int seqId) const {
    if (!_hasQualEntries()) return 0;
    return _sizeAt(qualByteSizes, qualOffsets32, qualOffsets64, qualOffset64Start, qualEndOffset, seqId);
}

bool SeqFile::readSequence(Sequence* seq, int seqId, int halfLen, uint16_t& pairStart, bool leftHalf, bool rightHalf,
                           bool wantBases, bool wantQuals, bool wantFlowgram, bool spare1, bool spare2,
                           unsigned char* pagebuf, bool pagebufHasQual) {
    // This overload resolves the read's offsets and sizes and passes them on; the quality location
    // stays 0 without quality entries.
    uint64_t offset = getFileByteOffset(seqId);
    uint64_t size = getFileByteSize(seqId);
    uint64_t qualOffset = 0, qualSize = 0;
    if (_hasQualEntries()) {
        qualOffset = getQualFileByteOffset(seqId);
        qualSize = getQualByteSize(seqId);
    }
    return readSequence(seq, offset, size, qualOffset, qualSize, halfLen, pairStart, leftHalf, rightHalf, wantBases,
                        wantQuals, wantFlowgram, spare1, spare2, pagebuf, pagebufHasQual);
}

// Only the SFF path can return true, which means a split half was produced; FASTA and FASTQ always
// return false.
bool SeqFile::readSequence(Sequence* seq, uint64_t offset, uint64_t size, uint64_t qualOffset, uint64_t qualSize,
                           int halfLen, uint16_t& pairStart, bool leftHalf, bool rightHalf, bool wantBases,
                           bool wantQuals, bool wantFlowgram, bool spare1, bool spare2, unsigned char* pagebuf,
                           bool pagebufHasQual) {
    openFile();
    switch (fileType) {
        case InputFile::SFF_INPUT:
            return readSFFSequence(seq, offset, size, halfLen, pairStart, leftHalf, rightHalf, wantBases, wantQuals,
                                   wantFlowgram, spare1, spare2, pagebuf);
        case InputFile::FASTA_FILE:
            return readFastaSequence(seq, offset, size, qualOffset, qualSize, wantBases, wantQuals, pagebuf,
                                     pagebufHasQual);
        case InputFile::FASTQ_FILE:
            return readFastqSequence(seq, offset, size, wantBases, wantQuals, pagebuf);
    }
    return false;
}

bool SeqFile::readSequence(Sequence* seq, uint64_t offset, int halfLen, uint16_t& pairStart, bool leftHalf,
                           bool rightHalf, bool wantBases, bool wantQuals, bool wantFlowgram, bool spare1, bool spare2,
                           unsigned char* pagebuf, bool pagebufHasQual) {
    // This overload passes size 0 and a zero quality offset and size.
    return readSequence(seq, offset, 0, 0, 0, halfLen, pairStart, leftHalf, rightHalf, wantBases, wantQuals,
                        wantFlowgram, spare1, spare2, pagebuf, pagebufHasQual);
}

bool SeqFile::readFastaSequence(Sequence* seq, uint64_t offset, uint64_t size, uint64_t qualOffset, uint64_t qualSize,
                                bool wantBases, bool wantQuals, unsigned char* pagebuf, bool pagebufHasQual) {
    fastaReader->readSequence(seq, offset, size, wantBases, pagebuf);
    if (_hasQualEntries() && wantQuals) {
        // Without pagebufHasQual the page buffer holds only the FASTA entry,
        // so the quality entry is read from its own file.
        unsigned char* buffer = nullptr;
        if (pagebufHasQual) {
            SAFE_ASSERT(pagebuf);
            // With pagebufHasQual, the quality entry follows the FASTA entry's size bytes in the
            // page buffer.
            buffer = pagebuf + size;
        }
        fastaReader->readScores(seq, qualOffset, qualSize, buffer);
    }
    return false;
}

bool SeqFile::readFastqSequence(Sequence* seq, uint64_t offset, uint64_t size, bool wantBases, bool wantQuals,
                                unsigned char* pagebuf) {
    fastqReader->readSequence(seq, offset, size, wantBases, wantQuals, pagebuf);
    InputFile::FastqAccnoType type = inputFile->fastqAccnoType;
    // Only the two SRA accession forms, read from a file whose pair number is '1' or '2', get a
    // pair suffix.
    if (type != InputFile::SRA_QEL_ACCNO && type != InputFile::SRA_ACCNO) return false;
    char pair = inputFile->getSRAPairNumberFromFile();
    if (pair != '1' && pair != '2') return false;
    int n = seq->accno.getLen();
    const char* a = seq->accno.getText();
    bool marked = n >= 2 && a[n - 2] == '/' && (a[n - 1] == '1' || a[n - 1] == '2');
    // The suffix is added unless the name already ends in /1 or /2. Example: read7 from pair '2'
    // becomes read7/2.
    if (!marked) {
        seq->accno.append('/');
        seq->accno.append(pair);
    }
    // Pair 1 reads of the SRA_QEL_ACCNO form are flipped after naming.
    if (type == InputFile::SRA_QEL_ACCNO && pair == '1') seq->flip();
    return false;
}

bool SeqFile::readSFFSequence(Sequence* seq, uint64_t offset, uint64_t size, int halfLen, uint16_t& pairStart,
                              bool leftHalf, bool rightHalf, bool wantBases, bool wantQuals, bool wantFlowgram,
                              bool spare1, bool spare2, unsigned char* pagebuf) {
    (void)spare1;
    (void)spare2;
    FILE* fp = getFileFP();
    SffRecord rec;
    SffRecordCache::fetch(fp, path, baseName, offset, size, numFlows, flowgramBytes, pagebuf, rec);
    // Keeps the header plus data length of the record just decoded.
    lastRecordSize = (uint64_t)rec.headerLength + rec.dataLength;

    const int B = (int)rec.numBases;
    // rec.data holds, in order, numFlows flowgram values of flowgramBytes each, then B flow
    // increments, B bases and B quality scores.
    const unsigned char* d = rec.data;
    const unsigned char* increments = d + (size_t)numFlows * (size_t)flowgramBytes;
    const char* text = (const char*)increments + B;
    const unsigned char* quals = increments + 2 * B;
    // Rescoring needs the flowgram, the flow index and the bases, so these are decoded even when
    // they were not asked for.
    bool rescore = wantQuals && allowRescore && inputFile != nullptr && inputFile->rescore;

    if (wantFlowgram || rescore) {
        for (int i = 0; i < numFlows; i++) flowgram[i] = (uint16_t)getuint16(d + (size_t)i * flowgramBytes);
        if (wantFlowgram) seq->setFlowgram(numFlows, flowgram);
    }
    if (wantFlowgram || wantBases || rescore) {
        uint16_t total = 0;
        for (int i = 0; i < B; i++) {
            // The flow index is the running sum of the increments in 16 bits. Example: increments
            // 1, 0, 2 give 1, 1, 3.
            total = (uint16_t)(total + increments[i]);
            flowIndex[i] = total;
        }
        seq->setFlowIndex(B, flowIndex);
    }
    if (wantBases || rescore) {
        memcpy(bases, text, (size_t)B);
        seq->setSequence(B, bases);
    }
    if (wantQuals) {
        memcpy(qualityScores, quals, (size_t)B);
        if (rescore) {
            for (int i = 0; i < numFlows; i++) intFlowgram[i] = flowgram[i];
            for (int i = 0; i < B; i++) intFlowIndex[i] = flowIndex[i];
            qualRescoreRead(numFlows, B, text, qualityScores, intFlowgram, intFlowIndex);
        }
        seq->setQualityScores(B, qualityScores);
    }

    memcpy(seqName, rec.name, rec.nameLength);
    int nameLen = (int)rec.nameLength;
    seqName[nameLen] = '\0';
    bool half = false;
    if (wantBases) {
        // Clip values are 1-based. left is the larger left clip, at least 1; right is the smallest
        // nonzero right clip, at most B. Example: B 300, quality clips 5 and 250 and adapter clips
        // 0 give trimStart 4, trimEnd 249 and length 246.
        int left = std::max<int>(1, (int)std::max(rec.clipQualLeft, rec.clipAdapterLeft));
        int right = B;
        if (rec.clipQualRight > 0 && (int)rec.clipQualRight < right) right = (int)rec.clipQualRight;
        if (rec.clipAdapterRight > 0 && (int)rec.clipAdapterRight < right) right = (int)rec.clipAdapterRight;
        if (leftHalf || rightHalf) {
            const char* suffix = leftHalf ? "_left" : "_right";
            strcpy(seqName + nameLen, suffix);
            half = true;
            // A half needs a nonzero pairStart. Example: pairStart 120 and halfLen 60 give bases
            // 120 to 179, length 60; the left half is also flipped.
            if (pairStart == 0) SAFE_ASSERT(false);
            left = pairStart;
            right = pairStart + halfLen - 1;
            if (leftHalf) seq->flip();
        }
        int L = std::max(left, 1);
        // R is held at least at L, so length is never below 1.
        int R = std::max(right, L);
        seq->trimStart = L - 1;
        seq->trimEnd = R - 1;
        seq->length = R - L + 1;
    }
    seq->accno.clear();
    seq->accno.append(seqName, (int)strlen(seqName));
    // The name suffix and the true return appear only when bases are wanted and a half was asked
    // for.
    return half;
}
