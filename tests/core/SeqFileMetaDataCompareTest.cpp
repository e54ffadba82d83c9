// compareSeqFileMetaData: a sample of a store file's reads re-read from a
// file that should hold the same reads.
#include <gtest/gtest.h>

#include "ProjectUtil.h"
#include "StoreTestSupport.h"

using storetest::FastaStore;

namespace {
// ids 0 .. 1000 and 1999 .. 2999 are compared; 1001 .. 1998 are skipped.
const int NUM_READS = 3000;

// Takes the reads by value, renames the read at id and returns the whole list as FASTA text, so
// the caller's list stays as it was.
std::string withRenamed(storetest::Reads reads, int id, const std::string& name) {
    reads[(size_t)id].first = name;
    return storetest::fastaText(reads);
}
}  // namespace

TEST(CompareSeqFileMetaData, SampledReadsAgreeOrTheFirstMismatchIsReported) {
    FastaStore s;
    // From the expected message, read n is named "r" followed by n and holds 8 bases.
    const storetest::Reads reads = storetest::numberedReads(NUM_READS);
    SeqFile* file = s.addFile(reads);

    const struct {
        const char* what;
        int plantedAt;  // -1: an identical copy
        bool same;
    } CASES[] = {
        {"identical copy", -1, true},
        {"mismatch between the sampled ends is not seen", 1500, true},
        {"mismatch in the first thousand", 17, false},
        {"mismatch in the last thousand", 2500, false},
        {"mismatch at the first id after the jump", 1999, false},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        std::string copy = s.dir.file("copy.fna");
        // Writes a fresh copy for each case: either the whole list, or the list with the read at
        // plantedAt renamed from r<n> to q<n>.
        testsupport::writeFile(copy, c.plantedAt < 0 ? storetest::fastaText(reads)
                                                    : withRenamed(reads, c.plantedAt, "q" + std::to_string(c.plantedAt)));
        // compareSeqFileMetaData reports on stderr. Capturing it lets the mismatch message be
        // checked and shows that the matching cases print nothing.
        testing::internal::CaptureStderr();
        EXPECT_EQ(compareSeqFileMetaData(&s.store, file, copy), c.same);
        std::string err = testing::internal::GetCapturedStderr();
        if (c.same) {
            EXPECT_EQ(err, "");
        } else {
            // Bases are read for references only: a read's file length is 0.
            std::string n = std::to_string(c.plantedAt);
            // The message numbers sequences from 1, so id 17 is reported as #18.
            EXPECT_EQ(err, "Error:  Found sequence mismatch in source and destination files at sequence #" +
                               std::to_string(c.plantedAt + 1) + ":\n        sequences \"r" + n + "\" 8 bp and \"q" +
                               n + "\" 0 bp\n");
        }
    }
}

TEST(CompareSeqFileMetaData, MateMarksAndReferenceLengths) {
    // FASTQ mate names compare without "/1" or "/2"; the letter before the
    // slash must agree. (Records keep their sizes: they are read in place.)
    const struct {
        const char* stored;
        const char* inFile;
        bool same;
    } MATES[] = {
        {"ab/1", "ab/1", true},
        {"ab/1", "ab/2", true},
        {"ab/1", "ax/1", false},
        {"ab/1", "abc1", false},
        {"abc1", "ab/1", false},
    };
    for (const auto& m : MATES) {
        SCOPED_TRACE(std::string(m.stored) + " vs " + m.inFile);
        FastaStore s;
        // Stores one FASTQ read whose name is compared with the single record in the copy.
        SeqFile* file = s.addFile({{m.stored, "ACGT"}}, "reads.fq", true, 1, InputFile::FASTQ_FILE);
        std::string copy = s.dir.file("copy.fq");
        testsupport::writeFile(copy, std::string("@") + m.inFile + "\nACGT\n+\nIIII\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(compareSeqFileMetaData(&s.store, file, copy), m.same);
        // Captured only to keep the mismatch reports out of the test output.
        testing::internal::GetCapturedStderr();
    }

    // A reference compares its stored length with the file's.
    FastaStore s;
    SeqFile* ref = s.addFile({{"chr1", "ACGTACGT"}}, "ref.fna", true, 1, InputFile::FASTA_FILE, true);
    EXPECT_TRUE(compareSeqFileMetaData(&s.store, ref, ref->path));
    // Shortening the stored length to 7 makes the stored read disagree with the file's 8 bases,
    // which the message shows as 7 bp against 8 bp.
    s.store.scmList[0].length = 7;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(compareSeqFileMetaData(&s.store, ref, ref->path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error:  Found sequence mismatch in source and destination files at sequence #1:\n"
              "        sequences \"chr1\" 7 bp and \"chr1\" 8 bp\n");
}

TEST(CompareSeqFileMetaDataDeathTest, ReferenceMustBeFasta) {
    FastaStore s;
    SeqFile* ref = s.addFile({{"chr1", "ACGT"}}, "ref.fq", true, 1, InputFile::FASTQ_FILE, true);
    // The assertion text is matched as a regex, hence the escaped bars and brackets.
    EXPECT_DEATH(compareSeqFileMetaData(&s.store, ref, ref->path),
                 "!isRefSeq \\|\\| \\(isRefSeq && fileType == InputFile::FASTA_FILE\\)");
}
