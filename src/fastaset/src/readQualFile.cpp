#include "readQualFile.h"

#include <cstring>

#include "CharClass.h"
#include "RTUtil.h"
#include "seq.h"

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

// Parses the whole lines of `text` (zero byte at text[length]) up to a line
// that starts with ">" or the end. Each value must start with a digit, so a
// line of blanks is refused and an empty line adds nothing. Returns the
// bytes used; `done` is set at a ">" line.
// Values go to the gathered qualities, `count` of them so far, with room up
// to `capacity`.
size_t parseValues(const QualStream& q, const char* text, size_t length, size_t& count, size_t& capacity,
                   bool& done) {
    const char* p = text;
    const char* end = text + length;
    unsigned char* base = seqScoresRoom(count, capacity - count);
    unsigned char* out = base + count;
    unsigned char* outEnd = base + capacity;
    while (p < end) {
        if (*p == '>') {
            done = true;
            break;
        }
        for (;;) {
            unsigned d = (unsigned char)*p - '0';
            if (d >= 10) {
                if (*p == '\n') {
                    p++;
                    break;
                }
                if (p == end) break;  // a last line without its line feed
                nonDigit(q);
            }
            // Qualities have one or two digits; longer runs (leading zeros,
            // values out of range) take the general loop.
            unsigned d1 = (unsigned char)p[1] - '0';
            int v;
            if (d1 >= 10) {
                v = (int)d;
                p += 1;
            } else if ((unsigned)((unsigned char)p[2] - '0') >= 10) {
                v = (int)(d * 10 + d1);
                p += 2;
            } else {
                v = 0;
                for (; isDigitChar(*p); p++)
                    if (v < 1000) v = v * 10 + (*p - '0');  // capped: no overflow on long digit runs
                if (v > 99) badValue(q, v);
            }
            if (out == outEnd) {
                // More values than announced: grow, the count check reports it.
                size_t at = (size_t)(out - base);
                capacity = 2 * at;
                base = seqScoresRoom(at, capacity - at);
                out = base + at;
                outEnd = base + capacity;
            }
            *out++ = (unsigned char)v;
            if (*p == ' ') p++;
            while (isBlankChar(*p)) p++;
        }
    }
    count = (size_t)(out - base);
    return (size_t)(p - text);
}

size_t accnoLen(const char* text) {
    size_t n = 0;
    while (text[n] && !isSpaceChar(text[n])) n++;
    return n;
}

}  // namespace

int _readqual(QualStream& q, const char* accno, int length) {
    // The first record of a file may follow other lines; later ones start
    // right where the previous record stopped.
    char* line;
    size_t n;
    bool found;
    while ((found = q.reader.next(line, n)) && line[0] != '>') {
    }
    if (!found) {
        fprintf(stderr, "Error:  Reached end of file on quality score file: %s\n", q.path.c_str());
        return 0;
    }
    const char* name = line + 1;
    size_t nameLen = accnoLen(name);
    if (nameLen != strlen(accno) || memcmp(name, accno, nameLen) != 0) {
        std::string qualAccno(name, nameLen);
        fprintf(stderr, "Error:  %s appears next in fasta file, but %s appears next in qual file:  %s\n",
                accno, qualAccno.c_str(), q.path.c_str());
        doExit(-1);
    }

    // Room for the expected count up front; more only for a record longer
    // than announced.
    size_t count = 0, capacity = (size_t)length + 1;
    bool done = false;
    char* text;
    while (!done && q.reader.lines(text, n))
        q.reader.consume(parseValues(q, text, n, count, capacity, done));
    if (count != (size_t)length) {
        fprintf(stderr, "Error:  Quality score length (%d) for %s differs from seq length (%d):  %s\n",
                (int)count, accno, length, q.path.c_str());
        doExit(-1);
    }
    return 1;
}
