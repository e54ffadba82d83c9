/*
 * Rewrites each read's accession and description before output, in a fixed order per read: the -af
 * text looked up by accession, then the line the -ac command prints, then the trim pair. The trim
 * pair replaces every whitespace-led trim= annotation with one new one and also sets the clip
 * points. applyText either renames the read (a text led by '>') or appends to its description. The
 * trim helpers find, check and erase trim= annotations in a std::string copy that is written back
 * once. parseAccnoMap builds the AccnoMap that updateTemplateInfo reads, its texts reached through
 * the hash table by index.
 */
#include "updateTemplateInfo.h"

#include <sys/types.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AccnoCommand.h"
#include "RTUtil.h"
#include "inthash.h"
#include "sc.h"
#include "seq.h"

namespace {

// Applies one annotation text: ">NAME rest" replaces accession and
// description, anything else is appended after one blank.
void applyText(void* s, const std::string& text, std::string& scratch) {
    if (!text.empty() && text[0] == '>') {
        // The description set below is the whole text after '>', so it keeps the new accession as
        // its first word: ">r7 len=90" gives accession "r7" and description "r7 len=90".
        const char* p = text.c_str() + 1;
        size_t n = 0;
        while (p[n] && !isspace((unsigned char)p[n])) n++;
        scratch.assign(p, n);
        seqSetAccno(s, scratch.c_str());
        seqSetDescription(s, p);
        return;
    }
    scratch = seqGetDescription(s);
    scratch += ' ';
    scratch += text;
    seqSetDescription(s, scratch.c_str());
}

// Start of each " trim=" annotation (the "t"), or npos.
size_t findTrim(const std::string& desc, size_t from) {
    // A match needs white space right before it, so "xtrim=1-2" and a description that starts with
    // trim= are passed over.
    for (size_t at = desc.find("trim=", from); at != std::string::npos; at = desc.find("trim=", at + 1))
        if (at > 0 && isspace((unsigned char)desc[at - 1])) return at;
    return std::string::npos;
}

// Removes the annotation at `at` with the white space after it; one at the very
// end leaves the description ending where it began.
void removeAnnotation(std::string& desc, size_t at) {
    size_t e = at;
    while (e < desc.size() && !isspace((unsigned char)desc[e])) e++;
    while (e < desc.size() && isspace((unsigned char)desc[e])) e++;
    // Trailing white space goes with the annotation while the blank before it stays, so the words
    // on either side stay apart.
    desc.erase(at, e - at);
}

// "trim=" digits "-" digits; sets `right` to the second number.
bool parseTrimValue(const char* p, int& right) {
    p += 5;
    if (!isdigit((unsigned char)*p)) return false;
    while (isdigit((unsigned char)*p)) p++;
    // Example: "trim=5-250" sets right to 250, while "trim=5" or "trim=-7" fails.
    if (*p != '-' || !isdigit((unsigned char)p[1])) return false;
    right = atoi(p + 1);
    return true;
}

void applyTrim(void* s, int left, int right, bool resetTrim, bool trimmedOutput, std::string& desc) {
    desc = seqGetDescription(s);
    int length = seqGetLength(s);
    int useRight = right;
    // Without resetTrim the right point can only shrink: a zero right, given or found, means the
    // read's length, and the smallest of these wins. With resetTrim the given right is used as it
    // is.
    if (!resetTrim) {
        useRight = right == 0 ? length : right;
        for (size_t at = findTrim(desc, 0); at != std::string::npos; at = findTrim(desc, at + 1)) {
            int r;
            if (!parseTrimValue(desc.c_str() + at, r)) {
                fprintf(stderr, "Error:  Invalid 'trim' annotation format for read %s:  %s\n",
                        seqGetAccno(s), desc.c_str());
                doExit(-1);
            }
            if (r == 0) r = length;
            // Example: length 300, pair (20, 0) and an existing "trim=1-250" give useRight 300,
            // then 250, and the description ends in trim=20-250.
            if (r < useRight) useRight = r;
        }
    }
    // The search restarts at `at` itself because the erase moves the following text there.
    for (size_t at = findTrim(desc, 0); at != std::string::npos; at = findTrim(desc, at))
        removeAnnotation(desc, at);
    char text[64];
    snprintf(text, sizeof text, " %s=%d-%d", trimmedOutput ? "trimmedFrom" : "trim", left, useRight);
    desc += text;
    seqSetDescription(s, desc.c_str());
    seqSetClipPoints(s, left, useRight);
}

}  // namespace

void parseAccnoMap(const char* path, AccnoMap& map) {
    FILE* fp = fopen(path, "r");
    if (!fp) {
        fprintf(stderr, "Error:  Unable to open accno/description file:  %s\n", path);
        exit(255);
    }
    map.table = inthashNew();
    char* line = nullptr;
    size_t cap = 0;
    ssize_t n;
    std::string accno;
    while ((n = getline(&line, &cap, fp)) >= 0) {
        // getline keeps the line feed; stripping it keeps it out of the stored text.
        if (n > 0 && line[n - 1] == '\n') line[--n] = '\0';
        const char* p = line[0] == '>' ? line + 1 : line;
        const char* e = p;
        while (*e && !isspace((unsigned char)*e)) e++;
        // The accession runs to the first white space. After it only blanks and tabs are skipped,
        // so the rest of the line, inner blanks included, is the text.
        accno.assign(p, e);
        while (*e == ' ' || *e == '\t') e++;
        if (inthashExists(map.table, accno.c_str())) {
            fprintf(stderr, "Error:  Multiple lines for accno '%s':  %s\n", accno.c_str(), path);
            exit(255);
        }
        // The hash value is the text's index in `texts`, taken before emplace_back so the two
        // agree.
        inthashAdd(map.table, accno.c_str(), (int)map.texts.size(), 1);
        map.texts.emplace_back(e);
    }
    free(line);
    fclose(fp);
}

void updateTemplateInfo(void* sc, const std::string& command, const AccnoMap& annotations,
                        const TrimMap& trims, bool resetTrim, bool trimmedOutput) {
    // With nothing to apply, not even the final progress line is printed.
    if (annotations.texts.empty() && command.empty() && trims.count == 0) return;
    int total = scGetNumSeq(sc);
    std::string scratch, output;
    for (int i = 0; i < total; i++) {
        // Progress goes to standard output every 100 reads, and only with -ac, where each read
        // runs the command.
        if (!command.empty() && i > 0 && i % 100 == 0) {
            printf("\r   -> %d of %d...", i, total);
            fflush(stdout);
        }
        void* s = scGetSeq(sc, i);
        // The order matters: the command sees the description and accession as already changed by
        // the -af text, and the trim pair is looked up under the accession as possibly renamed by
        // either.
        if (!annotations.texts.empty() && inthashExists(annotations.table, seqGetAccno(s)))
            applyText(s, annotations.texts[inthashGet(annotations.table, seqGetAccno(s))], scratch);
        if (!command.empty() && runAccnoCommand(command, seqGetAccno(s), seqGetDescription(s), output))
            applyText(s, output, scratch);
        if (trims.count > 0 && inthashExists(trims.table, seqGetAccno(s))) {
            int k = inthashGet(trims.table, seqGetAccno(s));
            // `scratch` can serve as applyTrim's description buffer because applyText is done with
            // it.
            applyTrim(s, trims.pairs[2 * k], trims.pairs[2 * k + 1], resetTrim, trimmedOutput, scratch);
        }
    }
    printf("\r   -> %d of %d...\n", total, total);
    fflush(stdout);
}
