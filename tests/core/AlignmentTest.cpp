// Alignment construction, homopolymer groups, duplicates and printing.
#include <gtest/gtest.h>

#include "AlignmentFixture.h"

using namespace alignfix;

TEST(AlignmentScratch, Show) {
    Graph g;
    Alignment a;
    std::vector<ChordRegion> regs = {ChordRegion(0, 0, 42, true)};
    a.set(g.w.matrix, regs, true, 0);
    printf("%s", capture([&](FILE* fp) { a.print(fp, -1, -1, 100, -2); }).c_str());
    printf("%s", dumpState(a).c_str());
    regs = {ChordRegion(0, 0, 42), ChordRegion(1, 0, 40)};
    a.set(g.w.matrix, regs, true, 1);
    printf("%s", capture([&](FILE* fp) { a.print(fp, -1, -1, 100, -2); }).c_str());
    g.w.ctx->maxAlignmentDepth = 1;
    a.set(g.w.matrix, g.w.chord(0), true, 0);
    printf("%s", capture([&](FILE* fp) { a.print(fp, -1, -1, 100, -2); }).c_str());
}
