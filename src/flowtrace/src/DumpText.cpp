/*
 * Turns the lines of flowdump's text view into a TraceRead, one line per call. Each line goes to
 * one field parser chosen by its leading text; fields after that are read in order and grown into
 * the read's vectors with tracePut.
 */
#include "DumpText.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool takePrefix(const char*& p, const char* prefix) {
    size_t n = strlen(prefix);
    if (strncmp(p, prefix, n) != 0) return false;
    p += n;
    return true;
}

void skipSpace(const char*& p) {
    while (*p && isspace(static_cast<unsigned char>(*p))) ++p;
}

// Moves past the current field: to the next tab, line end or end of text.
void endField(const char*& p) {
    while (*p && *p != '\t' && *p != '\n') ++p;
}

// Text that is not a number gives 0; a value outside the 32-bit range is clamped to its nearest
// end, so "3000000000" gives INT32_MAX.
int32_t parseInt(const char* p) {
    long v = strtol(p, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A lower-case letter is a clipped base and an upper-case one a kept base. Letters are stored
// upper case, and the count stops at the first non-letter.
void parseBases(TraceRead& read, const char* p) {
    skipSpace(p);
    size_t n = 0;
    for (; isalpha(static_cast<unsigned char>(*p)); ++p, ++n) {
        char c = *p;
        if (isupper(static_cast<unsigned char>(c))) {
            // The first kept position stays that of the first line with one.
            if (read.firstUpper == 0) read.firstUpper = n + 1;
            // The last kept position keeps moving with each upper-case letter, so "acGTa" gives
            // firstUpper 3 and lastUpper 4.
            read.lastUpper = n + 1;
        }
        tracePut(read.bases, n, static_cast<char>(toupper(static_cast<unsigned char>(c))));
    }
    read.baseCount = n;
    read.sawRead = true;
}

void parseFlowChars(TraceRead& read, const char* p) {
    skipSpace(p);
    for (size_t i = 0; isalpha(static_cast<unsigned char>(*p)); ++p, ++i) {
        // Any letter but A, C or G, lower case included, maps to channel 3. This line does not set
        // sawRead.
        int32_t channel = *p == 'A' ? 0 : *p == 'C' ? 1 : *p == 'G' ? 2 : 3;
        tracePut(read.flowCharIdx, i, channel);
    }
}

void parseFlowgram(TraceRead& read, const char* p) {
    size_t n = 0;
    while (*p == '\t') {
        ++p;
        // Each value must follow a tab at once, and the list ends at the first field not led by a
        // tab. "\t1.02\t0.00\n" gives two flows.
        tracePut(read.flowgram, n++, static_cast<float>(strtod(p, nullptr)));
        endField(p);
    }
    read.flowCount = n;
    read.sawRead = true;
}

// Takes the same tab-led fields as parseFlowgram, for the per-base flow indexes and quality
// scores.
void parseInts(std::vector<int32_t>& values, const char* p) {
    size_t n = 0;
    while (*p == '\t') {
        ++p;
        tracePut(values, n++, parseInt(p));
        endField(p);
    }
}

}  // namespace

// Prefixes must match exactly, with no leading space except for the two before "Flow Chars:".
void ftParseDumpLine(TraceRead& read, const char* line) {
    const char* p = line;
    if (takePrefix(p, "Bases:")) parseBases(read, p);
    else if (takePrefix(p, "  Flow Chars:")) parseFlowChars(read, p);
    else if (takePrefix(p, "Flowgram:")) parseFlowgram(read, p);
    else if (takePrefix(p, "Flow Indexes:")) parseInts(read.flowidx, p);
    else if (takePrefix(p, "Quality Scores:")) parseInts(read.scores, p);
}
