/*
 * Scans one FASTA record's sequence lines to count letters and to tell whether the lines already
 * match the output layout. Separately, it copies out only the letters, or the decimal values of
 * quality text, skipping every other byte.
 */
#include "FastaText.h"

#include <cstring>

#include "CharClass.h"

BasesScan scanBases(const char* p, const char* end) {
    BasesScan s{p, 0, true};
    bool shortLine = false;  // a line of fewer than PER_LINE letters came before
    // At the top of each pass, p is at the start of a line, so a '>' here starts the next record.
    while (p < end && *p != '>') {
        size_t run = alphaRun(p, end);
        const char* q = p + run;
        s.count += run;
        if (q < end && *q == '\n') {
            // The layout fails on an empty line, a line over 60 letters, or any line that follows
            // a short one. Lines of 60, 60 and 25 letters keep it; 60, 25 and 60 do not.
            if (shortLine || run == 0 || run > (size_t)PER_LINE) s.laidOut = false;
            if (run < (size_t)PER_LINE) shortLine = true;
            p = q + 1;
            continue;
        }
        // Other bytes in the line, or a last line without its line feed.
        s.laidOut = false;
        // Counts the remaining letters up to the line end one byte at a time.
        const char* nl = (const char*)memchr(p, '\n', (size_t)(end - p));
        const char* lineEnd = nl ? nl : end;
        for (; q < lineEnd; q++) s.count += isAlphaChar(*q);
        p = nl ? nl + 1 : end;
    }
    s.end = p;
    return s;
}

size_t gatherLetters(const char* text, size_t n, char* out) {
    const char* end = text + n;
    char* w = out;
    while (text < end) {
        size_t run = alphaRun(text, end);
        memcpy(w, text, run);
        w += run;
        text += run;
        while (text < end && !isAlphaChar(*text)) text++;
    }
    return (size_t)(w - out);
}

size_t gatherQualities(const char* text, size_t n, unsigned char* out) {
    const char* end = text + n;
    unsigned char* w = out;
    while (text < end) {
        if (!isDigitChar(*text)) {
            text++;
            continue;
        }
        // Checked text: at most 99, whatever leading zeros it has.
        int v = 0;
        // Leading zeros add nothing: "07" stores 7.
        for (; text < end && isDigitChar(*text); text++) v = v * 10 + (*text - '0');
        *w++ = (unsigned char)v;
    }
    return (size_t)(w - out);
}
