// Where the records of an SFF file go on after its index: past the zero
// padding up to a multiple of 8, or right after the index in older files
// that have none; a table of the bytes that follow the index.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "SffIndexSkip.h"
#include "TestSupport.h"

namespace {

// The index starts at 440, a record boundary.
const uint64_t AT = 440;

struct Case {
    const char* layout;
    uint32_t length;
    std::vector<uint8_t> next;  // the bytes after the index, up to 8
    uint64_t resume;
};

const Case CASES[] = {
    {"length a multiple of 8", 808, {0, 32, 0, 14, 0, 0, 0, 100}, AT + 808},
    {"four bytes of padding", 916, {0, 0, 0, 0, 0, 32, 0, 14}, AT + 920},
    {"no padding: a record follows", 916, {0, 32, 0, 14, 0, 0, 0, 100}, AT + 916},
    {"no padding: a record with a long name follows", 916, {1, 8, 0, 240, 0, 0, 0, 5}, AT + 916},
    {"seven bytes of padding", 913, {0, 0, 0, 0, 0, 0, 0, 0}, AT + 920},
    {"one byte of padding", 919, {0, 0, 32, 0, 14, 0, 0, 0}, AT + 920},
    {"one byte of padding, then a record with a long name", 919, {0, 1, 8, 0, 240, 0, 0, 0}, AT + 920},
    {"one byte of padding, then a header of 4096 bytes", 919, {0, 16, 0, 15, 240, 0, 0, 0}, AT + 920},
    {"no padding, one byte short of 8: a record follows", 919, {0, 32, 0, 14, 0, 0, 0, 100}, AT + 919},
    {"non-zero bytes are not padding", 916, {0, 0, 7, 0, 0, 0, 0, 0}, AT + 916},
    {"the file ends after the index", 916, {}, AT + 916},
    {"the file ends inside the padding", 916, {0, 0}, AT + 918},
    {"the file ends after the padding", 916, {0, 0, 0, 0}, AT + 920},
    {"one byte of padding, then the end", 919, {0}, AT + 920},
    {"no index", 0, {0, 0, 0, 0, 0, 0, 0, 0}, AT},
};

}  // namespace

TEST(SffIndexSkip, RecordsResumeAfterThePadding) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(sffRecordsResume(AT, c.length, c.next.data(), c.next.size()), c.resume);
    }
}

// The same table through a file: the bytes are read where the index ends.
TEST(SffIndexSkip, ReadsTheBytesAfterTheIndexFromAFile) {
    testsupport::TempDir dir;
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.layout);
        std::vector<uint8_t> bytes(AT + c.length, 0xEE);
        bytes.insert(bytes.end(), c.next.begin(), c.next.end());
        testsupport::writeFile(dir.file("f.sff"), bytes);
        FILE* fp = fopen(dir.file("f.sff").c_str(), "rb");
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(sffRecordsResume(fp, AT, c.length), c.resume);
        fclose(fp);
    }
}
