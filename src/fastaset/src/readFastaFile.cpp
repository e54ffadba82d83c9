#include "readFastaFile.h"

#include <climits>
#include <cstring>

#include "CharClass.h"
#include "FastaNames.h"
#include "RTUtil.h"
#include "SffToolsProxy.h"
#include "inthash.h"
#include "sc.h"
#include "seq.h"

namespace {

// Working state reused for every record of every file: no allocation per read.
struct FastaRecord {
    std::string accno;
    std::string description;
    std::string bases;
    std::vector<unsigned char> scores;
    bool skipped = false;
};

size_t accnoLen(const char* text) {
    size_t n = 0;
    while (text[n] && !isSpaceChar(text[n])) n++;
    return n;
}

void completeRecord(FastaRecord& r, QualStream& q, int midHandle, void* sc, const char* path) {
    if (r.bases.empty()) return;  // no bases: no read, and its qualities stay unread
    if (r.bases.size() > (size_t)INT_MAX) {
        fprintf(stderr, "Error:  Read %s has too many bases:  %s\n", r.accno.c_str(), path);
        doExit(-1);
    }
    int length = (int)r.bases.size();
    if (q.fp && !_readqual(q, r.accno.c_str(), length, r.scores)) {
        fprintf(stderr, "Error:  Invalid format/synchronization of qual file:  %s\n", q.path.c_str());
        doExit(-1);
    }
    if (r.skipped) return;

    int left = 0, right = 0;
    int handle = 0, idx = 0;
    if (midHandle >= 0) {
        if (filterSeq(&r.bases[0], length, midHandle, &left, &right)) {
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
    seqSetSequence(s, r.bases.data() + left, kept);
    seqSetMIDInfo(s, handle, idx);
    if (q.fp) seqSetScores(s, r.scores.data() + left, kept);
    scAddSeq(sc, s);
}

}  // namespace

int _readqual(QualStream& q, const char* accno, int length, std::vector<unsigned char>& scores) {
    if (!q.pending) {
        bool found;
        while ((found = q.reader.next(q.line, q.length)) && q.line[0] != '>') {
        }
        if (!found) {
            fprintf(stderr, "Error:  Reached end of file on quality score file: %s\n", q.path.c_str());
            return 0;
        }
    }
    q.pending = false;
    const char* name = q.line + 1;
    size_t nameLen = accnoLen(name);
    if (nameLen != strlen(accno) || memcmp(name, accno, nameLen) != 0) {
        std::string qualAccno(name, nameLen);
        fprintf(stderr, "Error:  %s appears next in fasta file, but %s appears next in qual file:  %s\n",
                accno, qualAccno.c_str(), q.path.c_str());
        doExit(-1);
    }

    // Values go straight into the reused vector; it is sized up front for the
    // expected count and grows only for a record longer than announced.
    size_t count = 0;
    if (scores.size() < (size_t)length + 1) scores.resize((size_t)length + 1);
    while (q.reader.next(q.line, q.length)) {
        if (q.line[0] == '>') {
            q.pending = true;
            break;
        }
        // The reader ends the line with a zero byte, which stops every inner loop.
        const char* p = q.line;
        const char* end = q.line + q.length;
        // Each value must start with a digit: a line of blanks is refused, an
        // empty line adds nothing.
        while (*p != '\n' && p < end) {
            if (!isDigitChar(*p)) {
                fprintf(stderr, "Error:  Non-digit character appears in quality score file:  %s\n",
                        q.path.c_str());
                doExit(-1);
            }
            int v = *p++ - '0';
            while (isDigitChar(*p)) {
                if (v < 1000) v = v * 10 + (*p - '0');  // capped: no overflow on long digit runs
                p++;
            }
            if (v > 99) {
                fprintf(stderr, "Error:  Invalid quality score '%d' in quality score file:  %s\n", v,
                        q.path.c_str());
                doExit(-1);
            }
            if (count == scores.size()) scores.resize(scores.size() * 2);
            scores[count++] = (unsigned char)v;
            while (isSpaceChar(*p)) p++;
        }
    }
    scores.resize(count);
    if ((int)scores.size() != length) {
        fprintf(stderr, "Error:  Quality score length (%d) for %s differs from seq length (%d):  %s\n",
                (int)scores.size(), accno, length, q.path.c_str());
        doExit(-1);
    }
    return 1;
}

int readFastaFile(FILE* fp, const char* path, int midHandle, void* sc, void* include,
                  void* exclude) {
    static FastaRecord rec;
    static QualStream q;
    static LineReader reader;

    makeQualFilename(path, q.path);
    q.fp = fopen(q.path.c_str(), "r");
    q.pending = false;
    reader.reset(fp);
    if (q.fp) q.reader.reset(q.fp);

    rec.accno.clear();
    rec.description.clear();
    rec.bases.clear();
    bool first = true;
    char* line;
    size_t n;
    while (reader.next(line, n)) {
        if (first && line[0] != '>') {
            fprintf(stderr, "Error:  Invalid fasta format:  %s\n", path);
            doExit(-1);
        }
        first = false;
        if (line[0] == '>') {
            completeRecord(rec, q, midHandle, sc, path);
            size_t len = n;
            if (line[len - 1] == '\n') len--;
            rec.description.assign(line + 1, len - 1);
            rec.accno.assign(line + 1, accnoLen(line + 1));
            rec.bases.clear();
            rec.skipped = (include && !inthashExists(include, rec.accno.c_str())) ||
                          (exclude && inthashExists(exclude, rec.accno.c_str()));
            continue;
        }
        // Sequence lines are usually letters and a line feed: append them in
        // one piece, and sift character by character only when needed.
        size_t len = n;
        if (line[len - 1] == '\n') len--;
        size_t i = 0;
        while (i < len && isAlphaChar(line[i])) i++;
        rec.bases.append(line, (size_t)i);
        for (; i < len; i++)
            if (isAlphaChar(line[i])) rec.bases.push_back(line[i]);
    }
    completeRecord(rec, q, midHandle, sc, path);
    if (q.fp) fclose(q.fp);
    q.fp = nullptr;
    return 1;
}
