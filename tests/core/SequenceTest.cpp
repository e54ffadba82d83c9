/*
 * Exercises Sequence, the record for one read: its stored bases, trim bounds, quality scores, flow
 * numbers and flowgram. The helpers fill a Sequence from a ReadSpec and read back the trimmed
 * text, the full stored text and the qualities. The tests check reset by clear, flipping to the
 * reverse complement, homopolymer run queries, substrings, quality averages, array reuse, cafie
 * scores and flowgram lookups. Failed assertions inside Sequence end the process with code 255 and
 * print the failing condition, which the death tests match.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Sequence.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// One read to load: trimStart and trimEnd are 0-based inclusive bounds into bases, and an empty
// vector means that array is left unset.
struct ReadSpec {
    std::string bases;
    int trimStart;
    int trimEnd;
    std::vector<uint8_t> quals;
    std::vector<uint16_t> flows;
    std::vector<uint16_t> flowgram;
};

// The trim fields and length are written directly rather than through a setter. The optional
// arrays are passed only when non-empty, so a test can build a read with no qualities, no flows or
// no flowgram.
void fill(Sequence& s, const ReadSpec& r) {
    s.setSequence(r.bases);
    s.trimStart = r.trimStart;
    s.trimEnd = r.trimEnd;
    // Inclusive bounds, so {1, 6} gives a trimmed read of 6 bases.
    s.length = r.trimEnd - r.trimStart + 1;
    if (!r.quals.empty()) s.setQualityScores((int)r.quals.size(), r.quals.data());
    if (!r.flows.empty()) s.setFlowIndex((int)r.flows.size(), r.flows.data());
    if (!r.flowgram.empty()) s.setFlowgram((int)r.flowgram.size(), r.flowgram.data());
}

// Positions are 1-based over the trimmed read, so this spans exactly the trim window; "TAAACGGT"
// trimmed 1..6 gives "AAACGG".
std::string trimmed(const Sequence& s) {
    stringbuffer out;
    s.getSubstring(out, 1, s.getLength());
    return std::string(out.getText(), out.getLen());
}

// Reads from offset 0 of the stored bases, clipped ends included, to show what flip did to every
// base.
std::string stored(const Sequence& s) {
    stringbuffer out;
    s.bases.getSequence(out, 0, s.bases.getLength());
    return std::string(out.getText(), out.getLen());
}

std::vector<uint8_t> quals(const Sequence& s) {
    return std::vector<uint8_t>(s.qualityScores, s.qualityScores + s.numQualityScores);
}

// A new read has id -2, no annotation, is not flipped and has accno capacity 128. After filling,
// annotating and flipping, clear brings back those values. It keeps the quality array and the
// SeqAnnot object but resets that object's fields.
TEST(SequenceTest, NewAndCleared) {
    Sequence s;
    EXPECT_EQ(s.getId(), -2);
    EXPECT_EQ(s.getLength(), 0);
    EXPECT_EQ(s.seqAnnot, nullptr);
    EXPECT_FALSE(s.flipped);
    EXPECT_EQ(s.accno.getCapacity(), 128);

    s.id = 7;
    s.accno.append("r1", 2);
    fill(s, {"ACGTACGT", 1, 6, {30, 30, 30, 30, 30, 30, 30, 30}, {1, 2, 3, 4, 5, 6, 7, 8}, {100, 100}});
    SeqAnnot a;
    a.trimLeft = 3;
    a.trimRight = 9;
    a.library = "lib";
    a.dir = 'F';
    s.setSeqAnnot(a);
    EXPECT_EQ(s.seqAnnot->library, "lib");
    s.flip();
    // Saved so the test can check that clear reuses this array instead of freeing it.
    uint8_t* qualArray = s.qualityScores;

    s.clear();
    EXPECT_EQ(s.getId(), -2);
    EXPECT_EQ(s.accno.getLen(), 0);
    EXPECT_EQ(s.getLength(), 0);
    EXPECT_EQ(s.trimStart, 0);
    EXPECT_EQ(s.trimEnd, 0);
    EXPECT_EQ(s.bases.getLength(), 0);
    EXPECT_EQ(s.numQualityScores, 0);
    EXPECT_TRUE(s.flowIndex.empty());
    EXPECT_TRUE(s.flowgram.empty());
    EXPECT_FALSE(s.flipped);
    EXPECT_EQ(s.qualityScores, qualArray);  // kept for the next fill
    // ASSERT rather than EXPECT, so the dereferences below never touch a null pointer.
    ASSERT_NE(s.seqAnnot, nullptr);
    EXPECT_EQ(s.seqAnnot->trimLeft, 0);
    EXPECT_EQ(s.seqAnnot->library, "");
    EXPECT_EQ(s.seqAnnot->dir, 0);
}

// Trim bounds are mirrored across the stored length. For 5 bases with 1..3, the new start is
// 5-1-3=1 and the new end is 5-1-1=3; bounds 0..1 become 3..4. Qualities are reversed. Flow
// numbers are reversed only when a flowgram is set. The IUB case expects R and Y to come out as
// '*'.
TEST(SequenceTest, Flip) {
    const struct {
        const char* name;
        ReadSpec in;
        std::string bases;
        int trimStart, trimEnd;
        std::vector<uint8_t> quals;
        std::vector<uint16_t> flows;
    } cases[] = {
        {"with flowgram",
         {"ACGTT", 1, 3, {10, 20, 30, 40, 50}, {1, 2, 3, 4, 4}, {100, 90, 80, 70}},
         "AACGT", 1, 3, {50, 40, 30, 20, 10}, {4, 4, 3, 2, 1}},
        {"no flowgram: flow numbers stay",
         {"ACGTT", 0, 1, {10, 20, 30, 40, 50}, {1, 2, 3, 4, 4}, {}},
         "AACGT", 3, 4, {50, 40, 30, 20, 10}, {1, 2, 3, 4, 4}},
        {"no qualities, IUB letters", {"ACRYTTGCAN", 2, 8, {}, {}, {}}, "NTGCAA**GT", 1, 7, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sequence s;
        fill(s, c.in);
        int length = s.getLength();
        s.flip();
        EXPECT_TRUE(s.flipped);
        EXPECT_EQ(stored(s), c.bases);
        EXPECT_EQ(s.trimStart, c.trimStart);
        EXPECT_EQ(s.trimEnd, c.trimEnd);
        EXPECT_EQ(s.getLength(), length);
        EXPECT_EQ(quals(s), c.quals);
        EXPECT_EQ(s.flowIndex, c.flows);
        // The flowgram itself is never reordered, even when the flow numbers are.
        EXPECT_EQ(s.flowgram, c.in.flowgram);
        // A second flip does nothing.
        s.flip();
        EXPECT_EQ(stored(s), c.bases);
        EXPECT_EQ(s.trimStart, c.trimStart);
    }
    // After clear the read can be flipped again.
    Sequence s;
    // Flipping again after clear gives "GGTT", so clear also resets the flipped flag that blocks a
    // second flip.
    fill(s, {"AACC", 0, 3, {}, {}, {}});
    s.flip();
    s.clear();
    fill(s, {"AACC", 0, 3, {}, {}, {}});
    s.flip();
    EXPECT_EQ(stored(s), "GGTT");
}

// rev is the reverse complement of fwd, so each flip must yield the other string. Each thread owns
// its Sequence and writes only its own slot of bad, so the threads share no writable state.
TEST(SequenceTest, FlipOnWorkerThreads) {
    // Each thread flips with its own scratch buffer.
    const std::string fwd = "ACGTTGCAAGGCTTACGATCGA";
    const std::string rev = "TCGATCGTAAGCCTTGCAACGT";
    std::vector<int> bad(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&, t] {
            Sequence s;
            for (int i = 0; i < 500; i++) {
                s.clear();
                std::string text = t % 2 ? rev : fwd;
                s.setSequence(text);
                // Set by hand because fill is not used here; trimStart stays 0 after clear.
                s.trimEnd = (int)text.size() - 1;
                s.length = (int)text.size();
                s.flip();
                if (stored(s) != (t % 2 ? fwd : rev)) bad[t]++;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad, std::vector<int>(4, 0));
}

// The trimmed read AAACGG has the runs AAA at 1..3, C at 4 and GG at 5..6. getNmerSize returns the
// run length, and getNmerStartPos with 0 or 1 returns the run's first or last position.
TEST(SequenceTest, RunQueries) {
    Sequence s;
    fill(s, {"TAAACGGT", 1, 6, {}, {}, {}});  // trimmed AAACGG
    ASSERT_EQ(trimmed(s), "AAACGG");
    const struct {
        int pos, size, start0, start1;
    } runs[] = {{1, 3, 1, 3}, {2, 3, 1, 3}, {3, 3, 1, 3}, {4, 1, 4, 4}, {5, 2, 5, 6}, {6, 2, 5, 6}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.pos);
        EXPECT_EQ(s.getNmerSize(r.pos), r.size);
        EXPECT_EQ(s.getNmerStartPos(r.pos, 0), r.start0);
        EXPECT_EQ(s.getNmerStartPos(r.pos, 1), r.start1);
    }
    // The pair is the last position of the first run (AAA ends at 3) and the first position of the
    // last run (GG starts at 5). isEndNmerBase is true only inside those two runs, so the C at 4
    // is false.
    EXPECT_EQ(s.getEndNmerBases(), std::make_pair(3, 5));
    EXPECT_FALSE(s.isEndNmerBase(4));
    EXPECT_TRUE(s.isEndNmerBase(5));
    EXPECT_TRUE(s.isEndNmerBase(1));

    Sequence one;
    fill(one, {"AAAA", 0, 3, {}, {}, {}});
    EXPECT_EQ(one.getEndNmerBases(), std::make_pair(4, 4));
    // Asked through isEndNmerBase first, the last-run scan runs to position 1.
    Sequence one2;
    fill(one2, {"AAAA", 0, 3, {}, {}, {}});
    EXPECT_TRUE(one2.isEndNmerBase(2));
    EXPECT_EQ(one2.getEndNmerBases(), std::make_pair(4, 1));

    // With flows the end runs are the bases of the first and last flow.
    Sequence f;
    // Flow 1 covers bases 1 and 2 and flow 4 covers bases 5 and 6, so only those four are end-run
    // bases.
    fill(f, {"AACGTT", 0, 5, {}, {1, 1, 2, 3, 4, 4}, {100, 100, 100, 100}});
    const bool ends[] = {true, true, false, false, true, true};
    for (int p = 1; p <= 6; p++) EXPECT_EQ(f.isEndNmerBase(p), ends[p - 1]) << p;

    // Position 7 lies past a trimmed length of 6, and position 0 lies below the 1-based range.
    EXPECT_EXIT(s.getNmerSize(7), ExitedWithCode(255), HasSubstr("Assertion:  pos >= 1 && pos <= getLength()\n"));
    EXPECT_EXIT(s.getNmerStartPos(0, 0), ExitedWithCode(255), HasSubstr("pos >= 1 && pos <= getLength()"));
}

// Trimmed read ACGTAC; positions 2..3 are "CG". The "xy" prefix stays, showing that getSubstring
// appends to the buffer.
TEST(SequenceTest, Substring) {
    Sequence s;
    fill(s, {"GGACGTACC", 2, 7, {}, {}, {}});  // trimmed ACGTAC
    stringbuffer out;
    out.append("xy", 2);
    s.getSubstring(out, 2, 3);
    EXPECT_EQ(std::string(out.getText(), out.getLen()), "xyCG");
    // A start of 0, an end past the length of 6, and a start after the end are each rejected.
    const int bad[][2] = {{0, 2}, {2, 7}, {4, 3}};
    for (const auto& b : bad)
        EXPECT_EXIT(s.getSubstring(out, b[0], b[1]), ExitedWithCode(255), HasSubstr("startPos <= endPos"));
}

// With no qualities stored, both averages return 18.
TEST(SequenceTest, QualityScores) {
    Sequence none;
    fill(none, {"ACGT", 0, 3, {}, {}, {}});
    EXPECT_EQ(none.getAvgQualityScore(2), 18);
    EXPECT_EQ(none.getExpQualityScore(1, 4), 18);

    Sequence one;
    fill(one, {"A", 0, 0, {30}, {}, {}});
    EXPECT_EQ(one.getExpQualityScore(1, 1), 30);  // mean 31, run minimum 30
    EXPECT_EQ(one.getAvgQualityScore(1), 30);

    // Stored qualities 5 | 40 40 0 40 40 | 7: trimmed read of 5.
    Sequence zero;
    fill(zero, {"GACGTAC", 1, 5, {5, 40, 40, 0, 40, 40, 7}, {}, {}});
    // Raw positions index the whole stored array, clipped scores included: position 1 is 5 and
    // position 7 is 7.
    EXPECT_EQ(zero.getRawQualityScore(1), 5);
    EXPECT_EQ(zero.getRawQualityScore(7), 7);
    EXPECT_EQ(zero.getExpQualityScore(1, 2), 16);  // mean 32 halved by the 0
    // The window is clipped to the trimmed read: 40+40+0+40+40 = 160, and 160/5 = 32.
    EXPECT_EQ(zero.getAvgQualityScore(1), 32);

    // Window of 17 around position 10 of 30 (qualities 1..30): mean of 2..18.
    std::vector<uint8_t> q;
    for (int i = 1; i <= 30; i++) q.push_back((uint8_t)i);
    Sequence ramp;
    fill(ramp, {std::string(30, 'A'), 0, 29, q, {}, {}});
    // The window spans 8 positions on each side: 2..18 sums to 170, and 170/17 = 10.
    EXPECT_EQ(ramp.getAvgQualityScore(10), 10);
    EXPECT_EQ(ramp.getAvgQualityScore(1), 5);      // 1..9: 45/9
    EXPECT_EQ(ramp.getAvgQualityScore(30), 26);    // 22..30: 234/9
    EXPECT_EQ(ramp.getExpQualityScore(10, 12), 10);  // mean of 2..20 is 11, run minimum 10
    EXPECT_EQ(ramp.getExpQualityScore(1, 1), 1);

    // The mean rounds half up: 518 / 17 = 30.47 is 30.
    std::vector<uint8_t> flat(17, 30);
    flat[8] = 38;
    Sequence odd;
    fill(odd, {std::string(17, 'A'), 0, 16, flat, {}, {}});
    EXPECT_EQ(odd.getExpQualityScore(9, 9), 30);

    // Only 7 scores are stored, so position 8 fails the range assertion.
    EXPECT_EXIT(zero.getRawQualityScore(8), ExitedWithCode(255),
                HasSubstr("Assertion:  pos >= 1 && pos <= numQualityScores\n"));
}

// The tests expect 100 spare slots: 200 scores give capacity 300. The 50 and 250 scores then fit
// in the same array, and 301 scores grow it to 401. The flow index likewise reserves at least
// 10+100.
TEST(SequenceTest, QualityArrayReuse) {
    Sequence s;
    std::vector<uint8_t> q200(200, 30), q50(50, 20), q250(250, 10);
    s.setQualityScores(200, q200.data());
    EXPECT_EQ(s.qualCapacity, 300);
    uint8_t* array = s.qualityScores;
    s.setQualityScores(50, q50.data());
    EXPECT_EQ(s.qualityScores, array);
    EXPECT_EQ(s.numQualityScores, 50);
    s.setQualityScores(250, q250.data());
    EXPECT_EQ(s.qualCapacity, 300);
    s.setQualityScores(301, std::vector<uint8_t>(301, 1).data());
    EXPECT_EQ(s.qualCapacity, 401);
    EXPECT_EQ(s.numQualityScores, 301);

    std::vector<uint16_t> flows(10, 1);
    s.setFlowIndex(10, flows.data());
    EXPECT_GE(s.flowIndex.capacity(), 110u);
}

// Scores are computed per trimmed base from the flow numbers, and the flow numbers of the clipped
// neighbours are also set. Consecutive flows 1,2,3,4 score 0 everywhere, and a read with no flows
// scores all zeros.
TEST(SequenceTest, CafieScores) {
    const struct {
        std::vector<uint16_t> flows;
        std::vector<int> scores;
    } cases[] = {
        {{1, 1, 2, 5, 5, 6, 9}, {2, 2, 1, 2, 2, 1, 2}},
        {{1, 2, 3, 4}, {0, 0, 0, 0}},
        {{1, 5, 9, 13, 13, 13}, {1, 1, 3, 1, 1, 1}},
        {{3, 3, 3, 7}, {1, 1, 1, 3}},
    };
    for (const auto& c : cases) {
        Sequence s;
        int n = (int)c.flows.size();
        // n+2 bases trimmed 1..n leave one clipped base at each end; the full n+2 flow numbers are
        // set just below.
        fill(s, {std::string(n + 2, 'A'), 1, n, {}, c.flows, {}});
        // The flow numbers of the two clipped bases are set too.
        std::vector<uint16_t> all = {0};
        all.insert(all.end(), c.flows.begin(), c.flows.end());
        all.push_back(60);
        s.setFlowIndex((int)all.size(), all.data());
        // The 99 placeholder is gone afterwards, so getCafieScores replaces the vector's contents.
        std::vector<int> got = {99};
        s.getCafieScores(got);
        EXPECT_EQ(got, c.scores);
        for (int p = 1; p <= n; p++) EXPECT_EQ(s.getCafieScore(p), c.scores[p - 1]) << p;
    }
    Sequence plain;
    fill(plain, {"ACGT", 0, 3, {}, {}, {}});
    std::vector<int> got;
    plain.getCafieScores(got);
    EXPECT_EQ(got, std::vector<int>(4, 0));
    EXPECT_EQ(plain.getCafieScore(2), 0);
}

// The trimmed read is ACG with flows 2, 2 and 4. Each flow number is a 1-based index into the
// flowgram, so the values are 95, 95 and 20.
TEST(SequenceTest, FlowSignal) {
    Sequence s;
    s.accno.append("read7", 5);
    fill(s, {"TACG", 1, 3, {}, {1, 2, 2, 4}, {110, 95, 180, 20}});
    EXPECT_EQ(s.getFlowSignalAtBase(1), 95);
    EXPECT_EQ(s.getFlowSignalAtBase(2), 95);
    EXPECT_EQ(s.getFlowSignalAtBase(3), 20);

    Sequence broken;
    broken.accno.append("read8", 5);
    // Flow 9 lies beyond the 4 flowgram values. The error names the read through accno before the
    // assertion text.
    fill(broken, {"TACG", 0, 3, {}, {1, 2, 3, 9}, {110, 95, 180, 20}});
    EXPECT_EXIT(broken.getFlowSignalAtBase(4), ExitedWithCode(255),
                testing::AllOf(HasSubstr("Error reading read: read8\n"),
                               HasSubstr("Assertion:  x >= 0 && x < (int)flowgram.size()\n")));
    Sequence noFlows;
    noFlows.accno.append("read9", 5);
    fill(noFlows, {"TACG", 0, 3, {}, {}, {}});
    EXPECT_EXIT(noFlows.getFlowSignalAtBase(1), ExitedWithCode(255), HasSubstr("Error reading read: read9\n"));
}

}  // namespace
