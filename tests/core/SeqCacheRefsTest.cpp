/*
 * Tests how SeqCache loads vector-database and reference FASTA files and how removeFlowsets takes
 * read files out. Vector entries are stored with flags 0x10, and references with flags 0x30 as
 * marked reads. In cDNA projects whose first header describes a transcript, reference accessions
 * and gene names are taken from the header. A duplicate accession inside one reference file ends
 * the process with code 255. RemovalProject stores references in file 0 and three read files after
 * them. Removing a file renumbers the reads, file records, read statuses, mate pairs and
 * chord-matrix entries, and fills a map from old ids to new ids. Removal of a reference file or an
 * unknown file index is refused and leaves the store unchanged.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChordCache.h"
#include "ChordMatrix.h"
#include "Chord.h"
#include "Context.h"
#include "InputFile.h"
#include "PairedEndInfo.h"
#include "SeqCache.h"
#include "SeqCacheTestSupport.h"
#include "SeqFile.h"
#include "Sequence.h"
#include "TestSupport.h"

namespace {

using ::testing::ExitedWithCode;
using namespace storetest;
using testsupport::writeFile;

std::string refBases(SeqCache& store, int id) {
    stringbuffer out;
    store.getRefBases(id, out);
    return out.getText();
}

InputFile* refInput(const std::string& path) { return new InputFile(path, InputFile::FASTA_FILE, true); }

// The Sequence and text buffer are scratch space for the load. The matrix is passed only when the
// references should also be added to a chord matrix.
void loadReference(SeqCache& store, InputFile* in, ChordMatrix* matrix = nullptr) {
    Sequence seq;
    stringbuffer text(1000);
    store.addFastaFile(in, matrix, &seq, &text);
}

std::string chordText(ChordMatrix& m, int seqId) {
    stringbuffer out;
    m.getSeqFromChords(seqId, out);
    return out.getText();
}

TEST(SeqCacheRefs, VectorDatabaseEntriesBecomeReferences) {
    Project p;
    const std::string v[3] = {bases(30, 1), bases(12, 2), bases(45, 3)};
    writeFile(p.file("vec.fna"), fastaText({{"v1", v[0]}, {"v2", v[1]}, {"v3", v[2]}}));
    std::unique_ptr<InputFile> in(refInput(p.file("vec.fna")));
    // Vector entries are stored with flags 0x10 and start 0, while reference files give 0x30 and
    // start 1, and they are not counted as marked reads.
    SeqCache store(p.context.get(), true);
    store.addVectorDatabaseFile(in.get());
    ASSERT_EQ(store.getNumSequences(), 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(store.scmList[(size_t)i].getFlags(), 0x10u);
        EXPECT_EQ(store.scmList[(size_t)i].getStart(), 0);
        EXPECT_EQ(store.scmList[(size_t)i].length, v[i].size());
        EXPECT_EQ(refBases(store, i), v[i]);
        EXPECT_EQ(accno(store, i), "v" + std::to_string(i + 1));
    }
    EXPECT_EQ(store.numMarkedReads, 0);

    // An empty FASTA file still adds one file record, which holds zero sequences.
    writeFile(p.file("empty.fna"), "");
    std::unique_ptr<InputFile> empty(refInput(p.file("empty.fna")));
    SeqCache none(p.context.get(), true);
    none.addVectorDatabaseFile(empty.get());
    EXPECT_EQ(none.getNumSequences(), 0);
    ASSERT_EQ(none.sfmList.size(), 1u);
    EXPECT_EQ(none.sfmList[0]->numSeqs, 0);
}

TEST(SeqCacheRefs, ReferenceFilesAreMarkedReferencesWithGeneNames) {
    Project p(false);
    p.context->cDNAMode = true;
    const std::string a = bases(90, 4), b = bases(40, 5);
    // The first header is gi-style and typed as an mRNA with a gene name; the second has a type
    // but no gene.
    writeFile(p.file("ref.fna"), ">gi|12345|ref|NM_000546.5| type=mRNA; gene=TP53 tumour protein\n" + a +
                                     "\n>abc|def type=gene;\n" + b + "\n");
    std::unique_ptr<InputFile> in(refInput(p.file("ref.fna")));
    Chord::doStaticInit();
    ChordMatrix matrix(new ChordCache(), new SeqCache(p.context.get(), false));  // owns both
    SeqCache& store = *matrix.getSeqCache();
    loadReference(store, in.get(), &matrix);
    ASSERT_EQ(store.getNumSequences(), 2);
    ASSERT_EQ(matrix.getSeqListSize(), 2);
    EXPECT_EQ(chordText(matrix, 0), a);
    EXPECT_EQ(chordText(matrix, 1), b);
    EXPECT_EQ(store.scmList[0].getFlags(), 0x30u);
    EXPECT_EQ(store.scmList[1].getFlags(), 0x30u);
    EXPECT_EQ(store.scmList[0].getStart(), 1);
    EXPECT_EQ(store.scmList[0].length, 90u);
    // Both references count as marked reads.
    EXPECT_EQ(store.numMarkedReads, 2);
    EXPECT_EQ(refBases(store, 1), b);
    // The first description decides: transcripts; the later type= is ignored.
    EXPECT_EQ(p.context->referenceMode, Context::REFERENCE_CDNA);
    // From "gi|12345|ref|NM_000546.5|" the accession keeps the ref field without its ".5" version,
    // and the gene= value becomes the gene name.
    EXPECT_EQ(accno(store, 0), "NM_000546");
    // The second header is cut at its first "|", and since it has no gene= it gets no gene-name
    // entry.
    EXPECT_EQ(accno(store, 1), "abc");
    EXPECT_EQ(store.refGeneNames.at(0), "TP53");
    EXPECT_EQ(store.refGeneNames.count(1), 0u);
    // Loading a reference logs only this line, with the file's base name.
    EXPECT_EQ(p.log.str(), "Reading reference file ref.fna...\n");

    // Genome references in the same kind of project keep their names.
    Project g(false);
    g.context->cDNAMode = true;
    writeFile(g.file("genome.fna"), ">chr1|x type=gene;\n" + a + "\n");
    std::unique_ptr<InputFile> gin(refInput(g.file("genome.fna")));
    SeqCache genome(g.context.get(), false);
    loadReference(genome, gin.get());
    EXPECT_EQ(g.context->referenceMode, Context::REFERENCE_GENOME);
    // When the first header describes a gene, the project counts as a genome reference and the
    // whole first word is kept as the accession.
    EXPECT_EQ(accno(genome, 0), "chr1|x");
}

TEST(SeqCacheRefs, DuplicateAccessionsInOneReferenceFileEndTheProgram) {
    Project p;
    writeFile(p.file("dup.fna"), fastaText({{"r1", bases(20, 1)}, {"r1", bases(20, 2)}}));
    writeFile(p.file("other.fna"), fastaText({{"r1", bases(20, 3)}}));
    std::unique_ptr<InputFile> dup(refInput(p.file("dup.fna"))), other(refInput(p.file("other.fna")));
    SeqCache store(p.context.get(), false);
    // EXPECT_EXIT runs the load in a child process, so the store used below is untouched by the
    // failed load.
    EXPECT_EXIT(loadReference(store, dup.get()), ExitedWithCode(255),
                "Error:  Reference sequence accno \"r1\" detected multiple times.\n"
                "        Please check refseq files for duplicate sequences.\n");
    std::unique_ptr<InputFile> first(refInput(p.file("other.fna")));
    loadReference(store, first.get());
    // The accession r1 is loaded again by a second call and accepted, so duplicates are only
    // rejected within one file.
    loadReference(store, other.get());
    EXPECT_EQ(store.getNumSequences(), 2);
}

// References in file 0, then three read files; the last holds a pair.
struct RemovalProject : Project {
    // Ids run as ref1 0, ref2 1, a1 2, b1 3, a2 4, b2 5, a3 6, b3 7, m1 8 and m2 9. The files are
    // 0 for the references and 1 to 3 for the reads, and m1 with m2 form a pair through template
    // t.
    std::vector<std::unique_ptr<InputFile>> inputs;
    SeqCache store;
    RemovalProject() : store(context.get(), false) {
        writeFile(file("ref.fna"), fastaText({{"ref1", bases(100, 1)}, {"ref2", bases(100, 2)}}));
        inputs.emplace_back(refInput(file("ref.fna")));
        loadReference(store, inputs.back().get());
        // Both counts are set by hand after loading.
        store.numRefSeq = 2;
        store.numRefFiles = 1;
        for (int k = 1; k <= 3; k++) {
            std::string text = fastaText({{"a" + std::to_string(k), bases(60, 10 * k)},
                                          {"b" + std::to_string(k), bases(60, 10 * k + 1)}});
            if (k == 3)
                text += ">m1 template=t library=L dir=F\n" + bases(60, 50) + "\n>m2 template=t library=L dir=R\n" +
                        bases(60, 51) + "\n";
            writeFile(file("reads" + std::to_string(k) + ".fna"), text);
            inputs.emplace_back(new InputFile(false, file("reads" + std::to_string(k) + ".fna"),
                                              InputFile::FASTA_FILE, InputFile::STANDARD_SCORES,
                                              InputFile::GENERAL_ACCNO, false));
            store.addFastaFile(inputs.back().get());
        }
    }
};

TEST(SeqCacheRefs, RemovingAFileRenumbersReadsFilesAndMates) {
    RemovalProject p;
    SeqCache& store = p.store;
    ASSERT_EQ(store.getNumSequences(), 10);
    // A status on a3 (old id 6) must move with the read to its new id, 4.
    store.readStatus[6] = 5;
    std::vector<int> remove = {2};
    std::map<int, std::pair<int, bool>> seqIdMap;
    // Removing file 2 drops a2 and b2 (old ids 4 and 5), so old ids 6 to 9 shift down by two and
    // file 3 becomes file 2, starting at id 4.
    ASSERT_TRUE(store.removeFlowsets(remove, nullptr, seqIdMap));

    ASSERT_EQ(store.getNumSequences(), 8);
    const char* names[8] = {"ref1", "ref2", "a1", "b1", "a3", "b3", "m1", "m2"};
    for (int i = 0; i < 8; i++) EXPECT_EQ(accno(store, i), names[i]);
    EXPECT_EQ(store.scmList[0].getFlags(), 0x30u);
    EXPECT_EQ(store.scmList[4].getFileIdx(), 2);
    EXPECT_EQ(store.readStatus[4], 5u);
    ASSERT_EQ(store.sfmList.size(), 3u);
    EXPECT_EQ(store.sfmList[2]->firstSeqId, 4);
    EXPECT_EQ(store.sfmList[2]->getFileByteOffset(4), 0u);
    EXPECT_EQ(store.numMarkedReads, 0);
    // Kept ids map to their new id with true; the removed ids 4 and 5 carry false.
    const std::pair<int, bool> want[10] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false},
                                           {5, false}, {4, true}, {5, true}, {6, true}, {7, true}};
    ASSERT_EQ(seqIdMap.size(), 10u);
    for (int i = 0; i < 10; i++) EXPECT_EQ(seqIdMap[i], want[i]) << "old id " << i;
    // The mates, old ids 8 and 9, still point at each other under their new ids 6 and 7.
    EXPECT_EQ(store.getPairOtherId(6), 7);
    EXPECT_EQ(store.getPairOtherId(7), 6);
}

TEST(SeqCacheRefs, RemovalIsRefusedForReferenceOrUnknownFiles) {
    RemovalProject p;
    // File 0 holds references, 4 is past the last file and -1 is negative. Each is refused with
    // the same error prefix, and all 10 reads and 4 files remain.
    for (int file : {0, 4, -1}) {
        SCOPED_TRACE("file " + std::to_string(file));
        std::vector<int> remove = {file};
        std::map<int, std::pair<int, bool>> seqIdMap;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(p.store.removeFlowsets(remove, nullptr, seqIdMap));
        EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Error:  Cannot remove input file ", 0), 0u);
        EXPECT_EQ(p.store.getNumSequences(), 10);
        EXPECT_EQ(p.store.sfmList.size(), 4u);
    }
    std::vector<int> none;
    std::map<int, std::pair<int, bool>> seqIdMap;
    // An empty list succeeds and maps every id to itself; for example, old id 9 maps to (9, true).
    EXPECT_TRUE(p.store.removeFlowsets(none, nullptr, seqIdMap));
    EXPECT_EQ(p.store.getNumSequences(), 10);
    EXPECT_EQ(seqIdMap[9], std::make_pair(9, true));
}

// Reads laid into a reference's chord keep their places under new ids.
TEST(SeqCacheRefs, RemovalRenumbersTheChordGraph) {
    Project p;
    Chord::doStaticInit();
    const std::string ref = bases(100, 7);
    writeFile(p.file("ref.fna"), fastaText({{"ref", ref}}));
    writeFile(p.file("r.fna"), fastaText({{"r", ref.substr(10, 60)}}));
    writeFile(p.file("s.fna"), fastaText({{"s", ref.substr(20, 60)}}));
    std::unique_ptr<InputFile> refIn(refInput(p.file("ref.fna")));
    std::unique_ptr<InputFile> r(new InputFile(false, p.file("r.fna"), InputFile::FASTA_FILE,
                                               InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO, false));
    std::unique_ptr<InputFile> s(new InputFile(false, p.file("s.fna"), InputFile::FASTA_FILE,
                                               InputFile::STANDARD_SCORES, InputFile::GENERAL_ACCNO, false));
    // The reference gets id 0, and the reads r and s get ids 1 and 2.
    ChordMatrix matrix(new ChordCache(), new SeqCache(p.context.get(), false));  // owns both
    SeqCache& store = *matrix.getSeqCache();
    loadReference(store, refIn.get(), &matrix);
    store.numRefSeq = 1;
    store.numRefFiles = 1;
    store.addFastaFile(r.get());
    store.addFastaFile(s.get());
    ASSERT_EQ(store.getNumSequences(), 3);
    matrix.constructorPart2();
    Chord* chord = matrix.getChordCache()->getChord(matrix.getSeqList(0)->getChordId());
    const std::string rText = ref.substr(10, 60), sText = ref.substr(20, 60);
    stringbuffer rb, sb;
    rb.append(rText.data(), (int)rText.size());
    sb.append(sText.data(), (int)sText.size());
    // r and s are laid into the reference's chord at offsets 10 and 20, the places their text was
    // cut from.
    ASSERT_TRUE(matrix.addSeqToChord(chord, 10, 60, 1, 1, 61, rb, false));
    ASSERT_TRUE(matrix.addSeqToChord(chord, 20, 60, 2, 1, 61, sb, false));

    std::vector<int> remove = {1};
    std::map<int, std::pair<int, bool>> seqIdMap;
    // Removing file 1 drops read r, so s moves from id 2 to id 1.
    ASSERT_TRUE(store.removeFlowsets(remove, &matrix, seqIdMap));
    ASSERT_EQ(matrix.getSeqListSize(), 2);
    // Matrix entry 1 now holds s under its new id and still yields s's text, and the reference
    // chord is unchanged.
    EXPECT_EQ(matrix.getSeqList(1)->getSeqId(), 1);
    EXPECT_EQ(chordText(matrix, 1), sText);
    EXPECT_EQ(chordText(matrix, 0), ref);
    EXPECT_EQ(accno(store, 1), "s");
}

}  // namespace
