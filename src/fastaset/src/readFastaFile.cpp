#include "readFastaFile.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "CharClass.h"
#include "FastaNames.h"
#include "RTUtil.h"
#include "SffToolsProxy.h"
#include "inthash.h"
#include "readQualFile.h"
#include "sc.h"
#include "seq.h"

namespace {

// Working state reused for every record of every file: no allocation per read.
struct FastaRecord {
    std::string accno;
    std::string description;
    char* bases = nullptr;  // gathered in the read store (seqBasesRoom)
    size_t length = 0;
    bool skipped = false;
};

size_t accnoLen(const char* text) {
    size_t n = 0;
    while (text[n] && !isSpaceChar(text[n])) n++;
    return n;
}

// Room for `more` bases after those gathered so far.
char* basesRoom(FastaRecord& r, size_t more, const char* path) {
    if (r.length + more > (size_t)INT_MAX) {
        fprintf(stderr, "Error:  Read %s has too many bases:  %s\n", r.accno.c_str(), path);
        doExit(-1);
    }
    r.bases = seqBasesRoom(r.length, more);
    return r.bases + r.length;
}

void completeRecord(FastaRecord& r, QualStream& q, int midHandle, void* sc) {
    if (r.length == 0) return;  // no bases: no read, and its qualities stay unread
    int length = (int)r.length;
    if (q.fp && !_readqual(q, r.accno.c_str(), length)) {
        fprintf(stderr, "Error:  Invalid format/synchronization of qual file:  %s\n", q.path.c_str());
        doExit(-1);
    }
    if (r.skipped) return;

    r.bases[r.length] = '\0';  // room for it is always kept
    int left = 0, right = 0;
    int handle = 0, idx = 0;
    if (midHandle >= 0) {
        if (filterSeq(r.bases, length, midHandle, &left, &right)) {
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
    seqSetAccno(s, r.accno.c_str());
    seqSetDescription(s, r.description.c_str());
    seqTakeSequence(s, (size_t)left, kept);
    seqSetMIDInfo(s, handle, idx);
    if (q.fp) seqTakeScores(s, (size_t)left, kept);
    scAddSeq(sc, s);
}

}  // namespace

int readFastaFile(FILE* fp, const char* path, int midHandle, void* sc, void* include,
                  void* exclude) {
    static FastaRecord rec;
    static QualStream q;
    static LineReader reader;

    makeQualFilename(path, q.path);
    q.fp = fopen(q.path.c_str(), "r");
    reader.reset(fp);
    if (q.fp) q.reader.reset(q.fp);

    rec.accno.clear();
    rec.description.clear();
    rec.length = 0;
    bool first = true;
    char* text;
    size_t n;
    // Whole buffered lines are walked in one pass: no search for each line's end.
    while (reader.lines(text, n)) {
        const char* p = text;
        const char* end = text + n;  // a zero byte sits at end
        if (first && *p != '>') {
            fprintf(stderr, "Error:  Invalid fasta format:  %s\n", path);
            doExit(-1);
        }
        first = false;
        while (p < end) {
            if (*p == '>') {
                completeRecord(rec, q, midHandle, sc);
                const char* nl = (const char*)memchr(p, '\n', (size_t)(end - p));
                const char* lineEnd = nl ? nl : end;
                rec.description.assign(p + 1, (size_t)(lineEnd - p - 1));
                rec.accno.assign(p + 1, accnoLen(p + 1));
                rec.length = 0;
                rec.skipped = (include && !inthashExists(include, rec.accno.c_str())) ||
                              (exclude && inthashExists(exclude, rec.accno.c_str()));
                p = nl ? nl + 1 : end;
                continue;
            }
            // Sequence lines are usually letters and a line feed: append them
            // in one piece, and sift character by character only when needed.
            size_t run = alphaRun(p, end);
            if (run > 0) {
                memcpy(basesRoom(rec, run, path), p, run);
                rec.length += run;
                p += run;
            }
            if (p < end && *p != '\n') {
                const char* nl = (const char*)memchr(p, '\n', (size_t)(end - p));
                const char* lineEnd = nl ? nl : end;
                char* w = basesRoom(rec, (size_t)(lineEnd - p), path);
                for (; p < lineEnd; p++)
                    if (isAlphaChar(*p)) *w++ = *p;
                rec.length = (size_t)(w - rec.bases);
            }
            if (p < end) p++;  // the line feed
        }
        reader.consume(n);
    }
    completeRecord(rec, q, midHandle, sc);
    if (q.fp) fclose(q.fp);
    q.fp = nullptr;
    return 1;
}
