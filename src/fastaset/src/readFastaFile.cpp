#include "readFastaFile.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CharClass.h"
#include "FastaNames.h"
#include "FastaText.h"
#include "RTUtil.h"
#include "SffToolsProxy.h"
#include "inthash.h"
#include "readQualFile.h"
#include "sc.h"
#include "seq.h"

namespace {

// One record as it stands in the image.
struct FastaRecord {
    const char* header;  // ">" ...
    const char* lineEnd;  // the header's line feed, or the end of the input
    const char* bases;   // its sequence lines
    BasesScan scan;
};

size_t accnoLen(const char* text) {
    size_t n = 0;
    while (text[n] && !isSpaceChar(text[n])) n++;
    return n;
}

// Reads that go through a MID filter are cut, and so are kept apart from the
// input; these buffers serve every such read.
struct Scratch {
    std::string text;
    std::vector<char> bases;
    std::vector<unsigned char> quals;
};

void keepApart(const FastaRecord& r, int length, const QualRecord* qual, int midHandle, void* sc) {
    static Scratch w;
    w.bases.resize((size_t)length + 1);
    gatherLetters(r.bases, (size_t)(r.scan.end - r.bases), w.bases.data());
    w.bases[(size_t)length] = '\0';
    int left = 0, right = 0;
    int handle = 0, idx = 0;
    if (midHandle >= 0) {
        if (filterSeq(w.bases.data(), length, midHandle, &left, &right)) {
            handle = midHandle;
            idx = getLastMatchedMIDIdx(midHandle);
            // Keep the cut counts inside the read whatever the matcher says.
            if (left < 0) left = 0;
            if (right < 0) right = 0;
            if (left > length) left = length;
            if (right > length - left) right = length - left;
        } else {
            handle = idx = -1;
            left = right = 0;
        }
    }
    int kept = length - left - right;

    void* s = seqNew();
    w.text.assign(r.header + 1, accnoLen(r.header + 1));
    seqSetAccno(s, w.text.c_str());
    w.text.assign(r.header + 1, (size_t)(r.lineEnd - r.header - 1));
    seqSetDescription(s, w.text.c_str());
    seqSetSequence(s, w.bases.data() + left, kept);
    seqSetMIDInfo(s, handle, idx);
    if (qual) {
        w.quals.resize((size_t)length + 1);
        gatherQualities(qual->header + qual->headerLen, qual->valuesLen, w.quals.data());
        seqSetScores(s, w.quals.data() + left, kept);
    }
    scAddSeq(sc, s);
}

void completeRecord(const FastaRecord& r, QualStream& q, int midHandle, void* sc, void* include,
                    void* exclude, const char* path) {
    if (r.scan.count == 0) return;  // no bases: no read, and its qualities stay unread
    const char* accno = r.header + 1;
    size_t accnoLength = accnoLen(accno);
    if (r.scan.count > (uint64_t)INT_MAX) {
        std::string name(accno, accnoLength);
        fprintf(stderr, "Error:  Read %s has too many bases:  %s\n", name.c_str(), path);
        doExit(-1);
    }
    int length = (int)r.scan.count;
    QualRecord qual;
    if (q.open && !_readqual(q, accno, accnoLength, length, qual)) {
        fprintf(stderr, "Error:  Invalid format/synchronization of qual file:  %s\n", q.path.c_str());
        doExit(-1);
    }
    if (include || exclude) {
        static std::string name;
        name.assign(accno, accnoLength);
        if (include && !inthashExists(include, name.c_str())) return;
        if (exclude && inthashExists(exclude, name.c_str())) return;
    }

    size_t headerLen = (size_t)(r.bases - r.header);  // line feed included
    size_t basesLen = (size_t)(r.scan.end - r.bases);
    // Kept where it stands unless a MID filter cuts it, a length does not fit
    // the record, or a zero byte ends the description early (texts end there,
    // so the header line would not be written as it stands).
    bool asItStands = midHandle < 0 && headerLen <= UINT32_MAX && basesLen <= UINT32_MAX &&
                      (!q.open || (qual.headerLen <= UINT32_MAX && qual.valuesLen <= UINT32_MAX)) &&
                      !memchr(r.header, '\0', (size_t)(r.lineEnd - r.header));
    if (!asItStands) {
        keepApart(r, length, q.open ? &qual : nullptr, midHandle, sc);
        return;
    }
    void* s = seqNew();
    seqSetMapped(s, r.header, headerLen, basesLen, length, r.scan.laidOut);
    if (q.open) seqSetMappedScores(s, qual.header + qual.headerLen, qual.valuesLen, qual.laidOut);
    seqSetMIDInfo(s, 0, 0);
    scAddSeq(sc, s);
}

}  // namespace

int readFastaFile(const InputImage& in, const char* path, int midHandle, void* sc, void* include,
                  void* exclude) {
    static QualStream q;
    makeQualFilename(path, q.path);
    // Checked before the run's first line where the input was known to be
    // FASTA; here for one that was not (a stream), and for one swapped since.
    const FoundImage qual = openFoundImage(q.path.c_str(), q.image);
    if (qual == FoundImage::NOT_REGULAR) {
        fprintf(stderr, "Error:  Quality scores file is not a regular file:  %s\n", q.path.c_str());
        doExit(-1);
    }
    q.open = qual == FoundImage::OPENED;
    q.at = q.image.data;

    const char* p = in.data;
    const char* end = in.data + in.size;
    if (*p != '>') {
        fprintf(stderr, "Error:  Invalid fasta format:  %s\n", path);
        doExit(-1);
    }
    // Every record starts at a ">" line: the walk over the bases stops there.
    while (p < end) {
        FastaRecord r;
        r.header = p;
        r.lineEnd = (const char*)memchr(p, '\n', (size_t)(end - p));
        if (!r.lineEnd) r.lineEnd = end;
        r.bases = r.lineEnd < end ? r.lineEnd + 1 : end;
        r.scan = scanBases(r.bases, end);
        completeRecord(r, q, midHandle, sc, include, exclude, path);
        p = r.scan.end;
    }
    return 1;
}
