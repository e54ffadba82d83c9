/*
 * Tests how SeqFile reads SFF records and FASTA, quality and FASTQ entries, first in one
 * sequential pass and later again by read id. The SFF files are written here from the record
 * layout, placed after 40 zero bytes in place of a real common header, so each test sets numFlows
 * and flowgramBytes on the SeqFile itself. Most tests follow one shape: a pass reads each record
 * at a known offset and stores that offset with addFileByteOffset. A later read by id, either from
 * the file or from a page buffer, must then fill every field the same way the pass did. Death
 * tests check that cut or corrupt input ends with exit status 255 and an "Error:" message.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FastaReader.h"
#include "FastqReader.h"
#include "InputFile.h"
#include "PreadPageReader.h"
#include "QualValProxy.h"
#include "SeqFile.h"
#include "SeqUtil.h"
#include "Sequence.h"
#include "SffRecordCache.h"
#include "ReadTestSupport.h"
#include "TestSupport.h"

namespace {

using ::testing::ExitedWithCode;
using testsupport::ByteWriter;
using testsupport::TempDir;
using testsupport::writeFile;

// Each record carries 8 flowgram values of two bytes each, which matches the flowgramBytes = 2 set
// on each SeqFile.
const int NUM_FLOWS = 8;
// Stands in for the SFF common header: records start after it.
const size_t HEADER_BYTES = 40;

// One read record, built from the record layout independently of any writer.
struct SffRead {
    std::string name;
    std::string bases;
    // Holds one flow increment per base. Their running sum is each base's flow index, so the sum
    // must stay within NUM_FLOWS.
    std::vector<uint8_t> increments;
    std::vector<uint8_t> quals;
    uint16_t clipQualLeft = 0, clipQualRight = 0, clipAdapterLeft = 0, clipAdapterRight = 0;
};

// The header is 16 fixed bytes plus the name, padded to a multiple of 8, so "readA" gives (16 + 5
// + 7) / 8 * 8 = 24. Flow f holds 100 * f + 7. The increments, bases and qualities are then
// written as given, so their sizes must match the bases. readA comes to 24 + 16 + 6 + 6 + 6 = 58
// bytes, padded to 64.
void encode(ByteWriter& w, const SffRead& r, int numFlows = NUM_FLOWS) {
    size_t start = w.size();
    uint16_t headerLength = (uint16_t)((16 + r.name.size() + 7) / 8 * 8);
    w.be16(headerLength).be16((uint16_t)r.name.size()).be32((uint32_t)r.bases.size());
    w.be16(r.clipQualLeft).be16(r.clipQualRight).be16(r.clipAdapterLeft).be16(r.clipAdapterRight);
    // Fills with zeros between the end of the name and the end of the header.
    w.bytes(r.name).zeros(start + headerLength - w.size());
    for (int f = 0; f < numFlows; f++) w.be16((uint16_t)(100 * f + 7));
    w.bytes(r.increments).bytes(r.bases).bytes(r.quals).padTo(8);
}

std::vector<SffRead> sampleReads() {
    // Clips 2 and 5 come back as trimStart 1 and trimEnd 4. Increments 1, 1, 1, 1, 0, 2 come back
    // as flow indexes 1, 2, 3, 4, 4, 6.
    SffRead a{"readA", "ACGTTG", {1, 1, 1, 1, 0, 2}, {30, 31, 32, 33, 34, 35}};
    a.clipQualLeft = 2;
    a.clipQualRight = 5;
    // Increments 3, 0, 0, 2, 2 reach flow 7, which is within the 8 flows.
    SffRead b{"readB", "GGGCA", {3, 0, 0, 2, 2}, {10, 11, 12, 13, 14}};
    return {a, b};
}

// Writes the reads to reads.sff and keeps each record's offset and the file's end, so the sizes
// SeqFile derives can be checked against them.
struct SffFixture {
    TempDir dir;
    std::string path;
    std::vector<uint64_t> offsets;
    uint64_t end = 0;
    explicit SffFixture(const std::vector<SffRead>& reads) {
        ByteWriter w;
        w.zeros(HEADER_BYTES);
        for (const auto& r : reads) {
            offsets.push_back(w.size());
            encode(w, r);
        }
        end = w.size();
        path = dir.file("reads.sff");
        writeFile(path, w.data());
        // Clears the record cache after the file is written, so reads of this fixture start from
        // an empty cache.
        SffRecordCache::invalidate();
    }
};

// Every field a reader fills.
void expectSame(const Sequence& a, const Sequence& b) {
    EXPECT_STREQ(a.accno.getText(), b.accno.getText());
    EXPECT_EQ(storedBases(a), storedBases(b));
    EXPECT_EQ(quals(a), quals(b));
    EXPECT_EQ(a.flowgram, b.flowgram);
    EXPECT_EQ(a.flowIndex, b.flowIndex);
    EXPECT_EQ(a.trimStart, b.trimStart);
    EXPECT_EQ(a.trimEnd, b.trimEnd);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.flipped, b.flipped);
    // Uses ASSERT rather than EXPECT because the fields below are read only when both sides have
    // an annotation.
    ASSERT_EQ(a.seqAnnot == nullptr, b.seqAnnot == nullptr);
    if (a.seqAnnot) {
        EXPECT_EQ(a.seqAnnot->trimLeft, b.seqAnnot->trimLeft);
        EXPECT_EQ(a.seqAnnot->trimRight, b.seqAnnot->trimRight);
        EXPECT_EQ(a.seqAnnot->extraText, b.seqAnnot->extraText);
        EXPECT_EQ(a.seqAnnot->dir, b.seqAnnot->dir);
        EXPECT_EQ(a.seqAnnot->library, b.seqAnnot->library);
    }
}

// Clears the Sequence first so that nothing carries over from an earlier read. The other
// readSequence flags are fixed. left, right, halfLen and pairStart are passed through for the
// tests of linker-split halves.
bool readById(SeqFile& file, Sequence& seq, int id, bool left = false, bool right = false, int halfLen = 0,
              uint16_t pairStart = 0, unsigned char* pagebuf = nullptr, bool pagebufHasQual = false) {
    seq.clear();
    return file.readSequence(&seq, id, halfLen, pairStart, left, right, true, true, true, false, true, pagebuf,
                             pagebufHasQual);
}

TEST(SeqFileSff, StepThroughThenReReadByIdAndFromPages) {
    auto reads = sampleReads();
    SffFixture f(reads);
    SeqFile file(f.path, nullptr, InputFile::SFF_INPUT);
    // Set by hand because the fixture has no real common header to take them from.
    file.numFlows = NUM_FLOWS;
    file.flowgramBytes = 2;

    // Step through by explicit offsets, size unknown, as the input check does.
    std::vector<Sequence*> pass;
    // The first record starts right after the 40 header bytes.
    uint64_t offset = HEADER_BYTES;
    for (size_t i = 0; i < reads.size(); i++) {
        Sequence* seq = new Sequence;
        uint16_t noPair = 0;
        // The pass reads by offset and returns false. lastRecordSize then gives how far to step to
        // reach the next record.
        EXPECT_FALSE(file.readSequence(seq, offset, 0, noPair, false, false, true, true, true, false, false, nullptr,
                                       false));
        // Recording each offset in order maps ids 0 and 1 to the two records.
        file.addFileByteOffset(offset);
        offset += file.lastRecordSize;
        pass.push_back(seq);
    }
    // The two records fill the file exactly to its end.
    EXPECT_EQ(offset, f.end);
    // Needed for the size of the last id, since no offset follows it.
    file.endOffset = f.end;

    const Sequence& a = *pass[0];
    EXPECT_STREQ(a.accno.getText(), "readA");
    EXPECT_EQ(storedBases(a), "ACGTTG");
    EXPECT_EQ(a.flowIndex, (std::vector<uint16_t>{1, 2, 3, 4, 4, 6}));
    EXPECT_EQ(a.flowgram, (std::vector<uint16_t>{7, 107, 207, 307, 407, 507, 607, 707}));
    EXPECT_EQ(a.numQualityScores, 6);
    EXPECT_EQ(a.qualityScores[5], 35);
    // With clipQualLeft 2 and clipQualRight 5, the kept bases are positions 1 to 4 counted from
    // zero, so the length is 4.
    EXPECT_EQ(a.trimStart, 1);
    EXPECT_EQ(a.trimEnd, 4);
    EXPECT_EQ(a.length, 4);

    // Reads the ids in reverse order, so each re-read does not depend on the one before it.
    for (int id : {1, 0}) {
        SCOPED_TRACE(id);
        // The size of id 0 is the distance to the next offset. The last id runs to endOffset.
        EXPECT_EQ(file.getFileByteSize(id), (id == 0 ? f.offsets[1] : f.end) - f.offsets[id]);
        Sequence again;
        readById(file, again, id);
        expectSame(*pass[id], again);
    }

    // A batch through the page reader, decoded from its buffers.
    int fd = open(f.path.c_str(), O_RDONLY);
    PreadPageReader pages;
    // Queues each record with its own offset and size, so each buffer holds exactly one record.
    for (int id = 0; id < 2; id++) pages.add(fd, id, file.getFileByteOffset(id), (uint32_t)file.getFileByteSize(id));
    pages.start();
    // next yields an id and its buffer, and a negative id once the batch is done.
    for (auto r = pages.next(); r.first >= 0; r = pages.next()) {
        Sequence fromPage;
        // Passing a page buffer makes readSequence decode the record from memory instead of the
        // file.
        readById(file, fromPage, r.first, false, false, 0, 0, r.second);
        expectSame(*pass[r.first], fromPage);
    }
    close(fd);
    for (auto* s : pass) delete s;
}

TEST(SeqFileSff, ClipPoints) {
    // Clips count from 1, and 0 means unset. The start is the larger left clip minus 1. The end is
    // the smaller set right clip minus 1, or the last base if no right clip is set. So 0, 8, 0, 6
    // keeps bases 0 to 5. When the clips cross, as with 8 and 3, the end moves up to the start,
    // leaving base 7 alone.
    const struct {
        const char* name;
        uint16_t ql, qr, al, ar;
        int trimStart, trimEnd;
    } CASES[] = {
        {"no clips", 0, 0, 0, 0, 0, 9},
        {"adapter left wins", 5, 0, 10, 0, 9, 9},
        {"quality right equal to length", 0, 10, 0, 0, 0, 9},
        {"adapter right below quality right", 0, 8, 0, 6, 0, 5},
        {"quality right below adapter right", 2, 7, 0, 9, 1, 6},
        {"crossing clips give one base", 8, 3, 0, 0, 7, 7},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        // Ten bases of quality 20 with every increment 0. With the first increment set to 1 below,
        // every base sits on flow 1, within the 8 flows.
        SffRead r{"r", "ACGTACGTAC", std::vector<uint8_t>(10, 0), std::vector<uint8_t>(10, 20)};
        r.increments[0] = 1;
        r.clipQualLeft = c.ql;
        r.clipQualRight = c.qr;
        r.clipAdapterLeft = c.al;
        r.clipAdapterRight = c.ar;
        SffFixture f({r});
        SeqFile file(f.path, nullptr, InputFile::SFF_INPUT);
        file.numFlows = NUM_FLOWS;
        file.flowgramBytes = 2;
        Sequence seq;
        uint16_t noPair = 0;
        // The single record sits right after the header.
        file.readSequence(&seq, HEADER_BYTES, 0, noPair, false, false, true, false, false, false, false, nullptr,
                          false);
        EXPECT_EQ(seq.trimStart, c.trimStart);
        EXPECT_EQ(seq.trimEnd, c.trimEnd);
        EXPECT_EQ(seq.length, c.trimEnd - c.trimStart + 1);
    }
}

TEST(SeqFileSff, LinkerSplitHalvesShareOneFetch) {
    SffRead r{"pair", "AAACCCGGTT", {1, 0, 0, 1, 0, 0, 1, 0, 1, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    SffFixture f({r});
    SeqFile file(f.path, nullptr, InputFile::SFF_INPUT);
    file.numFlows = NUM_FLOWS;
    file.flowgramBytes = 2;
    // Adding the same offset twice makes ids 0 and 1 the two halves of one record.
    file.addFileByteOffset(HEADER_BYTES);
    file.addFileByteOffset(HEADER_BYTES);
    file.endOffset = f.end;
    // The size here is 72 bytes: a 24-byte header, 16 flowgram bytes, and 10 bytes each of
    // increments, bases and qualities, making 70, padded to 72.
    EXPECT_EQ(file.getFileByteSize(0), f.end - HEADER_BYTES);  // the next id is the other half

    const struct {
        bool left, right;
        const char* name;
        const char* bases;  // stored bases
        int trimStart, trimEnd;
        bool flipped;
    } HALVES[] = {
        {true, false, "pair_left", "AACCGGGTTT", 3, 6, true},  // reverse complement, clip counted on it
        {false, true, "pair_right", "AAACCCGGTT", 3, 6, false},
    };
    for (const auto& h : HALVES) {
        SCOPED_TRACE(h.name);
        Sequence seq;
        // halfLen 4 and pairStart 4 are passed for both halves. Id 0 is read as the left half and
        // id 1 as the right half.
        EXPECT_TRUE(readById(file, seq, h.right ? 1 : 0, h.left, h.right, 4, 4));
        EXPECT_STREQ(seq.accno.getText(), h.name);
        EXPECT_EQ(storedBases(seq), h.bases);
        EXPECT_EQ(seq.trimStart, h.trimStart);
        EXPECT_EQ(seq.trimEnd, h.trimEnd);
        EXPECT_EQ(seq.flipped, h.flipped);
        // The second half must come from the cache: the file is gone.
        unlink(f.path.c_str());
    }

    // A half without bases: the whole read, plain name, unflipped.
    SffFixture g({r});
    SeqFile other(g.path, nullptr, InputFile::SFF_INPUT);
    other.numFlows = NUM_FLOWS;
    other.flowgramBytes = 2;
    Sequence seq;
    uint16_t start = 4;
    EXPECT_FALSE(other.readSequence(&seq, HEADER_BYTES, 4, start, true, false, false, true, false, false, false,
                                    nullptr, false));
    EXPECT_STREQ(seq.accno.getText(), "pair");
    EXPECT_FALSE(seq.flipped);
    // Gives all 10 quality scores, not just a half's worth.
    EXPECT_EQ(seq.numQualityScores, 10);
}

TEST(SeqFileSff, RescoringWithoutTablesKeepsQualities) {
    auto reads = sampleReads();
    SffFixture f(reads);
    InputFile input(f.path, f.path, "", "", false);
    // The input asks for rescoring and the SeqFile allows it, but this test loads no quality
    // table, so the stored qualities 30 to 35 come back unchanged.
    input.rescore = true;
    SeqFile file(&input, nullptr, 0, true);
    file.numFlows = NUM_FLOWS;
    file.flowgramBytes = 2;
    Sequence seq;
    uint16_t noPair = 0;
    file.readSequence(&seq, HEADER_BYTES, 0, noPair, false, false, false, true, false, false, false, nullptr, false);
    EXPECT_EQ(std::vector<int>(seq.qualityScores, seq.qualityScores + 6), (std::vector<int>{30, 31, 32, 33, 34, 35}));
}

TEST(SeqFileSff, RescoringGoesThroughTheQualityTables) {
    // One table row matching every predictor vector, giving quality 35.
    TempDir dir;
    std::string table = dir.file("q35.dat");
    writeFile(table, std::string("1 rows 6 predictors\n1 1 1 1 1 1 0 35\n") + char(35 + 48) + "\n");
    // qualCreateProxy returns 0 once the table is loaded. The table stays loaded until
    // qualDeleteProxy at the end of the test, so every case below sees it.
    ASSERT_EQ(qualCreateProxy(table.c_str()), 0);
    auto reads = sampleReads();
    SffFixture f(reads);
    InputFile input(f.path, f.path, "", "", false);
    const struct {
        bool allow, inputAsks;
        int expect;
    } CASES[] = {{true, true, 35}, {false, true, 30}, {true, false, 30}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::to_string(c.allow) + std::to_string(c.inputAsks));
        input.rescore = c.inputAsks;
        // The last constructor argument is the case's allow flag.
        SeqFile file(&input, nullptr, 0, c.allow);
        file.numFlows = NUM_FLOWS;
        file.flowgramBytes = 2;
        Sequence seq;
        uint16_t noPair = 0;
        file.readSequence(&seq, HEADER_BYTES, 0, noPair, false, false, false, true, false, false, false, nullptr,
                          false);
        ASSERT_EQ(seq.numQualityScores, 6);
        EXPECT_EQ(seq.qualityScores[0], c.expect);
        // Rescoring fills the bases even when they were not asked for.
        EXPECT_EQ(seq.bases.getLength(), c.expect == 35 ? 6 : 0);
    }
    // Unloads the table so that later tests read the stored qualities.
    qualDeleteProxy();
}

TEST(SeqFileSffDeathTest, TruncatedAndCorruptRecords) {
    auto reads = sampleReads();
    ByteWriter w;
    w.zeros(HEADER_BYTES);
    encode(w, reads[0]);
    // The 40 header bytes plus readA's 64-byte record, 104 bytes in all.
    const std::vector<uint8_t> good = w.data();

    // Every cut of the record ends in a clear error, with the size known or not.
    for (size_t cut = HEADER_BYTES; cut < good.size(); cut++) {
        // Size 0 leaves the record size unknown, and 64 is the record's full size.
        for (uint64_t size : {(uint64_t)0, (uint64_t)(good.size() - HEADER_BYTES)}) {
            SCOPED_TRACE(std::to_string(cut) + " size " + std::to_string(size));
            TempDir dir;
            writeFile(dir.file("cut.sff"), std::vector<uint8_t>(good.begin(), good.begin() + (long)cut));
            // The child must exit with status 255 and print "Error:  ". Reaching exit(0) after the
            // read would fail the check.
            EXPECT_EXIT(
                {
                    SffRecordCache::invalidate();
                    SeqFile file(dir.file("cut.sff"), nullptr, InputFile::SFF_INPUT);
                    file.numFlows = NUM_FLOWS;
                    file.flowgramBytes = 2;
                    Sequence seq;
                    uint16_t noPair = 0;
                    file.readSequence(&seq, HEADER_BYTES, size, 0, 0, 0, noPair, false, false, true, true, true,
                                      false, false, nullptr, false);
                    exit(0);
                },
                ExitedWithCode(255), "Error:  ");
        }
    }

    // at is the byte offset of the planted field within the record: 2 for the name length, 4 for
    // the base count. This table and the block below show that 10000 bases and 10001 flows are
    // rejected, while 9999 bases and 10000 flows each pass alone.
    const struct {
        const char* fault;
        size_t at;
        int width;
        uint32_t value;
        int numFlows;
        const char* message;
    } CASES[] = {
        {"no bases", 4, 32, 0, NUM_FLOWS, "Error:  SFF read error at offset 40.\n"},
        {"too many bases", 4, 32, 10000, NUM_FLOWS, "Error:  SFF read at offset 40 of file bad.sff is corrupt or too large \\(header 24 bytes, name 5 characters, 10000 bases, 8 flows\\).\n"},
        {"bases beyond a u32 sum", 4, 32, 0xFFFFFFFF, NUM_FLOWS, "is corrupt or too large"},
        {"name longer than its header", 2, 16, 9, NUM_FLOWS, "is corrupt or too large \\(header 24 bytes, name 9"},
        {"name too long", 2, 16, 994, NUM_FLOWS, "is corrupt or too large"},
        {"too many flows", 4, 32, 6, 10001, "is corrupt or too large \\(header 24 bytes, name 5 characters, 6 bases, 10001 flows\\)"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.fault);
        ByteWriter bad;
        bad.bytes(good);
        // Overwrites the field in a copy of the good record, at its place after the header.
        if (c.width == 16)
            bad.put16(HEADER_BYTES + c.at, (uint16_t)c.value);
        else
            bad.put32(HEADER_BYTES + c.at, c.value);
        TempDir dir;
        writeFile(dir.file("bad.sff"), bad.data());
        EXPECT_EXIT(
            {
                SffRecordCache::invalidate();
                SeqFile file(dir.file("bad.sff"), nullptr, InputFile::SFF_INPUT);
                file.numFlows = c.numFlows;
                file.flowgramBytes = 2;
                Sequence seq;
                uint16_t noPair = 0;
                file.readSequence(&seq, HEADER_BYTES, 0, noPair, false, false, true, true, true, false, false,
                                  nullptr, false);
                exit(0);
            },
            ExitedWithCode(255), c.message);
    }
    {
        // Each size within its bound, the record as a whole beyond the buffer.
        ByteWriter bad;
        bad.bytes(good);
        // Sets a header length of 65528, a multiple of 8, alongside 9999 bases and 10000 flows.
        bad.put16(HEADER_BYTES, 0xFFF8);
        bad.put32(HEADER_BYTES + 4, 9999);
        TempDir dir;
        writeFile(dir.file("bad.sff"), bad.data());
        EXPECT_EXIT(
            {
                SffRecordCache::invalidate();
                SeqFile file(dir.file("bad.sff"), nullptr, InputFile::SFF_INPUT);
                file.numFlows = 10000;
                file.flowgramBytes = 2;
                Sequence seq;
                uint16_t noPair = 0;
                file.readSequence(&seq, HEADER_BYTES, 0, noPair, false, false, true, true, true, false, false,
                                  nullptr, false);
                exit(0);
            },
            ExitedWithCode(255), "is corrupt or too large \\(header 65528 bytes, name 5 characters, 9999 bases");
    }

    // A page buffer holds only the recorded size: a record claiming more
    // must not be read past it.
    TempDir pageDir;
    writeFile(pageDir.file("paged.sff"), good);
    // readA's record needs 64 bytes, but its recorded size is given as 24 and the buffer holds
    // only the record's own bytes.
    EXPECT_EXIT(
        {
            SeqFile file(pageDir.file("paged.sff"), nullptr, InputFile::SFF_INPUT);
            file.numFlows = NUM_FLOWS;
            file.flowgramBytes = 2;
            std::vector<unsigned char> page(good.begin() + HEADER_BYTES, good.end());
            Sequence seq;
            uint16_t noPair = 0;
            file.readSFFSequence(&seq, HEADER_BYTES, 24, 0, noPair, false, false, true, true, true, false, false,
                                 page.data());
            exit(0);
        },
        ExitedWithCode(255),
        "Error:  SFF read at offset 40 of file paged.sff is larger \\(64 bytes\\) than its recorded size \\(24 bytes\\).\n");

    TempDir dir;
    // Opening a missing file exits with status 255, and the message names the path and the system
    // error.
    EXPECT_EXIT(
        {
            SeqFile file(dir.file("none.sff"), nullptr, InputFile::SFF_INPUT);
            file.getFileFP();
        },
        ExitedWithCode(255), "^Error:  Unable to read sequence file:  .*none.sff:  No such file or directory\n$");
}

TEST(SeqFileOffsets, ThirtyTwoAndSixtyFourBitListsAndDerivedSizes) {
    SeqFile file("x.sff", nullptr, InputFile::SFF_INPUT);
    // Ids start at 10, so id 10 is the first offset added.
    file.firstSeqId = 10;
    // Offset 100 comes with a recorded size of 40, which getFileByteSize returns instead of
    // deriving a size.
    file.addFileByteOffset(100, 40);
    file.addFileByteOffset(0xFFFFFFF3ull);
    // The 32-bit list keeps two entries, the last being 0xFFFFFFF3. From index 2, starting at
    // 0xFFFFFFF4, offsets go to the 64-bit list.
    file.addFileByteOffset(0xFFFFFFF4ull);
    file.addFileByteOffset(0x100000000ull);
    file.addFileByteOffset(0x100000000ull);  // the other half of the same record
    // getFileByteSize of the last id runs to endOffset: 0x100000100 - 0x100000000 = 0x100.
    file.endOffset = 0x100000100ull;
    EXPECT_EQ(file.offsets32.size(), 2u);
    EXPECT_EQ(file.offset64Start, 2);
    EXPECT_EQ(file.getFileByteOffset(10), 100u);
    EXPECT_EQ(file.getFileByteOffset(11), 0xFFFFFFF3ull);
    EXPECT_EQ(file.getFileByteOffset(12), 0xFFFFFFF4ull);
    EXPECT_EQ(file.getFileByteOffset(14), 0x100000000ull);
    EXPECT_EQ(file.getFileByteSize(10), 40u);  // recorded
    // Derived from the next offset: 0xFFFFFFF4 - 0xFFFFFFF3 = 1, and 0x100000000 - 0xFFFFFFF4 = 12
    // for id 12.
    EXPECT_EQ(file.getFileByteSize(11), 1u);
    EXPECT_EQ(file.getFileByteSize(12), 0x100000000ull - 0xFFFFFFF4ull);
    EXPECT_EQ(file.getFileByteSize(13), 0x100u);  // first half: the pair is the file's last
    EXPECT_EQ(file.getFileByteSize(14), 0x100u);
}

struct TextFiles {
    TempDir dir;
    std::string fasta, fastq;
    TextFiles() {
        fasta = dir.file("reads.fna");
        // f1 carries trim, library and dir annotations and spreads its 10 bases over two lines. f2
        // is in lower case, and f3 starts with N. reads.qual holds one quality entry per FASTA
        // entry. The third FASTQ record repeats its name on the plus line.
        writeFile(fasta, ">f1 trim=2-5 library=lib dir=F\nACGTACGT\nAC\n>f2\nttgca\n>f3 dir=R\nNNAC\n");
        writeFile(dir.file("reads.qual"), ">f1\n1 2 3 4 5 6 7 8 9 10\n>f2\n40 40 40 40 40\n>f3\n0 0 1 1\n");
        fastq = dir.file("reads.fastq");
        writeFile(fastq, "@q1 x\nACGTN\n+\nIIII#\n@q2\nGG\n+\n!!\n@q3\nTTTAAA\n+q3\n555555\n");
    }
};

TEST(SeqFileText, SequentialPassAndReReadByIdAgree) {
    TextFiles t;
    InputFile fastaInput(false, t.fasta, InputFile::FASTA_FILE, InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO,
                         false);
    // The FASTA input finds reads.qual beside reads.fna, while the FASTQ input carries its
    // qualities inline.
    ASSERT_TRUE(fastaInput.hasQual());
    InputFile fastqInput(false, t.fastq, InputFile::FASTQ_FILE, InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO,
                         false);
    for (InputFile* input : {&fastaInput, &fastqInput}) {
        SCOPED_TRACE(input->path);
        // The first id is 5, so the three entries are ids 5, 6 and 7.
        SeqFile file(input, nullptr, 5, false);
        std::vector<Sequence*> pass;
        if (input->isFastaFile()) {
            FastaReader reader(input, 0, 0);
            while (!reader.isEof()) {
                Sequence* s = new Sequence;
                // For FASTA the reader gives only each entry's offset, plus one for its quality
                // entry. Sizes come from the next offset, or from the end offsets set after the
                // loop.
                file.addFileByteOffset(reader.readNextAndTell(s, nullptr, nullptr, true, false));
                file.addQualFileByteOffset(reader.readNextQualAndTell(s, true));
                pass.push_back(s);
            }
            file.endOffset = reader.fileOffset;
            file.qualEndOffset = reader.qualOffset;
        } else {
            FastqReader reader(input, 0, 0);
            while (!reader.isEof()) {
                Sequence* s = new Sequence;
                auto tell = reader.readNextAndTell(s, nullptr, nullptr, true, false);
                // The FASTQ reader gives the offset and the size together, so no end offset is
                // needed.
                file.addFileByteOffset(tell.first, (uint32_t)tell.second);
                pass.push_back(s);
            }
        }
        ASSERT_EQ(pass.size(), 3u);
        // Reads out of file order, so each re-read depends only on its own offset.
        for (int i : {2, 0, 1}) {
            SCOPED_TRACE(i);
            Sequence again;
            readById(file, again, 5 + i);
            expectSame(*pass[i], again);
        }
        if (input->isFastaFile()) {
            ASSERT_NE(pass[0]->seqAnnot, nullptr);
            EXPECT_EQ(pass[0]->seqAnnot->library, "lib");
            EXPECT_EQ(pass[0]->seqAnnot->trimLeft, 2);
            // Ten scores, because f1's bases continue on a second line.
            EXPECT_EQ(pass[0]->numQualityScores, 10);

            // The entry and its quality entry from one page buffer.
            std::string both = testsupport::readFile(t.fasta).substr(file.getFileByteOffset(6), file.getFileByteSize(6)) +
                               testsupport::readFile(t.dir.file("reads.qual"))
                                   .substr(file.getQualFileByteOffset(6), file.getQualByteSize(6));
            // One buffer holds the FASTA entry followed directly by its quality entry, with a zero
            // byte appended after the text.
            std::vector<unsigned char> page(both.begin(), both.end());
            page.push_back(0);
            Sequence fromPage;
            // pagebufHasQual tells readSequence that the quality entry is in the buffer too.
            readById(file, fromPage, 6, false, false, 0, 0, page.data(), true);
            expectSame(*pass[1], fromPage);
        } else {
            // FASTQ qualities are inline, so no quality size is recorded.
            EXPECT_EQ(file.getQualByteSize(5), 0u);
        }
        for (auto* s : pass) delete s;
    }
}

TEST(SeqFileText, FastaWithoutQualitiesNeverReadsQualityEntries) {
    TempDir dir;
    writeFile(dir.file("plain.fa"), ">a\nACGT\n");
    InputFile input(false, dir.file("plain.fa"), InputFile::FASTA_FILE, InputFile::STANDARD_SCORES,
                    InputFile::GENERAL_ACCNO, false);
    SeqFile file(&input, nullptr, 0, false);
    // ">a\nACGT\n" is 8 bytes, which is given as the recorded size.
    file.addFileByteOffset(0, 8);
    EXPECT_EQ(file.getQualByteSize(0), 0u);
    Sequence seq;
    readById(file, seq, 0);
    EXPECT_EQ(storedBases(seq), "ACGT");
    EXPECT_EQ(seq.numQualityScores, 0);
    EXPECT_EQ(file.getQualPath(), "");
}

TEST(SeqFileText, ArchivePairNumbers) {
    // SRA_ACCNO appends the number from a _1 or _2 filename suffix, unless the name already ends
    // in a mate mark. SRA_QEL_ACCNO does the same and also stores CGGT, the reverse complement of
    // ACCG. A filename without a suffix, or GENERAL_ACCNO, leaves the name alone.
    const struct {
        const char* file;
        InputFile::FastqAccnoType type;
        const char* accno;
        const char* expect;
        const char* bases;
    } CASES[] = {
        {"SRR000001_2.fastq", InputFile::SRA_ACCNO, "abc", "abc/2", "ACCG"},
        {"SRR000001_2.fastq", InputFile::SRA_ACCNO, "abc/1", "abc/1", "ACCG"},
        {"SRR000001_1.fastq", InputFile::SRA_QEL_ACCNO, "abc", "abc/1", "CGGT"},
        {"SRR000001.fastq", InputFile::SRA_ACCNO, "abc", "abc", "ACCG"},
        {"SRR000001_1.fastq", InputFile::GENERAL_ACCNO, "abc", "abc", "ACCG"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(std::string(c.file) + " " + c.accno);
        TempDir dir;
        std::string text = std::string("@") + c.accno + "\nACCG\n+\nIIII\n";
        writeFile(dir.file(c.file), text);
        InputFile input(false, dir.file(c.file), InputFile::FASTQ_FILE, InputFile::STANDARD_SCORES, c.type, false);
        SeqFile file(&input, nullptr, 0, false);
        // The recorded size is the whole text of the one record.
        file.addFileByteOffset(0, (uint32_t)text.size());
        Sequence seq;
        readById(file, seq, 0);
        EXPECT_STREQ(seq.accno.getText(), c.expect);
        EXPECT_EQ(storedBases(seq), c.bases);
    }
}

}  // namespace

namespace {

// Every prefix of the text fixtures: a full sequential pass and a re-read of
// every record found either succeed or end with status 255, never a crash.
TEST(SeqFileTextDeathTest, EveryPrefixEndsCleanly) {
    TextFiles t;
    const std::string fasta = testsupport::readFile(t.fasta);
    const std::string qual = testsupport::readFile(t.dir.file("reads.qual"));
    const std::string fastq = testsupport::readFile(t.fastq);
    // Only a normal exit with status 0 or 255 passes, so a crash by signal fails the check.
    auto cleanEnd = [](int status) {
        return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 255);
    };
    // Kind 0 cuts the FASTA under the full quality file, kind 1 cuts the quality file under the
    // full FASTA, and kind 2 cuts the FASTQ.
    for (int kind = 0; kind < 3; kind++) {
        const std::string& whole = kind == 0 ? fasta : kind == 1 ? qual : fastq;
        // Starts from 0, so an empty file is tried as well.
        for (size_t cut = 0; cut < whole.size(); cut++) {
            SCOPED_TRACE(std::to_string(kind) + " cut " + std::to_string(cut));
            TempDir dir;
            std::string path = dir.file(kind == 2 ? "r.fastq" : "r.fna");
            writeFile(path, kind == 0 ? fasta.substr(0, cut) : kind == 1 ? fasta : fastq.substr(0, cut));
            if (kind < 2) writeFile(dir.file("r.qual"), kind == 1 ? qual.substr(0, cut) : qual);
            EXPECT_EXIT(
                {
                    InputFile input(false, path, kind == 2 ? InputFile::FASTQ_FILE : InputFile::FASTA_FILE,
                                    InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO, false);
                    SeqFile file(&input, nullptr, 0, false);
                    Sequence seq;
                    if (kind < 2) {
                        FastaReader reader(&input, 0, 0);
                        while (!reader.isEof()) {
                            file.addFileByteOffset(reader.readNextAndTell(&seq, nullptr, nullptr, true, true));
                            file.addQualFileByteOffset(reader.readNextQualAndTell(&seq, true));
                        }
                        file.endOffset = reader.fileOffset;
                        file.qualEndOffset = reader.qualOffset;
                    } else {
                        FastqReader reader(&input, 0, 0);
                        while (!reader.isEof()) {
                            auto tell = reader.readNextAndTell(&seq, nullptr, nullptr, true, false);
                            file.addFileByteOffset(tell.first, (uint32_t)tell.second);
                        }
                    }
                    for (int id = 0; id < file.numReads(); id++) readById(file, seq, id);
                    exit(0);
                },
                cleanEnd, "");
        }
    }
}

}  // namespace
