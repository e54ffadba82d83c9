/*
 * SequenceAnnotator keeps, for each reference, an AnnotatedSeq whose region lists hold targeted,
 * extended-target, transcript and variation regions, and a map from accession text to the
 * reference's index. The constructor makes one AnnotatedSeq per reference in reference order, so a
 * sequence id indexes both seqList and references. findSeqId turns accession text into an id,
 * remembering the last answer, and the region queries then work on the lists of that id. A file
 * handle is opened and closed around reads, and only one may be open at a time.
 */
#include "SequenceAnnotator.h"

#include <strings.h>

#include <cstdarg>

#include "Context.h"
#include "Logger.h"

SequenceAnnotator::SequenceAnnotator(SeqCache* seqCache, Context* context, const std::vector<Reference>& refs)
    : seqCache(seqCache), context(context), file(nullptr), references(refs), lastSeqId(INTNULL),
      lastWasPartial(false), geneColumns(true), geneLayoutDecided(false) {
    const bool cdna = cDNAMapping();
    for (int i = 0; i < (int)references.size(); ++i) {
        seqList.push_back(new AnnotatedSeq);
        std::string accno = references[i].accno;
        // In cDNA mapping the keys are upper-cased; otherwise every accession must be distinct as
        // written.
        if (cdna) {
            // Accessions equal but for case share a key; the later id wins.
            toUpperCase(accno);
            accnoIdMap[accno] = i;
        } else {
            SAFE_ASSERT(accnoIdMap.find(accno) == accnoIdMap.end());
            accnoIdMap.emplace(accno, i);
        }
    }
}

SequenceAnnotator::~SequenceAnnotator() {
    for (AnnotatedSeq* seq : seqList) delete seq;
    seqList.clear();
    accnoIdMap.clear();
}

bool SequenceAnnotator::cDNAMapping() const { return context && context->cDNAMode && context->isMapping(); }

bool SequenceAnnotator::targetsInForce() const { return context && !context->targetedRegionFile.empty(); }

void SequenceAnnotator::logSummary(const char* format, ...) {
    if (!context || !context->logger) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first vsnprintf only measures; it uses a copy of the argument list because a va_list may
    // be read only once.
    const int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? (size_t)n : 0, '\0');
    // A format error gives a negative length and an empty line. Passing n + 1 lets vsnprintf write
    // its terminator in the string's own terminator slot.
    if (n > 0) vsnprintf(&text[0], (size_t)n + 1, format, args);
    va_end(args);
    context->logger->print("%s", text.c_str());
}

int SequenceAnnotator::findSeqId(std::string accno, bool partial) {
    // Sorted tables ask for one accession many times in a row. A substring
    // hit answers only later substring queries of the same text.
    if (accno == lastAccno && (partial || !lastWasPartial)) return lastSeqId;

    // accno is taken by value, so upper-casing it here does not touch the caller's text.
    if (cDNAMapping()) {
        toUpperCase(accno);
        auto it = accnoIdMap.find(accno);
        if (it == accnoIdMap.end()) return INTNULL;
        lastAccno = accno;
        lastSeqId = it->second;
        lastWasPartial = false;
        return lastSeqId;
    }
    // Outside cDNA mapping, an exact match ignoring case is tried over every key before any
    // substring match.
    for (const auto& entry : accnoIdMap) {
        if (strcasecmp(entry.first.c_str(), accno.c_str()) == 0) {
            lastAccno = accno;
            lastSeqId = entry.second;
            lastWasPartial = false;
            return lastSeqId;
        }
    }
    if (partial) {
        for (const auto& entry : accnoIdMap) {
            // The first key in map order that contains the text wins; a miss leaves the cache as
            // it was.
            if (caseStrStr(entry.first.c_str(), accno.c_str())) {
                lastAccno = accno;
                lastSeqId = entry.second;
                lastWasPartial = true;
                return lastSeqId;
            }
        }
    }
    return INTNULL;
}

bool SequenceAnnotator::isInTargetedRegion(int seqId, unsigned start, unsigned end, int& lastSeqId,
                                           unsigned& lastStart, unsigned& lastEnd) {
    // The caller's last* variables cache the last hit region; a new seqId empties that cache.
    if (seqId != lastSeqId) {
        lastSeqId = seqId;
        lastStart = (unsigned)INTNULL;
    }
    // The overlap test is inclusive on both ends: with a cached region 100..200, a query 150..160
    // or 200..300 answers true without a search.
    if (lastStart != (unsigned)INTNULL && start <= lastEnd && lastStart <= end) return true;
    const AnnotRegionList* targets = getAnnotatedSequence(seqId)->targetedRegions;
    const AnnotatedRegion* hit = targets->firstOverlappingRegion(seqId, start, end);
    if (!hit) return false;
    lastStart = hit->start;
    lastEnd = hit->end;
    return true;
}

static void appendRegionsOf(const AnnotRegionList* list, int seqId, std::vector<AnnotatedRegion*>& out) {
    // lower_bound needs the list sorted by seqId; the matching regions are appended to out, which
    // is not cleared.
    auto it = std::lower_bound(list->begin(), list->end(), seqId, AnnotRegionList::seqIdTestFnctr());
    for (; it != list->end() && (*it)->seqId == seqId; ++it) out.push_back(*it);
}

void SequenceAnnotator::getTargetedRegions(int seqId, std::vector<AnnotatedRegion*>& out) {
    appendRegionsOf(getAnnotatedSequence(seqId)->targetedRegions, seqId, out);
}

void SequenceAnnotator::getExtendedTargetRegions(int seqId, std::vector<AnnotatedRegion*>& out) {
    appendRegionsOf(getAnnotatedSequence(seqId)->extTargetRegions, seqId, out);
}

uint64_t SequenceAnnotator::getNumTargetedRegionBases() {
    uint64_t bases = 0;
    for (AnnotatedSeq* seq : seqList)
        for (const AnnotatedRegion* r : *seq->targetedRegions) bases += (uint64_t)r->end - r->start + 1;
    return bases;
}

void SequenceAnnotator::setGeneName(int seqId, int length, unsigned char type, const std::string& name) {
    // The region spans the whole reference, 1 to length, with the name passed twice.
    getAnnotatedSequence(seqId)->transcriptRegions->push_back(
        new AnnotatedRegion(seqId, 1, (unsigned)length, 0, 0, type, name, name, "", "", "", ""));
}

GeneRecord SequenceAnnotator::getGene(int seqId) {
    AnnotatedSeq* seq = getAnnotatedSequence(seqId);
    const unsigned length = references[seqId].length;
    std::vector<AnnotatedRegion*> found;
    if (!seq->transcriptRegions->empty()) seq->transcriptRegions->getOverlappingRegions(seqId, 1, length, found);
    GeneRecord gene;
    // Only a single overlapping transcript region supplies the record; with none or several, the
    // accession becomes both name and id and the descriptions stay empty.
    if (found.size() == 1) {
        gene.name = found[0]->getGeneAnnotation(AnnotatedRegion::GENE_NAME);
        gene.id = found[0]->getGeneAnnotation(AnnotatedRegion::GENE_ID);
        gene.txDescription = found[0]->getGeneAnnotation(AnnotatedRegion::TX_DESCRIPTION);
        gene.geneDescription = found[0]->getGeneAnnotation(AnnotatedRegion::GENE_DESCRIPTION);
    } else {
        gene.name = gene.id = references[seqId].accno;
    }
    return gene;
}

bool SequenceAnnotator::postReadCheck(const std::string&, int, int) { return false; }

bool SequenceAnnotator::readGoldenPathAccnoFile(const std::string& path) {
    // The file is only checked for being readable; nothing is read from it.
    if (!openFile(path)) return false;
    closeFile();
    return true;
}

bool SequenceAnnotator::openFile(const std::string& path) {
    SAFE_ASSERT(!isFileOpen());
    file = fopen(path.c_str(), "r");
    return file != nullptr;
}

void SequenceAnnotator::closeFile() {
    // Calling with no file open just leaves file null.
    if (file) fclose(file);
    file = nullptr;
}

// The member pointer picks which list of every AnnotatedSeq to set up, for example
// &AnnotatedSeq::targetedRegions.
void SequenceAnnotator::setupLists(AnnotRegionList* AnnotatedSeq::*list) {
    for (AnnotatedSeq* seq : seqList) (seq->*list)->setupList();
}

AnnotRegionList* SequenceAnnotator::type2container(AnnotatedSeq* seq, unsigned char type) {
    // Only these region types have a list here; any other type, TX_REGION and EXT_TARGET_REGION
    // among them, gives nullptr.
    switch (type) {
        case AnnotatedRegion::TARGET_REGION:
            return seq->targetedRegions;
        case AnnotatedRegion::GENE_REGION:
        case AnnotatedRegion::EXON_REGION:
        case AnnotatedRegion::CDS_REGION:
        case AnnotatedRegion::MRNA_REGION:
            return seq->transcriptRegions;
        case AnnotatedRegion::VARIATION_REGION:
            return seq->variationRegions;
        default:
            return nullptr;
    }
}

const char* SequenceAnnotator::type2Name(unsigned char type) {
    switch (type) {
        case AnnotatedRegion::NO_REGION: return "NO_REGION";
        case AnnotatedRegion::CHROMOSOME_REGION: return "CHROMOSOME_REGION";
        case AnnotatedRegion::TARGET_REGION: return "TARGET_REGION";
        case AnnotatedRegion::EXT_TARGET_REGION: return "EXT_TARGET_REGION";
        case AnnotatedRegion::VARIATION_REGION: return "VARIATION_REGION";
        case AnnotatedRegion::GENE_REGION: return "GENE_REGION";
        case AnnotatedRegion::TX_REGION: return "TX_REGION";
        case AnnotatedRegion::EXON_REGION: return "EXON_REGION";
        case AnnotatedRegion::CDS_REGION: return "CDS_REGION";
        case AnnotatedRegion::STOP_CODON_REGION: return "STOP_CODON_REGION";
        case AnnotatedRegion::START_CODON_REGION: return "START_CODON_REGION";
        case AnnotatedRegion::MRNA_REGION: return "MRNA_REGION";
        case AnnotatedRegion::OTHER_REGION: return "OTHER_REGION";
        default: return "UNKNOWN_REGION_TYPE";
    }
}
