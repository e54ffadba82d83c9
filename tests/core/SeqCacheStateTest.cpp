/*
 * Tests that a SeqCache's two project state files, the text file list at sfmPath and the binary
 * read list at scmPath, survive write and readMetadata unchanged, load from older layouts, and are
 * refused when damaged. ReadProject builds a project with SFF, FASTA-with-quality and FASTQ
 * inputs, and indexAll feeds them into a store. A test then writes the state and loads it into a
 * second SeqCache, and expectSameStore compares the two stores. Refusals are checked with death
 * tests that expect exit code 255 and a given stderr message.
 */
#include <gtest/gtest.h>
#include <dirent.h>

#include <memory>
#include <string>
#include <vector>

#include "Context.h"
#include "InputFile.h"
#include "SeqCache.h"
#include "SeqCacheTestSupport.h"
#include "SeqFile.h"
#include "Sequence.h"
#include "TestSupport.h"

namespace {

using ::testing::ExitedWithCode;
using namespace storetest;
using testsupport::ByteWriter;
using testsupport::readFile;
using testsupport::writeFile;

// Expected stderr text for most refused-state cases; EXPECT_EXIT treats it as a regular expression
// matched against the output.
const char* const INVALID_FORMAT = "Error:  Invalid format of project state files.\n";

// A project with an SFF read file in its sff directory, a FASTA file with
// qualities and a FASTQ file; the Context owns the inputs.
struct ReadProject : Project {
    // Kept as a member so a test can change its index settings and rebuild the SFF file, as
    // MissingEndOffsetsComeFromTheFiles does.
    SffImage image;
    ReadProject() {
        // Three reads of different lengths, so per-read byte sizes and offsets differ between
        // records.
        std::vector<SffRead> reads = {sffRead("s1", bases(80, 1)), sffRead("s2", bases(30, 2)),
                                      sffRead("s3", bases(55, 3))};
        writeFile(dir + "/sff/run1.sff", image.build(reads));
        writeFile(file("reads.fna"), fastaText({{"f1", bases(60, 4)}, {"f2", bases(70, 5)}}));
        // The quality file lists the same names and lengths (60 and 70) as reads.fna.
        writeFile(file("reads.qual"), qualText({{"f1", std::vector<int>(60, 25)}, {"f2", std::vector<int>(70, 35)}}));
        // One FASTQ record, q1, of 65 bases; the reload test later expects its trim line to cover
        // 1-65.
        writeFile(file("reads.fastq"), "@q1\n" + bases(65, 6) + "\n+\n" + std::string(65, 'I') + "\n");
        addSff("run1.sff");
        addText("reads.fna", InputFile::FASTA_FILE);
        addText("reads.fastq", InputFile::FASTQ_FILE);
    }
    void addSff(const std::string& name) {
        // SFF inputs get their copy under the project's sff directory plus a second path outside
        // the project.
        context->readFiles.push_back(new InputFile(dir + "/sff/" + name, "/elsewhere/" + name, "", "", false));
    }
    void addText(const std::string& name, InputFile::FileType type) {
        context->readFiles.push_back(new InputFile(false, file(name), type, InputFile::STANDARD_SCORES,
                                                   InputFile::GENERAL_ACCNO, false));
    }
    // Files are added in readFiles order: flowset files through addFlowset, all others through
    // addFastaFile.
    void indexAll(SeqCache& store) {
        for (InputFile* f : context->readFiles) {
            if (f->isFlowset())
                store.addFlowset(f);
            else
                store.addFastaFile(f);
        }
    }
};

// Compares the per-read records (length, packed info, status, name, byte offsets and sizes) and
// then the per-file totals. The ASSERTs on the counts end the helper early, so a mismatch never
// indexes past the shorter store.
void expectSameStore(SeqCache& a, SeqCache& b) {
    ASSERT_EQ(a.getNumSequences(), b.getNumSequences());
    for (int i = 0; i < a.getNumSequences(); i++) {
        SCOPED_TRACE("read id " + std::to_string(i));
        EXPECT_EQ(a.scmList[(size_t)i].length, b.scmList[(size_t)i].length);
        EXPECT_EQ(a.scmList[(size_t)i].info, b.scmList[(size_t)i].info);
        EXPECT_EQ(a.readStatus[(size_t)i], b.readStatus[(size_t)i]);
        EXPECT_EQ(accno(a, i), accno(b, i));
        // Each store finds the read's file through its own file index, so a read mapped to a
        // different file shows up as differing offsets or sizes.
        SeqFile* fa = a.sfmList[(size_t)a.getSeqFileIdx(i)];
        SeqFile* fb = b.sfmList[(size_t)b.getSeqFileIdx(i)];
        EXPECT_EQ(fa->getFileByteOffset(i), fb->getFileByteOffset(i));
        EXPECT_EQ(fa->getFileByteSize(i), fb->getFileByteSize(i));
        EXPECT_EQ(fa->getQualByteSize(i), fb->getQualByteSize(i));
    }
    ASSERT_EQ(a.sfmList.size(), b.sfmList.size());
    for (size_t k = 0; k < a.sfmList.size(); k++) {
        SeqFile *fa = a.sfmList[k], *fb = b.sfmList[k];
        EXPECT_EQ(fa->path, fb->path);
        EXPECT_EQ(fa->firstSeqId, fb->firstSeqId);
        EXPECT_EQ(fa->numSeqs, fb->numSeqs);
        EXPECT_EQ(fa->numBases, fb->numBases);
        EXPECT_EQ(fa->numKeptSeqs, fb->numKeptSeqs);
        EXPECT_EQ(fa->numShortSeqs, fb->numShortSeqs);
        EXPECT_EQ(fa->maxSeqLength, fb->maxSeqLength);
        EXPECT_EQ(fa->endOffset, fb->endOffset);
        EXPECT_EQ(fa->qualEndOffset, fb->qualEndOffset);
    }
}

// Returns every entry name in the directory, including "." and "..".
std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
    return names;
}

// Writing, reloading and writing again must reproduce both state files byte for byte.
TEST(SeqCacheState, WriteReadWriteGivesTheSameBytes) {
    ReadProject p;
    SeqCache first(p.context.get(), false);
    p.indexAll(first);
    // A non-default status and flag make sure these values really survive the round trip, rather
    // than matching only because both stores hold defaults.
    first.readStatus[1] = 7;
    first.scmList[0].addFlags(SeqCacheMetadata::ALIGN_FLAG);
    first.write(true, true);
    const std::string files = readFile(p.context->sfmPath), reads = readFile(p.context->scmPath);
    // The read list opens with the magic ".scm" followed by version 2 as a big-endian 32-bit
    // value.
    ASSERT_EQ(reads.substr(0, 8), std::string(".scm\0\0\0\2", 8));
    // Only the two state files: no temporary file is left beside them.
    for (const std::string& name : listDir(p.dir)) {
        // Only names containing "Metadata" are checked, so the input files in the directory are
        // ignored.
        if (name.find("Metadata") != std::string::npos) {
            EXPECT_TRUE(name == ".SeqFileMetadata" || name == ".SeqCacheMetadata") << name;
        }
    }

    SeqCache loaded(p.context.get(), false);
    loaded.readMetadata(p.context->sfmPath, p.context->scmPath, p.context->sffDir, 0, true);
    expectSameStore(first, loaded);
    // A reload that matches the saved state exactly does not mark the metadata as changed.
    EXPECT_FALSE(loaded.metadataChanged);
    loaded.write(true, true);
    EXPECT_EQ(readFile(p.context->sfmPath), files);
    EXPECT_EQ(readFile(p.context->scmPath), reads);
}

// A FASTA header with nothing after ">" gives a read with an empty name, and that read must still
// be saved and loaded.
TEST(SeqCacheState, EmptyNamesAreWrittenAndReadBack) {
    Project p;
    writeFile(p.file("anon.fna"), ">\n" + bases(60, 9) + "\n");
    InputFile* in = new InputFile(false, p.file("anon.fna"), InputFile::FASTA_FILE, InputFile::STANDARD_SCORES,
                                  InputFile::GENERAL_ACCNO, false);
    p.context->readFiles.push_back(in);
    SeqCache store(p.context.get(), false);
    store.addFastaFile(in);
    ASSERT_EQ(store.getNumSequences(), 1);
    store.write(true, true);
    const std::string reads = readFile(p.context->scmPath);
    EXPECT_EQ((unsigned char)reads.back(), 0u);  // name length 0, no characters
    SeqCache loaded(p.context.get(), false);
    loaded.readMetadata(p.context->sfmPath, p.context->scmPath, p.context->sffDir, 0, true);
    EXPECT_EQ(loaded.getNumSequences(), 1);
    loaded.write(true, true);
    EXPECT_EQ(readFile(p.context->scmPath), reads);
}

TEST(SeqCacheState, UnwritableStateDies) {
    ReadProject p;
    SeqCache store(p.context.get(), false);
    // Pointing sfmPath into a directory that does not exist makes write fail, which ends the
    // process.
    p.context->sfmPath = p.dir + "/missing/dir/.SeqFileMetadata";
    EXPECT_EXIT(store.write(true, false), ExitedWithCode(255), "Error:  Cannot write project state files.\n");
}

// A file list line of the FASTA file with `fields` fields after the name.
std::string fastaLine(const std::string& path, int fields) {
    // fields selects a prefix of these values. 10 fields gives the short layout and 21 the full
    // one, while 12 is a length the loader refuses.
    const char* all[21] = {"0", "1", "0", "0", "2", "130", "2", "130", "0", "0", "0",
                           "0", "0", "0", "0", "70", "0", "0", "0", "0", "0"};
    std::string line = path;
    for (int i = 0; i < fields; i++) line += std::string("\t") + all[i];
    return line + "\n";
}

// Read list records of the FASTA file (ids 0 and 1) in an older layout.
std::vector<uint8_t> oldReadList(int version, bool shortLayout, const std::string& fasta, const std::string& qual) {
    // Version 0 has no header and starts with the record count. Each record holds a file index (32
    // bits in version 0, 16 bits later), the byte offset, the quality offset unless the layout is
    // short, the length, a 16-bit field, two zero bytes, the name length 2, and the name.
    ByteWriter w;
    if (version > 0) w.be32(SeqCache::STATE_MAGIC).be32((uint32_t)version);
    w.be32(2);
    // Offsets are looked up in the real file text, so they stay correct however fastaText lays out
    // the records.
    const uint64_t offsets[2] = {0, fasta.find(">f2")};
    const uint64_t quals[2] = {0, qual.find(">f2")};
    const uint32_t lengths[2] = {60, 70};
    const char* names[2] = {"f1", "f2"};
    for (int i = 0; i < 2; i++) {
        if (version == 0)
            w.be32(0);
        else
            w.be16(0);
        w.be64(offsets[i]);
        if (!shortLayout) w.be64(quals[i]);
        w.be32(lengths[i]);
        w.be16(version == 0 ? (uint16_t)(lengths[i] + 30) : (uint16_t)1);  // version 0: last kept position
        w.u8(0).u8(0).u8(2).bytes(names[i]);
    }
    return w.data();
}

// A read file saved with its scores that the project no longer lists
// reloads with them: FASTQ with the scaling its file shows, FASTA with its
// quality file.
TEST(SeqCacheState, UnlistedReadFileReloadsWithItsScores) {
    // One case per score source; the FASTA case reads its scores from a separate quality file
    // instead of from characters.
    const struct {
        const char* name;
        InputFile::FileType type;
        InputFile::FastqScoreType scoreType;
        // ASCII 'I' and '5' are 33 + 40 and 33 + 20; 'h' and 'T' are 64 + 40 and 64 + 20.
        char high, low;  // FASTQ quality characters of scores 40 and 20
    } cases[] = {
        {"FASTQ, standard scores", InputFile::FASTQ_FILE, InputFile::STANDARD_SCORES, 'I', '5'},
        {"FASTQ, scores offset by 64", InputFile::FASTQ_FILE, InputFile::ILLUMINA_SCORES, 'h', 'T'},
        {"FASTA with a quality file", InputFile::FASTA_FILE, InputFile::STANDARD_SCORES, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        std::vector<int> scores;
        std::string chars;
        for (int k = 0; k < 60; k++) {
            // Every third position (k = 0, 3, ...) scores 20 and the others 40, so reading the
            // scores with the wrong offset or out of order changes the values compared below.
            scores.push_back(k % 3 ? 40 : 20);
            chars += k % 3 ? c.high : c.low;
        }
        const std::string b1 = bases(60, 11), b2 = bases(60, 12);
        std::string path;
        if (c.type == InputFile::FASTQ_FILE) {
            path = p.file("reads.fastq");
            writeFile(path, "@q1\n" + b1 + "\n+\n" + chars + "\n@q2\n" + b2 + "\n+\n" + chars + "\n");
        } else {
            path = p.file("reads.fna");
            writeFile(path, fastaText({{"q1", b1}, {"q2", b2}}));
            writeFile(p.file("reads.qual"), qualText({{"q1", scores}, {"q2", scores}}));
        }
        // The InputFile is owned here and never added to context->readFiles, so the saved state
        // names a file the project does not list.
        std::unique_ptr<InputFile> in(
            new InputFile(false, path, c.type, c.scoreType, InputFile::GENERAL_ACCNO, false));
        {
            // Scoped so this store is destroyed before the state is loaded into a new one.
            SeqCache first(p.context.get(), false);
            first.addFastaFile(in.get());
            ASSERT_EQ(first.getNumSequences(), 2);
            first.write(true, true);
        }
        // Confirms the saved file list names the file's path before the reload is examined.
        ASSERT_NE(readFile(p.context->sfmPath).find(path + "\t0\t1\t"), std::string::npos);

        SeqCache loaded(p.context.get(), false);
        loaded.readMetadata(p.context->sfmPath, p.context->scmPath, p.context->sffDir, 0, true);
        ASSERT_EQ(loaded.sfmList.size(), 1u);
        // With no listed InputFile to match, the reload must have built this InputFile from the
        // saved state alone.
        const InputFile* file = loaded.sfmList[0]->inputFile;
        EXPECT_EQ(file->fileType, c.type);
        EXPECT_TRUE(file->hasQual());
        EXPECT_EQ(file->fastqScoreType, c.scoreType);
        ASSERT_EQ(loaded.getNumSequences(), 2);
        EXPECT_EQ(accno(loaded, 1), "q2");
        Sequence* read = loaded.getSequence(1, true, true, false, true);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->numQualityScores, 60);
        // Score positions are 1-based.
        for (int pos = 1; pos <= 60; pos++) EXPECT_EQ(read->getRawQualityScore(pos), scores[(size_t)pos - 1]) << pos;
        // The last argument true to getSequence pinned the read; releaseSequence drops that pin.
        loaded.releaseSequence(1);
    }
}

TEST(SeqCacheState, OlderLayoutsLoad) {
    const struct {
        const char* name;
        int version;
        bool shortLayout;
        // The expected start of f2. Version 0 stores the last kept position, 70 + 30 = 100, so the
        // start follows as 100 - 70 + 1 = 31.
        int start;
    } cases[] = {
        {"version 1", 1, false, 1},
        {"version 1, short layout", 1, true, 1},
        {"version 0", 0, false, 31},
        {"version 0, short layout", 0, true, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadProject p;
        const std::string fasta = readFile(p.file("reads.fna")), qual = readFile(p.file("reads.qual"));
        // The leading "0" line is the stamp. The FASTA line has the field count that matches the
        // read-list layout.
        writeFile(p.context->sfmPath, "0\n" + fastaLine(p.file("reads.fna"), c.shortLayout ? 10 : 21));
        writeFile(p.context->scmPath, oldReadList(c.version, c.shortLayout, fasta, qual));
        SeqCache store(p.context.get(), false);
        store.readMetadata(p.context->sfmPath, p.context->scmPath, p.context->sffDir, 0, true);
        ASSERT_EQ(store.getNumSequences(), 2);
        EXPECT_EQ(store.scmList[1].length, 70u);
        EXPECT_EQ(store.scmList[1].getStart(), c.start);
        EXPECT_EQ(accno(store, 1), "f2");
        SeqFile* f = store.sfmList[0];
        EXPECT_EQ(f->getFileByteOffset(1), fasta.find(">f2"));
        // Sizes are derived from the offsets and the end of the file.
        EXPECT_EQ(f->getFileByteSize(0), fasta.find(">f2"));
        EXPECT_EQ(f->getFileByteSize(1), fasta.size() - fasta.find(">f2"));
        EXPECT_EQ(f->endOffset, fasta.size());
        // The short file-list line leaves the kept-read count at 0; the full line supplies 2.
        EXPECT_EQ(f->numKeptSeqs, c.shortLayout ? 0 : 2);
        if (!c.shortLayout) {
            // Quality offsets exist only in the full layout.
            EXPECT_EQ(f->getQualFileByteOffset(1), qual.find(">f2"));
        }
    }
}

// Each damaged form of valid state must stop the load with exit code 255 and the given message.
TEST(SeqCacheState, DamagedStateIsRefused) {
    ReadProject p;
    SeqCache first(p.context.get(), false);
    p.indexAll(first);
    first.write(true, true);
    const std::string files = readFile(p.context->sfmPath);
    const std::string reads = readFile(p.context->scmPath);
    auto expectRefused = [&](const std::string& fileList, const std::string& readList, const char* message) {
        writeFile(p.context->sfmPath, fileList);
        writeFile(p.context->scmPath, readList);
        SeqCache store(p.context.get(), false);
        EXPECT_EXIT(store.readMetadata(p.context->sfmPath, p.context->scmPath, p.context->sffDir, 0, true),
                    ExitedWithCode(255), message);
    };
    // Every cut of the read list, except the empty file, is refused.
    for (size_t cut = 1; cut < reads.size(); cut += (cut < 40 ? 1 : 23)) {
        // Cuts go byte by byte through the 12-byte header (magic, version, count) and the start of
        // the records, then every 23 bytes to keep the number of death tests small.
        SCOPED_TRACE("read list cut to " + std::to_string(cut) + " bytes");
        expectRefused(files, reads.substr(0, cut), INVALID_FORMAT);
    }
    std::string version3 = reads;
    // Byte 7 is the low byte of the big-endian version.
    version3[7] = 3;
    std::string badIndex = reads;
    badIndex[12] = 0;
    badIndex[13] = 9;  // first record names file 9 of 3
    std::string firstIsRightHalf = reads;
    // Offset 32 within a record holds its flags; the first record starts at byte 12.
    firstIsRightHalf[12 + 32] = SeqCacheMetadata::RIGHT_HALF;
    size_t last = 12;  // start of the last record
    // A record takes 35 bytes plus the name length stored at its offset 34. The walk stops on the
    // last record's start, so `last` ends there.
    for (size_t at = 12; at < reads.size(); at += 35 + (unsigned char)reads[at + 34]) last = at;
    std::string lastIsLeftHalf = reads;
    lastIsLeftHalf[last + 32] = SeqCacheMetadata::LEFT_HALF;
    std::string longName = reads;
    // A name length of 51 also misaligns every record after this one.
    longName[12 + 34] = 51;
    std::string tooManyFiles = "0\n";
    // One line more than MAX_FILES, so at least one file could not be named by a read record's
    // file index.
    for (int i = 0; i <= SeqCacheMetadata::MAX_FILES; i++) tooManyFiles += fastaLine(p.file("reads.fna"), 21);
    const struct {
        const char* fault;
        std::string fileList, readList;
        const char* message;
    } cases[] = {
        {"version 3", files, version3, "Error:  Invalid version of project state files.\n"},
        {"file index beyond the file list", files, badIndex, INVALID_FORMAT},
        {"name of 51 characters", files, longName, INVALID_FORMAT},
        {"first read is a right half", files, firstIsRightHalf, INVALID_FORMAT},
        {"last read is a left half", files, lastIsLeftHalf, INVALID_FORMAT},
        {"bytes after the last record", files, reads + "x", INVALID_FORMAT},
        {"file list line of 12 fields", "0\n" + fastaLine(p.file("reads.fna"), 12), "", INVALID_FORMAT},
        {"file list line without a tab", "0\nreads.fna\n", "", INVALID_FORMAT},
        {"file list cut inside a line", files.substr(0, files.size() - 3), reads, INVALID_FORMAT},
        {"stamp that is not a number", "x\n", reads, INVALID_FORMAT},
        {"more files than a read record can name", tooManyFiles, "", INVALID_FORMAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        expectRefused(c.fileList, c.readList, c.message);
    }
}

// State with stamp 3 is read with 4 passed in. With the final argument false the store stays
// empty; with it true the state loads in full, is marked changed and keeps stamp 3.
TEST(SeqCacheState, OlderStampLoadsOnlyWithTheVersionCheck) {
    ReadProject p;
    SeqCache first(p.context.get(), false);
    p.indexAll(first);
    first.refSetStamp = 3;
    first.write(true, true);
    SeqCache strict(p.context.get(), false);
    strict.readMetadata(p.context->sfmPath, p.context->scmPath, p.context->sffDir, 4, false);
    EXPECT_EQ(strict.getNumSequences(), 0);
    EXPECT_TRUE(strict.sfmList.empty());
    SeqCache checked(p.context.get(), false);
    checked.readMetadata(p.context->sfmPath, p.context->scmPath, p.context->sffDir, 4, true);
    EXPECT_EQ(checked.getNumSequences(), first.getNumSequences());
    EXPECT_TRUE(checked.metadataChanged);
    EXPECT_EQ(checked.refSetStamp, 3);
}

TEST(SeqCacheState, MissingEndOffsetsComeFromTheFiles) {
    for (bool indexAtEnd : {true, false}) {
        SCOPED_TRACE(indexAtEnd ? "index at the end" : "data after the index");
        ReadProject p;
        // Settings for the SFF index; with 28 bytes it ends 4 bytes before the file does.
        p.image.indexAfter = 3;
        p.image.indexBytes = 28;  // ends 4 bytes before the file does
        std::vector<uint8_t> bytes = p.image.build({sffRead("s1", bases(80, 1))});
        // Four padding bytes keep the index at the end, and its offset becomes the end offset; 100
        // bytes of trailing data make the file size the end offset instead.
        bytes.insert(bytes.end(), indexAtEnd ? 4 : 100, 0);
        writeFile(p.dir + "/sff/run1.sff", bytes);
        // A saved entry for run1.sff with no end offset; the empty read list means no reads are
        // loaded.
        writeFile(p.context->sfmPath, "0\nrun1.sff\t1\t0\t400\t2\t1\t80\t1\t80\t0\t0\t0\t0\t0\t0\t0\t80\t0\t0\t0\n");
        writeFile(p.context->scmPath, "");
        SeqCache store(p.context.get(), false);
        store.readMetadata(p.context->sfmPath, p.context->scmPath, p.context->sffDir, 0, true);
        ASSERT_EQ(store.sfmList.size(), 1u);
        EXPECT_EQ(store.sfmList[0]->endOffset, indexAtEnd ? p.image.indexOffset : (uint64_t)bytes.size());
        EXPECT_EQ(store.getNumSequences(), 0);
    }
}

TEST(SeqCacheState, ReloadIndexesOnlyTheNewFileAndAppendsItsTrimLines) {
    ReadProject p;
    // The FASTQ file is held back so the first run indexes only the SFF and FASTA inputs, starting
    // from an empty file list.
    InputFile* last = p.context->readFiles.back();
    p.context->readFiles.pop_back();
    writeFile(p.context->sfmPath, "");
    {
        SeqCache run1(p.context.get(), false);
        run1.readAndUpdate(nullptr, false, true);
        EXPECT_EQ(run1.sfmList.size(), 2u);
        run1.write(true, true);
    }
    const std::string firstTrim = readFile(p.file("QelTrimStatus.txt"));
    ASSERT_EQ(firstTrim.find("Accno\t"), 0u);
    // Putting the FASTQ back makes the second run find one file more than the saved list holds.
    p.context->readFiles.push_back(last);
    SeqCache run2(p.context.get(), false);
    run2.readAndUpdate(nullptr, false, true);
    ASSERT_EQ(run2.sfmList.size(), 3u);
    EXPECT_TRUE(run2.metadataChanged);  // the saved file list was shorter
    EXPECT_EQ(accno(run2, run2.getNumSequences() - 1), "q1");
    // The second run appends a trim line for q1 alone, after the unchanged lines of the first run.
    EXPECT_EQ(readFile(p.file("QelTrimStatus.txt")), firstTrim + "q1\t1-65\t65\t1-65\t65\t65\n");

    // A saved read file that is not the project's at its place.
    p.context->readFiles[0]->projectFilePath = p.dir + "/sff/run9.sff";
    // The saved state still names run1.sff at this position, so it cannot be matched to the
    // project.
    p.context->readFiles[0]->projectFileName = "run9.sff";
    SeqCache run3(p.context.get(), false);
    EXPECT_EXIT(run3.readAndUpdate(nullptr, false, true), ExitedWithCode(255),
                "Error:  Cannot synchronize the project metadata files.\n"
                "        Please re-run project from the scratch using -r option.\n");
}

}  // namespace
