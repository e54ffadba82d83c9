// An assembly chord graph of eight 40-column reference chords with reads
// crossing chord ends, for the chord printers and the debug prompt.
#pragma once

#include <string>

#include "ChordWorldSupport.h"

namespace chordgraph {

inline std::string bases(int n, unsigned seed) {
    std::string s;
    for (int i = 0; i < n; i++) {
        seed = seed * 1103515245u + 12345u;
        s += "ACGT"[(seed >> 16) & 3];
    }
    return s;
}

struct Graph {
    chordworld::World w;
    std::string ref[8];
    int x = -1, y = -1, z = -1, v = -1;

    Graph() : w(chordworld::ASSEMBLY) {
        for (int i = 0; i < 8; i++) {
            ref[i] = bases(40, 11 + i);
            w.addRef("chr" + std::to_string(i), ref[i]);
        }
        // x runs forward from chord 0 through chord 1 into chord 2.
        const std::string x0 = ref[0].substr(30), x1 = ref[1], x2 = ref[2].substr(0, 10);
        // y runs reverse: chord 1 columns 0..9 hold its positions 10..1,
        // chord 0 columns 35..39 its positions 15..11.
        const std::string y1 = ref[1].substr(0, 10), y0 = ref[0].substr(35);
        // z lies inside chord 1 with a mismatch and a lost base.
        std::string z1 = ref[1].substr(5, 20);
        z1[4] = z1[4] == 'A' ? 'C' : 'A';
        z1[10] = '-';
        std::string z1bases = z1;
        z1bases.erase(10, 1);
        const std::string v7 = ref[7].substr(2, 30);

        x = w.addRead("readX", x0 + x1 + x2);
        y = w.addRead("readY", chordworld::readBases(y0 + y1, true));
        z = w.addRead("readZ", z1bases);
        v = w.addRead("readV", v7);
        w.finish();

        // A space column in chord 2.
        w.chord(2)->addColumns(20, chordworld::sb("G"));
        w.chord(1)->setContigId(12);
        place(0, 30, x, 1, 10, x0);
        place(1, 0, x, 11, 50, x1);
        place(2, 0, x, 51, 60, x2);
        place(1, 0, y, 10, 1, y1);
        place(0, 35, y, 15, 11, y0);
        place(1, 5, z, 1, 19, z1);
        place(7, 2, v, 1, 30, v7);
    }

    void place(int chordId, int offset, int seqId, int from, int to, const std::string& text) {
        if (!w.place(chordId, offset, seqId, from, to, text)) ADD_FAILURE() << "piece not placed: " << seqId;
    }
};

}  // namespace chordgraph
