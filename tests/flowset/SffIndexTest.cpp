// Index encoding, the halving lookup, index heads, and a file beyond 4 GB.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "SffFixtures.h"
#include "SffIndex.h"
#include "SffReader.h"

using namespace testsupport;
using namespace sfftest;

namespace {

// Entry bytes laid out by hand: name, 0x00, digits, 0xFF.
void addEntry(ByteWriter& w, const std::string& name, std::vector<uint8_t> digits) {
    w.bytes(name).u8(0).bytes(digits).u8(0xFF);
}

// Writes v in base 255 as four big-endian digits, so a digit is never 0xFF, which is left free as
// the end mark; e.g. 440 = 1*255 + 185 gives {0,0,1,185}. Values from 255^4 up lose their high
// part.
std::vector<uint8_t> digits4(uint64_t v) {
    std::vector<uint8_t> d(4);
    for (int k = 3; k >= 0; k--, v /= 255) d[k] = uint8_t(v % 255);
    return d;
}

// Returns 0 when accno is not found, as the tests below expect.
uint64_t lookup(const std::vector<uint8_t>& entries, const std::string& accno) {
    return sffIndexLookup(entries.data(), entries.size(), accno.c_str());
}

}  // namespace

// 0xFC05FC00 is 255^4 - 1 = 4228250624, the largest offset four digits hold, so all four digits
// are 254. One more needs six digits. Worked example: 5000000000 = 1*255^4 + 46*255^3 + 138*255^2
// + 128*255 + 35.
TEST(SffIndex, OffsetEncoding) {
    const struct {
        uint64_t offset;
        int digits;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {440, 4, {0, 0, 1, 185}},
        {440, 6, {0, 0, 0, 0, 1, 185}},
        {254, 4, {0, 0, 0, 254}},
        {255, 4, {0, 0, 1, 0}},
        {0xFC05FC00ULL, 4, {254, 254, 254, 254}},
        {0xFC05FC01ULL, 6, {0, 1, 0, 0, 0, 0}},
        {5000000000ULL, 6, {0, 1, 46, 138, 128, 35}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        unsigned char out[6];
        sffEncodeIndexOffset(c.offset, c.digits, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.digits), c.bytes);
        ByteWriter w;
        addEntry(w, "X", c.bytes);
        EXPECT_EQ(lookup(w.data(), "X"), c.offset);
    }
    EXPECT_EQ(sffIndexDigits(0xFC05FC00ULL), 4);
    EXPECT_EQ(sffIndexDigits(0xFC05FC01ULL), 6);
    // Four-digit indexes carry version "1.00" and six-digit ones "1.01".
    EXPECT_STREQ(sffIndexVersion(4), "1.00");
    EXPECT_STREQ(sffIndexVersion(6), "1.01");
    // Name 1 + terminator 1 + 4 digits + end mark 1 = 7 bytes.
    EXPECT_EQ(sffIndexEntryLength(1, 4), 7u);
}

TEST(SffIndex, LookupFindsOnlyExactEntries) {
    // Enough entries that the halving search runs, with prefixes side by side.
    std::vector<std::string> names;
    // Gives 300 names from ACC100000 to ACC102093 in steps of 7, which is enough for the search to
    // narrow many times.
    for (int i = 0; i < 300; i++) names.push_back("ACC" + std::to_string(100000 + i * 7));
    names.push_back("ABC");
    names.push_back("ABCD");
    names.push_back(std::string(500, 'Z'));  // longer than half of a narrowed range
    // std::string compares chars as unsigned, so these UTF-8 bytes sort after every ASCII name,
    // matching the order the index is built in.
    names.push_back("\xC3\xA9t\xC3\xA9");    // bytes above 127 sort last
    std::sort(names.begin(), names.end());
    ByteWriter w;
    // Each entry gets its own offset, 1000 + i*300, so a hit on the wrong entry shows as a wrong
    // value.
    for (size_t i = 0; i < names.size(); i++) addEntry(w, names[i], digits4(1000 + i * 300));
    std::vector<uint8_t> entries = w.data();
    for (size_t i = 0; i < names.size(); i++) ASSERT_EQ(lookup(entries, names[i]), 1000 + i * 300) << names[i];
    // The absent names are prefixes or extensions of real ones, plus an empty name and a single
    // 0xFF byte; each must return 0, not a neighbour's offset.
    for (const char* absent : {"AB", "ABCDE", "ACC", "ACC100001", "", "ZZ", "\xFF", "A"})
        EXPECT_EQ(lookup(entries, absent), 0u) << absent;
    // An empty entry block finds nothing.
    EXPECT_EQ(lookup({}, "ABC"), 0u);
}

TEST(SffIndex, LookupNeverLeavesBrokenEntries) {
    const struct {
        const char* fault;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no end mark", {'A', 0, 0, 0, 1, 2}},
        {"no terminator", {'A', 'B', 'C'}},
        {"only end marks", {0xFF, 0xFF, 0xFF}},
        {"too many digits", {'A', 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // Exactly sized, so the sanitizer build sees any read past the end.
        std::vector<uint8_t> exact(c.bytes);
        // "A" is the name in two of the broken entries, but a malformed entry must still give 0.
        EXPECT_EQ(lookup(exact, "A"), 0u);
        EXPECT_EQ(lookup(exact, "ABC"), 0u);
    }
}

TEST(SffIndex, GeneratedIndexesFindEveryRead) {
    TempDir dir;
    // This minimal manifest must come back from the index byte for byte.
    writeFile(dir.file("m.xml"), "<manifest>\n<run><path>/r</path></run>\n</manifest>\n");
    // The runs give a plain index, an index with a manifest, and a six-digit index; the last also
    // passes -indexafter 20.
    const std::vector<std::vector<std::string>> runs = {
        {"-reads", "300", "-seed", "4"},
        {"-reads", "120", "-seed", "8", "-manifest", dir.file("m.xml")},
        {"-reads", "50", "-digits", "6", "-indexafter", "20"},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[1] + " reads");
        ExpectedFile e = generate(dir, "g.sff", args);
        SffReader r;
        ASSERT_TRUE(r.open(dir.file("g.sff")));
        ASSERT_EQ(r.readHeader(true), SFF_OK);
        SffIndexInfo info;
        ASSERT_EQ(sffReadIndexInfo(r, info), SFF_OK);
        EXPECT_TRUE(info.knownVersion);
        std::string manifest;
        ASSERT_EQ(sffReadManifest(r, info, manifest), SFF_OK);
        bool withManifest = std::find(args.begin(), args.end(), "-manifest") != args.end();
        EXPECT_EQ(manifest, withManifest ? readFile(dir.file("m.xml")) : "");
        std::vector<unsigned char> entries;
        ASSERT_EQ(sffReadIndexEntries(r, info, entries), SFF_OK);
        SffRecord rec;
        for (const ExpectedRead& x : e.records) {
            uint64_t at = sffIndexLookup(entries.data(), entries.size(), x.name.c_str());
            // The index offset must match the one sffgen dumped, and reading a record at it must
            // give the same name.
            ASSERT_EQ(at, x.offset) << x.name;
            ASSERT_EQ(r.readAt(at, rec), SFF_OK);
            EXPECT_EQ(rec.name(), x.name);
        }
        for (const ExpectedRead& x : e.records) {
            // Generated names are 14 characters, so both a name with an extra letter and a name
            // with its last letter cut must miss.
            EXPECT_EQ(sffIndexLookup(entries.data(), entries.size(), (x.name + "A").c_str()), 0u);
            EXPECT_EQ(sffIndexLookup(entries.data(), entries.size(), x.name.substr(0, 13).c_str()), 0u);
        }
    }
}

TEST(SffIndex, IndexHeads) {
    const struct {
        const char* name;
        std::vector<uint8_t> head;  // replaces the tiny file's index
        SffIndexKind kind;
        bool known;
        SffStatus manifest, entries;
    } cases[] = {
        {"srt 1.01", {'.', 's', 'r', 't', '1', '.', '0', '1'}, SFF_INDEX_SRT, true, SFF_OK, SFF_OK},
        {"srt 2.00", {'.', 's', 'r', 't', '2', '.', '0', '0'}, SFF_INDEX_SRT, false, SFF_OK, SFF_OK},
        {"other magic", {'.', 'x', 'y', 'z', '1', '.', '0', '0'}, SFF_INDEX_OTHER, true, SFF_OK, SFF_OK},
        {"manifest past the index", {'.', 'm', 'f', 't', '1', '.', '0', '0', 0, 0, 0, 100, 0, 0, 0, 0},
         SFF_INDEX_MFT, true, SFF_CORRUPT, SFF_CORRUPT},
        {"entries past the index", {'.', 'm', 'f', 't', '1', '.', '0', '0', 0, 0, 0, 0, 0, 0, 0, 99},
         SFF_INDEX_MFT, true, SFF_OK, SFF_CORRUPT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<uint8_t> bytes = tinyFile();
        std::copy(c.head.begin(), c.head.end(), bytes.begin() + TINY_INDEX);
        writeFile(dir.file("in.sff"), bytes);
        SffReader r;
        ASSERT_TRUE(r.open(dir.file("in.sff")));
        ASSERT_EQ(r.readHeader(true), SFF_OK);
        SffIndexInfo info;
        ASSERT_EQ(sffReadIndexInfo(r, info), SFF_OK);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.knownVersion, c.known);
        std::string text;
        EXPECT_EQ(sffReadManifest(r, info, text), c.manifest);
        std::vector<unsigned char> entries;
        EXPECT_EQ(sffReadIndexEntries(r, info, entries), c.entries);
        if (c.entries != SFF_OK) {
            // A failed read leaves an error text that starts with "Error:" followed by two spaces.
            EXPECT_EQ(r.error().rfind("Error:  ", 0), 0u);
        }
    }
    // An index offset beyond the end of the file.
    TempDir dir;
    std::vector<uint8_t> bytes = tinyFile();
    ByteWriter w;
    w.bytes(bytes);
    // Byte 8 of the header is the index offset that tinyFile writes with be64; 1 << 40 points far
    // past the end of the file.
    w.put64(8, 1ull << 40);
    writeFile(dir.file("in.sff"), w.data());
    SffReader r;
    ASSERT_TRUE(r.open(dir.file("in.sff")));
    ASSERT_EQ(r.readHeader(true), SFF_OK);
    SffIndexInfo info;
    EXPECT_EQ(sffReadIndexInfo(r, info), SFF_TRUNCATED);
}

// A record and an index beyond 4 GB in a sparse file: 64-bit offsets all the
// way, and six index digits.
TEST(SffIndex, FileBeyondFourGigabytes) {
    TempDir dir;
    const uint64_t recordAt = 5000000000ULL;
    std::vector<uint8_t> file = tinyFile();
    // R2's record bytes run from byte 104 up to the index at 152, 48 bytes in all.
    std::vector<uint8_t> record(file.begin() + TINY_READ2, file.begin() + TINY_INDEX);
    ByteWriter index;
    index.bytes(".srt").bytes("1.01");
    // These six digits are 5000000000 in base 255, the same value checked in OffsetEncoding.
    addEntry(index, "R2", {0, 1, 46, 138, 128, 35});
    // The index is placed right after the record, so both lie beyond 4 GB.
    uint64_t indexAt = recordAt + record.size();
    ByteWriter head;
    // The tiny header is reused, and its index offset (byte 8), index length (byte 16) and read
    // count (byte 20) are patched to describe a single read.
    head.bytes(std::vector<uint8_t>(file.begin(), file.begin() + TINY_HEADER_LENGTH));
    head.put64(8, indexAt);
    head.put32(16, uint32_t(index.size()));
    head.put32(20, 1);
    std::string path = dir.file("big.sff");
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, head.data().data(), head.size(), 0), ssize_t(head.size()));
    // pwrite at these offsets leaves holes between the header, the record and the index, so the
    // file stays sparse rather than filling 5 GB.
    ASSERT_EQ(pwrite(fd, record.data(), record.size(), off_t(recordAt)), ssize_t(record.size()));
    ASSERT_EQ(pwrite(fd, index.data().data(), index.size(), off_t(indexAt)), ssize_t(index.size()));
    close(fd);

    SffReader r;
    ASSERT_TRUE(r.open(path));
    ASSERT_EQ(r.readHeader(true), SFF_OK);
    EXPECT_EQ(r.header().indexOffset, indexAt);
    SffIndexInfo info;
    ASSERT_EQ(sffReadIndexInfo(r, info), SFF_OK);
    std::vector<unsigned char> entries;
    ASSERT_EQ(sffReadIndexEntries(r, info, entries), SFF_OK);
    uint64_t at = sffIndexLookup(entries.data(), entries.size(), "R2");
    EXPECT_EQ(at, recordAt);
    SffRecord rec;
    ASSERT_EQ(r.readAt(at, rec), SFF_OK);
    EXPECT_EQ(rec.name(), "R2");
    // The record must report where it was read from, as a full 64-bit offset.
    EXPECT_EQ(rec.offset, recordAt);
}
