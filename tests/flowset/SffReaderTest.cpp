// The SFF reader on a hand-laid file, on generated files (field for field
// against the generator's own account), and on cut and corrupted bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "SffFixtures.h"
#include "SffFormat.h"
#include "SffReader.h"

using namespace testsupport;
using namespace sfftest;

namespace {

// Every call writes to "in.sff" in the given directory, so repeated calls with one TempDir reuse
// the same path.
std::string writeTemp(const TempDir& dir, const std::vector<uint8_t>& bytes) {
    std::string path = dir.file("in.sff");
    writeFile(path, bytes);
    return path;
}

// Walks the whole file; returns the last status and the names read.
SffStatus walk(SffReader& r, std::vector<std::string>& names) {
    SffRecord rec;
    SffStatus s;
    while ((s = r.next(rec)) == SFF_OK) names.push_back(rec.name());
    return s;
}

}  // namespace

// The common header is 31 fixed bytes plus flow and key characters, rounded up to 8: 31 + 400 + 4
// = 435 gives 440, and 31 + 1 + 0 = 32 stays. A read header is 16 plus the name, rounded the same
// way: 16 + 17 = 33 gives 40. Read data is 2 bytes per flow plus 3 per base, rounded: 800 + 300 =
// 1100 gives 1104.
TEST(SffFormat, LengthsFollowThePaddingRules) {
    EXPECT_EQ(sffCommonHeaderLength(400, 4), 440u);
    EXPECT_EQ(sffCommonHeaderLength(168, 4), 208u);
    EXPECT_EQ(sffCommonHeaderLength(8, 4), 48u);
    EXPECT_EQ(sffCommonHeaderLength(1, 0), 32u);
    EXPECT_EQ(sffReadHeaderLength(14), 32u);
    EXPECT_EQ(sffReadHeaderLength(16), 32u);
    EXPECT_EQ(sffReadHeaderLength(17), 40u);
    EXPECT_EQ(sffReadDataLength(400, 100), 1104u);
    EXPECT_EQ(sffReadDataLength(4, 0), 8u);
    // 64-bit sums: the largest base count does not wrap.
    EXPECT_EQ(sffReadDataLength(0xFFFF, 0xFFFFFFFFu), (2ull * 0xFFFF + 3ull * 0xFFFFFFFFu + 7) / 8 * 8);
}

// The expected range is 1-based and inclusive. Left is the larger of the two left clips, at least
// 1. Right is the quality right clip when it is nonzero and below the base count, otherwise the
// base count, and a nonzero adapter right clip lowers it only when smaller. Left may exceed right,
// as in the empty-range case, and with no bases the range is 1 to 0.
TEST(SffFormat, ClipRule) {
    const struct {
        const char* name;
        uint32_t bases;
        uint16_t ql, qr, al, ar;
        int left, right;
    } cases[] = {
        {"no clips", 100, 0, 0, 0, 0, 1, 100},
        {"adapter left beats quality left", 100, 5, 0, 10, 0, 10, 100},
        {"quality right 0 keeps the end", 100, 5, 0, 0, 0, 5, 100},
        {"quality right at B keeps the end", 100, 0, 100, 0, 0, 1, 100},
        {"quality right beyond B keeps the end", 100, 0, 150, 0, 0, 1, 100},
        {"quality right below B", 100, 0, 80, 0, 0, 1, 80},
        {"adapter right narrows", 100, 0, 80, 0, 60, 1, 60},
        {"adapter right above quality right is ignored", 100, 0, 80, 0, 90, 1, 80},
        {"adapter right 0 never shortens", 100, 0, 0, 0, 0, 1, 100},
        {"empty range", 100, 50, 40, 0, 0, 50, 40},
        {"no bases", 0, 0, 0, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SffReadHeader h;
        h.numBases = c.bases;
        h.clipQualLeft = c.ql, h.clipQualRight = c.qr, h.clipAdapterLeft = c.al, h.clipAdapterRight = c.ar;
        int l, r;
        sffClipRange(h, l, r);
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(r, c.right);
    }
}

// The hand-laid file has 8 flows with characters "TACGTACG", key "TCAG" and two reads.
TEST(SffReader, ReadsTheHandLaidFile) {
    TempDir dir;
    SffReader r;
    ASSERT_TRUE(r.open(writeTemp(dir, tinyFile())));
    ASSERT_EQ(r.readHeader(true), SFF_OK);
    const SffCommonHeader& h = r.header();
    EXPECT_EQ(h.indexOffset, TINY_INDEX);
    EXPECT_EQ(h.indexLength, TINY_INDEX_LENGTH);
    EXPECT_EQ(h.numReads, 2u);
    EXPECT_EQ(h.headerLength, TINY_HEADER_LENGTH);
    EXPECT_EQ(h.numFlows, TINY_FLOWS);
    EXPECT_EQ(r.flowChars(), "TACGTACG");
    EXPECT_EQ(r.key(), "TCAG");

    SffRecord rec;
    ASSERT_EQ(r.next(rec), SFF_OK);
    EXPECT_EQ(rec.offset, TINY_READ1);
    EXPECT_EQ(rec.name(), "R1");
    EXPECT_EQ(rec.length(), 56u);
    EXPECT_EQ(rec.header.numBases, 3u);
    EXPECT_EQ(rec.header.clipQualLeft, 2);
    EXPECT_EQ(rec.header.clipQualRight, 3);
    EXPECT_EQ(rec.flowgramValue(0), 101u);
    EXPECT_EQ(rec.flowgramValue(5), 210u);
    std::vector<uint32_t> flows;
    // The per-base flow index values are summed into running totals, giving {1, 6, 7} for the
    // three bases.
    rec.cumulativeFlowIndexes(flows);
    EXPECT_EQ(flows, (std::vector<uint32_t>{1, 6, 7}));
    EXPECT_EQ(std::string((const char*)rec.bases(), 3), "TAC");
    EXPECT_EQ(rec.qualities()[2], 32);

    ASSERT_EQ(r.next(rec), SFF_OK);
    EXPECT_EQ(rec.offset, TINY_READ2);
    EXPECT_EQ(rec.name(), "R2");
    EXPECT_EQ(rec.bases()[0], 'G');
    // recordsRead counts only records returned with SFF_OK, not the final SFF_END call.
    EXPECT_EQ(r.next(rec), SFF_END);
    EXPECT_EQ(r.recordsRead(), 2u);

    // readAt goes to an absolute offset, so it still works after the sequential walk has reached
    // the end.
    ASSERT_EQ(r.readAt(TINY_READ2, rec), SFF_OK);
    EXPECT_EQ(rec.name(), "R2");
}

// Each option list is one generator run: "-index none" writes no index, "-indexafter 11" places
// the index among the records, once with "-indexpad", short reads over 4 flows are allowed to
// reach zero bases, and "-reads 0" writes an empty file.
TEST(SffReader, MatchesTheGeneratorFieldForField) {
    const std::vector<std::vector<std::string>> runs = {
        {"-reads", "40", "-seed", "3"},
        {"-reads", "25", "-seed", "9", "-flows", "168", "-key", "GACT", "-index", "none"},
        {"-reads", "30", "-seed", "5", "-indexafter", "11"},
        {"-reads", "31", "-seed", "5", "-indexafter", "11", "-indexpad"},
        {"-reads", "31", "-seed", "5", "-indexafter", "11"},
        {"-reads", "12", "-minlen", "0", "-maxlen", "3", "-flows", "4"},
        {"-reads", "0"},
    };
    for (const auto& args : runs) {
        TempDir dir;
        ExpectedFile e = generate(dir, "g.sff", args);
        std::string options;
        // The options are joined into the trace label, so a failure names the generator call that
        // produced the file.
        for (const auto& a : args) options += " " + a;
        SCOPED_TRACE("sffgen" + options);
        SffReader r;
        ASSERT_TRUE(r.open(dir.file("g.sff")));
        ASSERT_EQ(r.readHeader(true), SFF_OK);
        EXPECT_EQ(r.header().numReads, uint32_t(e.reads));
        EXPECT_EQ(r.header().numFlows, e.flows);
        EXPECT_EQ(r.flowChars(), e.flowChars);
        EXPECT_EQ(r.key(), e.key);
        EXPECT_EQ(r.header().indexLength, e.indexLength);
        SffRecord rec;
        std::vector<uint32_t> flows;
        for (const ExpectedRead& x : e.records) {
            // ASSERT ends this case at the first missing record, because the checks below would
            // otherwise read a stale rec.
            ASSERT_EQ(r.next(rec), SFF_OK) << x.name;
            EXPECT_EQ(rec.offset, x.offset);
            EXPECT_EQ(rec.name(), x.name);
            // The base count must match before the bases and qualities are compared, because those
            // comparisons read x.numBases entries from the record.
            ASSERT_EQ(rec.header.numBases, x.numBases);
            EXPECT_EQ(rec.header.clipQualLeft, x.clips[0]);
            EXPECT_EQ(rec.header.clipQualRight, x.clips[1]);
            EXPECT_EQ(rec.header.clipAdapterLeft, x.clips[2]);
            EXPECT_EQ(rec.header.clipAdapterRight, x.clips[3]);
            EXPECT_EQ(std::string((const char*)rec.bases(), x.numBases), x.bases);
            EXPECT_EQ(std::vector<uint32_t>(rec.qualities(), rec.qualities() + x.numBases), x.quals);
            rec.cumulativeFlowIndexes(flows);
            EXPECT_EQ(flows, x.flowIndex);
            // Every flow value is compared, and the flow number is printed at the first mismatch.
            for (int f = 0; f < e.flows; f++) ASSERT_EQ(rec.flowgramValue(f), x.flowgram[f]) << f;
        }
        EXPECT_EQ(r.next(rec), SFF_END);
        EXPECT_EQ(r.recordsRead(), uint32_t(e.reads));
    }
}

// The index of 188 bytes, with or without the padding up to 192.
TEST(SffReader, StreamSkipsAMidFileIndexAndKeepsIt) {
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "padded" : "unpadded");
        TempDir dir;
        std::vector<std::string> args = {"-reads", "9", "-indexafter", "4"};
        if (pad) args.push_back("-indexpad");
        ExpectedFile e = generate(dir, "g.sff", args);
        PipeFeed feed(readFile(dir.file("g.sff")));
        SffReader r;
        // A pipe cannot seek, so the reader has to read through the index that sits between
        // records to reach the later ones.
        r.attach(feed.readFd, "(stdin)", false);
        // With keepIndex on, the bytes skipped over as the index are held and later returned by
        // indexBytes.
        r.setKeepIndex(true);
        ASSERT_EQ(r.readHeader(true), SFF_OK);
        std::vector<std::string> names;
        EXPECT_EQ(walk(r, names), SFF_END);
        ASSERT_EQ(names.size(), 9u);
        // names[4] is the first record after the index, so it matching shows that reading resumed
        // at the right byte, with or without padding.
        EXPECT_EQ(names[4], e.records[4].name);
        EXPECT_EQ(names[8], e.records[8].name);
        EXPECT_TRUE(r.indexSeen());
        ASSERT_EQ(r.indexBytes().size(), e.indexLength);
        // The kept index is 188 bytes in both the padded and unpadded cases, so any padding is not
        // counted into it.
        EXPECT_EQ(e.indexLength, 188u);
        EXPECT_EQ(memcmp(r.indexBytes().data(), ".srt1.00", 8), 0);
    }
}

// Bytes put over the tiny file, and what the reader must say about them.
struct Fault {
    const char* fault;
    size_t at;
    std::vector<uint8_t> put;
    SffStatus status;
    const char* message;
};

// Each case damages one field of the common header. A header length of 40 is below 31 + 8 + 4 =
// 43, which makes it corrupt. 0xFFF8 runs past the end of the file, which makes it truncated
// instead.
TEST(SffReader, HeaderChecksInOrder) {
    const Fault cases[] = {
        {"magic", 0, {'.', 's', 'f', 'g'}, SFF_NOT_SFF, "Error:  File is not an SFF file:  "},
        {"first version byte", 4, {1}, SFF_BAD_VERSION, "Error:  Unsupported SFF file version number.\n"},
        {"format code", 30, {2}, SFF_BAD_FORMAT, "Error:  Unsupported flowgram_format_code:  2\n"},
        {"header length below 31 + F + K", 24, {0, 40}, SFF_CORRUPT, "Error:  Header length 40 is too short"},
        {"header length 0", 24, {0, 0}, SFF_CORRUPT, "Error:  Header length 0 is too short"},
        {"header length beyond the file", 24, {0xFF, 0xF8}, SFF_TRUNCATED, "Error:  Unable to read SFF file:  "},
        {"other version bytes are not examined", 5, {5, 5, 5}, SFF_OK, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        std::vector<uint8_t> bytes = tinyFile();
        // The damaged bytes overwrite the originals in place, so the file keeps its length.
        std::copy(c.put.begin(), c.put.end(), bytes.begin() + c.at);
        SffReader r;
        ASSERT_TRUE(r.open(writeTemp(dir, bytes)));
        EXPECT_EQ(r.readHeader(true), c.status);
        // rfind with position 0 checks that error() starts with the message. The empty message in
        // the OK case matches any text.
        EXPECT_EQ(r.error().rfind(c.message, 0), 0u) << r.error();
    }
}

// Each damaged record is read once through a seekable file and once through a pipe, and both ways
// must give the same status and message.
TEST(SffReader, CorruptRecords) {
    const Fault cases[] = {
        {"read header shorter than its name", TINY_READ1, {0, 16}, SFF_CORRUPT,
         "Error:  Read header length 16 is too short for a name of 2 characters in read 1"},
        {"read header below 16", TINY_READ2, {0, 4, 0, 0}, SFF_CORRUPT, "Error:  Read header length 4"},
        {"base count beyond the file", TINY_READ1 + 4, {0xFF, 0xFF, 0xFF, 0xFF}, SFF_TRUNCATED,
         "Error:  Unable to read SFF file:  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        std::vector<uint8_t> bytes = tinyFile();
        std::copy(c.put.begin(), c.put.end(), bytes.begin() + c.at);
        for (bool stream : {false, true}) {
            SCOPED_TRACE(stream ? "stream" : "file");
            std::string path = writeTemp(dir, bytes);
            // The pipe feed exists only in the stream pass; in the file pass the pointer stays
            // null.
            std::unique_ptr<PipeFeed> feed(stream ? new PipeFeed(readFile(path)) : nullptr);
            SffReader r;
            if (stream) r.attach(feed->readFd, "(stdin)", false);
            else ASSERT_TRUE(r.open(path));
            ASSERT_EQ(r.readHeader(true), SFF_OK);
            std::vector<std::string> names;
            EXPECT_EQ(walk(r, names), c.status);
            EXPECT_EQ(r.error().rfind(c.message, 0), 0u) << r.error();
        }
    }
}

// Every proper prefix of the tiny file is tried, from empty up to one byte short of the whole
// file.
TEST(SffReader, EveryCutOfAFileEndsCleanly) {
    TempDir dir;
    std::vector<uint8_t> whole = tinyFile();
    for (size_t n = 0; n < whole.size(); n++) {
        SCOPED_TRACE("first " + std::to_string(n) + " bytes");
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + n);
        SffReader r;
        ASSERT_TRUE(r.open(writeTemp(dir, cut)));
        SffStatus s = r.readHeader(true);
        // Any cut inside the common header fails in readHeader, with the full path and a newline
        // in the message.
        if (n < TINY_HEADER_LENGTH) {
            EXPECT_EQ(s, SFF_TRUNCATED);
            EXPECT_EQ(r.error(), "Error:  Unable to read SFF file:  " + dir.file("in.sff") + "\n");
            continue;
        }
        ASSERT_EQ(s, SFF_OK);
        std::vector<std::string> names;
        s = walk(r, names);
        // Fewer than 16 bytes where a record starts is a clean end; a record
        // cut after its first 16 bytes, or an index cut short, is not.
        bool clean = n < TINY_READ1 + 16 || n == TINY_READ2 || (n >= TINY_READ2 && n < TINY_READ2 + 16);
        // Since n is always below the full size, every cut from the index start on leaves the
        // index short, and the test expects truncation there.
        if (n >= TINY_INDEX) clean = false;
        EXPECT_EQ(s, clean ? SFF_END : SFF_TRUNCATED);
    }
}
