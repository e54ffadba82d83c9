/*
 * Converts raw sequence text into upper-case bases through two lookup tables and records runs of
 * upper-case input. It also offers small helpers: whole reads from a file descriptor, accession
 * lengths, annotation records and leading numbers. initMask must fill the tables before
 * convertBases reads them.
 */
#include "SeqText.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "Util.h"

namespace SeqText {

char convertChar[256];
int char2mask[256];

void initMask() {
    static bool done = false;
    if (done) return;
    for (int c = 0; c < 256; c++) {
        bool upper = c >= 'A' && c <= 'Z';
        bool lower = c >= 'a' && c <= 'z';
        // 1 marks upper case, 0 lower case and 2 anything else; only 1 and 0 start or end runs.
        char2mask[c] = upper ? 1 : lower ? 0 : 2;
        if (!upper && !lower) {
            convertChar[c] = DROP;
            continue;
        }
        char u = (char)(upper ? c : c - 'a' + 'A');
        // Letters other than A, C, G and T, in either case, become N.
        convertChar[c] = (u == 'A' || u == 'C' || u == 'G' || u == 'T') ? u : 'N';
    }
    done = true;
}

void convertBases(const char* text, int n, stringbuffer& out, std::vector<std::pair<int, int> >* runs,
                  bool& inRun) {
    for (int i = 0; i < n; i++) {
        unsigned char c = (unsigned char)text[i];
        char b = convertChar[c];
        if (b == DROP) continue;
        if (runs) {
            int mask = char2mask[c];
            // Runs hold 1-based positions in out, and inRun carries over between calls so a run
            // can span chunks; for example "acGTa" gives the run (3, 4).
            if (mask == 1 && !inRun) {
                runs->push_back(std::make_pair(out.getLen() + 1, 0));
                inRun = true;
            } else if (mask == 0 && inRun) {
                runs->back().second = out.getLen();
                inRun = false;
            }
        }
        out.append(b);
    }
}

void closeRuns(const stringbuffer& out, std::vector<std::pair<int, int> >* runs, bool& inRun) {
    // Ends a run still open at the end of input at the last base written.
    if (runs && inRun) runs->back().second = out.getLen();
    inRun = false;
}

bool preadFully(int fd, unsigned char* buf, uint64_t n, uint64_t offset) {
    uint64_t got = 0;
    while (got < n) {
        ssize_t r = pread(fd, buf + got, (size_t)(n - got), (off_t)(offset + got));
        if (r < 0 && errno == EINTR) continue;
        // Zero bytes means end of file came before n bytes arrived, which also fails.
        if (r <= 0) return false;
        got += (uint64_t)r;
    }
    return true;
}

int accessionLength(const char* line, int length) {
    // Index 0 is skipped, for example the header's marker: ">ab cd" with length 6 stops at 3 and
    // gives 2.
    int i = 1;
    while (i < length && !isspace((unsigned char)line[i])) i++;
    return length > 0 ? i - 1 : 0;
}

void resetAnnot(SeqAnnot& annot) {
    annot.trimLeft = -2;
    annot.trimRight = -2;
    annot.phd.clear();
    annot.scf.clear();
    annot.library.clear();
    annot.templateName.clear();
    annot.scfpoints = -2;
    annot.dir = (char)0xFF;
}

void chkVal(const stringbuffer& name, const stringbuffer& value, const char* accno, const std::string& path) {
    if (value.getLen() == 0)
        warn("Warning: Invalid %s annotation for accno '%s' in file: %s\n", name.getText(), accno ? accno : "",
             path.c_str());
}

void printAnnot(const SeqAnnot& annot, const char* accno) {
    printf("Seq: [%s]\n", accno ? accno : "");
    printf("\t trim: [%d..%d] \n", annot.trimLeft, annot.trimRight);
    printf("\t phd: [%s] \n", annot.phd.c_str());
    printf("\t scf: [%s] \n", annot.scf.c_str());
    printf("\t scfpoints: [%d] \n", annot.scfpoints);
    printf("\t template: [%s] \n", annot.templateName.c_str());
    printf("\t library: [%s] \n", annot.library.c_str());
    printf("\t dir: [%d] \n", annot.dir);
}

int leadingNumber(const char* text) {
    int v = 0;
    // Stops at the first non-digit, so text not starting with a digit gives 0.
    for (; *text >= '0' && *text <= '9'; text++) {
        if (v > 200000000) break;  // larger values would overflow; no clip point is this big
        v = v * 10 + (*text - '0');
    }
    return v;
}

}  // namespace SeqText
