#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "InputFile.h"
#include "SeqUtil.h"
#include "SffToolsProxy.h"
#include "stringbuffer.h"

namespace {

MIDInfo mid(const std::string& seq, int numErrors, const std::string& threep = "") {
    MIDInfo m;
    m.name = "N" + seq;
    m.origName = m.name;
    m.seq = seq;
    m.numErrors = numErrors;
    if (!threep.empty()) {
        m.threepSeq = threep;
        m.threepNumErrors = 2;
        m.hasThreepSeq = true;
    }
    return m;
}

// Reverse complement, written out here so that fixtures do not rest on the code under test.
std::string rc(const std::string& s) {
    std::string r(s.rbegin(), s.rend());
    for (char& c : r) c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : 'A';
    return r;
}

const std::string P = "ACGTTGCAAC";       // the MID the reads start with
const std::string INSERT = "TTTTTTTTTT";  // sample bases, unlike any MID here

}  // namespace

TEST(MIDMatcher, FindsTheMIDAndItsCounterpart) {
    SeqUtil::doStaticInit();
    const struct {
        const char* what;
        std::vector<MIDInfo> mids;
        std::string read;
        std::pair<int, int> cuts;
        int matched;
    } cases[] = {
        {"exact, no 3' counterpart", {mid("GGATCCAGTC", 2), mid(P, 2)}, P + INSERT, {10, 0}, 1},
        {"first of two prefixes wins", {mid("ACGTTG", 2), mid(P, 2)}, P + INSERT, {6, 0}, 0},
        {"longer prefix first wins", {mid(P, 2), mid("ACGTTG", 2)}, P + INSERT, {10, 0}, 0},
        {"exact 5' and reverse complement at 3'", {mid(P, 2)}, P + INSERT + rc(P), {10, 10}, 0},
        {"3' counterpart with one substitution", {mid(P, 2)}, P + INSERT + "GTTGCTACGT", {10, 10}, 0},
        {"one substitution", {mid(P, 1)}, "ACCTTGCAAC" + INSERT, {10, 0}, 0},
        {"extra read base", {mid(P, 1)}, "ACGTTTGCAAC" + INSERT, {11, 0}, 0},
        {"missing read base", {mid(P, 1)}, "ACGTGCAAC" + INSERT, {9, 0}, 0},
        {"equal differences tie", {mid("ACCTTGCAAC", 2), mid("TCGTTGCAAC", 2)}, P + INSERT, {-2, -2}, -2},
        {"fewer differences win",
         {mid("ACCTTGCAAG", 2), mid("TCGTTGCAAG", 2), mid("ACGTTGCAAG", 2)}, P + INSERT, {10, 0}, 2},
        {"alignment short of the MID's end", {mid(P, 2)}, "ACGTTGGGGGGGGGGG", {-2, -2}, -2},
        {"MID longer than the read", {mid(P, 2)}, "ACGTTGCAA", {-2, -2}, -2},
        {"count not given: exact only", {mid(P, -2)}, "ACCTTGCAAC" + INSERT, {-2, -2}, -2},
        {"count 0: exact only", {mid(P, 0)}, "ACCTTGCAAC" + INSERT, {-2, -2}, -2},
        {"3' sequence found", {mid(P, 2, "GGATCC")}, P + INSERT + "GGATCC", {10, 6}, 0},
        {"3' sequence replaces the reverse complement", {mid(P, 2, "GGATCC")}, P + INSERT + rc(P), {10, 0}, 0},
        // A palindromic MID matches itself at the 3' end: the cuts must not cross.
        {"3' match inside the 5' MID", {mid("ACGTTAACGT", 2)}, "ACGTTAACGT", {10, 0}, 0},
        {"short read, overlapping 3' match", {mid("ACGTTAACGT", 2)}, "ACGTTAACGTAC", {10, 2}, 0},
        {"empty read", {mid(P, 2)}, "", {-2, -2}, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputFile in("", "reads.sff", "", "", false);
        in.setMIDList("", c.mids);
        stringbuffer read;
        read.append(c.read.data(), (int)c.read.size());
        EXPECT_EQ(in.filterSeq(read), c.cuts);
        EXPECT_EQ(in.lastMatchedMIDIdx, c.matched);
    }
}

TEST(MIDMatcherDeathTest, EmptyMIDListIsAnInternalError) {
    InputFile in("", "reads.sff", "", "", false);
    stringbuffer read;
    read.append("ACGT", 4);
    EXPECT_EXIT(in.filterSeq(read), ::testing::ExitedWithCode(255), "midListSize > 0");
}

TEST(MIDMatcher, ProxyReportsMatchesThroughItsHandle) {
    ASSERT_EQ(createMIDProxy("/nonexistent/MIDConfig.parse", 0), 0);
    ASSERT_STREQ(parseFileMIDs((P + "/1@reads.fna").c_str()), "reads.fna");
    int handle = createMIDHandle("reads.fna");
    ASSERT_EQ(handle, 0);

    std::string read = P + INSERT + rc(P);
    int left = 77, right = 77;
    EXPECT_EQ(filterSeq(read.data(), (int)read.size(), handle, &left, &right), 1);
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 10);
    EXPECT_EQ(getLastMatchedMIDIdx(handle), 0);

    // No match: 0, the outputs untouched, no MID recorded.
    left = right = 77;
    std::string other = "GGGGCCCCAAAATTTT";
    EXPECT_EQ(filterSeq(other.data(), (int)other.size(), handle, &left, &right), 0);
    EXPECT_EQ(left, 77);
    EXPECT_EQ(right, 77);
    EXPECT_EQ(getLastMatchedMIDIdx(handle), -2);
    EXPECT_EQ(deleteMIDProxy(), 0);
}
