// Loading the saved read store: the input file list, then the read list in
// any of its three layouts. Both files come from disk and may be cut or
// damaged: every size and index is checked before it is used, and a file
// that does not hold exactly what it claims is refused.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "BinaryIO.h"
#include "Context.h"
#include "Failure.h"
#include "InputFile.h"
#include "PairedEndInfo.h"
#include "ProjectUtil.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "stringbuffer.h"

namespace {

const char* const READ_FAILED = "Error:  Unable to read project state files.\n";
const char* const INVALID_FORMAT = "Error:  Invalid format of project state files.\n";
const char* const INVALID_VERSION = "Error:  Invalid version of project state files.\n";
// Both the stringbuffer size and the longest line accepted from the file list.
const int MAX_LINE = 10000;
const int MAX_START = 16383;

// Every damaged-file check ends here, and [[noreturn]] lets callers use it without a following
// return.
[[noreturn]] void invalidFormat() {
    die("%s", INVALID_FORMAT);
    exit(255);  // die returns only while the process is already ending
}

// A whole unsigned decimal field of the input file list.
uint64_t parseTotal(const char* text) {
    // Empty text, any non-digit and any value that would not fit are refused. v is refused once it
    // passes (UINT64_MAX - 9) / 10, so v * 10 + 9 never wraps. Example: "123" gives 1, 12, 123.
    if (!*text) invalidFormat();
    uint64_t v = 0;
    for (const char* p = text; *p; p++) {
        if (*p < '0' || *p > '9' || v > (UINT64_MAX - 9) / 10) invalidFormat();
        v = v * 10 + (uint64_t)(*p - '0');
    }
    return v;
}

// One line of the input file list, fields 2 to 22 (index 0 is field 2).
struct FileLine {
    std::string name;
    // The sscanf conversion count for the line; parseFileLine accepts only the layout counts 10,
    // 11, 13, 17, 19 and 21.
    int fields = 0;
    int num[21] = {};
    // Only the seven positions that isTotalField names are used; parseFileLine sets those at or
    // past fields to 0.
    uint64_t total[21] = {};
};

// These positions must match, in order, the %31s slots of the format in parseFileLine: t[0] is
// position 5 and t[6] is position 20.
bool isTotalField(int i) { return i == 5 || i == 7 || i == 9 || i == 11 || i == 14 || i == 19 || i == 20; }

void parseFileLine(const stringbuffer& line, FileLine& out) {
    const char* text = line.getText();
    const char* tab = strchr(text, '\t');
    if (!tab) invalidFormat();
    out.name.assign(text, (size_t)(tab - text));
    // Wide fields are scanned as text, at most 31 characters each into 32-byte slots, and then
    // converted by parseTotal.
    char t[7][32] = {};
    int* n = out.num;
    out.fields = sscanf(tab + 1,
                        "%d\t%d\t%d\t%d\t%d\t%31s\t%d\t%31s\t%d\t%31s\t%d\t%31s\t%d\t%d\t%31s\t%d\t%d\t%d\t%d\t%31s\t%31s",
                        &n[0], &n[1], &n[2], &n[3], &n[4], t[0], &n[6], t[1], &n[8], t[2], &n[10], t[3], &n[12],
                        &n[13], t[4], &n[15], &n[16], &n[17], &n[18], t[5], t[6]);
    const int f = out.fields;
    // sscanf stops at the first field that fails to match, so the count tells which layout the
    // line has; an empty remainder yields EOF and is refused.
    if (f != 10 && f != 11 && f != 13 && f != 17 && f != 19 && f != 21) invalidFormat();
    int ti = 0;
    // ti advances for every wide position, read or not, to stay aligned with t. Example: with 10
    // fields, totals 5, 7 and 9 come from t[0] to t[2] and the rest are 0.
    for (int i = 0; i < 21; i++) {
        if (!isTotalField(i)) continue;
        out.total[i] = i < f ? parseTotal(t[ti]) : 0;
        ti++;
    }
}

uint64_t fileSize(const std::string& path, const std::string& nameForMessage) {
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp) die("Error: could not open %s\n", nameForMessage.c_str());
    struct stat st;
    uint64_t size = fstat(fileno(fp), &st) == 0 ? (uint64_t)st.st_size : 0;
    fclose(fp);
    return size;
}

// Where the reads of an SFF file end: at its index when the index sits at
// the end of the file, else at the end of the file.
uint64_t sffEndOffset(const std::string& path, const std::string& nameForMessage) {
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp) die("Error: could not open %s\n", nameForMessage.c_str());
    struct stat st;
    uint64_t size = fstat(fileno(fp), &st) == 0 ? (uint64_t)st.st_size : 0;
    // Only the start of the header is read. A file shorter than head gives its size, and an empty
    // one fails the assertion.
    unsigned char head[31] = {};
    size_t n = fread(head, 1, sizeof head, fp);
    fclose(fp);
    SAFE_ASSERT(n > 0);
    uint64_t indexOffset = getuint64(head + 8);
    uint64_t indexLength = getuint32(head + 16);
    // The index counts as at the end when indexOffset + indexLength + 8 reaches the size. Example:
    // size 1000, indexOffset 900 and indexLength 92 give 1000 >= 1000, so the reads end at 900.
    if (n == sizeof head && indexOffset != 0 && indexOffset + indexLength + 8 >= size) return indexOffset;
    return size;
}

// Exact reads from the read list; anything short is a damaged file.
class RecordReader {
public:
    explicit RecordReader(FILE* f) : fp(f) {}
    void need(size_t n) {
        if (buf.size() < n) buf.resize(n);
        if (fread(buf.data(), 1, n, fp) != n) invalidFormat();
    }
    const unsigned char* data() const { return buf.data(); }
    // This consumes a byte, so it fits only the final check that nothing follows the last record.
    bool atEnd() { return fgetc(fp) == EOF; }

private:
    FILE* fp;
    std::vector<unsigned char> buf;
};

}  // namespace

void SeqCache::readMetadata(std::string fileListPath, std::string readListPath, std::string sffDir,
                            int refSetCount, bool versionCheck) {
    FILE* fp = fopen(fileListPath.c_str(), "rb");
    if (!fp) die("%s", READ_FAILED);
    stringbuffer line(MAX_LINE);
    // An empty file list loads nothing and leaves the read list unread.
    if (!line.getline(fp)) {
        fclose(fp);
        return;
    }
    if (line.getLen() > MAX_LINE || line[line.getLen() - 1] != '\n') invalidFormat();
    char* end = nullptr;
    long stamp = strtol(line.getText(), &end, 10);
    // The first line must be one whole int32 followed by the newline.
    if (end == line.getText() || *end != '\n' || stamp < INT32_MIN || stamp > INT32_MAX) invalidFormat();
    // A stamp below refSetCount ends the load when no version check is asked for. With the check,
    // the load goes on and metadataChanged is set.
    if (stamp < refSetCount) {
        if (!versionCheck) {
            fclose(fp);
            return;
        }
        metadataChanged = true;
    }
    if (versionCheck) refSetStamp = (int)stamp;

    bool shortLayout = false;
    FileLine fl;
    while (line.getline(fp)) {
        if (line.getLen() > MAX_LINE || line[line.getLen() - 1] != '\n') invalidFormat();
        line[line.getLen() - 1] = '\0';
        // A read record holds the file index in 10 bits.
        if ((int)sfmList.size() >= SeqCacheMetadata::MAX_FILES) invalidFormat();
        parseFileLine(line, fl);
        // A single 10-field line makes the read list be read without quality offsets when its
        // version is below 2.
        if (fl.fields == 10) shortLayout = true;
        _loadFileLine(fl.name, fl.fields, fl.num, fl.total, sffDir);
    }
    fclose(fp);
    // The read list is read only after every file line is loaded, because each record's file index
    // is checked against sfmList.
    _readReadList(readListPath, shortLayout);
}

void SeqCache::_loadFileLine(const std::string& name, int fields, int* num, uint64_t* total,
                             const std::string& sffDir) {
    // num[0] flags a flowset file and num[1] a quality file; the 10-field layout has no quality
    // flag.
    const int flowsetFlag = num[0];
    const bool noQualFormat = fields == 10;
    const int qualFileFlag = noQualFormat ? 0 : num[1];
    // Older layouts lack the later fields; some early fields meant other things.
    if (fields <= 11) num[6] = 0, total[7] = 0;
    if (fields <= 13) total[9] = 0, num[13] = 0, total[14] = 0, num[8] = 0;
    if (fields <= 17) num[17] = 0, num[18] = 0;
    if (fields <= 19) total[19] = 0, total[20] = 0;

    // Flowset files are saved by base name and found under sffDir; other files keep their saved
    // path.
    std::string path = flowsetFlag > 0 ? sffDir + "/" + name : name;
    // An input that is already known is reused; a new one is owned by stateInputFiles.
    InputFile* inFile = findInputFile(path);
    if (!inFile) {
        InputFile* made;
        if (flowsetFlag > 0) {
            made = new InputFile(path, path, std::string(), std::string(), false);
        } else if (checkFastaFile(path.c_str())) {
            // Saved with a quality file: found beside it as ingest found it.
            if (qualFileFlag > 0)
                made = new InputFile(false, path, InputFile::FASTA_FILE, InputFile::STANDARD_SCORES,
                                     InputFile::GENERAL_ACCNO, false);
            else
                made = new InputFile(path, InputFile::FASTA_FILE, false);
        } else {
            bool illumina = false;
            int accnoForm = FASTQ_NAMES_OTHER;
            if (!checkFastqFile(path.c_str(), illumina, accnoForm)) SAFE_ASSERT(false);
            // Reads saved with their scores are read back as ingest read
            // them: scores, their scaling and the accession form from the file.
            if (qualFileFlag > 0)
                made = new InputFile(false, path, InputFile::FASTQ_FILE,
                                     illumina ? InputFile::ILLUMINA_SCORES : InputFile::STANDARD_SCORES,
                                     fastqAccnoTypeOf(accnoForm), false);
            else
                made = new InputFile(path, InputFile::FASTQ_FILE, false);
        }
        stateInputFiles.emplace_back(made);
        inFile = made;
    }
    SAFE_ASSERT(inFile->isFlowset() == (flowsetFlag > 0));
    SAFE_ASSERT(noQualFormat || (!noQualFormat && inFile->hasQual() == (qualFileFlag > 0)));

    // firstSeqId starts at 0 and is set by _readReadList from the first record that names this
    // file.
    SeqFile* sf = new SeqFile(inFile, context, 0, context->rescoreQualities);
    if (inFile->pairedEnd && inFile->isFlowset()) {
        std::string lib = inFile->library.empty() ? inFile->displayName : inFile->library;
        sf->libraryId = pairInfo->addLibrary(lib, PairedEndInfo::SFF_LIB);
        // SFF libraries add each file's saved pair count, num[16], to the library total; FASTQ
        // libraries are only registered.
        pairInfo->libraries[(size_t)sf->libraryId].numPairs += num[16];
    } else if (inFile->pairedEnd && inFile->isFastqFile()) {
        sf->libraryId = pairInfo->addLibrary(_fastqLibraryName(inFile), PairedEndInfo::ILL_PAIRED_END_LIB);
    }
    sf->numFlows = num[2];
    sf->flowgramBytes = num[3];
    sf->numSeqs = num[4];
    sf->numBases = total[5];
    sf->numKeptSeqs = num[6];
    sf->numKeptBases = total[7];
    sf->numShortSeqs = num[8];
    sf->numShortBases = total[9];
    sf->spareCounts[0] = num[10];
    sf->spareTotals[0] = total[11];
    sf->spareCounts[1] = num[12];
    sf->spareCounts[2] = num[13];
    sf->spareTotals[1] = total[14];
    sf->maxSeqLength = std::max(sf->maxSeqLength, num[15]);
    sf->numPairedSeqs = num[16];
    sf->spareCounts[3] = num[17];
    sf->spareCounts[4] = num[18];
    // A zero end offset means none was saved, so it is taken from the file on disk: the SFF index
    // start or the file size.
    if (total[19] != 0)
        sf->endOffset = total[19];
    else
        sf->endOffset = inFile->isFlowset() ? sffEndOffset(sf->path, name) : fileSize(sf->path, name);
    // qualEndOffset stays 0 unless it was saved or the input is FASTA with a quality file.
    if (total[20] != 0)
        sf->qualEndOffset = total[20];
    else if (inFile->isFastaFile() && inFile->hasQual())
        sf->qualEndOffset = fileSize(inFile->getQualPath(), name);
    sfmList.push_back(sf);
}

void SeqCache::_readReadList(const std::string& path, bool shortLayout) {
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp) die("%s", READ_FAILED);
    struct stat st;
    const uint64_t size = fstat(fileno(fp), &st) == 0 ? (uint64_t)st.st_size : 0;
    if (size == 0) {
        fclose(fp);
        return;
    }
    RecordReader in(fp);
    in.need(4);
    int version = 0;
    // Without the magic, the first word is the record count of a version-0 file with no header.
    uint64_t numRecords = getuint32(in.data());
    uint64_t headerBytes = 4;
    if (numRecords == STATE_MAGIC) {
        in.need(8);
        version = (int)getuint32(in.data());
        if (version == 0 || version > STATE_VERSION) die("%s", INVALID_VERSION);
        numRecords = getuint32(in.data() + 4);
        headerBytes = 12;
    }
    // Layout of one record: offsets of its fields and its fixed size.
    const bool noQual = shortLayout && version < 2;
    // Example: version 2 has a 2-byte index, an 8-byte offset, an 8-byte quality offset, a 4-byte
    // byte size, a 4-byte quality size, a 4-byte length, a 2-byte start, and flags, status and
    // name length of 1 byte each, 35 bytes in all. Version 0 without qualities gives 21 bytes.
    const int qualBytes = noQual ? 0 : 8;
    int idxBytes = version == 0 ? 4 : 2;
    int offPos = idxBytes, qualPos = offPos + 8, sizePos = -1, qualSizePos = -1;
    int lenPos = offPos + 8 + qualBytes;
    if (version == 2) {
        sizePos = lenPos;
        qualSizePos = lenPos + 4;
        lenPos += 8;
    }
    const int startPos = lenPos + 4, flagsPos = startPos + 2, statusPos = flagsPos + 1, nameLenPos = statusPos + 1;
    const int fixed = nameLenPos + 1;
    // Each record takes at least fixed bytes, so a count larger than the file could hold is
    // refused before scmList is sized.
    if (numRecords > (size - headerBytes) / (uint64_t)fixed) invalidFormat();

    const int n = (int)numRecords;
    scmList.resize((size_t)n);
    readStatus.resize((size_t)n, 0);
    int prevFileIdx = 0;
    char name[MAX_ACCNO_LENGTH];
    for (int i = 0; i < n; i++) {
        in.need((size_t)fixed);
        const unsigned char* r = in.data();
        const uint32_t fileIdx = version == 0 ? getuint32(r) : getuint16(r);
        // A record must name a loaded file, and files never go back.
        if (fileIdx >= sfmList.size() || (int)fileIdx < prevFileIdx) invalidFormat();
        SeqFile* sf = sfmList[fileIdx];
        // Records of one file are contiguous, so the first record with a new index gives that
        // file's firstSeqId; a file with no records keeps 0.
        if ((int)fileIdx != prevFileIdx) sf->firstSeqId = i;
        prevFileIdx = (int)fileIdx;
        // The quality offset is taken only when the layout has the slot and the file is FASTA with
        // a quality file.
        const bool qualEntries = !noQual && _hasQualEntries(sf);
        // Layouts before version 2 carry no sizes, and SIZE_UNKNOWN makes SeqFile derive them from
        // neighbouring offsets.
        const uint32_t byteSize = sizePos >= 0 ? getuint32(r + sizePos) : SeqFile::SIZE_UNKNOWN;
        const uint32_t qualSize = qualSizePos >= 0 ? getuint32(r + qualSizePos) : SeqFile::SIZE_UNKNOWN;
        sf->addFileByteOffset(getuint64(r + offPos), byteSize);
        if (qualEntries) sf->addQualFileByteOffset(getuint64(r + qualPos), qualSize);
        const uint32_t length = getuint32(r + lenPos);
        long start = (long)getuint16(r + startPos);
        // Version 0 stores the end position. Example: a stored 109 with length 100 gives start 10.
        if (version == 0) start = start - (long)length + 1;
        if (start < 0 || start > MAX_START) invalidFormat();
        const unsigned flags = r[flagsPos];
        // A split half's mate is the next or previous id: it must be in the list.
        if (!(flags & SeqCacheMetadata::REGISTRY_MATE) &&
            (flags & SeqCacheMetadata::LEFT_HALF ? i + 1 >= n : (flags & SeqCacheMetadata::RIGHT_HALF) && i == 0))
            invalidFormat();
        readStatus[(size_t)i] = r[statusPos];
        const int nameLen = r[nameLenPos];
        // This limit keeps the memcpy within name, which holds MAX_ACCNO_LENGTH bytes; names are
        // passed with their length, not terminated.
        if (nameLen > MAX_ACCNO_LENGTH) invalidFormat();
        scmList[(size_t)i] = SeqCacheMetadata(length, flags, (int)fileIdx, (int)start);
        if (nameLen > 0) {
            in.need((size_t)nameLen);
            memcpy(name, in.data(), (size_t)nameLen);
            accnoSet.put(i, name, nameLen);
        }
        if (flags & 0x20) numMarkedReads++;
    }
    if (!in.atEnd()) invalidFormat();
    fclose(fp);
}
