// One small chord graph shared by the alignment tests, and text dumps of an
// alignment's state for golden files.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "Alignment.h"
#include "ChordWorldSupport.h"
#include "TestSupport.h"

namespace alignfix {

// Reference of chord 0. Two space columns are added to the chord: a T after
// the TTT at 11..13 (column 14) and a lone T at column 21.
const char* const REF1 = "GATTACAAAGCTTTCGGATCCAAGTTTGCAGGCATCGAAT";
const char* const REF2 = "TTGACCATGCAGTACGGATTCAGCATGCCAGTAGCATGAC";

// Chord 0's columns with both inserted T's.
inline std::string chord0Columns() {
    std::string r = REF1;
    return r.substr(0, 14) + "T" + r.substr(14, 6) + "T" + r.substr(20);
}

// The common read text over chord 0: the AAA at 6..8 lost one base, and
// column 30 reads A instead of C.
inline std::string readColumns() {
    std::string r = chord0Columns();
    r[8] = '-';
    r[30] = 'A';
    return r;
}

struct Graph {
    chordworld::World w;
    int ref1 = -1, ref2 = -1;
    int r1 = -1, r2 = -1, r3 = -1, r4 = -1, r5 = -1;

    explicit Graph(chordworld::Kind kind = chordworld::ASSEMBLY) : w(kind) {
        using chordworld::readBases;
        ref1 = w.addRef("ref1", REF1);
        ref2 = w.addRef("ref2", REF2);
        const std::string R = readColumns();
        std::string t4 = chord0Columns().substr(12);
        t4[21 - 12] = '-';
        const std::string t5a = R.substr(25, 10);
        const std::string t5b = std::string(REF2).substr(0, 10);
        r1 = w.addRead("read1", readBases(R.substr(2, 32), false));
        r2 = w.addRead("read2", readBases(R.substr(5), true));
        r3 = w.addRead("read3", readBases(R.substr(2, 26), false));
        r4 = w.addRead("read4", readBases(t4, false));
        r5 = w.addRead("read5", t5a + t5b);
        w.finish();

        Chord* c0 = w.chord(0);
        c0->addColumns(14, chordworld::sb("T"));
        c0->addColumns(21, chordworld::sb("T"));
        place(0, 2, r1, 1, 31, R.substr(2, 32));
        place(0, 5, r2, 36, 1, R.substr(5));
        place(0, 2, r3, 1, 25, R.substr(2, 26));
        place(0, 12, r4, 1, 29, t4);
        place(0, 25, r5, 1, 10, t5a);
        place(1, 0, r5, 11, 20, t5b);
    }

    void place(int chordId, int offset, int seqId, int from, int to, const std::string& text) {
        if (!w.place(chordId, offset, seqId, from, to, text)) ADD_FAILURE() << "piece not placed: " << seqId;
    }
};

// Everything `fn` prints to a FILE, as text.
template <class Fn>
std::string capture(Fn fn) {
    FILE* fp = tmpfile();
    fn(fp);
    fflush(fp);
    std::string out;
    rewind(fp);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0) out.append(buf, n);
    fclose(fp);
    return out;
}

// Rows, then columns with their groups and the reference's codes.
inline std::string dumpState(const Alignment& a) {
    std::string s;
    char line[256];
    for (int i = 0; i < a.numRows; i++) {
        const AlignRow& r = a.rows[i];
        snprintf(line, sizeof line, "row %d seq %d cols %d..%d pos %d..%d %c ext %d/%d dup %d x%d\n", i, r.seqId,
                 r.startCol, r.endCol, r.seqStart, r.seqEnd, r.isReverse ? '-' : '+', r.leftExt, r.rightExt, r.dupIdx,
                 r.dupCount);
        s += line;
    }
    for (int c = 0; c < a.numCols; c++) {
        const AlignColumn& col = a.cols[c];
        snprintf(line, sizeof line, "col %2d %c/%c depth %d unique %d group %d..%d", c, col.chordBase, col.consBase,
                 col.depth, col.uniqueDepth, col.nmerStartCol, col.nmerEndCol);
        s += line;
        if (col.nmerStartCol == c) {
            snprintf(line, sizeof line, " lens %d/%d", col.consNmerLen, col.refNmerLen);
            s += line;
            if (a.hasRefRow() && a.rows[0].startCol <= c && c < a.rows[0].endCol) {
                snprintf(line, sizeof line, " snp %d", a.cells[0][c].snpMode());
                s += line;
            }
        }
        s += "\n";
    }
    return s;
}

inline std::string goldenPath(const std::string& name) {
    return testsupport::sourcePath("tests/core/golden/" + name);
}

// ALIGN_UPDATE_GOLDEN=1 rewrites the files (review the diff by hand).
inline void expectGolden(const std::string& name, const std::string& text) {
    if (getenv("ALIGN_UPDATE_GOLDEN")) testsupport::writeFile(goldenPath(name), text);
    EXPECT_EQ(text, testsupport::readFile(goldenPath(name))) << name;
}

}  // namespace alignfix
