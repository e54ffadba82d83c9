// Names rather than bases: the accession rename table of references, the
// description of a read, and the lookup of a project input by its path.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ios>
#include <memory>
#include <string>
#include <vector>

#include "AnnotatedRegion.h"
#include "Context.h"
#include "InputFile.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "Sequence.h"
#include "SequenceAnnotator.h"
#include "Util.h"

void SeqCache::buildSeqRenameTable(const std::string& path) {
    std::ifstream in(path.c_str());
    if (!in) throw std::ios_base::failure("Could not open " + path + ": " + strerror(errno));
    std::string line;
    std::vector<std::string> fields;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        fields.clear();
        split(line.c_str(), '\t', fields, false);
        if (fields.size() < 2) continue;
        RenameInfo& info = renameTable[fields[0]];
        info.newAccno = fields[1];
        info.description = fields.size() > 2 ? fields[2] : std::string();
    }
}

std::string SeqCache::getSequenceDescription(int seqId) {
    const char* stored = seqId < (int)accnoSet.pageIds.size() ? accnoSet.get(seqId) : _getAccno(seqId);
    const std::string name = stored ? stored : "";
    const SeqCacheMetadata& m = scmList.at((size_t)seqId);
    const bool ref = m.hasFlag(SeqCacheMetadata::REFSEQ);
    std::map<std::string, RenameInfo>::const_iterator renamed = renameTable.find(name);
    const bool hasRenamedDescription = ref && renamed != renameTable.end() && !renamed->second.description.empty();

    if (context->projectKind == Context::MAPPING_PROJECT && context->cDNAMode) {
        if (!context->annotator) return std::string();
        std::string description = _annotatedDescription(seqId, (unsigned)m.length);
        return hasRenamedDescription ? renamed->second.description : description;
    }
    if (hasRenamedDescription) return renamed->second.description;

    SeqFile* file = sfmList.at((size_t)getSeqFileIdx(seqId));
    std::unique_ptr<Sequence> seq(new Sequence());
    uint16_t start = (uint16_t)m.getStart();
    file->readSequence(seq.get(), seqId, (int)m.length, start, false, false, false, false, false, false, true,
                       nullptr, false);
    return seq->seqAnnot ? seq->seqAnnot->extraText : std::string();
}

// The gene annotation of the one annotated region that overlaps the read's
// stored bases; empty when none or several do.
std::string SeqCache::_annotatedDescription(int seqId, unsigned length) {
    std::vector<AnnotatedRegion*> found;
    const AnnotRegionList& list = *context->annotator->getAnnotatedSequence(seqId)->transcriptRegions;
    if (!list.empty()) list.getOverlappingRegions(seqId, 1, length, found);
    return found.size() == 1 ? found[0]->getGeneAnnotation(AnnotatedRegion::TX_DESCRIPTION) : std::string();
}

namespace {

// The path a project input is known by: an SFF input's copy in the
// project's SFF directory, the file itself for the others.
const std::string& identifyingPath(const InputFile* f) { return f->isFlowset() ? f->projectFilePath : f->path; }

InputFile* findIn(const std::vector<InputFile*>& files, const std::string& path) {
    for (InputFile* f : files)
        if (identifyingPath(f) == path) return f;
    return nullptr;
}

}  // namespace

InputFile* SeqCache::findInputFile(std::string path) {
    InputFile* f = nullptr;
    if (sfmList.size() < context->refFiles.size()) f = findIn(context->refFiles, path);
    if (!f) f = findIn(context->readFiles, path);
    if (!f) f = findIn(context->removedReadFiles, path);
    return f;
}
