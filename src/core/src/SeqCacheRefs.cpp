// Reference sequences in the read store: the FASTA databases of the trimmer
// and a project's reference files. Every entry becomes a reference record
// (flag 0x10) whose whole bases live in the reference base store.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ChordMatrix.h"
#include "Context.h"
#include "Failure.h"
#include "FastaReader.h"
#include "InputFile.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "Sequence.h"
#include "Util.h"
#include "stringbuffer.h"

namespace {

// The metadata flag that every record added here carries as a reference.
const unsigned REF_FLAG = SeqCacheMetadata::REFSEQ;
// Room of the range list made for each reference entry.
const size_t RANGE_ROOM = 10000;

// The file size found by seeking to the end and back to the saved position; 0 for a null file, a
// failed seek or a negative offset.
uint64_t endOfFile(FILE* fp) {
    if (!fp) return 0;
    off_t pos = ftello(fp);
    if (fseeko(fp, 0, SEEK_END) != 0) return 0;
    off_t end = ftello(fp);
    fseeko(fp, pos, SEEK_SET);
    return end < 0 ? 0 : (uint64_t)end;
}

}  // namespace

// Each entry of the database becomes a reference record with start 0 and the next free id, and its
// whole bases go to the reference store; unlike addFastaFile, entries are not marked, not given to
// a chord matrix and not checked for duplicates.
void SeqCache::addVectorDatabaseFile(InputFile* input) {
    _checkFileRoom(input);
    FastaReader reader(input, 0, 0);
    const int fileIdx = (int)sfmList.size();
    SeqFile* sf = new SeqFile(input, context, getNumSequences(), false);
    stringbuffer text;
    Sequence seq;
    while (!reader.isEof()) {
        seq.clear();
        const uint64_t offset = reader.readNextAndTell(&seq, nullptr, nullptr, true, true);
        // Bytes the entry took in the file; sizes beyond 32 bits are stored as SIZE_UNKNOWN.
        const uint64_t size = reader.fileOffset - offset;
        const int length = seq.bases.getLength() > 0 ? seq.length : 0;
        const int id = getNumSequences();
        scmList.push_back(SeqCacheMetadata((uint32_t)length, REF_FLAG, (uint32_t)fileIdx, 0));
        sf->addFileByteOffset(offset, size > 0xFFFFFFFFull ? SeqFile::SIZE_UNKNOWN : (uint32_t)size);
        // Stored accessions are cut to MAX_ACCNO_LENGTH characters.
        accnoSet.put(id, seq.accno.getText(), std::min(seq.accno.getLen(), MAX_ACCNO_LENGTH));
        sf->numSeqs++;
        sf->numBases += (uint64_t)length;
        sf->maxSeqLength = std::max(sf->maxSeqLength, length);
        text.clear();
        if (length > 0) seq.getSubstring(text, 1, length);
        setRefBases(id, length, text.getText(), false);
    }
    sf->endOffset = endOfFile(reader.getFP());
    sfmList.push_back(sf);
    // New ids get a zero read status.
    readStatus.resize(scmList.size(), 0);
}

// seq and text are the caller's scratch buffers, reused for every entry; records get start 1, are
// marked as read, and any accession seen twice in the file ends the run.
void SeqCache::addFastaFile(InputFile* input, ChordMatrix* matrix, Sequence* seq, stringbuffer* text) {
    _checkFileRoom(input);
    _log("Reading reference file %s...\n", input->displayName.c_str());
    FastaReader reader(input, 0, 0);
    const int fileIdx = (int)sfmList.size();
    SeqFile* sf = new SeqFile(input, context, getNumSequences(), false);
    std::vector<std::string> refSeqAccnos;
    refSeqAccnos.reserve(100);
    const bool cdnaMapping = context->cDNAMode && context->projectKind == Context::MAPPING_PROJECT;
    while (!reader.isEof()) {
        // Mask ranges exist only with chordReadOption, and then their ownership passes to
        // refMaskLists.
        std::unique_ptr<std::vector<std::pair<int, int> > > ranges;
        if (context->chordReadOption) {
            ranges.reset(new std::vector<std::pair<int, int> >());
            ranges->reserve(RANGE_ROOM);
        }
        seq->clear();
        const uint64_t offset = reader.readNextAndTell(seq, text, ranges.get(), true, true);
        const uint64_t size = reader.fileOffset - offset;
        const int seqId = getNumSequences();
        // The kind is learned from the description line before any accession rewrite below.
        if (context->cDNAMode) _learnReferenceKind(seqId, seq, reader.prevDescLine);

        const int length = text->getLen();
        scmList.push_back(SeqCacheMetadata((uint32_t)length, REF_FLAG, (uint32_t)fileIdx, 1));
        if (context->chordReadOption) {
            while ((int)refMaskLists.size() < seqId) refMaskLists.push_back(nullptr);
            SAFE_ASSERT((int) refMaskLists.size() == seqId);
            refMaskLists.push_back(ranges.release());
        }
        sf->addFileByteOffset(offset, size > 0xFFFFFFFFull ? SeqFile::SIZE_UNKNOWN : (uint32_t)size);
        // Duplicates are checked on the accessions as read, before the cDNA rewrite.
        refSeqAccnos.push_back(seq->accno.getText());

        // A cDNA accession with fields split on '|' becomes its fourth field cut at the first '.',
        // or its first field when there are fewer than four; "a|b|c|NM_5.2" becomes "NM_5".
        if (cdnaMapping && context->referenceMode == Context::REFERENCE_CDNA && strchr(seq->accno.getText(), '|')) {
            std::vector<std::string> fields;
            split(seq->accno.getText(), '|', fields, false);
            std::string accno = fields.size() > 3 ? fields[3].substr(0, fields[3].find('.')) : fields[0];
            seq->accno.clear();
            seq->accno.append(accno.data(), (int)accno.size());
        }
        accnoSet.put(seqId, seq->accno.getText(), std::min(seq->accno.getLen(), MAX_ACCNO_LENGTH));
        setRefBases(seqId, length, text->getText(), false);
        if (matrix) matrix->addRefSeq(seqId, text);
        _markRead(seqId);
        sf->numSeqs++;
        sf->numBases += (uint64_t)length;
        sf->maxSeqLength = std::max(sf->maxSeqLength, length);
    }
    // A file that never settled the mode leaves it as genome.
    if (context->cDNAMode && context->referenceMode == Context::REFERENCE_AUTO)
        context->referenceMode = Context::REFERENCE_GENOME;
    sf->endOffset = endOfFile(reader.getFP());
    sfmList.push_back(sf);
    readStatus.resize(scmList.size(), 0);

    // Sorting puts equal accessions next to each other, so one pass over neighbours finds the
    // first duplicate.
    SAFE_ASSERT(refSeqAccnos.size() > 0);
    std::sort(refSeqAccnos.begin(), refSeqAccnos.end());
    for (size_t i = 1; i < refSeqAccnos.size(); i++) {
        if (refSeqAccnos[i] == refSeqAccnos[i - 1]) {
            warn("Error:  Reference sequence accno \"%s\" detected multiple times.\n", refSeqAccnos[i].c_str());
            die("        Please check refseq files for duplicate sequences.\n");
        }
    }
}

// cDNA references say in their descriptions whether they are genes or
// transcripts, and may name their gene.
void SeqCache::_learnReferenceKind(int seqId, const Sequence* seq, const stringbuffer& descLine) {
    // The description is what follows the accession on the ">" line.
    const char* line = descLine.getText();
    // The description starts past the '>' and the accession, clamped to the line's end.
    const char* from = line + std::min(descLine.getLen(), 1 + seq->accno.getLen());
    while (*from == ' ' || *from == '\t') from++;
    const char* to = line + descLine.getLen();
    while (to > from && (to[-1] == '\n' || to[-1] == '\r')) to--;
    const std::string desc(from, (size_t)(to - from));
    // In auto mode, the value runs from the first '=' to the next ';'; for "type=mRNA;x" it is
    // "mRNA", which selects cDNA, and any other value selects genome.
    if (context->referenceMode == Context::REFERENCE_AUTO && desc.find("type=") != std::string::npos) {
        size_t p = desc.find('=');
        size_t q = p == std::string::npos ? std::string::npos : desc.find(';', p);
        if (p != std::string::npos && q != std::string::npos) {
            std::string value = desc.substr(p + 1, q - p - 1);
            context->referenceMode = value == "mRNA" ? Context::REFERENCE_CDNA : Context::REFERENCE_GENOME;
        }
    }
    // A gene name also selects cDNA when the mode is still auto; the name runs to the next space,
    // so "gene=ABC1 x" stores "ABC1".
    size_t g = desc.find("gene=");
    if (g != std::string::npos) {
        if (context->referenceMode == Context::REFERENCE_AUTO) context->referenceMode = Context::REFERENCE_CDNA;
        size_t from = g + 5;
        size_t to = desc.find(' ', from);
        refGeneNames[seqId] = desc.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }
}

// Marking is idempotent: numMarkedReads counts each reference once.
void SeqCache::_markRead(int seqId) {
    SeqCacheMetadata& m = scmList.at((size_t)seqId);
    if (m.hasFlag(SeqCacheMetadata::MARKED)) return;
    m.addFlags(SeqCacheMetadata::MARKED);
    numMarkedReads++;
}
