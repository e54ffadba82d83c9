// Predictors of flowgram bases, worked by hand on tiny reads.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SffPredictorParameters.h"
#include "SffRead.h"

namespace {

// A read given by its flow signals and the 1-based flow of each base.
struct ReadFixture {
    // Each base's letter is taken from `letters` when one is given there. Otherwise it comes from
    // the TACG flow order, so flows 1, 4 and 5 give T, G and T.
    std::vector<char> bases;
    std::vector<unsigned char> quals;
    std::vector<uint16_t> flows;
    std::vector<uint16_t> nums;
    // Holds pointers into this fixture's own vectors (see Reset below), so the fixture must stay
    // alive while `read` is used.
    SffRead read;

    // `signals` become the flowgram, and `flowNums` give each base's 1-based flow. Several bases
    // may share a flow, as in a homopolymer.
    ReadFixture(const std::vector<uint16_t>& signals, const std::vector<uint16_t>& flowNums,
                const std::string& letters = "")
        : flows(signals), nums(flowNums)
    {
        const char order[] = "TACG";
        for (size_t i = 0; i < nums.size(); ++i)
            bases.push_back(i < letters.size() ? letters[i] : order[(nums[i] - 1) % 4]);
        // Every quality is 20; no test here reads them back.
        quals.assign(nums.size(), 20);
        // The clip arguments 1 and the base count become 0-based bases 0 to count-1, the whole
        // read, as ClipsAndListing shows for (1, 3) giving (0, 2).
        read.Reset(&bases, &quals, "r1", &flows, &nums, 1, short(nums.size()));
    }
    std::vector<float> predictors(int pos)
    {
        std::vector<float> p;
        read.GetPredictors(p, pos);
        return p;
    }
};

// Restores the class-wide settings a test changes.
struct SettingsGuard {
    // The settings are static members, so applying `text` through this one object restores them
    // for every read.
    SffPredictorParameters saved;
    // Matches the defaults read back by GetPredictorParameters in TextAndCount.
    std::string text = "cafie 0 otherwidth 10 othertype 2 flowalign 0 flowalignradius 2 "
                       "flowalignmaxradius 1 postype 0 posstart 35";
    // Runs when the test's scope ends, including after a failed EXPECT or an early ASSERT return.
    ~SettingsGuard() { saved.SetPredictorParameters(text); }
};

// One base per flow, every signal 100.
ReadFixture oneBasePerFlow(int n)
{
    // Every flow holds one base: base i sits in flow i+1, and each signal of 100 rounds to one
    // base.
    std::vector<uint16_t> signals(n, 100), nums;
    for (int i = 0; i < n; ++i)
        nums.push_back(uint16_t(i + 1));
    return ReadFixture(signals, nums);
}

// Empty flows near 5, one-base flows near 104: a well separated read.
const std::vector<uint16_t> SEPARATED = {100, 0, 10, 110, 100, 0, 10, 110, 100, 0, 10, 110};
// The bases sit in 0-based flows 0, 3, 4, 7, 8 and 11, which hold only the 100 and 110 signals;
// the 0 and 10 flows carry no base.
const std::vector<uint16_t> SEPARATED_NUMS = {1, 4, 5, 8, 9, 12};

TEST(SffRead, PredictorVectorOfAWorkedRead)
{
    // The expected read score equals the value from flows 0 to 10. The empty flows 0,10,0,10,0,10
    // have mean 5 and spread 5. The one-base flows 100,110,100,110,100 have mean 104 and spread
    // sqrt(24) ≈ 4.898979.
    ReadFixture f(SEPARATED, SEPARATED_NUMS);
    // Flow alignments: 100 -> 0, 0 -> 0, 10 -> 0.1, 110 -> 0.1. Base
    // alignments (flows of the neighbouring bases): .05 .04 .06 .04 .06 .05.
    const float score = -(104.0f - 5.0f - 4.898979f - 5.0f) / 104.0f;
    // The predictors come in this order: |35 - pos|, then the maximum base alignment within one
    // base (flowalignmaxradius 1), then the read score and the rounded homopolymer. After those
    // come the previous-cycle signal (cafie 0) and the mean alignment over width 10, which is .05
    // over all six bases.
    const struct {
        int pos;
        std::vector<float> expect;
    } cases[] = {
        {0, {35, 0.05f, score, 1, 0, 0.05f}},
        {3, {32, 0.06f, score, 1, 1, 0.05f}},
        {5, {30, 0.06f, score, 1, 1, 0.05f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        std::vector<float> p = f.predictors(c.pos);
        ASSERT_EQ(p.size(), c.expect.size());
        for (size_t i = 0; i < p.size(); ++i)
            EXPECT_NEAR(p[i], c.expect[i], 1e-5) << "predictor " << i;
    }
    EXPECT_NEAR(f.read.SeparationScore(0, 11, 2), 0.856741f, 1e-5);
    // Width 0 gives base 2's own alignment, which averages flows 3 to 7: (.1+0+0+.1+.1)/5.
    EXPECT_NEAR(f.read.MaxFlowAlign(2, 0), 0.06f, 1e-6);
    // A width of 1 around base 1 averages bases 0, 1 and 2.
    EXPECT_NEAR(f.read.MeanFlowAlign(1, 1), (0.05f + 0.04f + 0.06f) / 3, 1e-6);
}

TEST(SffRead, PositionPredictor)
{
    // With postype 0 and posstart 35, predictor 0 is |35 - pos|. It falls to 0 at base 35 and
    // rises again after it.
    ReadFixture f = oneBasePerFlow(71);
    const struct {
        int pos;
        float expect;
    } cases[] = {{0, 35}, {35, 0}, {70, 35}, {36, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(f.predictors(c.pos)[0], c.expect) << "base " << c.pos;
    // Created after `f`, so the later postype change is undone when the test ends.
    SettingsGuard guard;
    // Postype 1 measures from the base's 0-based flow instead of its index. Base 1 lies in flow 4,
    // index 3, so the value is 35 - 3 = 32.
    SffPredictorParameters::posType_ = 1;
    ReadFixture g({100, 0, 0, 100, 100}, {1, 4, 5});
    EXPECT_EQ(g.predictors(1)[0], 32);  // flow index 3
}

TEST(SffRead, HomopolymerLengthRoundsTheSignal)
{
    // Predictor 3 is signal/100 rounded half up: 1.49 gives 1, 1.50 gives 2, 0.49 gives 0 and 2.55
    // gives 3.
    ReadFixture f({149, 150, 49, 255}, {1, 2, 3, 4});
    const float expect[] = {1, 2, 0, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.predictors(i)[3], expect[i]) << "base " << i;
}

TEST(SffRead, FlowAlignmentOfSingleSignals)
{
    const struct {
        uint16_t signal;
        float align;
    } cases[] = {{230, 0.3f}, {170, 0.3f}, {250, 0.5f}, {100, 0.0f}, {0, 0.0f}, {99, 0.01f}};
    for (const auto& c : cases) {
        ReadFixture f({c.signal}, {1});
        EXPECT_FLOAT_EQ(f.read.MaxFlowAlign(0, 0), c.align) << c.signal;
    }
}

TEST(SffRead, BaseAlignmentAtTheEndsAndShortenedWindows)
{
    // Flow alignments .3 0 .3 .5; bases at flows 0, 2 and 3 (0-based).
    ReadFixture f({230, 0, 170, 250}, {1, 3, 4});
    // First base: its own flow to base 1's; last: base 1's flow to its own.
    EXPECT_NEAR(f.read.MaxFlowAlign(0, 0), 0.2f, 1e-6);
    // Base 1 spans flows 0 to 3, from base 0's flow to base 2's: (.3+0+.3+.5)/4 = .275.
    EXPECT_NEAR(f.read.MaxFlowAlign(1, 0), 0.275f, 1e-6);
    // As the last base, base 2 spans flows 2 to 3: (.3+.5)/2.
    EXPECT_NEAR(f.read.MaxFlowAlign(2, 0), 0.4f, 1e-6);
    // A width of 1 takes the largest base alignment among bases 0 and 1.
    EXPECT_NEAR(f.read.MaxFlowAlign(0, 1), 0.275f, 1e-6);
    // A window of 10 is clipped to the read's three bases.
    EXPECT_NEAR(f.read.MeanFlowAlign(0, 10), (0.2f + 0.275f + 0.4f) / 3, 1e-6);

    // Base 0 with width 10 averages bases 0 to 10 of a long read.
    std::vector<uint16_t> signals;
    std::vector<uint16_t> nums;
    for (int i = 0; i < 40; ++i) {
        signals.push_back(uint16_t(i < 11 ? 110 : 150));
        nums.push_back(uint16_t(i + 1));
    }
    ReadFixture g(signals, nums);
    // Bases 0 to 9 each average flows of 110, giving .1. Base 10 spans flows 9 to 11: .1, .1 and
    // .5 (150).
    EXPECT_NEAR(g.read.MeanFlowAlign(0, 10), (10 * 0.1f + (0.1f + 0.1f + 0.5f) / 3) / 11, 1e-6);
}

TEST(SffRead, FlowAlignModes)
{
    SettingsGuard guard;
    // Bases "AAC" at flows 0, 0, 3: mode 1 reaches past the equal neighbour.
    std::vector<uint16_t> signals = {230, 0, 0, 170, 0, 0};
    SffPredictorParameters::flowalign_ = 1;
    ReadFixture one(signals, {1, 1, 4}, "AAC");
    // Mode 1 skips the neighbour in the same flow, so base 0 spans flows 0 to 3: (.3+0+0+.3)/4.
    EXPECT_NEAR(one.read.MaxFlowAlign(0, 0), 0.15f, 1e-6);  // reaches base 2: flows 0..3
    EXPECT_NEAR(one.read.MaxFlowAlign(2, 0), 0.15f, 1e-6);
    SffPredictorParameters::flowalign_ = 2;
    SffPredictorParameters::flowalignRadius_ = 1;
    ReadFixture two(signals, {1, 1, 4}, "AAC");
    // Mode 2 averages flows within flowalignRadius of the base's own flow, clipped at flow 0.
    EXPECT_NEAR(two.read.MaxFlowAlign(0, 0), 0.15f, 1e-6);  // mean of flows 0, 1
    // Base 2 is in flow 3, so it averages flows 2 to 4: (0+.3+0)/3.
    EXPECT_NEAR(two.read.MaxFlowAlign(2, 0), 0.1f, 1e-6);   // mean of flows 2, 3, 4
}

TEST(SffRead, NeighbourSignalsOfTheSameNucleotide)
{
    SettingsGuard guard;
    // Eight flows; base 0 in flow 1 (no previous cycle, next is flow 5),
    // base 1 in flow 6 (previous is flow 2, next would be past the end).
    std::vector<uint16_t> signals = {0, 100, 120, 0, 0, 260, 140, 0};
    // Cafie 0 gives the previous cycle's signal, rounded: base 1 has 120, giving 1. Cafie 1 gives
    // the next cycle's: base 0 has 260, giving 3. Cafie 4 gives both, previous first. A missing
    // neighbour counts 0.
    const struct {
        int cafie;
        std::vector<float> base0, base1;
    } cases[] = {
        {0, {0}, {1}},
        {1, {3}, {0}},
        {2, {3}, {1}},
        {3, {3}, {1}},
        {4, {0, 3}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cafie);
        // Must be set before the fixture is built and its predictors are read.
        SffPredictorParameters::cafieValue_ = c.cafie;
        ReadFixture f(signals, {2, 7});
        std::vector<float> p0 = f.predictors(0), p1 = f.predictors(1);
        // Position, window maximum, read score, homopolymer; then these; then the window mean.
        EXPECT_EQ(std::vector<float>(p0.begin() + 4, p0.end() - 1), c.base0);
        EXPECT_EQ(std::vector<float>(p1.begin() + 4, p1.end() - 1), c.base1);
    }
}

TEST(SffRead, ReadScoreWhenFlowsCannotBeSeparated)
{
    // The score is 1.0 in these cases: no empty flow, no one-base flow, a single empty flow whose
    // spread is zero, or bases sharing one flow after the first. With all bases in flow 1, the
    // whole flowgram is used: lows 0,10 and ones 100,110.
    const struct {
        const char* what;
        std::vector<uint16_t> signals, nums;
        float score;
    } cases[] = {
        {"no signal below 50", {100, 120, 90, 100, 100}, {1, 2, 3, 4, 5}, 1.0f},
        {"no signal from 50 to 149", {0, 200, 10, 300, 200}, {2, 4, 5}, 1.0f},
        {"one empty flow: zero spread", {100, 0, 110, 100}, {1, 3, 4}, 1.0f},
        {"all bases in one later flow", {0, 0, 300, 0}, {3, 3, 3}, 1.0f},
        {"all bases in flow 1: the whole flowgram", {300, 0, 10, 100, 110}, {1, 1, 1}, -(105.0f - 5.0f - 5.0f - 5.0f) / 105.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadFixture f(c.signals, c.nums);
        EXPECT_NEAR(f.predictors(0)[2], c.score, 1e-5);
    }
}

TEST(SffRead, MeanWindow)
{
    const std::vector<float> in = {1, 2, 3, 4, 5};
    const struct {
        int width;
        std::vector<float> out;
    } cases[] = {
        {0, {1, 2, 3, 4, 5}},
        {1, {1.5f, 2, 3, 4, 4.5f}},
        {2, {2, 2.5f, 3, 3.5f, 4}},
        {10, {3, 3, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        std::vector<float> out(in.size());
        // Each output is the mean of the inputs within `width` of it, clipped at the ends. Width 1
        // at 0 gives (1+2)/2. Width 2 at 1 gives (1+2+3+4)/4.
        MeanWindow(in.begin(), in.end(), out.begin(), c.width);
        EXPECT_EQ(out, c.out) << "width " << c.width;
    }
}

TEST(SffRead, ClipsAndListing)
{
    std::vector<char> bases = {'T', 'A', 'C'};
    std::vector<unsigned char> quals(3, 30);
    std::vector<uint16_t> flows = {100, 100, 100, 0, 5, 6}, nums = {1, 2, 3};
    SffRead r(&bases, &quals, "name1", &flows, &nums, 1, 3);
    EXPECT_EQ(r.Clips(), std::make_pair(short(0), short(2)));
    SffRead unset(&bases, &quals, "name1", &flows, &nums, 0, 0);
    // Clip values of zero mean no clip, so the whole read, bases 0 to 2, is kept.
    EXPECT_EQ(unset.Clips(), std::make_pair(short(0), short(3)));
    std::ostringstream out;
    out << r;
    // The listing gives the name, the bases and a TACG header, then one row per cycle of four
    // flows. Flows 4 and 5 make no full cycle and print no row.
    EXPECT_EQ(out.str(), "name1\nTAC\ncycle\tT\tA\tC\tG\n0\t100\t100\t100\t0\t\n");
}

TEST(SffPredictorParameters, TextAndCount)
{
    SettingsGuard guard;
    SffPredictorParameters p;
    EXPECT_EQ(p.GetPredictorParameters(),
              "cafie\t0\totherwidth\t10\tothertype\t2\tflowalign\t0\tflowalignRadius\t2\t"
              "flowalignMaxRadius\t1\tpostype\t0\tposstart\t35\t");
    EXPECT_EQ(SffPredictorParameters::PredictorCount(), 6);
    // A value is read from its leading digits, so "x12" gives 0 and "7abc" gives 7.
    p.SetPredictorParameters("cafie 4 othertype 0 posstart x12 otherwidth 7abc");
    EXPECT_EQ(SffPredictorParameters::cafieValue_, 4);
    EXPECT_EQ(SffPredictorParameters::otherType_, 0);
    EXPECT_EQ(SffPredictorParameters::posStart_, 0);
    EXPECT_EQ(SffPredictorParameters::otherWidth_, 7);
    EXPECT_EQ(SffPredictorParameters::PredictorCount(), 6);
    p.SetPredictorParameters("cafie 1");
    // With othertype 0 still set, cafie 4 (two neighbour values) counted 6, and cafie 1 (one
    // value) counts 5.
    EXPECT_EQ(SffPredictorParameters::PredictorCount(), 5);
    // A missing file leaves the current settings as they were.
    p.SetFromFile("/no/such/file");
    EXPECT_EQ(SffPredictorParameters::cafieValue_, 1);
}

TEST(SffReadDeath, SettingsOutOfRangeEndTheProcess)
{
    const struct {
        const char* settings;
        const char* message;
    } cases[] = {
        {"postype 7", "^Unknown posType_ 7$"},
        {"cafie 9", "^Unknown type in SffRead::PushCafie: 9$"},
        {"othertype 5", "^Unknown type in SffRead::PushOther: 5$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // Each case runs in a child process, so its static settings never reach later tests. The
        // range check fires once the predictors are computed.
        EXPECT_EXIT(
            {
                SffPredictorParameters p;
                p.SetPredictorParameters(c.settings);
                ReadFixture f({100, 0, 0, 0}, {1});
                f.predictors(0);
            },
            ::testing::ExitedWithCode(255), c.message);
    }
    SffPredictorParameters p;
    // An unknown key ends the process during parsing, before any read is built.
    EXPECT_EXIT(p.SetPredictorParameters("posstart 3 bogus 1"), ::testing::ExitedWithCode(255),
                "^Unknown parameter type bogus$");
}

}  // namespace
