#include "SFFInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "OwnedDescriptor.h"
#include "PathNames.h"
#include "RTUtil.h"
#include "RunList.h"
#include "SFFTransform.h"
#include "SffIndex.h"
#include "SffManifest.h"
#include "SffReader.h"
#include "SffToolsProxy.h"
#include "StreamInput.h"
#include "Util.h"
#include "inthash.h"
#include "sc.h"
#include "seq.h"

namespace {

// Reading state reused from file to file and read to read.
struct ReaderState {
    SffReader reader;
    SffRecord record;
    std::string manifest;
    std::vector<std::string> runs;
    std::vector<int> fileRuns;  // run-list indexes of the current file
    std::string name;
    std::vector<unsigned char> scratch;  // a record being changed
};

ReaderState& state() {
    static ReaderState s;
    return s;
}

[[noreturn]] void failWith(const SffReader& reader) {
    fprintf(stderr, "%s", reader.error().c_str());
    doExit(-1);
}

// Adds the run elements of the file's manifest to the run list, remembering
// their indexes for the file; true when the file says its qualities were
// rescored.
bool readManifest(ReaderState& st, void* runList) {
    st.fileRuns.clear();
    SffIndexInfo info;
    if (sffReadIndexInfo(st.reader, info) != SFF_OK || sffReadManifest(st.reader, info, st.manifest) != SFF_OK)
        failWith(st.reader);
    sffManifestRunElements(st.manifest, st.runs);
    for (const std::string& run : st.runs) st.fileRuns.push_back(manifestAdd(runList, run.c_str()));
    return sffManifestRescored(st.manifest);
}

// New clip range from the trim map; points outside the read end the program.
void applyTrim(int* trims, int index, int numBases, int trimReset, const char* name, int& left, int& right) {
    int& t1 = trims[2 * index];
    int& t2 = trims[2 * index + 1];
    bool bad = (t1 != 0 && (t1 < 1 || t1 > numBases)) || (t2 != 0 && (t2 < 1 || t2 > numBases)) ||
               (t1 != 0 && t2 != 0 && t1 > t2 + 1);
    if (bad) {
        fprintf(stderr, "Error:  Invalid new trim points for sequence %s (%d bp):  %d-%d\n", name, numBases, t1, t2);
        doExit(-1);
    }
    // Resolved points are written back, as a later read of the same name
    // would see them.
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

// A record whose range changed keeps it as its quality clips and drops
// its adapter clips.
void setClips(unsigned char* record, int left, int right) {
    setuint16(record + 8, (unsigned)left);
    setuint16(record + 10, (unsigned)right);
    setuint16(record + 12, 0);
    setuint16(record + 14, 0);
}

// Every input is read twice, checked and then read: one whose bytes are
// gone once read is refused, named `path`. Returns 0, the check's result.
int streamRefused(const char* path) {
    sffStreamInputError(path);
    return 0;
}

// 1 for the regular file `st` describes; else 0 after refusing `path`.
int regularOrRefused(const struct stat& st, const char* path) {
    if (S_ISREG(st.st_mode)) return 1;
    if (isStreamInput(st, -1)) return streamRefused(path);
    notRegularFileError(path);
    return 0;
}

// Opens the input `name` in the directory `dirFd` (or AT_FDCWD), named
// `path`, without waiting, should a FIFO have been put there since it was
// looked at; `st` gets what it is. None, after the error, when it cannot
// be opened or its bytes are gone once read.
OwnedDescriptor openSffInput(int dirFd, const char* name, const char* path, struct stat& st) {
    OwnedDescriptor fd{openWithoutWaiting(dirFd, name)};
    if (fd.fd < 0 || fstat(fd.fd, &st) != 0) {
        fprintf(stderr, "Error:  Unable to read SFF file:  %s\n", path);
        return OwnedDescriptor();
    }
    if (isStreamInput(st, fd.fd)) {
        sffStreamInputError(path);
        return OwnedDescriptor();
    }
    return fd;
}

// The header check of the input `r` has open, which it closes.
int checkOpenedHeader(SffReader& r, int flowCountFree) {
    SffStatus status = r.readHeader(true);
    r.close();
    if (status != SFF_OK) {
        fprintf(stderr, "%s", r.error().c_str());
        return 0;
    }
    const SffCommonHeader& h = r.header();
    if (RTGetNumFlows() == 0) {
        RTSetNumFlows(h.numFlows);
        RTSetFlowOrder(r.flowChars().c_str());
        RTSetKeySequence(r.key().c_str());
        return 1;
    }
    if (!flowCountFree && h.numFlows != RTGetNumFlows()) {
        fprintf(stderr, "Error:  SFF files for %d and %d cycle runs given.  Unable to create SFF file.\n",
                RTGetNumFlows() / 4, h.numFlows / 4);
        return 0;
    }
    if (strncmp(r.flowChars().c_str(), RTGetFlowOrder(), 4) != 0) {
        fprintf(stderr, "Error:  SFF files with different flow orders given.  Unable to create SFF file.\n");
        return 0;
    }
    if (strncmp(r.key().c_str(), RTGetKeySequence(), 4) != 0) {
        fprintf(stderr, "Error:  SFF files with different key sequence given.  Unable to create SFF file.\n");
        return 0;
    }
    return 1;
}

}  // namespace

void sffStandardInputError() { fprintf(stderr, "Error:  SFF input must be a file, not standard input:  -\n"); }

void sffStreamInputError(const char* path) {
    fprintf(stderr, "Error:  SFF input must be a file, not a pipe, FIFO, socket or terminal:  %s\n", path);
}

void notRegularFileError(const char* path) { fprintf(stderr, "Error:  Not a regular file:  %s\n", path); }

int checkFlowset(const char* path, int flowCountFree) {
    if (isStreamInput(path)) return streamRefused(path);
    struct stat st;
    const OwnedDescriptor fd = openSffInput(AT_FDCWD, path, path, st);
    if (fd.fd < 0) return 0;
    SffReader& r = state().reader;
    r.attach(fd.fd, path, S_ISREG(st.st_mode));
    return checkOpenedHeader(r, flowCountFree);
}

int checkRegularFileAt(int dirFd, const char* name, const char* path) {
    // Looked at, not opened: a socket cannot be opened, and opening a
    // device may act on it.
    struct stat st;
    return fstatat(dirFd, name, &st, 0) != 0 || regularOrRefused(st, path);
}

int checkFlowsetAt(int dirFd, const char* name, const char* path, int flowCountFree) {
    if (!checkRegularFileAt(dirFd, name, path)) return 0;
    struct stat st;
    const OwnedDescriptor fd = openSffInput(dirFd, name, path, st);
    if (fd.fd < 0 || !regularOrRefused(st, path)) return 0;  // put there since it was looked at
    SffReader& r = state().reader;
    r.attach(fd.fd, path, true);
    return checkOpenedHeader(r, flowCountFree);
}

void readFlowset(const char* path, const char* shownName, int midHandle, void* collection, void* runList,
                 void* includeTable, void* excludeTable, int* trims, int numTrims, void* trimTable, int trimReset,
                 int rescore, int targetFlows) {
    ReaderState& st = state();
    SffReader& r = st.reader;
    // A FIFO put in place of a checked input (a region file is read
    // through its link) is refused, not waited on.
    struct stat fileStat;
    const OwnedDescriptor fd = openSffInput(AT_FDCWD, path, shownName, fileStat);
    if (fd.fd < 0) doExit(-1);
    r.attach(fd.fd, shownName, S_ISREG(fileStat.st_mode));
    if (rescore) printf("  %s\n", pathLastComponent(shownName).c_str());
    if (r.readHeader(false) != SFF_OK) failWith(r);
    const int F = r.header().numFlows;
    const uint32_t numReads = r.header().numReads;
    // Only the first region file of a run directory is checked; another
    // flow count would be copied under the run's header unconverted.
    if (targetFlows == 0 && F != RTGetNumFlows()) {
        fprintf(stderr, "Error:  SFF files for %d and %d cycle runs given.  Unable to create SFF file.\n",
                RTGetNumFlows() / 4, F / 4);
        doExit(-1);
    }
    const bool fileRescored = readManifest(st, runList);
    if (r.readHeader(false) != SFF_OK) failWith(r);  // back to the first record
    const bool convert = targetFlows > 0 && targetFlows != F;
    // Records of a mapped file stay where they are; a stream's are copied.
    const bool mapped = r.keepRecords();

    SffRecord& rec = st.record;
    uint32_t count = 0;
    for (;;) {
        SffStatus status = r.next(rec);
        if (status == SFF_END) break;
        if (status != SFF_OK) failWith(r);
        count++;
        const SffReadHeader& rh = rec.header;
        const int H = rh.headerLength;
        const uint64_t length = rec.length();
        // Kept records are counted in 32-bit signed lengths.
        if (length + (convert ? 2 * (uint64_t)targetFlows : 0) > INT_MAX / 2) {
            fprintf(stderr, "Error:  Read %u of SFF file is too long:  %s\n", count, shownName);
            doExit(-1);
        }
        const int numBases = (int)rh.numBases;
        const int D = 2 * F + 3 * numBases;
        st.name.assign(rec.nameData(), rh.nameLength);
        const char* name = st.name.c_str();

        int left0, right0;
        sffClipRange(rh, left0, right0);
        int left = left0, right = right0;
        bool matched = false;
        if (midHandle >= 0) {
            int span = right0 - left0 + 1, leftTrim = 0, rightTrim = 0;
            const char* bases = (const char*)rec.bases();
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

            const bool clipped = left != left0 || right != right0;
            if (rescore || convert || (clipped && !mapped)) {
                // The reader's bytes are read-only: a changed record is
                // built in the reused scratch buffer.
                std::vector<unsigned char>& b = st.scratch;
                b.resize(convert ? std::max<size_t>(length, convertedRecordCapacity(H, numBases, targetFlows))
                                 : length);
                memcpy(b.data(), rec.bytes, length);
                if (clipped) setClips(b.data(), left, right);
                int recordLength = (int)length;
                if (rescore) _rescoreBases(b.data(), H, D, numBases, F, 2);
                if (convert) recordLength = _convertToFlows(b.data(), H, D, numBases, F, 2, targetFlows);
                seqSetBytes(seq, recordLength, b.data());
            } else if (mapped) {
                // Written from where it lies in the input; new clip points
                // go in a copy of the fixed header only.
                seqSetBytesRef(seq, (int)length, rec.bytes);
                if (clipped) {
                    unsigned char head[SEQ_HEAD_BYTES];
                    memcpy(head, rec.bytes, SEQ_HEAD_BYTES);
                    setClips(head, left, right);
                    seqSetHead(seq, head);
                }
            } else {
                seqSetBytes(seq, (int)length, rec.bytes);
            }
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
    r.close();
    if (rescore) printf("\r    -> %u\n", count);
    if (count != numReads) {
        fprintf(stderr, "Error:  Number of reads found in SFF file does not equal number_of_reads field:  %s\n",
                shownName);
        doExit(-1);
    }
}
