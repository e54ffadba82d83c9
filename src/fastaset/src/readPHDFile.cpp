/*
 * Parses a PHD file line by line as a small state machine, gathering each BEGIN_SEQUENCE record's
 * name, called bases, qualities, trim, trace file name and the template, library and direction
 * from WR{ blocks into one reused record. Each record is finished when the next BEGIN_SEQUENCE
 * appears, and once more at the end of input: it is checked against the include and exclude
 * tables, then added to the collection with a description built from those fields. The record and
 * line reader are static, so every call resets them before the first line.
 */
#include "readPHDFile.h"

#include <strings.h>
#include <sys/types.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "LineReader.h"
#include "PathNames.h"
#include "RTUtil.h"
#include "ResolvedPath.h"
#include "Util.h"
#include "inthash.h"
#include "sc.h"
#include "seq.h"

namespace {

// Which keys a WR{ block line may carry: name: and lib: after a template line, type: after a
// primer line, none before either.
enum WRKind { WR_NONE, WR_TEMPLATE, WR_PRIMER };

// The record being read; reset at every BEGIN_SEQUENCE.
struct PHDRecord {
    std::string accno;
    std::string chromat;
    int trimStart = 0;
    int trimEnd = 0;
    std::string templ;
    std::string library;
    std::string direction;
    std::string bases;
    std::vector<unsigned char> quals;
    // Byte position of the record's BEGIN_SEQUENCE line in the stream; 0 for a record at the very
    // start, which then gets no ":::" suffix.
    long long offset = 0;

    void reset(long long at) {
        accno.clear();
        chromat.clear();
        trimStart = trimEnd = 0;
        templ.clear();
        library.clear();
        direction.clear();
        bases.clear();
        quals.clear();
        offset = at;
    }
};

// Case-insensitive keyword at the start of the line; returns the text after it.
const char* keyword(const char* line, const char* word) {
    // A prefix match: the rest of the line is returned so callers can test and parse in one step,
    // and null on a mismatch.
    size_t n = strlen(word);
    return strncasecmp(line, word, n) == 0 ? line + n : nullptr;
}

// Skips leading blanks and returns the following run of non-blanks; empty when the text holds
// none.
std::string firstWord(const char* p) {
    while (*p && isspace((unsigned char)*p)) p++;
    const char* e = p;
    while (*e && !isspace((unsigned char)*e)) e++;
    return std::string(p, e);
}

void invalidFormat() {
    fprintf(stderr, "Error:  Invalid PHD file format.\n");
    doExit(-1);
}

// A record without a name ends the program. The description adds template, library and dir only
// when all three are known, trim only when one was read, and scf= only when the trace file exists,
// e.g. "r1 trim=5-96 phd=/d/r1.phd:::2048".
void _addseq(const PHDRecord& r, const char* path, const std::string& resolved, void* sc) {
    if (r.accno.empty()) {
        fprintf(stderr, "Error:  Invalid PHD file format:  %s\n", path);
        doExit(-1);
    }
    std::string desc = r.accno;
    if (!r.templ.empty() && !r.library.empty() && !r.direction.empty())
        desc += " template=" + r.templ + " library=" + r.library + " dir=" + r.direction;
    char num[64];
    if (r.trimStart != 0) {
        snprintf(num, sizeof num, " trim=%d-%d", r.trimStart, r.trimEnd);
        desc += num;
    }
    desc += " phd=" + resolved;
    if (r.offset > 0) {
        snprintf(num, sizeof num, ":::%lld", r.offset);
        desc += num;
    }
    if (!r.chromat.empty()) {
        std::string dir = pathDirectory(resolved);
        // The trace file is looked for in a chromat_dir beside the directory that holds the PHD
        // file.
        std::string candidate = dir + "/../chromat_dir/" + r.chromat;
        if (fileExist(candidate.c_str())) desc += " scf=" + resolvedPath(candidate.c_str());
    }
    void* s = seqNew();
    seqSetAccno(s, r.accno.c_str());
    seqSetDescription(s, desc.c_str());
    seqSetSequence(s, r.bases.data(), (int)r.bases.size());
    seqSetScores(s, r.quals.data(), (int)r.quals.size());
    scAddSeq(sc, s);
}

}  // namespace

int readPHDFile(FILE* fp, const char* path, void* sc, void* include, void* exclude) {
    static PHDRecord rec;
    static LineReader reader;

    std::string resolved = resolvedPath(path);
    // Records with no bases are dropped without a message; the tables are looked up by the
    // record's name.
    auto complete = [&]() {
        if (rec.bases.empty()) return;
        if (include && !inthashExists(include, rec.accno.c_str())) return;
        if (exclude && inthashExists(exclude, rec.accno.c_str())) return;
        _addseq(rec, path, resolved, sc);
    };

    rec.reset(0);
    // Block states are tested before the outer ones, so a line inside a comment, DNA or WR block
    // is never taken as a sequence keyword; WR{ is seen only outside a sequence.
    bool inSeq = false, inComment = false, inDNA = false, inWR = false;
    WRKind kind = WR_NONE;
    long long pos = 0;
    char* line;
    size_t n;
    const char* p;
    reader.reset(fp);
    while (reader.next(line, n)) {
        // Start of the current line, kept as the record's offset when this line opens a record.
        long long at = pos;
        pos += (long long)n;
        if (inComment) {
            if (keyword(line, "END_COMMENT")) {
                inComment = false;
            } else if ((p = keyword(line, "CHROMAT_FILE:"))) {
                rec.chromat = firstWord(p);
            } else if ((p = keyword(line, "TRACE_ARRAY_MAX_INDEX:"))) {
                // the trace length plays no part in the output
            } else if ((p = keyword(line, "TRIM:"))) {
                int a, b;
                // INT_MAX has no 1-based successor: no read is that long.
                if (sscanf(p, "%d %d", &a, &b) != 2 || a == INT_MAX || b == INT_MAX) invalidFormat();
                // For example TRIM: 4 95 becomes trim=5-96.
                rec.trimStart = a + 1;  // 0-based positions become 1-based
                rec.trimEnd = b + 1;
            }
        } else if (inDNA) {
            if (keyword(line, "END_DNA")) {
                inDNA = false;
            } else if (isalpha((unsigned char)line[0])) {
                char base;
                int qual, tracePos;
                if (sscanf(line, "%c %d %d", &base, &qual, &tracePos) != 3) invalidFormat();
                // Case marks quality: a base of quality 20 is stored as 'A', one of quality 19 as
                // 'a'.
                rec.bases.push_back(qual >= 20 ? (char)toupper((unsigned char)base)
                                               : (char)tolower((unsigned char)base));
                rec.quals.push_back((unsigned char)qual);
            }
        } else if (inWR) {
            if (line[0] == '}') {
                inWR = false;
                kind = WR_NONE;
            } else if (keyword(line, "template")) {
                kind = WR_TEMPLATE;
            } else if (keyword(line, "primer")) {
                kind = WR_PRIMER;
            } else if (kind == WR_TEMPLATE && (p = keyword(line, "name:"))) {
                rec.templ = firstWord(p);
            } else if (kind == WR_TEMPLATE && (p = keyword(line, "lib:"))) {
                rec.library = firstWord(p);
            } else if (kind == WR_PRIMER && (p = keyword(line, "type:"))) {
                while (*p == ' ' || *p == '\t') p++;
                if (keyword(p, "univ fwd"))
                    rec.direction = "fwd";
                else if (keyword(p, "univ rev"))
                    rec.direction = "rev";
            }
        } else if (inSeq) {
            if (keyword(line, "END_SEQUENCE"))
                inSeq = false;
            else if (keyword(line, "BEGIN_COMMENT"))
                inComment = true;
            else if (keyword(line, "BEGIN_DNA"))
                inDNA = true;
        } else if ((p = keyword(line, "BEGIN_SEQUENCE"))) {
            // The previous record is finished before the reset clears it.
            complete();
            rec.reset(at);
            rec.accno = firstWord(p);
            inSeq = true;
        } else if (keyword(line, "WR{")) {
            inWR = true;
        }
    }
    // Finishes the last record, which has no following BEGIN_SEQUENCE.
    complete();
    return 1;
}
