#include "readQualFile.h"

#include <cstdio>
#include <cstring>

#include "CharClass.h"
#include "FastaText.h"
#include "RTUtil.h"

namespace {

void nonDigit(const QualStream& q) {
    fprintf(stderr, "Error:  Non-digit character appears in quality score file:  %s\n", q.path.c_str());
    doExit(-1);
}

void badValue(const QualStream& q, int v) {
    fprintf(stderr, "Error:  Invalid quality score '%d' in quality score file:  %s\n", v, q.path.c_str());
    doExit(-1);
}

// Blanks that may follow a value on its line (the line feed ends the line).
inline bool isBlankChar(char c) { return c != '\n' && isSpaceChar(c); }

struct ValuesScan {
    const char* end;  // the next ">" line or the end of the input
    size_t count;
    bool laidOut;
};

// Checks the value lines from `p` (a line start; a zero byte at `end`) up to
// a line that begins with ">" or the end. Each value must start with a digit,
// so a line of blanks is refused and an empty line adds nothing.
ValuesScan scanValues(const QualStream& q, const char* p, const char* end) {
    ValuesScan s{p, 0, true};
    bool shortLine = false;  // a line of fewer than PER_LINE values came before
    while (p < end && *p != '>') {
        size_t onLine = 0;
        for (;;) {
            unsigned d = (unsigned char)*p - '0';
            if (d >= 10) {
                if (*p == '\n') {
                    p++;
                    break;
                }
                if (p == end) {  // a last line without its line feed
                    s.laidOut = false;
                    break;
                }
                nonDigit(q);
            }
            // Qualities have one or two digits; longer runs (leading zeros,
            // values out of range) take the general loop.
            unsigned d1 = (unsigned char)p[1] - '0';
            if (d1 >= 10) {
                p += 1;
            } else if ((unsigned)((unsigned char)p[2] - '0') >= 10) {
                if (d == 0) s.laidOut = false;  // written without the zero
                p += 2;
            } else {
                int v = 0;
                for (; isDigitChar(*p); p++)
                    if (v < 1000) v = v * 10 + (*p - '0');  // capped: no overflow on long digit runs
                if (v > 99) badValue(q, v);
                s.laidOut = false;
            }
            onLine++;
            // As written: one blank before the next value, or the line feed.
            if (*p == ' ') {
                p++;
                if (!isDigitChar(*p)) s.laidOut = false;
            } else if (*p != '\n') {
                s.laidOut = false;
            }
            while (isBlankChar(*p)) p++;
        }
        if (shortLine || onLine == 0 || onLine > (size_t)PER_LINE) s.laidOut = false;
        if (onLine < (size_t)PER_LINE) shortLine = true;
        s.count += onLine;
    }
    s.end = p;
    return s;
}

size_t accnoLen(const char* text) {
    size_t n = 0;
    while (text[n] && !isSpaceChar(text[n])) n++;
    return n;
}

}  // namespace

int _readqual(QualStream& q, const char* accno, size_t accnoLength, int length, QualRecord& rec) {
    // The first record of a file may follow other lines; later ones start
    // right where the previous record stopped.
    const char* end = q.image.data + q.image.size;
    const char* p = q.at;
    while (p < end && *p != '>') {
        const char* nl = (const char*)memchr(p, '\n', (size_t)(end - p));
        p = nl ? nl + 1 : end;
    }
    if (p >= end) {
        q.at = end;
        fprintf(stderr, "Error:  Reached end of file on quality score file: %s\n", q.path.c_str());
        return 0;
    }
    const char* name = p + 1;
    size_t nameLen = accnoLen(name);
    if (nameLen != accnoLength || memcmp(name, accno, nameLen) != 0) {
        std::string fastaAccno(accno, accnoLength), qualAccno(name, nameLen);
        fprintf(stderr, "Error:  %s appears next in fasta file, but %s appears next in qual file:  %s\n",
                fastaAccno.c_str(), qualAccno.c_str(), q.path.c_str());
        doExit(-1);
    }
    const char* nl = (const char*)memchr(p, '\n', (size_t)(end - p));
    const char* values = nl ? nl + 1 : end;
    ValuesScan s = scanValues(q, values, end);
    if (s.count != (size_t)length) {
        std::string fastaAccno(accno, accnoLength);
        fprintf(stderr, "Error:  Quality score length (%d) for %s differs from seq length (%d):  %s\n",
                (int)s.count, fastaAccno.c_str(), length, q.path.c_str());
        doExit(-1);
    }
    q.at = s.end;
    rec.header = p;
    rec.headerLen = (size_t)(values - p);
    rec.valuesLen = (size_t)(s.end - values);
    rec.laidOut = s.laidOut;
    return 1;
}
