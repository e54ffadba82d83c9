// The chord graph's state file: byte layouts written and read, older layouts
// built by hand, selective loads, and files cut or damaged.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "ChordMatrixTestSupport.h"
#include "TestSupport.h"

using namespace matrixtest;
using testsupport::ByteWriter;

namespace {

// The message every test below matches when a reader exits with code 255.
const char* const BAD_FORMAT = "Invalid format of project state files";

// A versioned state file built from the byte layout.
struct StateFile {
    // Selects the field width: one byte in version 1, two bytes in every other version.
    int version;
    ByteWriter w;
    // One slot per chord id. finish appends them in id order as the trailer, and a chord that was
    // never written keeps offset 0.
    std::vector<uint64_t> offsets;
    // The number of chord records, patched into the header by finish.
    unsigned written = 0;

    // The 24-byte header holds the magic word, the version and the chord count, then a written
    // count (byte 12) and a 64-bit trailer offset (byte 16). The last two stay zero until finish
    // patches them.
    StateFile(int v, int numChords) : version(v), offsets((size_t)numChords, 0) {
        w.be32(0x2E636D6D).be32((uint32_t)v).be32((uint32_t)numChords).be32(0).be64(0);
    }
    // In version 1 values above 255 lose their high bits, which is why the v1 damage case can fit
    // only small numbers.
    void field(unsigned v) {
        if (version == 1)
            w.u8((uint8_t)v);
        else
            w.be16((uint16_t)v);
    }
    // A chord record is its id, column count, space count, column bytes, the space column indices
    // and a node count. Its start offset goes into the trailer slot for that id.
    StateFile& chord(int id, const std::string& cols, const std::vector<int>& spaces, int numNodes) {
        offsets[(size_t)id] = w.size();
        written++;
        w.be32((uint32_t)id);
        field((unsigned)cols.size());
        field((unsigned)spaces.size());
        w.bytes(cols);
        for (int s : spaces) field((unsigned)s);
        w.be32((uint32_t)numNodes);
        return *this;
    }
    // A node record is the sequence id, offset, length, start, end, difference count and
    // differences, in that order. Its field widths follow the version.
    StateFile& node(int seqId, int offset, int length, int start, int end, const std::vector<unsigned>& diffs = {}) {
        w.be32((uint32_t)seqId);
        field((unsigned)offset);
        field((unsigned)length);
        w.be32((uint32_t)start).be32((uint32_t)end);
        field((unsigned)diffs.size());
        for (unsigned d : diffs) field(d);
        return *this;
    }
    // Patches the written count and sets the trailer offset to the current size, then appends the
    // offsets. For the one-chord v3 example: header 24 + chord 15 + node 18 = 57, followed by the
    // offset 24.
    std::string finish() {
        w.put32(12, written);
        w.put64(16, w.size());
        for (uint64_t o : offsets) w.be64(o);
        return w.str();
    }
};

// One chord "ACG" holding read 5 over positions 1..3.
void buildExample(Graph& g) {
    // Six reads are added so that sequence id 5 exists. Each read is 3 bases long.
    g.addReads({3, 3, 3, 3, 3, 3});
    Chord* c = g.newChord("ACG");
    // The node's end of 4 is exclusive: it is written as 4 and read back as absolute end 3.
    ChordNodePtr cn = chordtest::makeNode(c->getId(), 5, 1, 4, 0, 3);
    // The node is linked into both the chord's node list and the sequence's list. The read-back
    // test checks that both point at the same node.
    c->updateList(cn);
    g.m->addToSeqList(5, cn);
}

// Two chords with a space column, a read crossing from one to the other
// (one edge) and a read wholly in the first.
void buildSmall(Graph& g) {
    g.addReads({10, 8});
    Chord* c0 = g.newChord("ACGTACGTAC");
    Chord* c1 = g.newChord("GGaTC");
    g.lay(c0, 0, 0, 1, 11, "ACGTACGTAC");
    // Read 1 takes positions 1..6 from column 4 of the first chord and goes on at 7 in the second
    // chord, which makes the one edge.
    g.lay(c0, 4, 1, 1, 7, "ACGTAC");
    g.lay(c1, 0, 1, 7, 9, "GG");
}

// References, substitutions, gaps, a reverse node, a space column with a
// base, a deleted chord and an empty one.
void buildRich(Graph& g) {
    const std::string ref = bases(900, 21);
    // The 900-base reference comes as chords 0 and 1, so the chords made next are 2 (spaced), 3
    // (gone) and 4 (empty).
    g.addRef(ref);
    g.addReads({120, 60, 40});
    Chord* spaced = g.newChord("ACgTTGCA");
    Chord* gone = g.newChord("ACGT");
    g.newChord("");
    std::string t = ref.substr(700, 100);
    // One substitution at index 10 and one gap at index 20 make read 1 differ from the reference.
    t[10] = t[10] == 'A' ? 'C' : 'A';
    t[20] = '-';
    ASSERT_TRUE(g.lay(g.chord(0), 700, 1, 1, 100, t));
    ASSERT_TRUE(g.lay(g.chord(1), 0, 1, 100, 120, ref.substr(800, 20)));
    // A start above the end lays read 2 on the reverse strand, 30 bases starting at column 10 of
    // chord 1.
    ASSERT_TRUE(g.lay(g.chord(1), 10, 2, 30, 0, ref.substr(810, 30)));
    ASSERT_TRUE(g.lay(spaced, 0, 3, 1, 9, "ACGTTGCA"));
    // After removal and deletion the id is left with no chord, so the written count drops to 3.
    g.cache()->removeChord(gone);
    delete gone;
}

// Writes with the version 1 writer or the current one and returns the file's bytes, so byte
// layouts can be compared.
std::string writeTo(Graph& g, const std::string& name, bool v1 = false) {
    const std::string path = g.project.file(name);
    if (v1)
        g.m->write_v1_format(path);
    else
        g.m->write(path);
    return testsupport::readFile(path);
}

// Spells a sequence by walking its chord chain, so graphs loaded differently can be compared by
// text.
std::string chainText(Graph& g, int seqId) {
    stringbuffer out;
    g.m->getSeqFromChords(seqId, out);
    return str(out);
}

// Comparing hex strings makes a failed check print readable bytes. Two hex digits plus the
// terminator fit in b.
std::string hex(const std::string& s) {
    std::string out;
    char b[4];
    for (unsigned char c : s) {
        snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

}  // namespace

// With no chords, the trailer offset is the header size, 24, and no offset entries follow.
TEST(ChordMatrixWriteTest, EmptyGraphIsItsHeader) {
    Graph g;
    g.addReads({});
    ByteWriter expect;
    expect.be32(0x2E636D6D).be32(3).be32(0).be32(0).be64(24);
    EXPECT_EQ(hex(writeTo(g, "empty.cmm")), hex(expect.str()));
}

TEST(ChordMatrixWriteTest, OneChordExampleByteForByte) {
    Graph g;
    buildExample(g);
    struct Case {
        bool v1;
        std::string body;
    };
    ByteWriter v3, v1;
    // 57 = 24 header + 15 chord record + 18 node record. In version 1 the one-byte fields shrink
    // this to 52.
    v3.be32(0x2E636D6D).be32(3).be32(1).be32(1).be64(57);
    // The closing 24 is the trailer entry for chord 0, whose record starts right after the header.
    v3.be32(0).be16(3).be16(0).bytes("ACG").be32(1).be32(5).be16(0).be16(3).be32(1).be32(4).be16(0).be64(24);
    v1.be32(0x2E636D6D).be32(1).be32(1).be32(1).be64(52);
    v1.be32(0).u8(3).u8(0).bytes("ACG").be32(1).be32(5).u8(0).u8(3).be32(1).be32(4).u8(0).be64(24);
    // Each layout is written and read back into a fresh graph, which must rebuild the same chord
    // and node.
    for (const Case& c : std::vector<Case>{{false, v3.str()}, {true, v1.str()}}) {
        const std::string bytes = writeTo(g, "example.cmm", c.v1);
        EXPECT_EQ(hex(bytes), hex(c.body));

        Graph back;
        // The reading graph needs the same sequences before loading, because nodes refer to read
        // 5.
        back.addReads({3, 3, 3, 3, 3, 3});
        back.m->read(g.project.file("example.cmm"));
        ASSERT_EQ(back.cache()->getNumChords(), 1);
        Chord* chord = back.chord(0);
        stringbuffer cols;
        chord->getColChars(cols, 0, chord->getLength());
        EXPECT_EQ(str(cols), "ACG");
        ChordNodePtr head = back.m->getSeqList(5);
        ASSERT_TRUE(head != nullptr);
        // The loaded node heads both the chord's list and read 5's list.
        EXPECT_TRUE(chord->getNodeList() == head);
        EXPECT_EQ(head->getSeqAbsStart(), 1);
        EXPECT_EQ(head->getSeqAbsEnd(), 3);
        EXPECT_TRUE(head->getSeqNext() == nullptr);
    }
}

TEST(ChordMatrixWriteTest, ReverseNodeIsWrittenFromItsHighEnd) {
    Graph g;
    g.addReads({20});
    Chord* c = g.newChord("ACGTACGTAC");
    // Start 20 and end 10 make the node reverse, and the record keeps them in that order.
    ChordNodePtr cn = chordtest::makeNode(c->getId(), 0, 20, 10, 0, 10);
    c->updateList(cn);
    g.m->addToSeqList(0, cn);
    const std::string bytes = writeTo(g, "rev.cmm");
    // Node record after the chord head (8), columns (10) and node count (4).
    ByteWriter node;
    node.be32(0).be16(0).be16(10).be32(20).be32(10).be16(0);
    // The node record starts at 24 + 8 + 10 + 4 = 46 and is 18 bytes long.
    EXPECT_EQ(hex(bytes.substr(24 + 8 + 10 + 4, 18)), hex(node.str()));
}

TEST(ChordMatrixWriteTest, WriteReadWriteGivesTheSameBytes) {
    Graph g;
    buildRich(g);
    const std::string first = writeTo(g, "rich.cmm");
    // The deleted chord and the empty one have no record.
    EXPECT_EQ(first.substr(12, 4), std::string("\0\0\0\3", 4));

    Graph back;
    // The reading graph gets the same reference length and reads as buildRich before loading.
    back.addRecords(1, {120, 60, 40}, 900);
    back.m->read(g.project.file("rich.cmm"));
    EXPECT_EQ(hex(writeTo(back, "again.cmm")), hex(first));
    // One edge from chord 0's 3' end into chord 1's 5' end: the read's
    // crossing, and after the load also the reference's, which a load joins.
    EXPECT_EQ(g.numEdges(), 1);
    EXPECT_EQ(g.chord(0)->getEdge(1, 0)->getNumNodes(), 1);
    EXPECT_EQ(back.numEdges(), 1);
    EXPECT_EQ(back.chord(0)->getEdge(1, 0)->getNumNodes(), 2);
    // Sequences 0..3 are the reference and the three reads, and each chain must spell the same
    // text after the round trip.
    for (int s = 0; s < 4; s++) EXPECT_EQ(chainText(back, s), chainText(g, s)) << s;
    const std::vector<ChordNodePtr>* index = back.m->getRefListIndex(0);
    ASSERT_TRUE(index != nullptr);
    // A 900-base reference gets two index entries, the second starting at position 801.
    ASSERT_EQ(index->size(), 2u);
    EXPECT_EQ((*index)[1]->getSeqAbsStart(), 801);
}

TEST(ChordMatrixWriteTest, WriteReplacesTheFileWhole) {
    Graph g;
    buildSmall(g);
    const std::string path = g.project.file("state.cmm");
    // The old contents are shorter than the new file, so checking the first bytes shows they were
    // replaced.
    testsupport::writeFile(path, std::string("old contents"));
    g.m->write(path);
    EXPECT_EQ(testsupport::readFile(path).substr(0, 4), ".cmm");
    int entries = 0;
    // Counts directory entries whose names start with state.cmm.
    DIR* dir = opendir(g.project.dir.c_str());
    while (dirent* e = readdir(dir))
        if (std::string(e->d_name).find("state.cmm") == 0) entries++;
    closedir(dir);
    EXPECT_EQ(entries, 1);  // no temporary file left beside it
    // A path in a directory that does not exist kills the process with the open error.
    EXPECT_DEATH(g.m->write(g.project.file("missing/state.cmm")), "Unable to open file .*missing/state.cmm in mode 'w'");
}

TEST(ChordMatrixWriteTest, Version1RefusesWhatItCannotHold) {
    Graph g;
    buildRich(g);  // substitutions, and chords of 800 columns
    const std::string path = g.project.file("v1.cmm");
    testsupport::writeFile(path, std::string("kept"));
    // The refused write must leave the existing file as it was, which the next line checks.
    EXPECT_DEATH(g.m->write_v1_format(path), "Chord 0 cannot be saved in version 1 of the project state files");
    EXPECT_EQ(testsupport::readFile(path), "kept");

    Graph sub;
    sub.addReads({4});
    // A graph whose only feature beyond version 1 is a substitution is refused as well.
    ASSERT_TRUE(sub.lay(sub.newChord("ACGT"), 0, 0, 1, 5, "ACCT"));  // a substitution only
    EXPECT_DEATH(sub.m->write_v1_format(path), "Chord 0 cannot be saved");
    // The unversioned writer stops on an assertion.
    EXPECT_DEATH(sub.m->write_v0_format(path), "Assertion:  false");
}

TEST(ChordMatrixReadTest, Version2DifferencesTakeTheImpliedCharacter) {
    // In version 2 a difference is only a column offset, and the loader supplies the character.
    // Offset 1, a space column, takes its base C. Offset 2 becomes a gap, so the read spells AC.
    StateFile f(2, 1);
    f.chord(0, "ACG", {1}, 1).node(0, 0, 3, 1, 3, {1, 2});
    Graph g;
    g.addReads({2});
    const std::string path = g.project.file("v2.cmm");
    testsupport::writeFile(path, f.finish());
    g.m->read(path);
    ChordNodePtr cn = g.m->getSeqList(0);
    ASSERT_TRUE(cn != nullptr);
    EXPECT_EQ(chordtest::diffsOf(cn), (std::vector<std::pair<int, char> >{{1, 'C'}, {2, '-'}}));
    EXPECT_EQ(chainText(g, 0), "AC");
}

TEST(ChordMatrixReadTest, Version1AndUnversionedFilesLoad) {
    // Version 1: two chords, one read crossing from the first to the second.
    StateFile v1(1, 2);
    // Read 0 takes CGTA from chord 0, then GGaT from chord 1 with a difference on space column 2,
    // which adds the A. Together they spell CGTAGGAT.
    v1.chord(0, "ACGTA", {}, 1).node(0, 1, 4, 1, 5);
    v1.chord(1, "GGaT", {2}, 1).node(0, 0, 4, 5, 9, {2});
    // Unversioned: the same graph, nodes listed per sequence, then the
    // terminator and one tag record.
    ByteWriter v0;
    // In the unversioned layout, chord records come first, then per-sequence node lists, then the
    // terminator and the tag record.
    v0.be32(2).be32(2);
    v0.be32(0).u8(5).u8(0).bytes("ACGTA");
    v0.be32(1).u8(4).u8(1).bytes("GGaT").u8(2);
    v0.be32(0).be32(2);
    v0.be32(0).u8(1).u8(4).be32(1).be32(5).u8(0);
    v0.be32(1).u8(0).u8(4).be32(5).be32(9).u8(1).u8(2);
    v0.be32(0xFFFFFFFE).be32(0xFFFFFFFE);
    v0.zeros(18).be16(1).be16(1).be16(7).zeros(12);
    for (const std::string& bytes : {v1.finish(), v0.str()}) {
        Graph g;
        g.addReads({8});
        const std::string path = g.project.file("old.cmm");
        testsupport::writeFile(path, bytes);
        g.m->read(path);
        EXPECT_EQ(chainText(g, 0), "CGTAGGAT");
        EXPECT_EQ(g.numEdges(), 1);
        std::vector<ChordNodePtr> chain = g.chain(0);
        ASSERT_EQ(chain.size(), 2u);
        EXPECT_EQ(chordtest::diffsOf(chain[1]), (std::vector<std::pair<int, char> >{{2, 'A'}}));
    }

    // The unversioned layout ends at any record boundary after its chords;
    // a cut anywhere else is refused (an empty file holds nothing to cut).
    const std::string whole = v0.str();
    // The unversioned bytes are 30 for the chords, then 8 + 15 + 16 for the sequence and its nodes
    // (ending at 69), 8 for the terminator (ending at 77), and 36 for the tag, 113 in all.
    ASSERT_EQ(whole.size(), 113u);
    Graph g;
    g.addReads({8});
    const std::string cut = g.project.file("cut.cmm");
    for (size_t len = 1; len < whole.size(); len++) {
        // 30, 69 and 77 are record boundaries after the chords, so a file cut there loads. Every
        // other cut must fail.
        if (len == 30 || len == 69 || len == 77) continue;
        testsupport::writeFile(cut, whole.substr(0, len));
        EXPECT_EXIT(g.m->read(cut), testing::ExitedWithCode(255), BAD_FORMAT) << len;
    }
}

TEST(ChordMatrixReadTest, ReferenceIndexHoldsOneNodePer800Positions) {
    StateFile f(3, 3);
    // Each chord record carries one reference node. The three nodes are laid end to end over
    // positions 1..900.
    f.chord(0, std::string(400, 'A'), {}, 1).node(0, 0, 400, 1, 401);
    f.chord(1, std::string(400, 'C'), {}, 1).node(0, 0, 400, 401, 801);
    f.chord(2, std::string(100, 'G'), {}, 1).node(0, 0, 100, 801, 901);
    Graph g;
    g.addRecords(1, {}, 900);
    const std::string path = g.project.file("ref.cmm");
    testsupport::writeFile(path, f.finish());
    g.m->read(path);
    const std::vector<ChordNodePtr>* index = g.m->getRefListIndex(0);
    ASSERT_TRUE(index != nullptr);
    // One entry per 800-position block: positions 1 and 801, not one per chord.
    ASSERT_EQ(index->size(), 2u);
    EXPECT_EQ((*index)[0]->getSeqAbsStart(), 1);
    EXPECT_EQ((*index)[1]->getSeqAbsStart(), 801);
    // Position 850 falls in the third piece, 801..900, so the lookup returns chord 2.
    EXPECT_EQ(g.m->getSeqListAtPos(0, 850)->getChordId(), 2);
    EXPECT_EQ(g.numEdges(), 2);  // assembly: the pieces join
}

TEST(ChordMatrixReadTest, HeaderQueries) {
    Graph g;
    buildSmall(g);
    const std::string path = g.project.file("q.cmm");
    g.m->write(path);
    EXPECT_EQ(g.m->readNumChords(path), 2);
    const std::string old = g.project.file("old.cmm");
    // A file starting with zero words has no versioned header. The count reader returns INTNULL,
    // and the offsets reader returns false.
    testsupport::writeFile(old, ByteWriter().be32(0).be32(0).str());
    EXPECT_EQ(g.m->readNumChords(old), INTNULL);
    ChordMatrix::ChordOffsets offsets{{1, 0}};
    EXPECT_FALSE(g.m->readChordOffsets(old, offsets));
    EXPECT_DEATH(g.m->read(g.project.file("none.cmm")), "Error:  Cannot read project state files.");
}

TEST(ChordMatrixReadTest, VersionsOutsideOneToThreeAreRefused) {
    for (uint32_t version : {0u, 4u}) {
        Graph g;
        g.addReads({});
        const std::string path = g.project.file("v.cmm");
        // A well-formed empty header whose only fault is the version number.
        testsupport::writeFile(path, ByteWriter().be32(0x2E636D6D).be32(version).be32(0).be32(0).be64(24).str());
        EXPECT_DEATH(g.m->read(path), "Invalid version of project state files");
        EXPECT_DEATH(g.m->readNumChords(path), "Invalid version of project state files");
    }
}

TEST(ChordMatrixReadTest, CutOrUnfinishedFilesAreRefused) {
    Graph g;
    buildSmall(g);
    Graph back;
    back.addReads({10, 8});
    const std::string cut = back.project.file("cut.cmm");
    for (bool v1 : {false, true}) {
        const std::string whole = writeTo(g, "whole.cmm", v1);
        // Every cut shorter than the whole file fails in both layouts. The file always ends in its
        // offset trailer.
        for (size_t len = 1; len < whole.size(); len++) {
            testsupport::writeFile(cut, whole.substr(0, len));
            EXPECT_EXIT(back.m->read(cut), testing::ExitedWithCode(255), BAD_FORMAT) << len << (v1 ? " v1" : " v3");
        }
        // The offsets reader finds no trailer in a cut header and changes
        // nothing; past the header a cut file is refused.
        for (size_t len = 1; len < 24; len++) {
            testsupport::writeFile(cut, whole.substr(0, len));
            ChordMatrix::ChordOffsets offsets{{1, 7}};
            EXPECT_FALSE(back.m->readChordOffsets(cut, offsets)) << len;
            EXPECT_EQ(offsets[0].second, 7u) << len;
        }
        // Losing the last byte cuts the trailer itself, and the offsets reader refuses it.
        testsupport::writeFile(cut, whole.substr(0, whole.size() - 1));
        ChordMatrix::ChordOffsets offsets{{1, 7}};
        EXPECT_EXIT(back.m->readChordOffsets(cut, offsets), testing::ExitedWithCode(255), BAD_FORMAT);
        // A header that a finished write never patched.
        std::string unpatched = whole;
        // Zeroing bytes 12..23 clears the written count and trailer offset, as in a header before
        // finish patches it.
        unpatched.replace(12, 12, std::string(12, '\0'));
        testsupport::writeFile(cut, unpatched);
        EXPECT_EXIT(back.m->read(cut), testing::ExitedWithCode(255), BAD_FORMAT);
        // Even one byte beyond the trailer is refused.
        testsupport::writeFile(cut, whole + "x");
        EXPECT_EXIT(back.m->read(cut), testing::ExitedWithCode(255), BAD_FORMAT);
    }
    // After all the failed loads, the complete file still loads into the same graph.
    back.m->read(g.project.file("whole.cmm"));
    EXPECT_EQ(chainText(back, 1), chainText(g, 1));
}

// An empty file is what a project with nothing saved has: every reader
// finds nothing in it and the graph in memory stays as it is.
TEST(ChordMatrixReadTest, AnEmptyFileLoadsNothing) {
    Graph g;
    buildSmall(g);
    const std::string chains = chainText(g, 0) + "/" + chainText(g, 1);
    const std::string empty = g.project.file("empty.cmm");
    testsupport::writeFile(empty, "");
    g.m->read(empty);
    // Both older readers are also handed the empty file, and neither may change the graph.
    g.m->read_v1_format(empty, {});
    g.m->read_v0_format(empty);
    EXPECT_EQ(g.m->getChordCache()->getNumChords(), 2);
    EXPECT_EQ(chainText(g, 0) + "/" + chainText(g, 1), chains);
    EXPECT_EQ(g.numEdges(), 1);
    EXPECT_EQ(g.m->readNumChords(empty), INTNULL);
    ChordMatrix::ChordOffsets offsets{{1, 7}};
    EXPECT_FALSE(g.m->readChordOffsets(empty, offsets));
    EXPECT_EQ(offsets[0].second, 7u);
}

// A state path that cannot be read is no empty file: each reader that
// loads a graph refuses it.
TEST(ChordMatrixReadTest, AReadErrorIsRefusedNotTakenForAnEmptyFile) {
    Graph g;
    buildSmall(g);
    const std::string dir = g.project.file("state.dir");
    // A directory at the state path cannot be read as a file, and each loader must treat that as
    // bad format, not as an empty file.
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const struct {
        const char* reader;
        std::function<void()> load;
    } CASES[] = {
        {"read", [&] { g.m->read(dir); }},
        {"read_v1_format", [&] { g.m->read_v1_format(dir, {}); }},
        {"read_v0_format", [&] { g.m->read_v0_format(dir); }},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.reader);
        EXPECT_EXIT(c.load(), testing::ExitedWithCode(255), BAD_FORMAT);
    }
}

TEST(ChordMatrixReadTest, DamagedRecordsAreRefused) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    {
        StateFile f(3, 1);
        f.chord(0, "ACG", {}, 1).node(0, 0, 3, 1, 4, {5});  // difference past the node
        cases.push_back({"diff offset", f.finish()});
    }
    {
        StateFile f(3, 1);
        f.chord(0, "ACG", {}, 1).node(0, 2, 3, 1, 4);  // node past the chord
        cases.push_back({"node span", f.finish()});
    }
    {
        StateFile f(3, 1);
        f.chord(0, "ACG", {7}, 0);  // space column past the chord
        cases.push_back({"space column", f.finish()});
    }
    {
        StateFile f(3, 1);
        f.chord(0, "ACG", {}, 1).node(0, 0, 3, 1, 9);  // 3 bases for 8 positions
        cases.push_back({"range longer than bases", f.finish()});
    }
    {
        StateFile f(1, 1);
        f.chord(0, "ACG", {}, 1).node(0, 0, 3, 1, 2);  // 3 bases for 1 position
        cases.push_back({"v1 range shorter than bases", f.finish()});
    }
    {
        StateFile f(3, 1);
        // The second difference has a lower offset than the first, and the loader refuses it.
        f.chord(0, "ACGT", {}, 1).node(0, 0, 4, 1, 5, {(1u << 13) | 2, (1u << 13) | 1});  // out of order
        cases.push_back({"differences out of order", f.finish()});
    }
    {
        StateFile f(2, 1);
        // In version 2 both differences name offset 1. Read as gaps, they would delete the same
        // base twice.
        f.chord(0, "ACGT", {}, 1).node(0, 0, 4, 1, 3, {1, 1});  // one gap given twice
        cases.push_back({"difference repeated", f.finish()});
    }
    {
        StateFile f(3, 1);
        // The first node covers read positions 1..3 and the second 2..4. Both belong to read 0.
        f.chord(0, "ACGT", {}, 2).node(0, 0, 3, 1, 4).node(0, 1, 3, 2, 5);  // positions 2..3 twice
        cases.push_back({"overlapping nodes", f.finish()});
    }
    {
        ByteWriter v0;
        v0.be32(1).be32(1);
        v0.be32(0).u8(4).u8(0).bytes("ACGT");
        v0.be32(0).be32(1).be32(0).u8(0).u8(2).be32(1).be32(3).u8(0);
        // The unversioned layout lists sequence 0's nodes a second time, and the loader refuses
        // the repeated sequence.
        v0.be32(0).be32(1).be32(0).u8(2).u8(2).be32(3).be32(5).u8(0);  // the same sequence again
        cases.push_back({"unversioned sequence twice", v0.str()});
    }
    for (const Case& c : cases) {
        Graph g;
        g.addReads({3});
        const std::string path = g.project.file("bad.cmm");
        testsupport::writeFile(path, c.bytes);
        EXPECT_EXIT(g.m->read(path), testing::ExitedWithCode(255), BAD_FORMAT) << c.name;
    }
}

TEST(ChordMatrixReadTest, ChordRecordWithoutColumnsLoads) {
    // A chord with zero columns and no nodes must still load as a chord of length 0, in version 3
    // and in the one-byte version 1.
    for (int version : {3, 1}) {
        StateFile f(version, 1);
        f.chord(0, "", {}, 0);
        Graph g;
        g.addReads({3});
        const std::string path = g.project.file("empty-chord.cmm");
        testsupport::writeFile(path, f.finish());
        g.m->read(path);
        ASSERT_NE(g.chord(0), nullptr) << version;
        EXPECT_EQ(g.chord(0)->getLength(), 0) << version;
    }
}

// Reference 0 of 1700 bases (chords 0, 1, 2) and read 1 crossing from
// chord 0 into chord 1.
struct Saved {
    Graph g;
    std::string path;
    // With 1700 bases the reference fills chords 0 and 1 with 800 columns each and chord 2 with
    // 100.
    std::string ref = bases(1700, 4);
    Saved() {
        g.addRef(ref);
        g.addReads({150});
        // Read 1 takes positions 1..100 from column 700 of chord 0 and 101..150 from chord 1,
        // crossing between the two.
        g.lay(g.chord(0), 700, 1, 1, 101, ref.substr(700, 100));
        g.lay(g.chord(1), 0, 1, 101, 151, ref.substr(800, 50));
        path = g.project.file("saved.cmm");
        g.m->write(path);
    }
};

TEST(ChordMatrixSelectiveTest, LoadsOnlyTheChordsAsked) {
    Saved s;
    Graph g;
    g.addRecords(1, {150}, 1700);
    ChordMatrix::ChordOffsets offsets{{1, 0}, {2, 0}};
    // The cache is sized to the file's chord count before any selective load.
    g.cache()->reset(g.m->readNumChords(s.path));
    EXPECT_TRUE(g.m->readChordOffsets(s.path, offsets));
    const std::string bytes = testsupport::readFile(s.path);
    // Byte 16 of the header gives the trailer offset. Entries are 8 bytes per chord id, so chord
    // 2's entry is at trailer + 16.
    const uint64_t trailer = getuint64(reinterpret_cast<const unsigned char*>(bytes.data()) + 16);
    EXPECT_EQ(offsets[1].second, getuint64(reinterpret_cast<const unsigned char*>(bytes.data()) + trailer + 16));
    offsets[0].second = 0;  // skip chord 1
    g.m->read(s.path, offsets);
    EXPECT_TRUE(g.chord(0) == nullptr);
    EXPECT_TRUE(g.chord(1) == nullptr);
    ASSERT_TRUE(g.chord(2) != nullptr);
    // Only chord 2 was loaded, so the reference's list starts there. Read 1 lies only in chords 0
    // and 1, so it has no list.
    EXPECT_EQ(g.m->getSeqList(0)->getChordId(), 2);
    EXPECT_TRUE(g.m->getSeqList(1) == nullptr);

    // Chord 2 is in memory now: only chord 0's offset is looked up.
    ChordMatrix::ChordOffsets more{{2, 0}, {0, 0}};
    EXPECT_TRUE(g.m->readChordOffsets(s.path, more));
    EXPECT_EQ(more[0].second, 0u);
    // Chord 2 is already loaded, so its slot stays 0, and chord 0's record is found right after
    // the header at 24.
    EXPECT_EQ(more[1].second, 24u);
}

TEST(ChordMatrixSelectiveTest, LoadsJoinExistingChainsAndKeepTheIndex) {
    Saved s;
    Graph g;
    g.addRecords(1, {150}, 1700);
    g.cache()->reset(3);
    // Chords are loaded one at a time, out of chain order. Each load must splice its nodes into
    // the chains that are already there.
    for (int chordId : {2, 0, 1}) {
        ChordMatrix::ChordOffsets offsets{{chordId, 0}};
        ASSERT_TRUE(g.m->readChordOffsets(s.path, offsets));
        g.m->read(s.path, offsets);
        if (chordId == 0) {
            // Pieces 0 and 2 loaded: the index has a hole where piece 1 goes.
            const std::vector<ChordNodePtr>* index = g.m->getRefListIndex(0);
            ASSERT_EQ(index->size(), 3u);
            EXPECT_TRUE((*index)[1] == nullptr);
            EXPECT_EQ(g.m->getSeqListAtPos(0, 1650)->getChordId(), 2);
            // While piece 1 is missing, a lookup at 900 also lands on chord 2, the next piece in
            // memory.
            EXPECT_EQ(g.m->getSeqListAtPos(0, 900)->getChordId(), 2);
        }
    }
    const std::vector<ChordNodePtr>* index = g.m->getRefListIndex(0);
    ASSERT_EQ(index->size(), 3u);
    // Once all three chords are in, index slot k holds chord k.
    for (int k = 0; k < 3; k++) EXPECT_EQ((*index)[k]->getChordId(), k);
    EXPECT_EQ(g.chain(0).size(), 3u);
    EXPECT_EQ(chainText(g, 0), s.ref);
    EXPECT_EQ(chainText(g, 1), chainText(s.g, 1));
    // Chord 0 to 1 (the read and the reference), chord 1 to 2 (the reference).
    EXPECT_EQ(g.numEdges(), 2);
    EXPECT_EQ(g.chord(0)->getEdge(1, 0)->getNumNodes(), 2);
    // Loading piece by piece must leave a graph that writes the same bytes as the original file.
    EXPECT_EQ(hex(writeTo(g, "again.cmm")), hex(testsupport::readFile(s.path)));
}

TEST(ChordMatrixSelectiveTest, RegionAlreadyInChordsIsFatal) {
    StateFile f(3, 2);
    f.chord(0, "ACGTA", {}, 1).node(0, 0, 5, 1, 6);
    // The second chord holds read 0 positions 4..8, which overlaps the first chord's 1..5.
    f.chord(1, "ACGTA", {}, 1).node(0, 0, 5, 4, 9);
    Graph g;
    g.addReads({10});
    const std::string path = g.project.file("overlap.cmm");
    testsupport::writeFile(path, f.finish());
    g.cache()->reset(2);
    ChordMatrix::ChordOffsets first{{0, 0}}, second{{1, 0}};
    g.m->readChordOffsets(path, first);
    g.m->read(path, first);
    g.m->readChordOffsets(path, second);
    // The second load finds positions 4..8 already in chords and exits with code 255.
    EXPECT_EXIT(g.m->read(path, second), testing::ExitedWithCode(255),
                "Error: ChordMatrix::read\\(\\) : sequence region 4..8 already in chords.");
}
