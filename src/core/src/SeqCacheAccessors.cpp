// Accessions, mates, pair libraries and whole-store counts of the read store.
#include <algorithm>
#include <cstdio>

#include "Context.h"
#include "PairedEndInfo.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "SequenceAnnotator.h"

namespace {
// Shared by every store of the process: callers copy before the next call.
char synthesisedName[64];
}  // namespace

// A seqId beyond accnoSet's pages has no stored name and gets a synthesised one.
const char* SeqCache::_getStoredAccno(int seqId) {
    if (seqId < (int)accnoSet.pageIds.size()) return accnoSet.get(seqId);
    return _getAccno(seqId);
}

// For a reference sequence, the renameTable entry, if any, replaces the stored name; the pointer
// then refers to that entry's string.
const char* SeqCache::getAccno(int seqId) {
    const char* name = _getStoredAccno(seqId);
    const SeqCacheMetadata& record = scmList.at(seqId);
    if (name && record.hasFlag(SeqCacheMetadata::REFSEQ) && !renameTable.empty()) {
        auto it = renameTable.find(name);
        if (it != renameTable.end()) return it->second.newAccno.c_str();
    }
    return name;
}

// Example: left half 7 gives SID7_left and right half 8 gives SID7_right, since a right half names
// its left mate's id. A registry mate adds the other id, as in SID7_left_SID20.
const char* SeqCache::_getAccno(int seqId) {
    const SeqCacheMetadata& record = scmList.at(seqId);
    bool left = record.hasFlag(SeqCacheMetadata::LEFT_HALF);
    bool right = record.hasFlag(SeqCacheMetadata::RIGHT_HALF);
    if (record.hasFlag(SeqCacheMetadata::REGISTRY_MATE) && (left || right)) {
        snprintf(synthesisedName, sizeof(synthesisedName), "SID%d_%s_SID%d", seqId, left ? "left" : "right",
                 getPairOtherId(seqId));
    } else if (left) {
        snprintf(synthesisedName, sizeof(synthesisedName), "SID%d_left", seqId);
    } else if (right) {
        snprintf(synthesisedName, sizeof(synthesisedName), "SID%d_right", seqId - 1);
    } else {
        snprintf(synthesisedName, sizeof(synthesisedName), "SID%d", seqId);
    }
    return synthesisedName;
}

// Non-pair reads give INTNULL and registry mates come from pairInfo. Other halves sit next to each
// other, left before right.
int SeqCache::getPairOtherId(int seqId) const {
    const SeqCacheMetadata& record = scmList.at(seqId);
    if (!record.hasFlag(SeqCacheMetadata::PAIR_HALF)) return INTNULL;
    if (record.hasFlag(SeqCacheMetadata::REGISTRY_MATE)) return pairInfo->getPairOtherId(seqId);
    return record.hasFlag(SeqCacheMetadata::LEFT_HALF) ? seqId + 1 : seqId - 1;
}

int SeqCache::getLibraryId(int seqId) const {
    SAFE_ASSERT(isPairedRead(seqId));
    const SeqFile* file = sfmList.at(getSeqFileIdx(seqId));
    int lib = file->libraryId;
    // A file without a library defers to pairInfo; left halves and SFF reads keep their file's
    // library.
    if (lib == INTNULL) return pairInfo->getLibraryId(seqId);
    if (scmList.at(seqId).hasFlag(SeqCacheMetadata::LEFT_HALF) || file->fileType == InputFile::SFF_INPUT) return lib;
    // A second mate of a FASTA or FASTQ file takes its first mate's library.
    int otherId = getPairOtherId(seqId);
    SAFE_ASSERT(otherId != INTNULL);
    int otherLibId = sfmList.at(getSeqFileIdx(otherId))->libraryId;
    SAFE_ASSERT(otherLibId != INTNULL);
    return otherLibId;
}

int SeqCache::getMinTruePairLogThresh(int seqId) {
    SAFE_ASSERT(isPairedRead(seqId));
    // The library's thresholds are recalculated only when it is marked out of date.
    PairedEndLogLibrary& log = pairInfo->logLibraries.at(getLibraryId(seqId));
    if (!log.upToDate) log.calculateAll();
    return log.minTruePairLogThresh;
}

int SeqCache::getMaxTruePairLogThresh(int seqId) {
    SAFE_ASSERT(isPairedRead(seqId));
    PairedEndLogLibrary& log = pairInfo->logLibraries.at(getLibraryId(seqId));
    if (!log.upToDate) log.calculateAll();
    return log.maxTruePairLogThresh;
}

int SeqCache::getMaxPairThreshold() const {
    int best = 0;
    for (const PairedEndInfo::PairedEndLibrary& lib : pairInfo->libraries) {
        // A library counts once enough of its pairs gave a distance.
        int needed = std::min(std::max(lib.numPairs / 10, 15), 1000);
        if (lib.numPairsUsed > needed) best = std::max(best, (int)lib.rangeMax);
    }
    return best;
}

// Files holding paired reads are left out of this base count and of getNumFullReads.
uint64_t SeqCache::getNumBases() const {
    uint64_t total = 0;
    for (const SeqFile* file : sfmList)
        if (file->numPairedSeqs == 0) total += file->numBases;
    return total;
}

int SeqCache::getNumFullReads() const {
    int total = 0;
    for (const SeqFile* file : sfmList)
        if (file->numPairedSeqs == 0) total += file->numSeqs;
    return total;
}

int SeqCache::getNumPairs() const {
    int total = 0;
    for (const SeqFile* file : sfmList) total += file->numPairedSeqs;
    return total;
}

int SeqCache::getMaxSeqLength() const {
    int longest = 0;
    for (const SeqFile* file : sfmList) longest = std::max(longest, file->maxSeqLength);
    return longest;
}

uint64_t SeqCache::getNumRefSeqBases() const {
    uint64_t total = 0;
    // Reference sequences take ids 0 to numRefSeq - 1.
    for (int id = 0; id < numRefSeq; ++id) total += scmList.at(id).length;
    return total;
}

void SeqCache::setFileReadMode(bool mode) {
    for (SeqFile* file : sfmList) file->setFileReadMode(mode);
}

void SeqCache::doFileReadAdvise(int seqId, bool on) {
    int fileIdx = getSeqFileIdx(seqId);
    sfmList.at(fileIdx)->doFileReadAdvise(seqId, on);
}

void SeqCache::adviseFillFromDisk(const std::set<int>& ids) {
    for (int id : ids) doFileReadAdvise(id, true);
}

// A read counts as short when minReadLength <= length < shortReadLength. Short reads are used only
// if some short pair half comes from an SFF file or one with SRA_QEL accessions, or if
// forceShortReads is set.
void SeqCache::setUseShortReads() {
    bool anyShort = false;
    bool anyShortPairHalf = false;
    for (const SeqCacheMetadata& record : scmList) {
        int len = (int)record.length;
        if (len < minReadLength || len >= shortReadLength) continue;
        anyShort = true;
        if (!record.hasFlag(SeqCacheMetadata::PAIR_HALF)) continue;
        const SeqFile* file = sfmList.at(record.getFileIdx());
        bool sraQel = file->inputFile && file->inputFile->fastqAccnoType == InputFile::SRA_QEL_ACCNO;
        if (file->fileType == InputFile::SFF_INPUT || sraQel) anyShortPairHalf = true;
    }
    useShortReads = anyShort && (anyShortPairHalf || (context && context->forceShortReads));
}

void SeqCache::createGeneAnnotations(SequenceAnnotator* annotator) {
    // Region codes of a whole-reference gene name by reference kind.
    const unsigned char CDNA_GENE = 36, GENOME_GENE = 30, OTHER_GENE = 255;
    // Without a Context, or in another reference mode, names get OTHER_GENE.
    unsigned char code = OTHER_GENE;
    if (context && context->referenceMode == Context::REFERENCE_CDNA) code = CDNA_GENE;
    else if (context && context->referenceMode == Context::REFERENCE_GENOME) code = GENOME_GENE;
    // Keys of refGeneNames are sequence ids, whose lengths are passed along with the code and the
    // mapped value.
    for (const auto& gene : refGeneNames)
        annotator->setGeneName(gene.first, (int)scmList.at(gene.first).length, code, gene.second);
}
