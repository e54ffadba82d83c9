/*
 * Reads two line formats into a caller's hash table. The first is an include/exclude list: the
 * first word of each line, after an optional '>', is added. The second is a trim map of "accno
 * left right" or "accno left-right" lines, whose numbers go into a growing array of pairs. Both
 * read with fgets into fixed static buffers. A file that cannot be opened or a bad line ends the
 * program with status 255.
 */
#include "accnos.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Util.h"
#include "inthash.h"

namespace {

// Line pieces: a longer line is read in several pieces.
const int ACCNO_PIECE = 10000;  // 9,999 characters
const int TRIM_PIECE = 30000;   // 29,999 characters
const int TRIM_ACCNO_MAX = 9990;
const int TRIM_STEP = 10000;    // pairs

bool isBlank(unsigned char c) { return isspace(c) != 0; }

// Digits only: a sign is a format error. Saturates instead of overflowing;
// the caller's range checks refuse such values.
bool readNumber(const char*& p, int& value) {
    if (!isdigit((unsigned char)*p)) return false;
    long long v = 0;
    while (isdigit((unsigned char)*p)) {
        // Once v reaches INT_MAX, further digits are consumed but not added. For example,
        // "3000000000" reaches 3,000,000,000 at its tenth digit and is then clamped to INT_MAX.
        if (v < INT_MAX) v = v * 10 + (*p - '0');
        p++;
    }
    value = v > INT_MAX ? INT_MAX : int(v);
    return true;
}

}  // namespace

void parseAccnos(const char* path, void* table, int maxAccnoLength) {
    FILE* fp = fopen(path, "r");
    if (!fp) {
        fprintf(stderr, "Error:  Unable to open include/exclude file:  %s\n", path);
        exit(255);
    }
    static char piece[ACCNO_PIECE];
    char accno[ACCNO_MAX_FASTASET + 1];
    // The clamp keeps k inside accno; longer names are cut to that length.
    if (maxAccnoLength > ACCNO_MAX_FASTASET) maxAccnoLength = ACCNO_MAX_FASTASET;
    bool lineStart = true;
    while (fgets(piece, sizeof piece, fp)) {
        size_t n = strlen(piece);
        if (lineStart) {
            const char* p = piece;
            if (*p == '>') p++;
            int k = 0;
            while (p[k] && !isBlank(p[k]) && k < maxAccnoLength) {
                accno[k] = p[k];
                k++;
            }
            accno[k] = 0;
            inthashAdd(table, accno, 1, 1);
        }
        // Only a piece that ends in '\n' makes the next piece a line start, so the rest of a line
        // over 9,999 characters is skipped.
        lineStart = n > 0 && piece[n - 1] == '\n';
    }
    fclose(fp);
}

int* parseTrimMap(const char* path, void* table, int* count) {
    FILE* fp = fopen(path, "r");
    if (!fp) {
        fprintf(stderr, "Error:  Unable to open accno/trim file:  %s\n", path);
        exit(255);
    }
    int capacity = TRIM_STEP;
    int* pairs = (int*)safeMalloc(2 * capacity * sizeof(int));
    int n = 0;
    static char line[TRIM_PIECE];
    char accno[TRIM_ACCNO_MAX + 1];
    // A line longer than 29,999 characters is returned in pieces, and each piece is parsed as a
    // line of its own.
    while (fgets(line, sizeof line, fp)) {
        const char* p = line;
        if (*p == '>') p++;
        int k = 0;
        while (p[k] && !isBlank(p[k]) && k < TRIM_ACCNO_MAX) {
            accno[k] = p[k];
            k++;
        }
        accno[k] = 0;
        p += k;
        int left = 0, right = 0;
        // The accno must be followed by a blank other than the line end. "r1 5-80" and "r1 5 80"
        // both give 5 and 80, while "r1 5" fails at its '\n'.
        bool ok = isBlank(*p);
        while (ok && isBlank(*p) && *p != '\n') p++;
        ok = ok && readNumber(p, left);
        if (ok && *p == '-') {
            p++;
            ok = readNumber(p, right);
        } else if (ok && isBlank(*p) && *p != '\n') {
            while (isBlank(*p) && *p != '\n') p++;
            ok = readNumber(p, right);
        } else {
            ok = false;
        }
        if (!ok) {
            fprintf(stderr, "Error:  Invalid accno/trim format, \"accno # #\" or \"accno #-#\":  %s\n", line);
            exit(255);
        }
        if (inthashExists(table, accno)) {
            fprintf(stderr, "Error:  Multiple lines for accno '%s':  %s\n", accno, path);
            exit(255);
        }
        // The array grows by TRIM_STEP pairs whenever it is full; pair n sits at 2n and 2n+1.
        if (n == capacity) {
            capacity += TRIM_STEP;
            pairs = (int*)safeRealloc(pairs, 2 * capacity * sizeof(int));
        }
        pairs[2 * n] = left;
        pairs[2 * n + 1] = right;
        inthashAdd(table, accno, n, 1);
        n++;
    }
    fclose(fp);
    *count = n;
    return pairs;
}
