// Project reload with reference files and with user screening databases,
// and windows filled from reads re-read from their files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Chord.h"
#include "ChordCache.h"
#include "ChordMatrix.h"
#include "Context.h"
#include "InputFile.h"
#include "SeqCache.h"
#include "SeqCacheTestSupport.h"
#include "SeqFile.h"
#include "SeqRegions.h"
#include "TestSupport.h"

namespace {

using namespace storetest;
using testsupport::readFile;
using testsupport::writeFile;

const std::string TRIM_HEADER =
    "Accno\tTrimpoints Used\tUsed Trimmed Length\tOrig Trimpoints\tOrig Trimmed Length\tRaw Length\n";
const std::string LINKER = "GTTGGAACCGAAAGGGTTTGAATTCAAACCCTTTCGGTTCCAAC";

InputFile* fastaInput(const std::string& path) {
    return new InputFile(false, path, InputFile::FASTA_FILE, InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO,
                         false);
}

// References hold the first ids and go to the chord matrix, reads follow; a
// second run over the saved state finds every file covered and gives the
// same store.
TEST(SeqCacheReload, ReferenceFileComesFirstAndReloadsFromTheState) {
    Project p;
    const std::string g1 = bases(90, 1), g2 = bases(40, 2), f1 = bases(60, 3), f2 = bases(70, 4);
    writeFile(p.file("ref.fna"), fastaText({{"g1", g1}, {"g2", g2}}));
    writeFile(p.file("reads.fna"), fastaText({{"f1", f1}, {"f2", f2}}));
    p.context->refFiles.push_back(new InputFile(p.file("ref.fna"), InputFile::FASTA_FILE, true));
    p.context->readFiles.push_back(fastaInput(p.file("reads.fna")));
    writeFile(p.context->sfmPath, "");
    const std::vector<StoredRead> want = {
        {"g1", 90, 0x30, 0, 1}, {"g2", 40, 0x30, 0, 1}, {"f1", 60, 0, 1, 1}, {"f2", 70, 0, 1, 1}};

    Chord::doStaticInit();
    ChordMatrix matrix(new ChordCache(), new SeqCache(p.context.get(), false));  // owns both
    SeqCache& run1 = *matrix.getSeqCache();
    run1.readAndUpdate(&matrix, false, true);
    expectStoredReads(run1, want);
    ASSERT_EQ(matrix.getSeqListSize(), 2);
    stringbuffer chordText;
    matrix.getSeqFromChords(1, chordText);
    EXPECT_EQ(std::string(chordText.getText()), g2);
    EXPECT_EQ(run1.getNumRefSeq(), 2);
    EXPECT_EQ(run1.numRefFiles, 1);
    stringbuffer text;
    run1.getRefBases(1, text);
    EXPECT_EQ(std::string(text.getText()), g2);
    EXPECT_EQ(storedBases(run1, 3), f2);
    run1.write(true, true);

    p.log.str("");
    SeqCache run2(p.context.get(), false);
    run2.readAndUpdate(nullptr, false, true);
    expectStoredReads(run2, want);
    EXPECT_FALSE(run2.metadataChanged);
    EXPECT_EQ(run2.getNumRefSeq(), 2);
    EXPECT_EQ(run2.numRefFiles, 1);
    EXPECT_EQ(run2.numMarkedReads, 2);
    EXPECT_TRUE(run2.isRefSeq(1));
    EXPECT_FALSE(run2.isRefSeq(2));
    EXPECT_EQ(p.log.str(), "");  // nothing indexed again
}

// Trimming and screening databases named by the project turn screening on
// for the reads a reload indexes: a read starting with the trimming
// sequence keeps what follows it, one that is the screening sequence but
// for 10 bases is screened out.
TEST(SeqCacheReload, NewReadsAreScreenedWithTheProjectDatabases) {
    Project p;
    const std::string vec = bases(70, 11), screen = bases(80, 12), insert = bases(100, 13), plain = bases(100, 14);
    writeFile(p.file("vec.fna"), fastaText({{"vec", vec}}));
    writeFile(p.file("screen.fna"), fastaText({{"screen", screen}}));
    writeFile(p.file("reads.fna"), fastaText({{"v1", vec + insert}, {"s1", screen + bases(10, 15)}, {"p1", plain}}));
    p.context->VectorDatabase = p.file("vec.fna");
    p.context->screeningDatabase = p.file("screen.fna");
    p.context->readFiles.push_back(fastaInput(p.file("reads.fna")));
    writeFile(p.context->sfmPath, "");

    SeqCache store(p.context.get(), false);
    store.readAndUpdate(nullptr, false, true);
    EXPECT_TRUE(store.screening);
    expectStoredReads(store, {{"v1", 100, 0, 0, 71}, {"p1", 100, 0, 0, 1}});
    EXPECT_EQ(storedBases(store, 0), insert);
    EXPECT_EQ(storedBases(store, 1), plain);
    EXPECT_NE(p.log.str().find("Indexing/Screening reads.fna...\n"), std::string::npos) << p.log.str();
    EXPECT_EQ(readFile(p.file("QelTrimStatus.txt")), TRIM_HEADER +
                                                         "v1\t71-170\t100\t1-170\t170\t170\n"
                                                         "s1\t90-90\t1\t1-90\t90\t90\n"
                                                         "p1\t1-100\t100\t1-100\t100\t100\n");
}

struct Window {
    int id, lo, hi;
    std::string text;
    bool operator==(const Window& o) const { return id == o.id && lo == o.lo && hi == o.hi && text == o.text; }
};
std::ostream& operator<<(std::ostream& os, const Window& w) {
    return os << "(" << w.id << ", " << w.lo << ".." << w.hi << ", " << w.text << ")";
}

// A mapping project keeps no bases: windows come from the reads re-read
// from their file, in positions of the trimmed read (a left half reads as
// the reverse complement of its part of the read), cut at the stored length.
TEST(SeqCacheReload, WindowsAreFilledFromReadsReReadFromTheirFile) {
    Project p(false);
    const std::string raw = bases(120, 21), left = bases(80, 22), right = bases(76, 23);
    SffRead clipped = sffRead("c1", raw);
    clipped.clipQualLeft = 5;
    clipped.clipQualRight = 100;
    SffImage image;
    writeFile(p.file("reads.sff"), image.build({clipped, sffRead("p1", left + LINKER + right)}));
    std::unique_ptr<InputFile> in(sffInput(p.file("reads.sff")));
    in->pairedEnd = true;
    SeqCache store(p.context.get(), false);
    store.addFlowset(in.get());
    ASSERT_EQ(store.getNumSequences(), 3);
    ASSERT_FALSE(store.hasSeqBases(0));

    SeqRegions r;
    r.addWindow(0, 0, 10);
    r.addWindow(0, 90, 200);
    r.addWindow(1, 1, 20);
    r.addWindow(2, 70, 80);
    r.MergeSubSeqs();
    store.fillSeqRegionsFromSeqObj(r);
    std::vector<Window> got;
    for (const SeqChunk& c : r.chunks) {
        EXPECT_TRUE(c.filled);
        got.push_back({c.seqId, c.lBound, c.uBound, c.seq ? c.seq->getText() : "(none)"});
    }
    EXPECT_EQ(got, (std::vector<Window>{{0, 0, 10, raw.substr(4, 10)},
                                        {0, 90, 96, raw.substr(4 + 89, 7)},
                                        {1, 1, 20, reverseComplementOf(left).substr(0, 20)},
                                        {2, 70, 76, right.substr(69, 7)}}));
    SeqBounds b;
    EXPECT_EQ(std::string(r.getSeq(0, 5, 6, b)->getText()), raw.substr(4, 10));
    EXPECT_EQ(b.lBound, 0);
    EXPECT_EQ(b.uBound, 10);
}

// Windows of ids the store has no record of are left unfilled for another
// source, as the fill from bases leaves them; nothing is thrown.
TEST(SeqCacheReload, WindowsBeyondTheStoreAreLeftUnfilled) {
    Project p(false);
    const std::string raw = bases(60, 24);
    SffImage image;
    writeFile(p.file("reads.sff"), image.build({sffRead("r1", raw)}));
    std::unique_ptr<InputFile> in(sffInput(p.file("reads.sff")));
    SeqCache store(p.context.get(), false);
    store.addFlowset(in.get());
    ASSERT_EQ(store.getNumSequences(), 1);

    SeqRegions r;
    r.addWindow(0, 1, 10);
    r.addWindow(1, 1, 10);
    r.addWindow(7, 5, 9);
    r.MergeSubSeqs();
    store.fillSeqRegionsFromSeqBases(r);
    store.fillSeqRegionsFromSeqObj(r);
    std::vector<Window> got;
    for (const SeqChunk& c : r.chunks) got.push_back({c.seqId, c.lBound, c.uBound, c.filled ? c.seq->getText() : "(unfilled)"});
    EXPECT_EQ(got, (std::vector<Window>{{0, 1, 10, raw.substr(0, 10)}, {1, 1, 10, "(unfilled)"}, {7, 5, 9, "(unfilled)"}}));
}

}  // namespace
