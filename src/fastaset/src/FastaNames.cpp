/*
 * Derives companion file names by removing a recognised FASTA extension, matched in any case. For
 * example, "reads.FNA" gives "reads.qual", "reads.txt" gives "reads.txt.qual", and "reads.fa" with
 * "MID1" gives "reads.MID1.fa".
 */
#include "FastaNames.h"

#include <strings.h>

#include <cstring>

int getExtLen(const char* name) {
    static const char* const EXTS[] = {".fa", ".fna", ".fas", ".fasta"};
    size_t n = strlen(name);
    for (const char* ext : EXTS) {
        size_t e = strlen(ext);
        if (n >= e && strcasecmp(name + n - e, ext) == 0) return (int)e;
    }
    return 0;
}

void makeQualFilename(const char* name, std::string& out) {
    out.assign(name, strlen(name) - getExtLen(name));
    out += ".qual";
}

void makeMIDFilename(const char* name, const char* midName, std::string& out) {
    size_t n = strlen(name);
    size_t stem = n - getExtLen(name);
    out.assign(name, stem);
    out += '.';
    out += midName;
    out.append(name + stem, n - stem);
}

FastaPair fastaPairOf(const std::string& name) {
    FastaPair pair{name, ""};
    makeQualFilename(name.c_str(), pair.qual);
    return pair;
}
