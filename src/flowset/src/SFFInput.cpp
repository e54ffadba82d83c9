#include "SFFInput.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RTUtil.h"
#include "SFFTransform.h"
#include "SffToolsProxy.h"
#include "Util.h"
#include "inthash.h"
#include "manifest.h"
#include "sc.h"
#include "seq.h"

namespace {

const unsigned int SFF_MAGIC = 0x2E736666;
const unsigned int MFT_MAGIC = 0x2E6D6674;
const int COMMON_HEADER_FIXED = 31;
const int READ_HEADER_FIXED = 16;
const char* RESCORED_TAG = "<qualityScoreVersion>1.1.03</qualityScoreVersion>";
// Records are addressed with 32-bit signed lengths once kept.
const uint64_t MAX_RECORD_BYTES = 1u << 30;

struct CommonHeader {
    uint64_t indexOffset;
    uint32_t indexLength;
    uint32_t numReads;
    int headerLength;
    int keyLength;
    int numFlows;
};

CommonHeader decodeCommonHeader(const unsigned char* b) {
    CommonHeader h;
    h.indexOffset = getuint64(b + 8);
    h.indexLength = getuint32(b + 16);
    h.numReads = getuint32(b + 20);
    h.headerLength = (int)getuint16(b + 24);
    h.keyLength = (int)getuint16(b + 26);
    h.numFlows = (int)getuint16(b + 28);
    return h;
}

// Per-process reading state, reused from file to file and read to read.
struct ReaderState {
    std::vector<unsigned char> record;
    std::vector<char> manifest;
    std::vector<int> fileRuns;  // run-list indexes of the current file
    std::string name;
};

ReaderState& state() {
    static ReaderState s;
    return s;
}

[[noreturn]] void unreadable(const char* path) {
    fprintf(stderr, "Error:  Unable to read SFF file:  %s\n", path);
    doExit(-1);
}

uint64_t fileSize(FILE* fp) {
    struct stat st;
    return fstat(fileno(fp), &st) == 0 ? (uint64_t)st.st_size : 0;
}

// Adds the run elements of the file's manifest to the run list and
// returns true when the file says its qualities were rescored.
bool readManifest(FILE* fp, const char* path, const CommonHeader& h, uint64_t size, void* runList,
                  std::vector<int>& fileRuns) {
    fileRuns.clear();
    if (h.indexLength == 0) return false;
    unsigned char head[8];
    if (fseeko(fp, (off_t)h.indexOffset, SEEK_SET) != 0 || fread(head, 1, 8, fp) != 8) unreadable(path);
    if (getuint32(head) != MFT_MAGIC) return false;
    if (fread(head, 1, 8, fp) != 8) unreadable(path);
    uint64_t length = getuint32(head);
    // The manifest must lie inside the index and the file before it sizes
    // a buffer.
    if (16 + length > h.indexLength || h.indexOffset + 16 + length > size) unreadable(path);
    std::vector<char>& text = state().manifest;
    text.resize(length + 1);
    if (length > 0 && fread(text.data(), 1, length, fp) != length) unreadable(path);
    text[length] = '\0';

    const char* begin = text.data();
    const char* end = begin + length;
    bool rescored = strstr(begin, RESCORED_TAG) != nullptr;
    const char* at = begin;
    while ((at = strstr(at, "<run>")) != nullptr) {
        const char* close = strstr(at, "</run>");
        if (close == nullptr) break;
        const char* stop = std::min(close + strlen("</run>") + 1, end);
        std::string element(at, stop);
        fileRuns.push_back(manifestAdd(runList, element.c_str()));
        at = close;
    }
    return rescored;
}

// New clip range from the trim map, or the end of the program for points
// outside the read.
void applyTrim(int* trims, int index, int numBases, int trimReset, const char* name, int& left, int& right) {
    int& t1 = trims[2 * index];
    int& t2 = trims[2 * index + 1];
    bool bad = (t1 != 0 && (t1 < 1 || t1 > numBases)) || (t2 != 0 && (t2 < 1 || t2 > numBases)) ||
               (t1 != 0 && t2 != 0 && t1 > t2 + 1);
    if (bad) {
        fprintf(stderr, "Error:  Invalid new trim points for sequence %s (%d bp):  %d-%d\n", name, numBases, t1, t2);
        doExit(-1);
    }
    if (t1 == 0) t1 = 1;
    if (t2 == 0) t2 = numBases;
    if (trimReset) {
        left = t1;
        right = t2;
    } else {
        left = std::max(left, t1);
        right = std::min(right, t2);
        if (left - 1 > right) right = left - 1;
    }
}

}  // namespace

int checkFlowset(const char* path, int flowCountFree) {
    FILE* fp = fopen(path, "rb");
    if (fp == nullptr) {
        fprintf(stderr, "Error:  Unable to read SFF file:  %s\n", path);
        return 0;
    }
    unsigned char fixed[COMMON_HEADER_FIXED];
    getBytes(fp, COMMON_HEADER_FIXED, fixed, path);
    int result = 0;
    CommonHeader h = decodeCommonHeader(fixed);
    if (getuint32(fixed) != SFF_MAGIC) {
        fprintf(stderr, "Error:  File is not an SFF file:  %s\n", path);
    } else if (fixed[4] != 0) {
        fprintf(stderr, "Error:  Unsupported SFF file version number.\n");
    } else if (fixed[30] != 1) {
        fprintf(stderr, "Error:  Unsupported flowgram_format_code:  %d\n", (int)fixed[30]);
    } else if (h.headerLength < COMMON_HEADER_FIXED + h.numFlows + h.keyLength) {
        fprintf(stderr, "Error:  Invalid header length in SFF file:  %s\n", path);
    } else {
        std::vector<char> rest(h.headerLength - COMMON_HEADER_FIXED + 1, '\0');
        getBytes(fp, h.headerLength - COMMON_HEADER_FIXED, rest.data(), path);
        std::string flows(rest.data(), h.numFlows);
        std::string key(rest.data() + h.numFlows, h.keyLength);
        if (RTGetNumFlows() == 0) {
            RTSetNumFlows(h.numFlows);
            RTSetFlowOrder(flows.c_str());
            RTSetKeySequence(key.c_str());
            result = 1;
        } else if (!flowCountFree && h.numFlows != RTGetNumFlows()) {
            fprintf(stderr, "Error:  SFF files for %d and %d cycle runs given.  Unable to create SFF file.\n",
                    RTGetNumFlows() / 4, h.numFlows / 4);
        } else if (strncmp(flows.c_str(), RTGetFlowOrder(), 4) != 0) {
            fprintf(stderr, "Error:  SFF files with different flow orders given.  Unable to create SFF file.\n");
        } else if (strncmp(key.c_str(), RTGetKeySequence(), 4) != 0) {
            fprintf(stderr, "Error:  SFF files with different key sequence given.  Unable to create SFF file.\n");
        } else {
            result = 1;
        }
    }
    fclose(fp);
    return result;
}

void readFlowset(const char* path, int midHandle, void* collection, void* runList, void* includeTable,
                 void* excludeTable, int* trims, int numTrims, void* trimTable, int trimReset, int rescore,
                 int targetFlows) {
    FILE* fp = fopen(path, "rb");
    if (fp == nullptr) unreadable(path);
    static char ioBuffer[1 << 20];
    setvbuf(fp, ioBuffer, _IOFBF, sizeof ioBuffer);
    if (rescore) {
        const char* slash = strrchr(path, '/');
        printf("  %s\n", slash ? slash + 1 : path);
    }

    ReaderState& st = state();
    unsigned char fixed[COMMON_HEADER_FIXED];
    getBytes(fp, COMMON_HEADER_FIXED, fixed, path);
    CommonHeader h = decodeCommonHeader(fixed);
    const int F = h.numFlows;
    uint64_t size = fileSize(fp);
    bool fileRescored = readManifest(fp, path, h, size, runList, st.fileRuns);

    uint64_t pos = (uint64_t)h.headerLength;
    if (fseeko(fp, (off_t)pos, SEEK_SET) != 0) unreadable(path);
    uint32_t count = 0;
    for (;;) {
        if (pos == h.indexOffset) {
            pos += h.indexLength;
            if (fseeko(fp, (off_t)pos, SEEK_SET) != 0) unreadable(path);
        }
        unsigned char head[READ_HEADER_FIXED];
        if (fread(head, 1, READ_HEADER_FIXED, fp) != READ_HEADER_FIXED) break;

        // Every length comes from the file: prove the record fits in what
        // is left of it before it sizes the buffer.
        const uint64_t H = getuint16(head);
        const uint64_t N = getuint16(head + 2);
        const uint64_t B = getuint32(head + 4);
        const uint64_t D = 2 * (uint64_t)F + 3 * B;
        const uint64_t length = H + D + (D % 8 ? 8 - D % 8 : 0);
        if (H < READ_HEADER_FIXED + N || length > MAX_RECORD_BYTES) {
            fprintf(stderr, "Error:  Invalid read header in read %u of SFF file:  %s\n", count + 1, path);
            doExit(-1);
        }
        if (pos + length > size) {
            fprintf(stderr, "Error:  getBytes() unable to read SFF file:  %s\n", path);
            doExit(-1);
        }
        uint64_t need = length;
        if (targetFlows > 0 && targetFlows != F)
            need = std::max<uint64_t>(need, convertedRecordCapacity((int)H, (int)B, targetFlows));
        if (st.record.size() < need) st.record.resize(std::max<uint64_t>(need, 2 * st.record.size()));
        unsigned char* rec = st.record.data();
        memcpy(rec, head, READ_HEADER_FIXED);
        getBytes(fp, (unsigned)(length - READ_HEADER_FIXED), rec + READ_HEADER_FIXED, path);
        pos += length;
        count++;

        st.name.assign((const char*)rec + READ_HEADER_FIXED, N);
        const char* name = st.name.c_str();
        const int numBases = (int)B;
        const char* bases = (const char*)rec + H + 2 * F + B;

        int left0 = std::max<int>({1, (int)getuint16(rec + 8), (int)getuint16(rec + 12)});
        int qualRight = (int)getuint16(rec + 10), adapterRight = (int)getuint16(rec + 14);
        int right0 = qualRight > 0 && qualRight < numBases ? qualRight : numBases;
        if (adapterRight > 0 && adapterRight < right0) right0 = adapterRight;

        int left = left0, right = right0;
        bool matched = false;
        if (midHandle >= 0) {
            int span = right0 - left0 + 1, leftTrim = 0, rightTrim = 0;
            if (span > 0 && filterSeq(bases + left0 - 1, span, midHandle, &leftTrim, &rightTrim)) {
                matched = true;
                left = left0 + leftTrim;
                right = right0 - rightTrim;
            }
        }

        bool keep = (includeTable == nullptr || inthashExists(includeTable, name)) &&
                    (excludeTable == nullptr || !inthashExists(excludeTable, name));
        if (keep) {
            void* seq = seqNew();
            seqSetAccno(seq, name);
            if (midHandle < 0) seqSetMIDInfo(seq, 0, 0);
            else if (matched) seqSetMIDInfo(seq, midHandle, getLastMatchedMIDIdx(midHandle));
            else seqSetMIDInfo(seq, -1, -1);
            seqSetNumFlows(seq, F);
            if (numTrims > 0 && inthashExists(trimTable, name))
                applyTrim(trims, inthashGet(trimTable, name), numBases, trimReset, name, left, right);
            if (left != left0 || right != right0) {
                setuint16(rec + 8, (unsigned)left);
                setuint16(rec + 10, (unsigned)right);
                setuint16(rec + 12, 0);
                setuint16(rec + 14, 0);
            }
            int recordLength = (int)length;
            if (rescore) _rescoreBases(rec, (int)H, (int)D, numBases, F, 2);
            if (targetFlows > 0 && targetFlows != F)
                recordLength = _convertToFlows(rec, (int)H, (int)D, numBases, F, 2, targetFlows);
            seqSetBytes(seq, recordLength, rec);
            seqSetClipLeft(seq, left);
            seqSetClipRight(seq, right);
            seqSetRescoreFlag(seq, rescore || fileRescored ? 1 : 0);
            scAddSeq(collection, seq);
            for (int run : st.fileRuns) manifestMark(runList, run);
        }
        if (rescore && count % 1000 == 0) {
            printf("\r    -> %u", count);
            fflush(stdout);
        }
    }
    fclose(fp);
    if (rescore) printf("\r    -> %u\n", count);
    if (count != h.numReads) {
        fprintf(stderr, "Error:  Number of reads found in SFF file does not equal number_of_reads field:  %s\n",
                path);
        doExit(-1);
    }
}
