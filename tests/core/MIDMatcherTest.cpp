/*
 * Tests InputFile::filterSeq, which looks for one MID of a list at the start of a read, allowing
 * the substitutions, insertions and deletions that the MID's count permits, then looks for the
 * MID's 3' counterpart at the end. It returns how many bases to cut at each end and sets
 * lastMatchedMIDIdx. When nothing matches, both values are -2. The counterpart is the MID's own 3'
 * sequence if it has one, otherwise its reverse complement. One test runs hand-built cases;
 * another feeds every read within two edits of each shipped barcode; the last drives the same
 * matching through the handle-based proxy functions.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "InputFile.h"
#include "MIDParser.h"
#include "SeqUtil.h"
#include "SffToolsProxy.h"
#include "TestSupport.h"
#include "stringbuffer.h"

namespace {

// Names are built from the sequence, so distinct sequences give distinct names. A non-empty threep
// adds a 3' sequence that is allowed 2 errors.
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
    // Every base other than A, C and G becomes A, so only ACGT input gives a true complement.
    for (char& c : r) c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : 'A';
    return r;
}

// Every read that `seq` turns into with at most `edits` substitutions,
// insertions and deletions.
void editsOf(const std::string& seq, int edits, std::set<std::string>& out) {
    out.insert(seq);
    if (edits == 0) return;
    // i runs up to seq.size() so that an insertion can also append at the end. A substitution
    // skips the base already there, and repeated results collapse in the set. For ACGT with one
    // edit, the code tries 20 insertions, 12 substitutions and 4 deletions, plus ACGT itself.
    for (size_t i = 0; i <= seq.size(); i++) {
        for (char b : std::string("ACGT")) {
            editsOf(seq.substr(0, i) + b + seq.substr(i), edits - 1, out);
            if (i < seq.size() && b != seq[i]) editsOf(seq.substr(0, i) + b + seq.substr(i + 1), edits - 1, out);
        }
        if (i < seq.size()) editsOf(seq.substr(0, i) + seq.substr(i + 1), edits - 1, out);
    }
}

const std::string P = "ACGTTGCAAC";       // the MID the reads start with
const std::string INSERT = "TTTTTTTTTT";  // sample bases, unlike any MID here

}  // namespace

// cuts pairs the bases cut at the 5' end with those cut at the 3' end. Among exact matches, the
// first MID in the list wins even when it is shorter. Fewer differences beat list order. Two MIDs
// tied at the fewest differences give no match at all.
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
    // The InputFile is rebuilt for each case, so no state from a previous match carries over.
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

// Reads of two samples never mix under the shipped sets: a read starting
// with a barcode carrying up to two errors goes to that barcode or to none,
// never to another one.  Every such read of every barcode is tried; the
// bases after a shortened barcode come from another barcode, the way a
// neighbour would continue it.
TEST(MIDMatcher, ShippedBarcodesNeverTakeAnothersReads) {
    SeqUtil::doStaticInit();
    MIDParser parser(testsupport::sourcePath("config/MIDConfig.parse"), 0, false);
    ASSERT_TRUE(parser.isConfigLoaded());
    std::vector<MIDInfo> all;
    for (const char* key : {"VQMIDS", "PWMIDS"}) {
        const std::vector<MIDInfo>& set = parser.getMIDSets().at(key);
        all.insert(all.end(), set.begin(), set.end());
    }
    // The counts checked at the end assume these 36 barcodes.
    ASSERT_EQ(all.size(), 36u);
    InputFile in("", "reads.sff", "", "", false);
    in.setMIDList("", all);

    stringbuffer read;
    long tried = 0, own = 0;
    for (size_t b = 0; b < all.size(); b++) {
        SCOPED_TRACE(all[b].name);
        std::set<std::string> variants;
        editsOf(all[b].seq, 2, variants);
        for (const std::string& v : variants) {
            // tried % 35 gives an offset of 1 to 35 from b, so next rotates through the other
            // barcodes and is never barcode b itself.
            const std::string& next = all[(b + 1 + tried % (all.size() - 1)) % all.size()].seq;
            // A variant shorter than next is padded with next's remaining bases. For two 10-base
            // barcodes and one deletion, the variant's 9 bases are followed by next's 10th base. A
            // variant that is at least as long gets no padding.
            std::string r = v + next.substr(std::min<size_t>(v.size(), next.size())) + INSERT;
            read.clear();
            read.append(r.data(), (int)r.size());
            std::pair<int, int> cuts = in.filterSeq(read);
            tried++;
            // A match to b itself counts as own. Any other outcome must be no match at all, with
            // both cuts -2.
            if (in.lastMatchedMIDIdx == (int)b) {
                own++;
                continue;
            }
            ASSERT_EQ(in.lastMatchedMIDIdx, -2) << r << " went to " << all[in.lastMatchedMIDIdx].name;
            EXPECT_EQ(cuts, std::make_pair(-2, -2)) << r;
        }
        // The exact barcode and every single substitution stay with it.
        for (size_t i = 0; i < all[b].seq.size(); i++) {
            for (char c : std::string("ACGT")) {
                std::string r = all[b].seq + INSERT;
                r[i] = c;
                read.clear();
                read.append(r.data(), (int)r.size());
                EXPECT_GE(in.filterSeq(read).first, 10) << r;
                EXPECT_EQ(in.lastMatchedMIDIdx, (int)b) << r;
            }
        }
    }
    // These floors, over 72000 reads tried and over 1080 kept by their own barcode, fail the test
    // if the variant generation yields far fewer reads.
    EXPECT_GT(tried, 36 * 2000);
    EXPECT_GT(own, 36 * 30);
}

// filterSeq with no MID list ends the process with code 255, and the output contains midListSize >
// 0.
TEST(MIDMatcherDeathTest, EmptyMIDListIsAnInternalError) {
    InputFile in("", "reads.sff", "", "", false);
    stringbuffer read;
    read.append("ACGT", 4);
    EXPECT_EXIT(in.filterSeq(read), ::testing::ExitedWithCode(255), "midListSize > 0");
}

// The proxy calls share state from createMIDProxy until deleteMIDProxy. Even with a missing
// configuration, the DNA MID parses, and parseFileMIDs returns the file part. createMIDHandle
// gives handle 0 for that file. A match returns 1 and writes both cuts, 10 and 10 here.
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
