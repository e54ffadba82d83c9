// The same random edits on a chord that keeps column counters and on one
// that does not: every statistic must agree after every edit.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Chord.h"
#include "ChordTestSupport.h"

namespace {

using namespace chordtest;

// Two chords built from the same 40 random columns and space columns. Only `counted` gets column
// info arrays and counters, so its statistics come from counters while `plain` answers by walking
// nodes. Each edit draws its random choices once from the shared generator and applies them to
// both chords. This keeps the twins identical, which is what `compare` checks.
class Twins {
public:
    explicit Twins(unsigned seed) : rng(seed) {
        std::string cols;
        std::vector<int> spaces;
        // Each column is a random base, and about one column in seven becomes a space column.
        for (int c = 0; c < 40; c++) {
            cols += "ACGT"[rng() % 4];
            if (rng() % 7 == 0) spaces.push_back(c);
        }
        counted.reset(new Chord(1, 40, sb(cols), spaces, false));
        plain.reset(new Chord(2, 40, sb(cols), spaces, false));
        // The counters are set up and then filled from the nodes, of which there are none yet.
        counted->initializeColInfoArrays();
        counted->recomputeColDepthDiff();
    }
    // The destructor body runs before the `unique_ptr` members delete the chords, so the nodes are
    // dropped while their chords still exist.
    ~Twins() {
        dropNodes(counted.get());
        dropNodes(plain.get());
    }

    // One random edit, applied to both chords; returns its name.
    std::string edit() {
        const int n = plain->getNumNodes();
        // The 11 outcomes weight adding at 3 in 11, capped at 15 nodes. Splitting is allowed only
        // below 20 nodes. An edit that cannot apply returns "none", and `compare` still runs after
        // it.
        switch (rng() % 11) {
        case 0:
        case 1:
        case 2:
            if (n < 15) return add();
            return "none";
        case 3:
            if (n > 0) return remove(pick(n));
            return "none";
        case 4:
            if (n > 0 && n < 20) return split(pick(n));
            return "none";
        case 5: return merge();
        case 6:
            if (n > 0) return forBoth(pick(n), [](Chord& ch, ChordNodePtr cn) { ch.trimNode(cn); }, "trimNode");
            return "none";
        case 7:
            if (n > 0) return resetText(pick(n));
            return "none";
        case 8:
            // `trimGaps` runs on both chords; one draw in two also runs `trim`.
            counted->trimGaps();
            plain->trimGaps();
            if (rng() % 2) return "trimGaps";
            counted->trim();
            plain->trim();
            return "trimGaps+trim";
        // Adds one to three random columns. `plain` alone decides whether the columns may be
        // added. The offset ranges over 0 to the length inclusive, so columns can also go at the
        // end. Both chords must return the same result.
        case 9: {
            std::string cols;
            for (int k = 1 + pick(3); k > 0; k--) cols += "ACGT"[rng() % 4];
            if (!plain->addColumnCheck((int)cols.size())) return "none";
            const int offset = pick(plain->getLength() + 1);
            EXPECT_EQ(counted->addColumns(offset, sb(cols)), plain->addColumns(offset, sb(cols)));
            return "addColumns";
        }
        default:
            // The remaining outcome, 10, flips both chords.
            counted->flip();
            plain->flip();
            return "flip";
        }
    }

    // Columns and node count are checked with `ASSERT` first, because the later checks size tables
    // by `L` and pair nodes by list position. A failed `ASSERT` leaves only `compare`; the test
    // loop then sees `HasFailure`.
    void compare() const {
        ASSERT_EQ(columns(*counted), columns(*plain));
        ASSERT_EQ(counted->getNumNodes(), plain->getNumNodes());
        std::vector<int> a, b;
        counted->getColDepth(a);
        plain->getColDepth(b);
        EXPECT_EQ(a, b) << "depths";
        counted->getColAllCharDepth(a);
        plain->getColAllCharDepth(b);
        EXPECT_EQ(a, b) << "base depths";
        stringbuffer ca, cb;
        counted->getConsensus(ca, 0, counted->getLength(), true, false);
        plain->getConsensus(cb, 0, plain->getLength(), true, false);
        EXPECT_EQ(str(ca), str(cb)) << "consensus";
        const int L = plain->getLength();
        std::vector<std::vector<int> > pa(L, std::vector<int>(8)), pb(L, std::vector<int>(8));
        counted->fillColAllCharPcts(pa);
        plain->fillColAllCharPcts(pb);
        EXPECT_EQ(pa, pb) << "base percentages";
        std::vector<char> m[6];
        for (auto& v : m) v.assign(L, 0);
        counted->markColAllCharPcts(0, L, m[0], m[1], m[2]);
        plain->markColAllCharPcts(0, L, m[3], m[4], m[5]);
        EXPECT_EQ(m[0], m[3]) << "present";
        EXPECT_EQ(m[1], m[4]) << "repeated";
        EXPECT_EQ(m[2], m[5]) << "frequent";
        for (int i = 0; i < plain->getNumNodes(); i++) {
            ChordNodePtr x = nth(*counted, i), y = nth(*plain, i);
            EXPECT_EQ(x->getChordOffset(), y->getChordOffset()) << i;
            EXPECT_EQ(nodeText(*counted, x), nodeText(*plain, y)) << i;
            EXPECT_EQ(x->getSeqStart(), y->getSeqStart()) << i;
            EXPECT_EQ(x->getSeqStrand(), y->getSeqStrand()) << i;
            // Every node's range and gaps agree.
            stringbuffer bases;
            // The bases read out of a node must match its sequence length. This holds only if its
            // columns and gaps still agree.
            plain->getNodeSequence(y, bases, false);
            EXPECT_EQ(bases.getLen(), y->getSeqLength()) << i;
        }
    }

private:
    template <class F>
    std::string forBoth(int i, F f, const char* name) {
        f(*counted, nth(*counted, i));
        f(*plain, nth(*plain, i));
        return name;
    }

    // Gives a value in 0 to n-1. Callers guard so that `n` is positive.
    int pick(int n) { return (int)(rng() % (unsigned)n); }

    // Walks `i` steps along the chord list without a null check, so `i` must be below the node
    // count.
    static ChordNodePtr nth(const Chord& chord, int i) {
        ChordNodePtr cn = chord.getNodeList();
        while (i-- > 0) cn = cn->getChordNext();
        return cn;
    }

    // A node of 1 to 30 columns at a random offset, which may run past the chord's end. Columns
    // past the end get random bases. Inside the chord, three draws in four copy the consensus and
    // the rest are a random base or a gap. Text of gaps only is refused. Sequence positions start
    // at 100 and are swapped for a reverse node, and each new node gets a fresh sequence ID.
    std::string add() {
        const int L = plain->getLength();
        const int offset = L > 0 ? pick(L) : 0;
        const int len = 1 + pick(30);
        std::string text;
        int bases = 0;
        for (int c = offset; c < offset + len; c++) {
            char x;
            if (c >= L)
                x = "ACGT"[rng() % 4];
            else if (rng() % 4)
                x = plain->getConsChar(c);
            else
                x = "ACGT-"[rng() % 5];
            text += x;
            bases += x != '-';
        }
        if (bases == 0) return "none";
        const bool reverse = rng() % 2;
        const int seq = nextSeq++;
        for (Chord* chord : {counted.get(), plain.get()}) {
            ChordNodePtr cn = makeNode(chord->getId(), seq, reverse ? 100 + bases : 100, reverse ? 100 : 100 + bases, offset, len);
            chord->addToList(cn, sb(text), false);
        }
        return "add";
    }

    // Links from other nodes to the removed node are cleared first, so no node's sequence link
    // points at a deleted node.
    std::string remove(int i) {
        for (Chord* chord : {counted.get(), plain.get()}) {
            ChordNodePtr cn = nth(*chord, i);
            for (ChordNodePtr other = chord->getNodeList(); other != nullptr; other = other->getChordNext())
                if (other->getSeqNext() == cn) other->setSeqNext(ChordNodePtr());
            chord->removeFromList(cn, true);
            ChordNode::deleteNode(cn);
        }
        return "remove";
    }

    std::string split(int i) {
        ChordNodePtr cn = nth(*plain, i);
        if (cn->getChordLength() < 2) return "none";
        // The split column lies strictly inside the node: from `offset + 1` to `offset + length -
        // 1`. For example, offset 4 and length 3 give column 5 or 6.
        const int col = cn->getChordOffset() + 1 + pick(cn->getChordLength() - 1);
        bool okA = false, okB = false;
        ChordNodePtr a = counted->splitNode(nth(*counted, i), col, &okA);
        ChordNodePtr b = plain->splitNode(cn, col, &okB);
        EXPECT_TRUE(okA && okB);
        EXPECT_EQ(a == nullptr, b == nullptr);
        return "split";
    }

    // Merges only the first node, in list order, whose sequence successor `plain` can merge.
    // `counted` must agree that the same pair can merge.
    std::string merge() {
        for (int i = 0; i < plain->getNumNodes(); i++) {
            ChordNodePtr cn = nth(*plain, i);
            if (cn->getSeqNext() == nullptr || !plain->canMergeNodes(cn, cn->getSeqNext())) continue;
            ChordNodePtr twin = nth(*counted, i);
            EXPECT_TRUE(counted->canMergeNodes(twin, twin->getSeqNext()));
            counted->mergeNodes(twin, twin->getSeqNext(), true);
            plain->mergeNodes(cn, cn->getSeqNext(), true);
            return "merge";
        }
        return "none";
    }

    // New characters for a node, with its gaps moved but their number kept.
    std::string resetText(int i) {
        ChordNodePtr cn = nth(*plain, i);
        const std::string old = nodeText(*plain, cn);
        std::string text = old;
        // Shuffling moves the gaps while keeping their number; the bases are then redrawn. All of
        // this uses the shared generator, and both chords get the same text.
        std::shuffle(text.begin(), text.end(), rng);
        for (char& x : text)
            if (x != '-') x = "ACGT"[rng() % 4];
        counted->resetNodeSequence(nth(*counted, i), sb(text), false, INTNULL);
        plain->resetNodeSequence(cn, sb(text), false, INTNULL);
        return "resetNodeSequence";
    }

    // The only source of randomness, so each seed replays the same edit history.
    std::mt19937 rng;
    std::unique_ptr<Chord> counted, plain;
    int nextSeq = 0;
};

// Twelve seeds of 150 edits each. The trace names every edit so far, and the test stops at the
// first failing step, so the reported history ends with the edit that broke agreement.
TEST(ChordEditPropertyTest, CountersAgreeWithNodeWalks) {
    Chord::doStaticInit();
    for (unsigned seed = 1; seed <= 12; seed++) {
        SCOPED_TRACE(seed);
        Twins twins(seed);
        std::string history;
        for (int step = 0; step < 150; step++) {
            history += twins.edit() + " ";
            SCOPED_TRACE(history);
            twins.compare();
            if (testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace
