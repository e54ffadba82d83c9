// Alignment rows made from reads with flowgrams and qualities: each cell's
// flow, signal and quality, the quality of gap cells, and the expected
// quality and carry-forward score of each homopolymer group.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Alignment.h"
#include "ChordWorldSupport.h"
#include "SeqCacheTestSupport.h"
#include "SeqUtil.h"

namespace {

using chordworld::World;

const int NUM_FLOWS = 240;
const char* const FLOW_ORDER = "TACG";
const std::string KEY = "TCAG";  // clipped off every read

// A read as the sequencer would report it: the flow of every base (1-based,
// homopolymers in one flow), signals of run length x 100 with a small
// offset per flow, and a quality per base.
struct FlowRead {
    std::string name;
    std::string bases;  // with the key
    std::vector<int> flows;
    std::vector<uint16_t> signals;
    std::vector<int> quals;

    FlowRead(const std::string& readName, const std::string& trimmed) : name(readName), bases(KEY + trimmed) {
        signals.assign(NUM_FLOWS, 0);
        int f = 0;
        for (size_t i = 0; i < bases.size(); i++) {
            if (i > 0 && bases[i] == bases[i - 1]) {
                flows.push_back(flows.back());
            } else {
                if (i > 0) f++;
                while (FLOW_ORDER[f % 4] != bases[i]) f++;
                flows.push_back(f + 1);
            }
            signals[(size_t)f] += 100;
            quals.push_back(12 + (int)((i * 7) % 29));
        }
        for (int k = 0; k < NUM_FLOWS; k++) signals[(size_t)k] += signals[(size_t)k] ? (k * 37) % 23 : (k * 13) % 17;
    }
    int length() const { return (int)bases.size() - (int)KEY.size(); }
    // Values at 1-based positions of the clipped read.
    int flow(int pos) const { return flows[KEY.size() + pos - 1]; }
    int qual(int pos) const { return quals[KEY.size() + pos - 1]; }

    storetest::SffRead sff() const {
        storetest::SffRead r = storetest::sffRead(name, bases);
        for (int q : quals) r.quals.push_back((uint8_t)q);
        r.flowgram = signals;
        for (size_t i = 0; i < flows.size(); i++) r.increments.push_back((uint8_t)(flows[i] - (i ? flows[i - 1] : 0)));
        r.clipQualLeft = (uint16_t)(KEY.size() + 1);
        return r;
    }
};

// The lower of the lowest quality over pos1..pos2 and the mean quality,
// rounded half up, of the 8 bases more on each side.
int expectedQuality(const FlowRead& r, int pos1, int pos2) {
    int low = 1000;
    for (int p = pos1; p <= pos2; p++) low = std::min(low, r.qual(p));
    const int from = std::max(1, pos1 - 8), to = std::min(r.length(), pos2 + 8);
    int sum = 0;
    for (int p = from; p <= to; p++) sum += r.qual(p);
    const int n = to - from + 1;
    return std::min(low, (2 * sum + n) / (2 * n));
}

// Bases on either side, up to the first one more than a cycle away, that
// were called exactly one cycle from pos: the larger count.
int carryForward(const FlowRead& r, int pos) {
    int counts[2] = {0, 0};
    for (int dir = 0; dir < 2; dir++)
        for (int p = pos + (dir ? 1 : -1); p >= 1 && p <= r.length(); p += dir ? 1 : -1) {
            const int d = std::abs(r.flow(p) - r.flow(pos));
            if (d > 4) break;
            if (d == 4) counts[dir]++;
        }
    return std::max(counts[0], counts[1]);
}

// A reference with homopolymers and three reads over it: one forward with
// a substitution, one forward with a base missing at column 25, one
// reverse.
const std::string REF = "GATTACAGGCTTTCGATCCAAGTTGCAGCATCGAATTCCGGATCGTAACCTGGAAGCTCA";

struct Placed {
    FlowRead read;
    int offset;           // chord column of the first aligned character
    std::string aligned;  // one character per column, '-' for a gap
    bool reverse;
};

std::vector<Placed> placedReads() {
    // GG read as GT: a group over two flows, whose T is followed one cycle
    // later by three more.
    std::string mixed = REF.substr(4, 40);
    mixed[8 - 4] = 'T';
    std::string withGap = REF.substr(5, 40);
    withGap[25 - 5] = '-';
    std::string gapless;
    for (char c : withGap)
        if (c != '-') gapless += c;
    return {
        {FlowRead("fwd", mixed), 4, mixed, false},
        {FlowRead("gap", gapless), 5, withGap, false},
        {FlowRead("rev", SeqUtil::reverseComplement(REF.substr(21, 37))), 21, REF.substr(21, 37), true},
    };
}

struct Project {
    World w;
    std::vector<Placed> reads;
    int firstRead;

    explicit Project(const std::vector<Placed>& placed) : w(chordworld::MAPPING), reads(placed) {
        w.addRef("ref", REF);
        std::vector<storetest::SffRead> sff;
        for (const Placed& p : reads) sff.push_back(p.read.sff());
        firstRead = w.addSffFile(sff, NUM_FLOWS);
        w.finish();
        for (size_t i = 0; i < reads.size(); i++) {
            const Placed& p = reads[i];
            const int n = p.read.length();
            EXPECT_TRUE(p.reverse ? w.place(0, p.offset, firstRead + (int)i, n, 1, p.aligned)
                                  : w.place(0, p.offset, firstRead + (int)i, 1, n, p.aligned))
                << p.read.name;
        }
    }
};

int rowOf(const Alignment& a, int seqId) {
    for (int i = 0; i < a.numRows; i++)
        if (a.rows[i].seqId == seqId) return i;
    return -1;
}

// Each read's cells carry its own flow, signal and quality for the base's
// position, whatever the strand; a gap between two bases takes the mean of
// their qualities.
TEST(AlignmentReadsTest, CellsFromFlowgramsAndQualities) {
    Project p(placedReads());
    Alignment a;
    a.set(p.w.matrix, p.w.chord(0), true, 2);
    for (size_t i = 0; i < p.reads.size(); i++) {
        const Placed& pl = p.reads[i];
        const FlowRead& r = pl.read;
        SCOPED_TRACE(r.name);
        const int row = rowOf(a, p.firstRead + (int)i);
        ASSERT_GE(row, 0);
        EXPECT_TRUE(a.rows[row].hasFlowgram);
        EXPECT_TRUE(a.rows[row].hasQuality);
        ASSERT_EQ(pl.offset, a.rows[row].startCol);
        ASSERT_EQ(pl.offset + (int)pl.aligned.size(), a.rows[row].endCol);
        int done = 0, prevQual = -1;
        for (size_t k = 0; k < pl.aligned.size(); k++) {
            SCOPED_TRACE(k);
            const AlignCell& cell = a.cells[row][pl.offset + (int)k];
            ASSERT_EQ(pl.aligned[k], cell.base);
            if (cell.base == '-') {
                // Between two bases: the mean of their qualities.
                const int pos = pl.reverse ? r.length() - done : done + 1;
                EXPECT_EQ((prevQual + r.qual(pos)) / 2, cell.quality());
                continue;
            }
            done++;
            const int pos = pl.reverse ? r.length() - done + 1 : done;
            EXPECT_EQ(pos, cell.seqPos);
            // The head of a group the row's end cuts keeps no flow.
            const int c = pl.offset + (int)k;
            const AlignColumn& col = a.cols[c];
            const bool cutHead =
                col.nmerStartCol == c && (c == a.rows[row].startCol || col.nmerEndCol + 1 >= a.rows[row].endCol);
            EXPECT_EQ(cutHead ? 0 : r.flow(pos), cell.flowIdx);
            EXPECT_EQ(r.signals[(size_t)r.flow(pos) - 1], cell.signal);
            EXPECT_EQ(r.qual(pos), cell.quality());
            prevQual = r.qual(pos);
        }
        EXPECT_EQ(r.length(), done);
    }
}

// At the first column of every homopolymer group inside a read's row: the
// read's expected quality over the group's bases and its carry-forward
// score, at least the number of its bases in the group.
TEST(AlignmentReadsTest, GroupScores) {
    Project p(placedReads());
    Alignment a;
    a.set(p.w.matrix, p.w.chord(0), true, 2);
    int checked = 0;
    for (size_t i = 0; i < p.reads.size(); i++) {
        const Placed& pl = p.reads[i];
        const FlowRead& r = pl.read;
        SCOPED_TRACE(r.name);
        const int row = rowOf(a, p.firstRead + (int)i);
        ASSERT_GE(row, 0);
        // The read position of each column's base, 0 for a gap.
        std::vector<int> posAt(a.numCols, 0);
        int done = 0;
        for (size_t k = 0; k < pl.aligned.size(); k++)
            if (pl.aligned[k] != '-') {
                done++;
                posAt[pl.offset + k] = pl.reverse ? r.length() - done + 1 : done;
            }
        for (int h = a.rows[row].startCol + 1; h < a.rows[row].endCol; h++) {
            const AlignColumn& col = a.cols[h];
            if (col.nmerStartCol != h || col.nmerEndCol + 1 >= a.rows[row].endCol || posAt[h] == 0) continue;
            SCOPED_TRACE(h);
            int first = posAt[h], last = first, n = 0;
            for (int c = h; c <= col.nmerEndCol; c++)
                if (posAt[c]) {
                    last = posAt[c];
                    n++;
                }
            const int lo = std::min(first, last), hi = std::max(first, last);
            const AlignCell& head = a.cells[row][h];
            EXPECT_EQ(expectedQuality(r, lo, hi), head.expQuality());
            EXPECT_EQ(std::max({n, carryForward(r, lo), carryForward(r, hi)}), (int)head.cafieScore);
            checked++;
        }
    }
    EXPECT_GT(checked, 40);
}

// A flow index outside the flowgram is reported with the read's name
// before the run ends.
TEST(AlignmentReadsDeathTest, FlowOutsideTheFlowgram) {
    const struct {
        const char* name;
        bool atStart;  // flow 0 for the first bases, else past the last flow
    } cases[] = {{"flow index 0", true}, {"past the flowgram", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Placed> placed = placedReads();
        placed.erase(placed.begin() + 1, placed.end());
        FlowRead& r = placed[0].read;
        r.name = "broken";
        if (c.atStart)
            for (size_t k = 0; k <= KEY.size(); k++) r.flows[k] = 0;
        else
            r.flows.back() = NUM_FLOWS + 1;
        Project p(placed);
        Alignment a;
        EXPECT_EXIT(a.set(p.w.matrix, p.w.chord(0), true, 2), testing::ExitedWithCode(255),
                    testing::AllOf(testing::HasSubstr("Error reading read: broken\n"),
                                   testing::HasSubstr("x >= 0 && x < (int)flowgram.size()")));
    }
}

}  // namespace
